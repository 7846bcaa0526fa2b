// Facts about the machine that the engine asks for: memory status and the computer's name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

// Figures in bytes; a figure of 2 GiB or more is given as 2147483647 (the 32-bit cap the
// capacity computation was designed around). The virtual address space of a 64-bit process
// counts as 2147483647 for both total and available.
struct MemoryStatus {
  int32_t memoryLoad = 0;  // percent
  int32_t totalPhysical = 0;
  int32_t availablePhysical = 0;
  int32_t totalPageFile = 0;
  int32_t availablePageFile = 0;
  int32_t totalVirtual = 0;
  int32_t availableVirtual = 0;
};

// Reads /proc/meminfo: MemTotal, MemAvailable, SwapTotal, SwapFree. The "page file" is physical
// memory plus swap, as the Windows figure was. Never fails: an unreadable file gives zeros.
MemoryStatus ReadMemoryStatus();
// The same from /proc/meminfo text; missing figures count as zero (MemFree stands in for a
// missing MemAvailable).
MemoryStatus MemoryStatusFromMeminfo(std::string_view meminfo);

// Standard input and standard error: whether each is a terminal, and the width in columns of the
// terminal on standard error (0 when it is none or does not say).
struct TerminalFacts {
  bool inputIsTerminal = false;
  bool errorIsTerminal = false;
  int columns = 0;
};
TerminalFacts ReadTerminalFacts();

// The path of the running program (/proc/self/exe); "" when it cannot be read.
std::string ExecutablePath();

// The host name, as the computer name of the Work Group (at most `maxLength` bytes kept).
std::string ReadHostName(size_t maxLength);

}  // namespace px
