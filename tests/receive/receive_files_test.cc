// The Receive from its first disk to its end: every kind of record applied, the order of the
// disks, skipped disks and the exit question.
#include "receive/receive_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>

#include "core/messages.h"
#include "lists/received_changes.h"
#include "receive/receive_fixture.h"
#include "support/faulty_files.h"

namespace px {

namespace every_kind {
namespace {

TEST(ReceiveFiles, AppliesEveryKindAndLeavesOnlyWhatOthersNeed) {
  DiskSet disks;
  Receiver b(disks, 2);
  WriteTestFile(b.C("Docs/old.txt"), "old bytes, longer than the new");
  SetTestFileTime(b.C("Docs/old.txt"), 2001, 1, 1, 0, 0, 0);
  WriteTestFile(b.C("Docs/gone.txt"), "to be deleted");
  SetTestFileTime(b.C("Docs/gone.txt"), 2003, 3, 7, 9, 5, 2);  // the version deleted there
  mkdir(b.C("Empty").c_str(), 0755);

  disks.AddRecord(1, FolderRecord("C:\\Docs", "*23*"));
  disks.AddRecord(1, FileRecord("new.txt", 5, kMarch, 1, "*23*"));
  disks.AddData(1, 1, "hello");
  disks.AddRecord(1, FileRecord("old.txt", 3, kApril, 2, "*2*", kUpdatedMark));
  disks.AddData(1, 2, "new");
  disks.AddRecord(1, DeletionRecord("gone.txt", 13, kMarch, "*2*"));
  disks.AddRecord(1, FolderRecord("C:\\Empty", "*2*"));
  disks.AddRecord(1, FolderRemovalRecord("*2*"));
  disks.AddRecord(1, FolderRecord("C:\\Other", "*3*"));
  disks.AddRecord(1, FileRecord("theirs.txt", 1, kMarch, 3, "*3*"));
  disks.AddData(1, 3, "x");
  disks.SetCounts({{2, 6}, {3, 4}});

  ReceiveFiles(ReceiveSetupOf(b.ctx()));

  EXPECT_EQ("hello", ReadTestFile(b.C("Docs/new.txt")));
  EXPECT_TRUE(SameSecond(kMarch, StatOf(b, b.C("Docs/new.txt")).lastWriteLocal));
  EXPECT_EQ("new", ReadTestFile(b.C("Docs/old.txt")));
  EXPECT_TRUE(SameSecond(kApril, StatOf(b, b.C("Docs/old.txt")).lastWriteLocal));
  EXPECT_FALSE(TestFileExists(b.C("Docs/gone.txt")));
  EXPECT_FALSE(TestFileExists(b.C("Empty")));
  EXPECT_FALSE(TestFileExists(b.C("Other/theirs.txt")));

  // Only the records computer 3 still needs stay, with 2's character blanked.
  EXPECT_EQ(FolderRecord("C:\\Docs", "* 3*") + "\r\n" +
                FileRecord("new.txt", 5, kMarch, 1, "* 3*") + "\r\n" +
                FolderRecord("C:\\Other", "*3*") + "\r\n" +
                FileRecord("theirs.txt", 1, kMarch, 3, "*3*") + "\r\n",
            disks.Control(1));
  EXPECT_TRUE(disks.HasData(1, 1));
  EXPECT_FALSE(disks.HasData(1, 2));
  EXPECT_TRUE(disks.HasData(1, 3));
  EXPECT_EQ(0, disks.Count(2));
  EXPECT_EQ(4, disks.Count(3));

  // Everything written or deleted is noted, so the next Send does not send it back.
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(b.ctx()), "C:\\Docs\\new.txt", kMarch));
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(b.ctx()), "C:\\Docs\\old.txt", kApril));
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(b.ctx()), "C:\\Docs\\gone.txt", kMarch));
  EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
  EXPECT_EQ("FINISHED. Please remove your Transfer Disk", b.ctx().ui.status.text);
}

}  // namespace
}  // namespace every_kind

namespace disk_sequence {
namespace {

// Keeps the text of every disk prompt.
class PromptRecorder : public DiskSwappingDesktop {
 public:
  using DiskSwappingDesktop::DiskSwappingDesktop;
  std::map<int, std::string> texts;
  Answer ShowMessageBox(const MessageBox& box) override {
    constexpr std::string_view kAsk = "Please insert the \"Paxtrel Transfer Disk # ";
    size_t at = box.text.find(kAsk);
    if (at != std::string::npos) texts[std::stoi(box.text.substr(at + kAsk.size()))] = box.text;
    return DiskSwappingDesktop::ShowMessageBox(box);
  }
};

TEST(DiskSequence, CancelAtTheFirstPromptSkipsDiskOneAndItsCounts) {
  DiskSet disks;
  OneFile(disks, 1, "one.txt", 1);
  OneFile(disks, 2, "two.txt", 2);
  disks.SetCounts({{2, 4}});
  Receiver b(disks, 2);
  b.swapper.skip = {1};
  b.desktop().ExpectContaining("1 item(s) were not received", Answer::Ok);

  EXPECT_EQ(RunOutcome::LeftOut, ReceiveFiles(ReceiveSetupOf(b.ctx())));

  // Disk 2 is read to its end and the Receive stops there: no count was taken.
  EXPECT_EQ((std::vector<int>{1, 2}), b.swapper.prompts);
  EXPECT_EQ("x", ReadTestFile(b.C("Seq/two.txt")));
  EXPECT_FALSE(TestFileExists(b.C("Seq/one.txt")));
  EXPECT_EQ(4, disks.Count(2));
  EXPECT_EQ("Transfer Disk # 1 (skipped, not read)\r\n",
            ReadTestFile(b.ctx().programFolder + "/px_leftout.txt"));
}

// Disk 2 has lost its control file: Cancel in that box goes on with disk 3 and is not a skipped
// disk, so only the fourth prompt after three real skips offers to exit.
TEST(DiskSequence, MissingControlFileIsNoSkipAndThreeSkipsLeadToTheExitQuestion) {
  DiskSet disks;
  OneFile(disks, 1, "one.txt", 1);
  disks.MakeDisk(2);
  OneFile(disks, 3, "three.txt", 3);
  disks.MakeDisk(4);
  disks.MakeDisk(5);
  disks.MakeDisk(6);
  disks.MakeDisk(7);
  disks.SetCounts({{2, 9}});
  Receiver b(disks, 2);
  PromptRecorder prompts(disks, b.computer.desktop);
  prompts.skip = {4, 5, 6, 7};
  b.ctx().ui.desktop = &prompts;
  b.desktop().ExpectContaining("reading from file:\rA:\\CONTROL.0002", Answer::Cancel);
  b.desktop().ExpectContaining("Are you sure you want to exit Paxtrel?", Answer::Yes);
  b.desktop().ExpectContaining("item(s) were not received", Answer::Ok);

  EXPECT_THROW(ReceiveFiles(ReceiveSetupOf(b.ctx())), ProgramExit);

  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7}), prompts.prompts);
  for (int disk : {4, 5, 6}) {
    EXPECT_NE(std::string::npos, prompts.texts[disk].find("Clicking Cancel will skip this disk"))
        << disk;
  }
  EXPECT_NE(std::string::npos, prompts.texts[7].find("Clicking Cancel will exit Paxtrel."));
  EXPECT_EQ("x", ReadTestFile(b.C("Seq/one.txt")));
  EXPECT_EQ("x", ReadTestFile(b.C("Seq/three.txt")));
  EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
}

}  // namespace
}  // namespace disk_sequence

}  // namespace px
