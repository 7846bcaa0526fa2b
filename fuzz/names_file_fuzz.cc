// The Work Group names file px_names.dat: any content reads or is refused, and a table that was
// read is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "disks/work_group_names.h"
#include "support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  WorkGroupTable table;
  if (!ParseWorkGroupNames(text, &table)) return 0;
  for (int id = 1; id <= kMaxComputers; ++id) {
    FuzzCheck(table.computerStatus[id] >= 0 && table.computerStatus[id] <= 9);
  }
  WorkGroupTable again;
  FuzzCheck(ParseWorkGroupNames(FormatWorkGroupNames(table), &again));
  FuzzCheck(again.computerStatus == table.computerStatus);
  FuzzCheck(again.computerNames == table.computerNames);
  return 0;
}
