// Split files over several disks, and sets where Sends interleave on the disks.
#include <gtest/gtest.h>

#include "receive/receive_files.h"
#include "receive/receive_fixture.h"

namespace px {
namespace {

const LocalTime kTime = MakeLocalTime(2005, 6, 1, 8, 30, 0);

std::string Bytes(size_t n, char seed) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + i % 251);
  return s;
}

// One split file written as a Send writes it: a piece record with its piece on each disk but
// the last, and the file record with the rest on the last.
void AddSplitFile(DiskSet& disks, int firstDisk, std::string_view name, const std::string& bytes,
                  const std::vector<int64_t>& pieces, int32_t number, std::string_view to) {
  size_t offset = 0;
  int disk = firstDisk;
  for (int64_t piece : pieces) {
    disks.AddRecord(disk, PieceRecord(name, int64_t(bytes.size()), kTime, number, piece, to));
    disks.AddData(disk, number, bytes.substr(offset, size_t(piece)));
    offset += size_t(piece);
    ++disk;
  }
  disks.AddRecord(disk, FileRecord(name, int64_t(bytes.size()), kTime, number, to));
  disks.AddData(disk, number, bytes.substr(offset));
}

TEST(SplitFiles, JoinOverTwoAndThreeDisksWithTheirPrompts) {
  struct Case {
    std::vector<int64_t> pieces;
    std::vector<int> prompts;
  };
  for (const Case& c :
       {Case{{32768}, {1, 2}}, Case{{16384, 16384}, {1, 2, 3}}, Case{{0, 16384}, {1, 2, 3}}}) {
    DiskSet disks;
    Receiver b(disks, 2);
    const std::string bytes = Bytes(40000, 'a');
    disks.AddRecord(1, FolderRecord("C:\\Big", "*2*"));
    AddSplitFile(disks, 1, "big.bin", bytes, c.pieces, 7, "*2*");
    disks.SetCounts({{2, 2}});

    ReceiveFiles(b.ctx());

    EXPECT_EQ(bytes, ReadTestFile(b.C("Big/big.bin")));
    EXPECT_EQ(c.prompts, b.swapper.prompts);
    for (int n = 1; n <= disks.count(); ++n) {
      EXPECT_EQ("", disks.Control(n)) << "disk " << n;
      EXPECT_FALSE(disks.HasData(n, 7)) << "disk " << n;
    }
  }
}

TEST(SplitFiles, MissingContinuationDropsThePartialFileAndKeepsTheOldOne) {
  DiskSet disks;
  Receiver b(disks, 2);
  WriteTestFile(b.C("Big/big.bin"), "the old contents");
  SetTestFileTime(b.C("Big/big.bin"), 2001, 1, 1, 0, 0, 0);
  const std::string bytes = Bytes(40000, 'a');
  disks.AddRecord(1, FolderRecord("C:\\Big", "*2*"));
  disks.AddRecord(1, PieceRecord("big.bin", 40000, kTime, 7, 32768, "*2*"));
  disks.AddData(1, 7, bytes.substr(0, 32768));
  // Disk 2 holds another file instead of the continuation.
  disks.AddRecord(2, FileRecord("other.txt", 2, kTime, 8, "*2*"));
  disks.AddData(2, 8, "ok");
  disks.SetCounts({{2, 2}});
  b.desktop().ExpectContaining(
      "Split file data missing. The file below was not updated and keeps its old "
      "contents:\r\rC:\\Big\\big.bin",
      Answer::Ok);
  b.desktop().ExpectContaining("1 item(s) were not received", Answer::Ok);

  EXPECT_EQ(RunOutcome::LeftOut, ReceiveFiles(b.ctx()));
  EXPECT_EQ("C:\\Big\\big.bin\r\n", ReadTestFile(b.ctx().programFolder + "/px_leftout.txt"));

  EXPECT_EQ("the old contents", ReadTestFile(b.C("Big/big.bin")));
  EXPECT_FALSE(TestFileExists(b.C("Big/.~px0000007.part")));
  // The record after it is applied as usual, in the folder the set put it in.
  EXPECT_EQ("ok", ReadTestFile(b.C("Big/other.txt")));
}

