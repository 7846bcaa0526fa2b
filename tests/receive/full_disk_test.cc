// A Receive on a real disk with not one byte free: every computer of the group brings its files
// in without an error box, and what the others still need stays on the disk for them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "receive/receive_files.h"
#include "receive/receive_fixture.h"

namespace px {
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

TEST(FullDisk, EveryComputerReceivesWithNoByteFree) {
  struct Case {
    const char* name;
    const char* recipients;  // computer 1 sent; 2 and 3 receive
    bool emptyAtEnd;         // nobody else is left to need the records
  };
  const Case cases[] = {
      {"group of three with an open slot", "*234*", false},
      {"group of three", "*23*", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSet disks;
    if (!disks.MountDiskOne(256 * 1024)) GTEST_SKIP() << "mounting a tmpfs needs root";
    constexpr int kFiles = 60;
    int records = 0;
    disks.AddRecord(
        1, FolderRecord("C:\\Full\\Folder with a long name for many records", c.recipients));
    ++records;
    for (int i = 1; i <= kFiles; ++i) {
      disks.AddRecord(1, FileRecord("file number " + std::to_string(i) + ".txt",
                                    int64_t(Content(i).size()), kT, i, c.recipients));
      disks.AddData(1, i, Content(i));
      ++records;
    }
    disks.AddRecord(1, DeletionRecord("old.txt", 3, kT, c.recipients));
    ++records;
    disks.SetCounts({{2, records}, {3, records}, {4, c.emptyAtEnd ? 0 : records}});
    FillUp(disks.Stick());

    for (int id : {2, 3}) {
      Receiver r(disks, id);
      WriteTestFile(r.C("Full/Folder with a long name for many records/old.txt"), "old");
      ReceiveFiles(r.ctx());
      for (int i = 1; i <= kFiles; ++i) {
        EXPECT_EQ(Content(i), ReadTestFile(r.C("Full/Folder with a long name for many records/"
                                               "file number " +
                                               std::to_string(i) + ".txt")))
            << id << " " << i;
      }
      EXPECT_FALSE(TestFileExists(r.C("Full/Folder with a long name for many records/old.txt")));
      EXPECT_EQ(0, disks.Count(id));
      EXPECT_EQ("FINISHED. Please remove your Transfer Disk",
                r.desktop().statusHistory().back().text);
    }
    EXPECT_EQ(c.emptyAtEnd ? 0 : records, disks.Count(4));
    const std::string control = disks.Control(1);
    if (c.emptyAtEnd) {
      EXPECT_EQ("", control);
      for (int i = 1; i <= kFiles; ++i) EXPECT_FALSE(disks.HasData(1, i)) << i;
    } else {
      // Every record is still there for computer 4, and names only it.
      size_t lines = 0;
      for (size_t at = 0; (at = control.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
      EXPECT_EQ(size_t(records), lines);
      EXPECT_EQ(std::string::npos, control.find("*234*"));
      EXPECT_EQ(std::string::npos, control.find("*2"));
      EXPECT_NE(std::string::npos, control.find("*  4*"));
      for (int i = 1; i <= kFiles; ++i) EXPECT_TRUE(disks.HasData(1, i)) << i;
    }
  }
}

}  // namespace
}  // namespace px
