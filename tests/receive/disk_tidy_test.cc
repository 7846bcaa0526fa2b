// What a Receive leaves on a Transfer Disk: a full disk, and the sweep of the DATA folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/messages.h"
#include "receive/receive_files.h"
#include "receive/receive_fixture.h"
#include "support/faulty_files.h"

namespace px {

// A Receive on a real disk with not one byte free: every computer of the group brings its files
// in without an error box, and what the others still need stays on the disk for them.
namespace full_disk {
namespace {

const LocalTime kT = MakeLocalTime(2011, 11, 11, 11, 11, 11);

std::string Content(int i) { return std::string(size_t(100 + i * 37), char('a' + i % 26)); }

// Writes a filler file until the disk refuses another byte.
void FillUp(const std::string& root) {
  int fd = open((root + "/filler").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, "x", 1) > 0) {
  }
  close(fd);
  struct statvfs vfs;
  ASSERT_EQ(0, statvfs(root.c_str(), &vfs));
  ASSERT_EQ(0u, vfs.f_bavail);
}

// Computer 1 sent; 2 and 3 receive, then 4 when it is a recipient. Deletion records carry no
// data file, so once nobody needs them they free no room: on a full disk they stay as records
// that name nobody until a Receive with room drops them (the last one empties the file).
TEST(FullDisk, EveryComputerReceivesWithNoByteFree) {
  struct Case {
    const char* name;
    const char* fileRecipients;
    const char* deletionRecipients;
  };
  const Case cases[] = {
      {"group of three with an open slot", "*234*", "*234*"},
      {"group of three", "*23*", "*23*"},
      {"records nobody needs and no room to drop them", "*234*", "*23*"},
  };
  const std::string folder = "Full/Folder with a long name for many records/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSet disks;
    if (!disks.MountDiskOne(256 * 1024)) GTEST_SKIP() << "mounting a tmpfs needs root";
    constexpr int kFiles = 60;
    constexpr int kDeletions = 20;
    disks.AddRecord(
        1, FolderRecord("C:\\Full\\Folder with a long name for many records", c.fileRecipients));
    for (int i = 1; i <= kFiles; ++i) {
      disks.AddRecord(1, FileRecord("file number " + std::to_string(i) + ".txt",
                                    int64_t(Content(i).size()), kT, i, c.fileRecipients));
      disks.AddData(1, i, Content(i));
    }
    for (int i = 1; i <= kDeletions; ++i) {
      disks.AddRecord(
          1, DeletionRecord("old " + std::to_string(i) + ".txt", 3, kT, c.deletionRecipients));
    }
    const bool four = std::string_view(c.fileRecipients).find('4') != std::string_view::npos;
    const int records = 1 + kFiles + kDeletions;
    const int forFour = std::string_view(c.deletionRecipients).find('4') != std::string_view::npos
                            ? records
                            : records - kDeletions;
    disks.SetCounts({{2, records}, {3, records}, {4, four ? forFour : 0}});
    FillUp(disks.Stick());

    std::vector<int> receivers = {2, 3};
    if (four) receivers.push_back(4);
    for (int id : receivers) {
      Receiver r(disks, id);
      for (int i = 1; i <= kDeletions; ++i) {
        const std::string old = r.C(folder + "old " + std::to_string(i) + ".txt");
        WriteTestFile(old, "old");
        SetTestFileTime(old, 2011, 11, 11, 11, 11, 11);  // the version deleted there
      }
      EXPECT_EQ(RunOutcome::Done, ReceiveFiles(ReceiveSetupOf(r.ctx()))) << id;
      for (int i = 1; i <= kFiles; ++i) {
        EXPECT_EQ(Content(i),
                  ReadTestFile(r.C(folder + "file number " + std::to_string(i) + ".txt")))
            << id << " " << i;
      }
      const bool deletes =
          std::string_view(c.deletionRecipients).find(char('0' + id)) != std::string_view::npos;
      EXPECT_EQ(!deletes, TestFileExists(r.C(folder + "old 1.txt"))) << id;
      EXPECT_EQ(0, disks.Count(id));
      if (id == 3 && four) {
        // Every record that 4 needs is there and names only it; the data stays for it.
        const std::string control = disks.Control(1);
        EXPECT_EQ(std::string::npos, control.find("*2")) << control;
        EXPECT_EQ(std::string::npos, control.find("*23*")) << control;
        EXPECT_EQ(std::string::npos, control.find(" 3*")) << control;
        size_t forFourNow = 0;
        for (size_t at = 0; (at = control.find("*  4*", at)) != std::string::npos; ++at) {
          ++forFourNow;
        }
        EXPECT_EQ(size_t(forFour), forFourNow);
        // The deletions nobody needs stay as whole records naming nobody: no room to drop them.
        size_t forNobody = 0;
        for (size_t at = 0; (at = control.find("*  *\r\n", at)) != std::string::npos; ++at) {
          ++forNobody;
        }
        EXPECT_EQ(size_t(records - forFour), forNobody);
        for (int i = 1; i <= kFiles; ++i) EXPECT_TRUE(disks.HasData(1, i)) << i;
      }
    }
    EXPECT_EQ("", disks.Control(1));
    for (int i = 1; i <= kFiles; ++i) EXPECT_FALSE(disks.HasData(1, i)) << i;
  }
}

}  // namespace
}  // namespace full_disk

