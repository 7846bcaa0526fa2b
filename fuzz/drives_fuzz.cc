// The drives file: any text parses, and what it parses to is written and read back unchanged.
#include <cstddef>
#include <cstdint>

#include "platform/drives.h"
#include "support/fuzz_computer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  const DriveMap map = ParseDriveMap(FuzzText(data, size));
  const std::string text = FormatDriveMap(map);
  const DriveMap again = ParseDriveMap(text);
  for (int i = 0; i < 26; ++i) {
    FuzzCheck(again.drives[i].type == map.drives[i].type, "a drive type reads back");
    FuzzCheck(again.drives[i].root == map.drives[i].root, "a drive root reads back");
  }
  FuzzCheck(FormatDriveMap(again) == text, "the formatted map is stable");
  return 0;
}
