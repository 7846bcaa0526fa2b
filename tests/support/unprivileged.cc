#include "support/unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace px {

constexpr uid_t kNobody = 65534;

bool CanRunUnprivileged() { return geteuid() == 0; }

int RunUnprivileged(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return 125;
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
      _exit(125);
    int result = body();
    std::fflush(nullptr);
    _exit(result);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 126;
}

void OpenTreeToEveryone(const std::string& top, const std::string& path) {
  chmod(path.c_str(), 0777);
  std::string folder = path;
  while (folder.size() > top.size()) {
    folder.resize(folder.rfind('/'));
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) chmod(folder.c_str(), (st.st_mode & 07777) | 0011);
  }
}

}  // namespace px