// A Receive freed room on disk 1, so a later Send (Y) appended after an earlier Send's (X)
// piece record; disk 2 holds an even earlier Send's (W) records before the continuations.
TEST(SplitFiles, InterleavedSendsKeepTheirOwnFolders) {
  DiskSet disks;
  Receiver b(disks, 2);
  const std::string xs = Bytes(20000, 'x'), ys = Bytes(30000, 'y');
  disks.AddRecord(1, FolderRecord("C:\\X", "*2*"));
  disks.AddRecord(1, FileRecord("x1.txt", 2, kTime, 1, "*2*"));
  disks.AddData(1, 1, "x1");
  disks.AddRecord(1, PieceRecord("xs.bin", 20000, kTime, 2, 16384, "*2*"));
  disks.AddData(1, 2, xs.substr(0, 16384));
  disks.AddRecord(1, FolderRecord("C:\\Y", "*23*"));
  disks.AddRecord(1, FileRecord("y1.txt", 2, kTime, 3, "*23*"));
  disks.AddData(1, 3, "y1");
  disks.AddRecord(1, PieceRecord("ys.bin", 30000, kTime, 4, 16384, "*23*"));
  disks.AddData(1, 4, ys.substr(0, 16384));

  disks.AddRecord(2, FolderRecord("C:\\W", "*2*"));
  disks.AddRecord(2, FileRecord("w1.txt", 2, kTime, 90, "*2*"));
  disks.AddData(2, 90, "w1");
  disks.AddRecord(2, FileRecord("xs.bin", 20000, kTime, 2, "*2*"));
  disks.AddData(2, 2, xs.substr(16384));
  disks.AddRecord(2, FileRecord("x2.txt", 2, kTime, 5, "*2*"));
  disks.AddData(2, 5, "x2");
  disks.AddRecord(2, FileRecord("ys.bin", 30000, kTime, 4, "*23*"));
  disks.AddData(2, 4, ys.substr(16384));
  disks.AddRecord(2, FileRecord("y2.txt", 2, kTime, 6, "*23*"));
  disks.AddData(2, 6, "y2");
  disks.SetCounts({{2, 10}, {3, 4}});

  ReceiveFiles(b.ctx());

  EXPECT_EQ("x1", ReadTestFile(b.C("X/x1.txt")));
  EXPECT_EQ(xs, ReadTestFile(b.C("X/xs.bin")));
  EXPECT_EQ("x2", ReadTestFile(b.C("X/x2.txt")));
  EXPECT_EQ("y1", ReadTestFile(b.C("Y/y1.txt")));
  EXPECT_EQ(ys, ReadTestFile(b.C("Y/ys.bin")));
  EXPECT_EQ("y2", ReadTestFile(b.C("Y/y2.txt")));
  EXPECT_EQ("w1", ReadTestFile(b.C("W/w1.txt")));
  EXPECT_FALSE(TestFileExists(b.C("W/x2.txt")));
  EXPECT_EQ((std::vector<int>{1, 2}), b.swapper.prompts);

  // Computer 3 finds Y's records, its split and its folder, exactly as it needs them.
  Receiver c(disks, 3);
  ReceiveFiles(c.ctx());
  EXPECT_EQ(ys, ReadTestFile(c.C("Y/ys.bin")));
  EXPECT_EQ("y2", ReadTestFile(c.C("Y/y2.txt")));
  EXPECT_FALSE(TestFileExists(c.C("X")));
  EXPECT_EQ("", disks.Control(1));
  EXPECT_EQ("", disks.Control(2));
}

}  // namespace
}  // namespace px
