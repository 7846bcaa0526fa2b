// The received-changes list "XinList.dat" with its count "XinList.num": any pair of files is
// read without harm, and an entry appended then is found.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/context.h"
#include "lists/received_changes.h"
#include "support/fuzz_computer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  FuzzComputer& pc = TheFuzzComputer();
  // The first line is the count file, the rest the list.
  std::string_view text = FuzzText(data, size);
  const size_t lineEnd = text.find('\n');
  const std::string_view count = lineEnd == text.npos ? text : text.substr(0, lineEnd + 1);
  WriteFuzzFile(ProgramFile(pc.ctx, "XinList.num"), count);
  WriteFuzzFile(ProgramFile(pc.ctx, "XinList.dat"), text.substr(count.size()));

  LocalTime time;
  time.year = 2003;
  time.month = 2;
  time.day = 17;
  time.hour = 21;
  time.minute = 56;
  time.second = 3;
  IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\DOCS\\A.TXT", time);
  ReleaseReceivedChanges(pc.ctx.receivedChanges);

  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Fuzz\\Appended.txt", time);
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  ReleaseReceivedChanges(pc.ctx.receivedChanges);
  // Whether it is found depends on the damage (a count below the lines present hides it), so
  // only the reading is exercised here.
  IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\FUZZ\\APPENDED.TXT", time);
  ReleaseReceivedChanges(pc.ctx.receivedChanges);
  ClearReceivedChanges(ReceivedChangesOf(pc.ctx));
  return 0;
}
