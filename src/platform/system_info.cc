/*
 * Turns kernel and libc facts into the figures the engine expects. Memory figures are parsed from
 * /proc/meminfo text, converted to bytes and clamped into the 32-bit fields of MemoryStatus. The
 * host name, the terminal state of standard input and standard error, and the program's own path
 * are read straight from the system.
 */
#include "platform/system_info.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/case_fold.h"
#include "platform/host_files.h"

namespace px {
namespace {

// The largest int32_t value. Each byte figure is clamped to it, so for example 8 GiB of memory is
// reported as 2147483647.
constexpr int64_t kCap = 2147483647;

int32_t Capped(int64_t bytes) { return int32_t(bytes < 0 ? 0 : (bytes > kCap ? kCap : bytes)); }

// The figure of one "Name:   1234 kB" line, in bytes; -1 when the line is missing.
int64_t Field(std::string_view text, std::string_view name) {
  // Scans line by line for "name:" at the start of a line. A prefix alone does not match, so
  // "Swap" does not match "SwapTotal:".
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() <= name.size() || line.substr(0, name.size()) != name ||
        line[name.size()] != ':')
      continue;
    int64_t value = 0;
    bool digits = false;
    for (size_t i = name.size() + 1; i < line.size(); ++i) {
      if (line[i] >= '0' && line[i] <= '9') {
        digits = true;
        // Digits after this bound stop being added, so the value cannot overflow before the kB
        // multiply.
        if (value < (INT64_MAX - 9) / 10) value = value * 10 + (line[i] - '0');
      } else if (digits) {
        break;
      }
    }
    if (!digits) return -1;
    // A "kB" anywhere on the line scales the figure by 1024, and the product saturates at
    // INT64_MAX.
    if (line.find("kB") != std::string_view::npos)
      value = value > INT64_MAX / 1024 ? INT64_MAX : value * 1024;
    return value;
  }
  return -1;
}

}  // namespace

MemoryStatus MemoryStatusFromMeminfo(std::string_view meminfo) {
  MemoryStatus status;
  status.totalVirtual = int32_t(kCap);
  status.availableVirtual = int32_t(kCap);
  const int64_t total = Field(meminfo, "MemTotal");
  int64_t available = Field(meminfo, "MemAvailable");
  if (available < 0) available = Field(meminfo, "MemFree");  // kernels before 3.14
  const int64_t swapTotal = Field(meminfo, "SwapTotal");
  const int64_t swapFree = Field(meminfo, "SwapFree");
  // With no usable MemTotal, the status keeps zeros for physical and page file but the capped
  // virtual figures.
  if (total <= 0) return status;
  // Clamps available to 0..total. An available figure above total becomes total, which gives a
  // load of 0.
  if (available < 0 || available > total) available = available < 0 ? 0 : total;
  // Example: MemTotal 1000 kB and MemAvailable 250 kB give (1024000 - 256000) * 100 / 1024000 = 75
  // percent.
  status.memoryLoad = int32_t((total - available) * 100 / total);
  status.totalPhysical = Capped(total);
  status.availablePhysical = Capped(available);
  status.totalPageFile = Capped(total + (swapTotal > 0 ? swapTotal : 0));
  status.availablePageFile = Capped(available + (swapFree > 0 ? swapFree : 0));
  return status;
}

MemoryStatus ReadMemoryStatus() {
  std::string text;
  // An unreadable or empty file gives a default MemoryStatus, with the virtual figures zero as
  // well.
  if (ReadHostFile("/proc/meminfo", &text) != kIoOk || text.empty()) return MemoryStatus{};
  return MemoryStatusFromMeminfo(text);
}

std::string ReadHostName(size_t maxLength) {
  char name[HOST_NAME_MAX + 2] = {};
  // One byte is held back, so the zeroed buffer stays NUL-terminated even when gethostname
  // truncates.
  if (gethostname(name, sizeof name - 1) != 0) return std::string();
  std::string result(name);
  if (result.size() > maxLength) result.resize(maxLength);
  return result;
}

TerminalFacts ReadTerminalFacts() {
  TerminalFacts facts;
  facts.inputIsTerminal = isatty(STDIN_FILENO) == 1;
  facts.errorIsTerminal = isatty(STDERR_FILENO) == 1;
  winsize size = {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0) facts.columns = size.ws_col;
  return facts;
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  // readlink does not NUL-terminate. A length that fills the whole buffer may be truncated and
  // yields "".
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  return length > 0 && size_t(length) < sizeof buffer ? std::string(buffer, size_t(length))
                                                      : std::string();
}

}  // namespace px
