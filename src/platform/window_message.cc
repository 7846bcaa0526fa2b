#include "platform/window_message.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace px {
namespace {

// A connected socket to the window, or -1.
int Connect(std::string_view windowClass, std::string_view caption) {
  const std::string path = WindowSocketPath(windowClass, caption);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string WindowSocketPath(std::string_view windowClass, std::string_view caption) {
  // The user's runtime folder lives as long as his session and is his alone; the temporary
  // folder is the fallback for sessions without one.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  std::string folder;
  if (runtime && runtime[0] == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    folder = runtime;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    folder = tmp && *tmp ? tmp : "/tmp";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == "/") folder.clear();
  // The same user with another HOME (a second set-up, a test run) is another installation with
  // other files: it must not hand over to this one's window. FNV-1a of HOME names it.
  const char* homeVariable = std::getenv("HOME");
  std::string_view home = homeVariable ? homeVariable : "";
  while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : home) hash = (hash ^ c) * 1099511628211ull;
  char homeTag[17];
  std::snprintf(homeTag, sizeof homeTag, "%016llx", static_cast<unsigned long long>(hash));
  std::string path = folder + "/paxtrel-";
  path += windowClass;
  path += '-';
  path += caption;
  path += '-';
  path += std::to_string(getuid());
  path += '-';
  path += homeTag;
  return path;
}

bool SendWindowMessage(std::string_view windowClass, std::string_view caption,
                       std::string_view message) {
  int fd = Connect(windowClass, caption);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < message.size()) {
    ssize_t n = send(fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
  return done == message.size();
}

bool WindowIsOpen(std::string_view windowClass, std::string_view caption) {
  int fd = Connect(windowClass, caption);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace px
