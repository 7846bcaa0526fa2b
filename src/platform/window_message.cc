#include "platform/window_message.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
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
  // Where Qt puts a local server of a plain name: its temporary folder.
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == "/") folder.clear();
  std::string path = folder + "/paxtrel-";
  path += windowClass;
  path += '-';
  path += caption;
  path += '-';
  path += std::to_string(getuid());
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
