// Permission cases need a user the kernel holds to file modes: root ignores them. These run part
// of a test in a child process that has dropped to the unprivileged user "nobody".
#pragma once
#include <functional>
#include <string>

namespace px {

// True when the tests run as root and so can drop to an unprivileged user.
bool CanRunUnprivileged();

// Runs `body` in a forked child as uid/gid 65534 ("nobody", no supplementary groups) and returns
// the child's exit status: body's result, or 125 when privileges could not be dropped, or 126
// when the child died by a signal. The child never returns into the test: gtest assertions in
// `body` do not reach the parent, so `body` reports through its result.
int RunUnprivileged(const std::function<int()>& body);

// Makes `path` and the folders above it up to `top` passable for every user (adds o+x, and o+rwx
// to `path` itself), so that the unprivileged child can reach a test tree made by root.
void OpenTreeToEveryone(const std::string& top, const std::string& path);

}  // namespace px
