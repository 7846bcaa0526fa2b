// The Receive's journal px_receive.jnl: any content reads without harm; what does not describe a
// begun run reads as no journal; and nothing after a line that does not parse is taken.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/context.h"
#include "receive/receive_journal.h"
#include "support/fuzz_computer.h"

namespace {

bool SameState(const px::JournalState& a, const px::JournalState& b) {
  return a.found == b.found && a.count == b.count && a.disk == b.disk && a.skipped == b.skipped &&
         a.controlSize == b.controlSize && a.controlTime == b.controlTime && a.done == b.done &&
         a.committed == b.committed && a.splits.size() == b.splits.size() &&
         a.folderRemovals == b.folderRemovals && a.folder.currentFolder == b.folder.currentFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  FuzzComputer& pc = TheFuzzComputer();
  const std::string path = pc.ctx.programFolder + "/" + kJournalName;
  std::string text(FuzzText(data, size));
  WriteFuzzFile(path, text);
  const JournalState st = ReadJournal(ReceiveSetupOf(pc.ctx));
  if (!st.found) {
    FuzzCheck(st.disk == 0 && st.done == 0 && !st.committed && st.splits.empty() &&
                  st.folderRemovals.empty(),
              "no run without its begin line");
  }
  FuzzCheck(st.done >= 0, "records done are never negative");
  // A torn last line completed, then a line that never parses, then one that would: the state
  // is that of the input's lines alone.
  if (!text.empty() && text.back() != '\n') text += '\n';
  WriteFuzzFile(path, text);
  const JournalState whole = ReadJournal(ReceiveSetupOf(pc.ctx));
  WriteFuzzFile(path, text +
                          "?\x1f"
                          "damaged\nK\x1f"
                          "99\n");
  FuzzCheck(SameState(whole, ReadJournal(ReceiveSetupOf(pc.ctx))),
            "nothing after a damaged line counts");
  return 0;
}
