/*
 * Tests AskForTransferDisk and FindDiskMarker against a folder bound as drive A with a scripted
 * desktop. The desktop answers each message box in the order queued by ExpectContaining and
 * records what was shown and which status lines were set. The disk's identity comes from
 * px_diskID.NNNN marker files. When a disk is taken, its marker is rewritten to name the requested
 * number. Sleep is replaced by PausingDesktop, so the polling for an inserted disk runs instantly
 * and a test can change the drive between pauses through onPause.
 */
#include "disks/disk_prompt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "core/messages.h"
#include "support/test_computer.h"

namespace px {
namespace {

// Counts the pauses of a disk search instead of sleeping; a test may insert a disk meanwhile.
class PausingDesktop : public ScriptedDesktop {
 public:
  // Counts each pause and its length instead of waiting, then calls onPause with the running count
  // so a test can act at a chosen pause.
  void Sleep(int milliseconds) override {
    ++pauses;
    pausedMs += milliseconds;
    if (onPause) onPause(pauses);
  }
  int pauses = 0;
  int pausedMs = 0;
  std::function<void(int)> onPause;
};

// This is the full text of the first prompt for disk 1 in drive A. Later prompts embed it after a
// notice about the disk that was found.
const char kPromptDisk1[] =
    "Please insert the \"Paxtrel Transfer Disk # 1\" in drive A:. Click OK when ready.\r\r"
    "If the disk is defective or unavailable, please label a BLANK, FORMATTED, disk \"Paxtrel "
    "Transfer Disk # 1\" and insert it in drive A:. Click OK when ready.\r\r"
    "Clicking Cancel will exit Paxtrel.";

class DiskPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // BindDrive gives an empty folder that counts as a blank disk, unlike the empty mount point
    // used in NoDiskAfterTenChecksThenOneArrives.
    disk = computer.BindDrive('A', 'R');  // a blank stick
    computer.ctx.settings.transferDrive = 'A';
    computer.ctx.ui.desktop = &desktop;
  }
  std::string Text(size_t i) const { return desktop.shown().at(i).box.text; }
  TestComputer computer;
  PausingDesktop desktop;
  std::string disk;
};

TEST_F(DiskPromptTest, DiskAlreadyInTheDriveIsTakenWithoutAPrompt) {
  WriteTestFile(disk + "/px_diskID.0003", "old");
  // Disk 3 is already in the drive, so no box and no status line appear.
  EXPECT_TRUE(AskForTransferDisk(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                                 computer.ctx.settings.transferDrive, 3, false, true));
  EXPECT_TRUE(desktop.shown().empty());
  EXPECT_TRUE(desktop.statusHistory().empty());
  // The marker's old content is replaced by the standard text naming disk 3.
  EXPECT_EQ("Paxtrel Transfer Disk number 0003\r\n", ReadTestFile(disk + "/px_diskID.0003"));
}

TEST_F(DiskPromptTest, BlankDiskBecomesTheDiskAskedFor) {
  desktop.ExpectContaining("Please insert", Answer::Ok);
  // With no marker on the disk, the first check prompts once, and after OK the blank disk is taken
  // as disk 1.
  EXPECT_TRUE(AskForTransferDisk(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                                 computer.ctx.settings.transferDrive, 1, false, true));
  ASSERT_EQ(1u, desktop.shown().size());
  EXPECT_EQ(kPromptDisk1, Text(0));
  EXPECT_EQ(Icon::Exclamation, desktop.shown()[0].box.icon);
  EXPECT_EQ(Buttons::OkCancel, desktop.shown()[0].box.buttons);
  EXPECT_EQ("Paxtrel", desktop.shown()[0].box.title);
  EXPECT_EQ("Paxtrel Transfer Disk number 0001\r\n", ReadTestFile(disk + "/px_diskID.0001"));
  ASSERT_FALSE(desktop.statusHistory().empty());
  // The search announces itself first, and the last status entry has a different mode from that
  // first one.
  EXPECT_EQ("Searching for disk...", desktop.statusHistory().front().text);
  EXPECT_EQ('r', desktop.statusHistory().back().mode);
}

TEST_F(DiskPromptTest, WrongDiskIsNamedAndAskedForAgain) {
  // The disk carries two markers, and the first one found, disk 2, is the one named as incorrect.
  WriteTestFile(disk + "/px_diskID.0002", "");
  WriteTestFile(disk + "/px_diskID.0007", "");
  desktop.ExpectContaining("Please insert", Answer::Ok);
  desktop.ExpectContaining("An incorrect disk", Answer::Ok);
  desktop.ExpectContaining("An incorrect disk", Answer::Cancel);
  // The queued answers run OK, then OK again on the incorrect-disk notice, then Cancel, then Yes
  // to the exit question. That last answer ends the call with a ProgramExit exception instead of a
  // return value.
  desktop.ExpectContaining("Are you sure you want to exit Paxtrel?", Answer::Yes);
  EXPECT_THROW(AskForTransferDisk(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                                  computer.ctx.settings.transferDrive, 1, false, true),
               ProgramExit);
  ASSERT_EQ(4u, desktop.shown().size());
  EXPECT_EQ(std::string("An incorrect disk, \"Paxtrel Transfer Disk # 2\", was found in drive A:."
                        "\r\r") +
                kPromptDisk1,
            Text(1));
  EXPECT_EQ(Icon::Stop, desktop.shown()[1].box.icon);
  // The second incorrect-disk box equals the first: the notice is prefixed to the base prompt
  // once, not to the previous box's text.
  EXPECT_EQ(Text(1), Text(2));  // the notice is not repeated inside itself
  EXPECT_EQ(Buttons::YesNo, desktop.shown()[3].box.buttons);
  // The exit question offers Yes and No, and its default button is button 2.
  EXPECT_EQ(2, desktop.shown()[3].box.defaultButton);
}

