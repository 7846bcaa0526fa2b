// A Send that does not reach its end (killed at a disk prompt, the window closed while the list
// waits for review, stopped by the user) leaves no trace on the set that a Receive could trip
// over, and its changes are not lost: the next plain Send of the computer says so in one line and
// sends them, once, together with its own.
#include "transfer/send_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "disk_set_check.h"
#include "send_fixture.h"
#include "small_disks.h"
#include "transfer/action_items.h"
#include "transfer/send.h"

namespace px {
namespace {

// A desktop whose user asks the Send to stop once `stopAfterFiles` files have been copied.
class StoppingDesktop : public StickDesktop {
 public:
  bool StopRequested() override {
    // The counter repaints a file's line as its bytes go: a file counts when its line appears.
    int copied = 0;
    const std::string* previous = nullptr;
    for (const StatusLine& line : statusHistory()) {
      if (line.text.rfind("Copying ", 0) == 0 && (previous == nullptr || *previous != line.text)) {
        ++copied;
      }
      previous = &line.text;
    }
    return stopAfterFiles >= 0 && copied >= stopAfterFiles;
  }
  int stopAfterFiles = -1;
};

struct Sender {
  explicit Sender(const std::string& set) : a("pc1", 1, set) {
    small = std::make_unique<SmallDisks>(a.pc.ctx.files, a.desktop.stick, 100 * 1024);
    a.pc.ctx.files = small.get();
    for (int i = 0; i < 12; ++i) {
      WriteTestFile(a.source + "/D/f" + std::to_string(10 + i) + ".bin",
                    Pattern(size_t(20000 + i * 100), unsigned(i)));
    }
  }
  int LastDisk() {
    int n = 0;
    while (TestFileExists(a.Disk(n + 1) + "/" + DiskMarkerName(n + 1))) ++n;
    return n;
  }
  // Every file of the source on the set exactly once, counts equal to the records.
  void ExpectSetHoldsEachFileOnce(const std::vector<std::string>& names) {
    const DiskSetContents set = ReadDiskSet(a.Disks(LastDisk()));
    EXPECT_EQ(0, set.unfinishedPieces);
    std::map<std::string, int> seen;
    for (const SetFile& file : set.files) ++seen[file.name];
    for (const std::string& name : names) EXPECT_EQ(1, seen[name]) << name;
    EXPECT_EQ(names.size(), set.files.size());
    const DiskSetCounts counts = DecodeDiskSetCounts(ReadTestFile(a.Disk(1) + "/px_nfiles.dat"));
    EXPECT_EQ(set.recordsWithoutPiece, counts.pendingRecords[1]);
    EXPECT_EQ(set.recordsWithoutPiece, counts.pendingRecords[2]);
    for (int n = 1; n <= LastDisk(); ++n) {
      EXPECT_FALSE(TestFileExists(a.Disk(n) + "/px_reserve")) << n;
    }
  }
  std::vector<std::string> Names(int from, int to) {
    std::vector<std::string> names;
    for (int i = from; i < to; ++i) names.push_back("f" + std::to_string(10 + i) + ".bin");
    return names;
  }
  SendingComputer a;
  std::unique_ptr<SmallDisks> small;
};

TEST(UnfinishedSend, EndedAtTheDiskPromptIsTakenBackAndSentNext) {
  TempDir set;
  Sender s(set.path());
  s.a.desktop.beforeAnswer = [&](const MessageBox& box) {
    // The user closes the program at the prompt for disk 2 (the exit question answered Yes).
    if (box.text.find("Transfer Disk # 2\"") != std::string::npos) throw ProgramExit{0};
  };
  EXPECT_THROW(s.a.Send(), ProgramExit);
  // Disk 1 holds whole records of the Send and counts that promise all of its lines.
  EXPECT_NE("", ReadTestFile(s.a.Disk(1) + "/CONTROL.0001"));

  s.a.desktop.beforeAnswer = nullptr;
  s.a.desktop.asked.clear();
  WriteTestFile(s.a.source + "/D/later.txt", "changed after the interrupted Send");
  s.a.desktop.ExpectContaining(kUnfinishedSendNotice, Answer::Ok);
  ASSERT_EQ(SendStage::Finished, s.a.Send());
  std::vector<std::string> names = s.Names(0, 12);
  names.push_back("later.txt");
  s.ExpectSetHoldsEachFileOnce(names);
  EXPECT_FALSE(TestFileExists(s.a.pc.ctx.programFolder + "/" + std::string(kSendJournalFile)));

  // The Send after that one is an ordinary Send again.
  s.a.desktop.ExpectContaining("There are no files to transfer.", Answer::Ok);
  EXPECT_EQ(SendStage::NothingToSend, s.a.Send());
}

TEST(UnfinishedSend, AListLeftWaitingForReviewIsSentNext) {
  TempDir set;
  Sender s(set.path());
  s.a.pc.ctx.settings.sendReviewList = kTrue;
  ASSERT_EQ(SendStage::AwaitingReview, s.a.Send());
  ReleaseActionItems(s.a.pc.ctx.actionItems);  // the window was closed: the list is never sent
  s.a.pc.ctx.locks.computer.Release();
  s.a.pc.ctx.settings.sendReviewList = kFalse;
  s.a.desktop.ExpectContaining(kUnfinishedSendNotice, Answer::Ok);
  ASSERT_EQ(SendStage::Finished, s.a.Send());
  s.ExpectSetHoldsEachFileOnce(s.Names(0, 12));
}

TEST(UnfinishedSend, StoppedByTheUserLeavesTheSetAsBefore) {
  TempDir set;
  StoppingDesktop desktop;
  Sender s(set.path());
  desktop.stick = s.a.desktop.stick;
  desktop.diskFolder = s.a.desktop.diskFolder;
  s.a.pc.ctx.ui.desktop = &desktop;
  // A set that already holds a record of another computer, which must stay.
  WriteTestFile(s.a.Disk(1) + "/px_diskID.0001", "");
  WriteTestFile(s.a.Disk(1) + "/CONTROL.0001", " +d C:\\OTHER*13*\r\n");
  DiskSetCounts before;
  before.writerKind = 'W';
  before.writerId = 2;
  before.pendingRecords[0] = 1;
  before.pendingRecords[2] = 1;
  WriteTestFile(s.a.Disk(1) + "/px_nfiles.dat", EncodeDiskSetCounts(before));
  desktop.stopAfterFiles = 8;  // on disk 2 or later
  desktop.ExpectContaining("The Send was stopped", Answer::Ok);
  EXPECT_EQ(SendStage::Stopped, s.a.Send());
  EXPECT_EQ(" +d C:\\OTHER*13*\r\n", ReadTestFile(s.a.Disk(1) + "/CONTROL.0001"));
  EXPECT_EQ(EncodeDiskSetCounts(before), ReadTestFile(s.a.Disk(1) + "/px_nfiles.dat"));
  for (int n = 2; n <= s.LastDisk(); ++n) {
    const std::string control = s.a.Disk(n) + "/" + ControlFileName(n);
    if (TestFileExists(control)) {
      EXPECT_EQ("", ReadTestFile(control)) << n;
    }
    std::unique_ptr<DirectoryReader> data;
    if (s.a.pc.ctx.files->OpenDirectory(s.a.Disk(n) + "/DATA", &data) == kIoOk) {
      RawEntry entry;
      EXPECT_FALSE(data->Next(&entry)) << "disk " << n << " keeps " << entry.name;
    }
  }
  EXPECT_GE(s.LastDisk(), 2);

  desktop.stopAfterFiles = -1;
  desktop.ExpectContaining(kUnfinishedSendNotice, Answer::Ok);
  ASSERT_EQ(SendStage::Finished, s.a.Send());
  const DiskSetContents sent = ReadDiskSet(s.a.Disks(s.LastDisk()));
  EXPECT_EQ(12u, sent.files.size());
  const DiskSetCounts counts = DecodeDiskSetCounts(ReadTestFile(s.a.Disk(1) + "/px_nfiles.dat"));
  // The other computer's record is still there, for computers 1 and 3.
  EXPECT_EQ(1, counts.pendingRecords[0]);
  EXPECT_EQ(sent.recordsWithoutPiece - 1, counts.pendingRecords[1]);
  EXPECT_EQ(sent.recordsWithoutPiece, counts.pendingRecords[2]);
}

// The program folder's files and their bytes (its database sets and their stamps).
std::map<std::string, std::string> ProgramFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = ReadTestFile(entry.path().string());
  }
  return files;
}

