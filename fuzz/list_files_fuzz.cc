// The per-drive list files ("FILELIST." + X and its generations): a compare of any two lists
// ends, and writes as many lines into "PX_COPYLIST.dat" as it says. The input is the old list,
// a NUL byte, and the new list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/context.h"
#include "lists/exclusions.h"
#include "platform/host_files.h"
#include "scan/compare.h"
#include "support/fuzz_computer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  FuzzComputer& pc = TheFuzzComputer();
  std::string_view text = FuzzText(data, size);
  const size_t split = text.find('\0');
  const std::string oldList = ProgramFile(pc.ctx, "FILELIST.C-1");
  const std::string newList = ProgramFile(pc.ctx, "FILELIST.C");
  const std::string copyList = ProgramFile(pc.ctx, "PX_COPYLIST.dat");
  const std::string sendList = ProgramFile(pc.ctx, "TXexcl.dat");
  WriteFuzzFile(oldList, text.substr(0, split));
  WriteFuzzFile(newList, split == text.npos ? std::string_view() : text.substr(split + 1));
  WriteFuzzFile(sendList, "C:\\EXCLUDED\\*.* /s\r\n");
  FuzzCheck(OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, sendList) == kIoOk,
            "opening the send list");
  const int32_t lines = CompareListFiles(
      CompareSetup{*pc.ctx.files, pc.ctx.ui, pc.ctx.exclusions, ReceivedChangesOf(pc.ctx)}, oldList,
      newList, copyList, true, true);
  ReleaseExclusions(pc.ctx.exclusions);

  std::string written;
  FuzzCheck(ReadHostFile(copyList, &written) == kIoOk, "the copy list is there");
  int32_t ends = 0;
  for (size_t at = written.find("\r\n"); at != written.npos; at = written.find("\r\n", at + 2))
    ++ends;
  FuzzCheck(ends == lines && (written.empty() || written.ends_with("\r\n")),
            "the copy list holds the lines counted, each with its end");
  return 0;
}