namespace sweep {
namespace {

const LocalTime kT = MakeLocalTime(2007, 7, 7, 7, 7, 7);

// Names in DATA that are not seven digits are no data files of the set: the sweep keeps them.
TEST(DiskSequence, SweepKeepsWhatIsNotADataFile) {
  DiskSet disks;
  OneFile(disks, 1, "a.txt", 1);
  disks.AddData(1, 9, "not named by any record");
  WriteTestFile(disks.Path(1, "DATA/12345678"), "kept");
  WriteTestFile(disks.Path(1, "DATA/notes.txt"), "kept");
  disks.SetCounts({{2, 2}});
  Receiver b(disks, 2);

  EXPECT_EQ(RunOutcome::Done, ReceiveFiles(ReceiveSetupOf(b.ctx())));

  EXPECT_EQ("", disks.Control(1));
  EXPECT_FALSE(disks.HasData(1, 1));
  EXPECT_FALSE(disks.HasData(1, 9));
  EXPECT_EQ("kept", ReadTestFile(disks.Path(1, "DATA/12345678")));
  EXPECT_EQ("kept", ReadTestFile(disks.Path(1, "DATA/notes.txt")));
}

// The sweep removes exactly the data files nobody needs any more, whatever their numbers and
// whatever order their inodes came in (the data files are made here in an order of their own).
TEST(DiskSequence, SweepRemovesOnlyWhatNobodyNeeds) {
  struct File {
    int32_t number;
    const char* to;
  } files[] = {{9999999, "*2*"}, {5, "*23*"},       {8388608, "*2*"}, {8388607, "*23*"},
               {12, "*2*"},      {4194304, "*23*"}, {777, "*2*"},     {1, "*32*"}};
  DiskSet disks;
  disks.AddRecord(1, FolderRecord("C:\\Seq", "*23*"));
  int forTwo = 0, forThree = 0;
  for (const File& f : files) {
    const std::string name = "f" + std::to_string(f.number);
    disks.AddRecord(1, FileRecord(name, 1, kT, f.number, f.to));
    ++forTwo;
    forThree += std::string_view(f.to).find('3') != std::string_view::npos;
  }
  for (size_t i = std::size(files); i-- > 0;) disks.AddData(1, files[i].number, "x");
  disks.SetCounts({{2, forTwo + 1}, {3, forThree + 1}});
  Receiver b(disks, 2);

  EXPECT_EQ(RunOutcome::Done, ReceiveFiles(ReceiveSetupOf(b.ctx())));

  for (const File& f : files) {
    SCOPED_TRACE(f.number);
    EXPECT_EQ("x", ReadTestFile(b.C("Seq/f" + std::to_string(f.number))));
    const bool needed = std::string_view(f.to).find('3') != std::string_view::npos;
    EXPECT_EQ(needed, disks.HasData(1, f.number));
  }
}

// Records that name this computer close together (more of them than one span of blanks holds),
// one alone between long stretches that do not, and two side by side: afterwards none of them
// names this computer, and no other byte of the control file has changed.
TEST(DiskSequence, BlanksChangeNothingButThisComputersCharacter) {
  DiskSet disks;
  disks.MakeDisk(1);
  std::string control, expected;
  int32_t mine = 0, all = 0, number = 0;
  const auto add = [&](const std::string& record, bool toMe) {
    control += record + "\r\n";
    std::string blanked = record;
    if (toMe) blanked.replace(blanked.rfind("*23*"), 4, "* 3*");
    expected += blanked + "\r\n";
    mine += toMe;
    ++all;
  };
  const auto files = [&](int n) {
    for (int i = 0; i < n; ++i) {
      ++number;
      add(FileRecord("f" + std::to_string(number) + ".txt", 1, kT, number, "*23*"), true);
      disks.AddData(1, number, "x");
    }
  };
  const auto othersOnly = [&](int n) {
    for (int i = 0; i < n; ++i)
      add(DeletionRecord("gone" + std::to_string(i), 1, kT, "*3*"), false);
  };
  add(FolderRecord("C:\\Seq", "*23*"), true);
  files(3000);
  othersOnly(100);
  files(1);
  othersOnly(100);
  files(2);
  WriteTestFile(disks.Path(1, ControlFileName(1)), control);
  disks.SetCounts({{2, mine}, {3, all}});
  Receiver b(disks, 2);

  EXPECT_EQ(RunOutcome::Done, ReceiveFiles(ReceiveSetupOf(b.ctx())));

  EXPECT_EQ(expected, disks.Control(1));
  EXPECT_EQ("x", ReadTestFile(b.C("Seq/f1.txt")));
  EXPECT_EQ("x", ReadTestFile(b.C("Seq/f3001.txt")));
  EXPECT_EQ("x", ReadTestFile(b.C("Seq/f3003.txt")));
  EXPECT_TRUE(disks.HasData(1, 3003));  // computer 3 still needs it
}

}  // namespace
}  // namespace sweep

}  // namespace px
