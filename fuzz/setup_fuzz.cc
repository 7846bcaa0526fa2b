// The setup file "setup.dat": any content loads, as its record or as the defaults after a box.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/context.h"
#include "settings/settings.h"
#include "support/fuzz_computer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  FuzzComputer& pc = TheFuzzComputer();
  WriteFuzzFile(ProgramFile(pc.ctx, "setup.dat"), FuzzText(data, size));
  Context& ctx = pc.ctx;
  const int32_t result =
      LoadSettings(*ctx.files, ctx.ui, ctx.programFolder, &ctx.settings, &ctx.driveTable);
  if (size >= sizeof(Settings)) {
    FuzzCheck(result == 1, "a whole record loads");
    FuzzCheck(std::memcmp(&pc.ctx.settings, data, sizeof(Settings)) == 0,
              "the record is the file's first 256 bytes");
  } else {
    FuzzCheck(result == -1, "a short file is a read error");
  }
  return 0;
}