TEST_F(DiskPromptTest, ReadingTakesABlankDiskForDiskZeroAndCancelSkips) {
  desktop.ExpectContaining("Please insert", Answer::Ok);
  desktop.ExpectContaining("An incorrect disk, \"Paxtrel Transfer Disk # 0\"", Answer::Cancel);
  // With these arguments a blank disk counts as disk 0, so it is named as an incorrect disk.
  // Cancel then returns false instead of asking to exit.
  EXPECT_FALSE(AskForTransferDisk(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                                  computer.ctx.settings.transferDrive, 2, true, false));
  EXPECT_EQ(
      "Please insert the \"Paxtrel Transfer Disk # 2\" in drive A:. Click OK when ready.\r\r"
      "Clicking Cancel will skip this disk",
      Text(0));
  // Skipping a disk writes no marker for the requested number.
  EXPECT_FALSE(TestFileExists(disk + "/px_diskID.0002"));
}

TEST_F(DiskPromptTest, CancelThenNoShowsTheSamePromptOnce) {
  WriteTestFile(disk + "/px_diskID.0002", "");
  desktop.ExpectContaining("Please insert", Answer::Cancel);
  desktop.ExpectContaining("Are you sure you want to exit Paxtrel?", Answer::No);
  // Answering No to the exit question shows the original insert prompt again, and the second
  // Cancel asks again.
  desktop.ExpectContaining("Please insert", Answer::Cancel);
  desktop.ExpectContaining("Are you sure you want to exit Paxtrel?", Answer::Yes);
  EXPECT_THROW(AskForTransferDisk(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                                  computer.ctx.settings.transferDrive, 1, false, true),
               ProgramExit);
  ASSERT_EQ(4u, desktop.shown().size());
  EXPECT_EQ(kPromptDisk1, Text(2));
}

// The stick's mount point is there but nothing is mounted on it (an empty folder of the internal
// disk): no disk, and nothing is written into it, until the stick comes.
TEST_F(DiskPromptTest, NoDiskAfterTenChecksThenOneArrives) {
  const std::string stick = computer.Path("stick");
  mkdir(stick.c_str(), 0755);
  // The drive is rebound to an empty folder of the internal disk, which counts as no disk at all.
  computer.BindDriveTo('A', 'R', stick);  // nothing mounted there yet
  desktop.ExpectContaining("Please insert", Answer::Ok);
  desktop.ExpectContaining("No disk was detected", Answer::Ok);
  // The second search finds the stick after three pauses.
  desktop.onPause = [&](int pauses) {
    if (pauses == 3) {
      // No marker may be written into the empty mount point while it still counts as no disk.
      EXPECT_FALSE(TestFileExists(stick + "/px_diskID.0001"));
    }
    if (pauses == 13) WriteTestFile(stick + "/.blank", "");
  };
  EXPECT_TRUE(AskForTransferDisk(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                                 computer.ctx.settings.transferDrive, 1, false, true));
  EXPECT_EQ(13, desktop.pauses);
  // Each pause in the search is 500 ms, so 13 pauses total 6500 ms.
  EXPECT_EQ(13 * 500, desktop.pausedMs);
  ASSERT_EQ(2u, desktop.shown().size());
  EXPECT_EQ(std::string("No disk was detected in drive A:. If a disk is inserted, it may be "
                        "defective or unformatted.\r\r") +
                kPromptDisk1,
            Text(1));
  EXPECT_EQ(Icon::Stop, desktop.shown()[1].box.icon);
  // Once found, the stick is marked as disk 1.
  EXPECT_TRUE(TestFileExists(stick + "/px_diskID.0001"));
}

TEST_F(DiskPromptTest, FindsTheFirstMarkerAndReadsItsNumber) {
  // A disk without any marker gives -1.
  EXPECT_EQ(-1, FindDiskMarker(*computer.ctx.files, 'A'));
  WriteTestFile(disk + "/PX_DISKID.0012", "");
  // The marker name matches regardless of case, and its four digits give 12.
  EXPECT_EQ(12, FindDiskMarker(*computer.ctx.files, 'A'));
  WriteTestFile(disk + "/px_diskID.x", "");
  // The marker with the unreadable suffix is not chosen while the upper-case one sorts before it.
  EXPECT_EQ(12, FindDiskMarker(*computer.ctx.files, 'A'));  // "PX..." sorts first
  std::remove((disk + "/PX_DISKID.0012").c_str());
  // When only the marker with a non-numeric suffix is left, its number reads as 0, which differs
  // from the -1 for no marker.
  EXPECT_EQ(0, FindDiskMarker(*computer.ctx.files, 'A'));
}

}  // namespace
}  // namespace px
