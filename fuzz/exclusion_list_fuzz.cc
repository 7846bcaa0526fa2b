// The send and receive lists ("TXexcl.dat", "RXexcl.dat"): any content is read, each refused
// line with its box, and every query answers one of the three matches; a mapping target is a
// folder path ending in "\".
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/context.h"
#include "lists/exclusions.h"
#include "support/fuzz_computer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  FuzzComputer& pc = TheFuzzComputer();
  const std::string path = ProgramFile(pc.ctx, "RXexcl.dat");
  WriteFuzzFile(path, FuzzText(data, size));
  FuzzCheck(OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, path) == kIoOk,
            "opening the list");
  const char* const folders[] = {"C:", "C:\\DOCS", "D:\\A\\B\\C", "C:\\PROGRAM FILES\\X"};
  const char* const names[] = {"LETTER.DOC", "?.?", "NOEXT", "", ".profile", "A\\B.C"};
  for (const char* folder : folders) {
    for (const char* name : names) {
      std::string mapped;
      const int match = QueryExclusions(pc.ctx.exclusions, folder, name, &mapped);
      FuzzCheck(match == MatchInclude || match == MatchExclude || match == MatchNoList,
                "one of the three matches");
      FuzzCheck(mapped.empty() || (mapped.size() >= 3 && mapped[1] == ':' && mapped.back() == '\\'),
                "a mapping target is a folder path");
    }
  }
  FuzzCheck(pc.ctx.exclusions.items.size() <= size_t(kMaxExclusionItems), "at most 512 items");
  ReleaseExclusions(pc.ctx.exclusions);
  return 0;
}
