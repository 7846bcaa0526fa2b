// The order of the disks and what a Receive leaves on them: skipped disks and the exit
// question, a disk without its control file, records that cannot be used, the sweep of the
// DATA folder, and the boxes of deletions that fail.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "core/messages.h"
#include "receive/receive_files.h"
#include "receive/receive_fixture.h"
#include "support/faulty_files.h"

namespace px {
namespace {

const LocalTime kT = MakeLocalTime(2007, 7, 7, 7, 7, 7);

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

void OneFile(DiskSet& disks, int disk, const char* name, int32_t number, const char* to = "*2*") {
  disks.AddRecord(disk, FolderRecord("C:\\Seq", to));
  disks.AddRecord(disk, FileRecord(name, 1, kT, number, to));
  disks.AddData(disk, number, "x");
}

TEST(DiskSequence, CancelAtTheFirstPromptSkipsDiskOneAndItsCounts) {
  DiskSet disks;
  OneFile(disks, 1, "one.txt", 1);
  OneFile(disks, 2, "two.txt", 2);
  disks.SetCounts({{2, 4}});
  Receiver b(disks, 2);
  b.swapper.skip = {1};
  b.desktop().ExpectContaining("1 item(s) were not received", Answer::Ok);

  EXPECT_EQ(RunOutcome::LeftOut, ReceiveFiles(b.ctx()));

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

  EXPECT_THROW(ReceiveFiles(b.ctx()), ProgramExit);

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

// Records that cannot be used (damaged, or naming a folder outside the drive) are dealt with
// for this computer: its count comes down, so no disk after the last is asked for; they stay
// on the disk for the other recipient, with only this computer's character blanked.
TEST(DiskSequence, RefusedRecordsCountAsDealtWithAndStayForTheOthers) {
  DiskSet disks;
  const std::string damaged = ItemLine(kCreatedMark, "bad", 1, kT) + " <../x>*23*";
  disks.AddRecord(1, damaged);
  disks.AddRecord(1, FolderRecord("C:\\Docs\\..\\..\\outside", "*23*"));
  disks.AddRecord(1, FileRecord("evil.txt", 1, kT, 5, "*23*"));
  disks.AddData(1, 5, "e");
  OneFile(disks, 1, "good.txt", 6, "*23*");
  disks.SetCounts({{2, 5}, {3, 5}});
  Receiver b(disks, 2);
  // One box for the disk; the file record after the refused folder record is not followed.
  b.desktop().Expect(
      "1 damaged record(s) in A:\\CONTROL.0001 were skipped and left on the disk as they are. "
      "The first: the data number is not seven digits.\r\r1 record(s) in "
      "A:\\CONTROL.0001 were skipped and left on the disk for the other computers. The first "
      "names an invalid folder, file or data file:\r\r +d C:\\Docs\\..\\..\\outside*23*",
      Answer::Ok);
  b.desktop().ExpectContaining("1 item(s) were not received", Answer::Ok);

  EXPECT_EQ(RunOutcome::LeftOut, ReceiveFiles(b.ctx()));

  EXPECT_EQ((std::vector<int>{1}), b.swapper.prompts);
  EXPECT_EQ("x", ReadTestFile(b.C("Seq/good.txt")));
  const std::string control = disks.Control(1);
  std::string damagedForThree = damaged;
  damagedForThree[damagedForThree.size() - 3] = ' ';
  EXPECT_NE(std::string::npos, control.find(damagedForThree + "\r\n")) << control;
  EXPECT_NE(std::string::npos, control.find("outside* 3*")) << control;
  EXPECT_TRUE(disks.HasData(1, 5));
  EXPECT_EQ("2 record(s) of A:\\CONTROL.0001 that could not be used\r\n",
            ReadTestFile(b.ctx().programFolder + "/px_leftout.txt"));
}

// Names in DATA that are not seven digits are no data files of the set: the sweep keeps them.
TEST(DiskSequence, SweepKeepsWhatIsNotADataFile) {
  DiskSet disks;
  OneFile(disks, 1, "a.txt", 1);
  disks.AddData(1, 9, "not named by any record");
  WriteTestFile(disks.Path(1, "DATA/12345678"), "kept");
  WriteTestFile(disks.Path(1, "DATA/notes.txt"), "kept");
  disks.SetCounts({{2, 2}});
  Receiver b(disks, 2);

  EXPECT_EQ(RunOutcome::Done, ReceiveFiles(b.ctx()));

  EXPECT_EQ("", disks.Control(1));
  EXPECT_FALSE(disks.HasData(1, 1));
  EXPECT_FALSE(disks.HasData(1, 9));
  EXPECT_EQ("kept", ReadTestFile(disks.Path(1, "DATA/12345678")));
  EXPECT_EQ("kept", ReadTestFile(disks.Path(1, "DATA/notes.txt")));
}

// A deletion that fails says so and the Receive goes on; the file stays.
TEST(DiskSequence, DeletionThatFailsShowsItsBox) {
  struct Case {
    const char* name;
    bool toTrash;
    const char* box;
  };
  const Case cases[] = {
      {"delete", false,
       "The file below cannot be deleted. It may be in use by an application "
       "program.\r\rC:\\T\\gone.txt"},
      {"trash", true,
       "The file below cannot be moved to the Trash. It may be too large or may be in use "
       "by an application program.\r\rC:\\T\\gone.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSet disks;
    disks.AddRecord(1, FolderRecord("C:\\T", "*2*"));
    disks.AddRecord(1, DeletionRecord("gone.txt", 4, kT, "*2*"));
    OneFile(disks, 1, "after.txt", 1);
    disks.SetCounts({{2, 4}});
    Receiver b(disks, 2);
    b.ctx().settings.recvDeletedToRecycleBin = c.toTrash ? kTrue : kFalse;
    bool mounted = false;
    FaultyFileSystem faulty(b.ctx().files);
    if (c.toTrash) {
      // The Trash refuses a tmpfs: a real failure of the real Trash.
      mkdir(b.C("T").c_str(), 0755);
      mounted = geteuid() == 0 && mount("tmpfs", b.C("T").c_str(), "tmpfs", 0, "size=64k") == 0;
      if (!mounted) GTEST_SKIP() << "mounting a tmpfs needs root";
    } else {
      faulty.FailRemove(kIoAccessDenied, "gone.txt");
      b.ctx().files = &faulty;
    }
    WriteTestFile(b.C("T/gone.txt"), "gone");
    SetTestFileTime(b.C("T/gone.txt"), 2007, 7, 7, 7, 7, 7);  // the version deleted there
    b.desktop().Expect(c.box, Answer::Ok);

    ReceiveFiles(b.ctx());

    EXPECT_EQ("gone", ReadTestFile(b.C("T/gone.txt")));
    EXPECT_EQ("x", ReadTestFile(b.C("Seq/after.txt")));
    if (mounted) umount2(b.C("T").c_str(), MNT_DETACH);
  }
}

}  // namespace
}  // namespace px
