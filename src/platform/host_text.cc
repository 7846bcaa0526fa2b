#include "platform/host_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace px {

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAZ(a[i]) != FoldAZ(b[i])) return false;
  return true;
}

IoStatus ReadHostFile(const std::string& path, std::string* text) {
  text->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IoStatusFromErrno(errno, false);
  char buffer[16384];
  IoStatus status = kIoOk;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) status = IoStatusFromErrno(errno, false);
    if (got <= 0) break;
    text->append(buffer, size_t(got));
  }
  close(fd);
  return status;
}

}  // namespace px