// Cancel during the scan or the compare, before anything is copied: the Send ends as stopped,
// the scan rotates in no database set, and the next Send sends every change once.
TEST(UnfinishedSend, StoppedInTheScanOrCompareSendsEverythingNext) {
  struct StopAtStage : StickDesktop {
    // Once asked, the stop stands until the next command, as on the real desktops.
    bool StopRequested() override {
      const std::vector<StatusLine>& painted = statusHistory();
      asked = asked || (!painted.empty() && painted.back().progress.active &&
                        painted.back().progress.stage == stage);
      return armed && asked;
    }
    bool armed = true;
    bool asked = false;
    ProgressStage stage = ProgressStage::Scan;
  };
  for (ProgressStage stage : {ProgressStage::Scan, ProgressStage::Compare}) {
    SCOPED_TRACE(stage == ProgressStage::Scan ? "scan" : "compare");
    TempDir set;
    StopAtStage desktop;
    desktop.stage = stage;
    Sender s(set.path());
    desktop.stick = s.a.desktop.stick;
    desktop.diskFolder = s.a.desktop.diskFolder;
    s.a.pc.ctx.ui.desktop = &desktop;
    const std::string& program = s.a.pc.ctx.programFolder;
    const auto before = ProgramFiles(program);
    desktop.ExpectContaining("The Send was stopped", Answer::Ok);
    EXPECT_EQ(SendStage::Stopped, s.a.Send());
    EXPECT_FALSE(s.a.pc.ctx.ui.status.progress.active);  // no Cancel left on the status line
    EXPECT_FALSE(TestFileExists(s.a.Disk(1) + "/" + DiskMarkerName(1)));
    if (stage == ProgressStage::Scan) {
      // What was there is as it was; what came is the Send's journal, its lock and the scan's
      // unfinished lists, never rotated in.
      const auto after = ProgramFiles(program);
      for (const auto& [name, bytes] : before) EXPECT_EQ(bytes, after.at(name)) << name;
    }

    desktop.armed = false;
    desktop.ExpectContaining(kUnfinishedSendNotice, Answer::Ok);
    ASSERT_EQ(SendStage::Finished, s.a.Send());
    s.ExpectSetHoldsEachFileOnce(s.Names(0, 12));
  }
}

}  // namespace
}  // namespace px
