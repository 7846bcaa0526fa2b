// Applying the records of a disk: where a record lands, records that cannot be used, and split
// files.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "core/messages.h"
#include "receive/receive_files.h"
#include "receive/receive_fixture.h"
#include "support/faulty_files.h"

namespace px {

// What decides where a record lands: folder records meant for others, the receive list's
// exclusions and mappings.
namespace rules {
namespace {

const LocalTime kT = MakeLocalTime(2007, 7, 7, 7, 7, 7);

TEST(ReceiveRules, FolderForOthersBlocksExclusionsLeaveFilesAndMappingsMoveThem) {
  DiskSet disks;
  Receiver b(disks, 2);
  const std::string d = b.computer.BindDrive('D');
  b.computer.BindDriveTo('A', 'R', disks.Stick());
  b.ctx().ui.desktop = &b.swapper;
  WriteTestFile(b.ctx().programFolder + "/RXexcl.dat",
                "C:\\Skip\\*.tmp\r\nC:\\Shared\\*.* /s /m D:\\Mine\\Shared\r\n");

  disks.AddRecord(1, FolderRecord("C:\\Theirs", "*3*"));
  disks.AddRecord(1, FileRecord("blocked.txt", 1, kT, 1, "*23*"));  // after a folder for others
  disks.AddData(1, 1, "b");
  disks.AddRecord(1, FolderRecord("C:\\Skip", "*2*"));
  disks.AddRecord(1, FileRecord("x.tmp", 1, kT, 2, "*2*"));
  disks.AddData(1, 2, "x");
  disks.AddRecord(1, FileRecord("y.txt", 1, kT, 3, "*2*"));
  disks.AddData(1, 3, "y");
  disks.AddRecord(1, FolderRecord("C:\\Shared\\Sub", "*2*"));
  disks.AddRecord(1, FileRecord("m.txt", 1, kT, 4, "*2*"));
  disks.AddData(1, 4, "m");
  disks.SetCounts({{2, 6}, {3, 2}});

  ReceiveFiles(ReceiveSetupOf(b.ctx()));

  EXPECT_FALSE(TestFileExists(b.C("Theirs")));
  EXPECT_FALSE(TestFileExists(b.C("Skip/x.tmp")));
  EXPECT_EQ("y", ReadTestFile(b.C("Skip/y.txt")));
  EXPECT_EQ("m", ReadTestFile(d + "/Mine/Shared/Sub/m.txt"));
  EXPECT_FALSE(TestFileExists(b.C("Shared")));
  // The excluded file's data goes with its record; the blocked one stays for computer 3.
  EXPECT_FALSE(disks.HasData(1, 2));
  EXPECT_TRUE(disks.HasData(1, 1));
  EXPECT_EQ(FolderRecord("C:\\Theirs", "*3*") + "\r\n" +
                FileRecord("blocked.txt", 1, kT, 1, "* 3*") + "\r\n",
            disks.Control(1));
}

}  // namespace
}  // namespace rules

// Everything on a Transfer Disk is outside input: damaged and hostile sets, one case per row.
// Each gets a clear message or the documented fallback, nothing is written outside the Source
// Drives, and the Receive goes on with the next record.
namespace hostile {
namespace {

const LocalTime kT = MakeLocalTime(2006, 1, 2, 3, 4, 5);

struct Row {
  const char* name;
  std::function<void(DiskSet&, Receiver&)> arrange;  // the hostile part, on disk 1
  int32_t count;                                     // records naming computer 2, good one included
  const char* message;                               // part of the box expected
  Answer answer;
  bool goodApplied = true;  // false when the hostile part also keeps the good record out
};

// Appends a raw line to disk 1's control file.
void Raw(DiskSet& disks, std::string_view line) { disks.AddRecord(1, line); }

TEST(HostileDisks, RefusedWithAMessageAndTheNextRecordStillApplied) {
  const std::string longName(4200, 'n');
  const std::vector<Row> rows = {
      {"data file name ../x",
       [](DiskSet& d, Receiver&) { Raw(d, ItemLine(kCreatedMark, "a", 1, kT) + " <../x>*2*"); }, 0,
       "damaged record(s)", Answer::Ok},
      {"data file name /etc/passwd",
       [](DiskSet& d, Receiver&) {
         Raw(d, ItemLine(kCreatedMark, "a", 1, kT) + " </etc/passwd>*2*");
       },
       0, "damaged record(s)", Answer::Ok},
      {"data file name 0000001/../../y",
       [](DiskSet& d, Receiver&) {
         Raw(d, ItemLine(kCreatedMark, "a", 1, kT) + " <0000001/../../y>*2*");
       },
       0, "damaged record(s)", Answer::Ok},
      {"folder path with ..",
       [](DiskSet& d, Receiver&) {
         d.AddRecord(1, FolderRecord("C:\\Docs\\..\\..\\..\\outside", "*2*"));
         d.AddRecord(1, FileRecord("evil.txt", 4, kT, 50, "*2*"));
         d.AddData(1, 50, "evil");
       },
       2, "names an invalid folder, file or data file", Answer::Ok},
      {"folder path without a drive letter",
       [](DiskSet& d, Receiver&) {
         d.AddRecord(1, FolderRecord("\\outside", "*2*"));
         d.AddRecord(1, FileRecord("evil.txt", 4, kT, 50, "*2*"));
         d.AddData(1, 50, "evil");
       },
       2, "names an invalid folder, file or data file", Answer::Ok},
      {"folder path on a drive this computer lacks",
       [](DiskSet& d, Receiver&) {
         d.AddRecord(1, FolderRecord("Q:\\Docs", "*2*"));
         d.AddRecord(1, FileRecord("evil.txt", 4, kT, 50, "*2*"));
         d.AddData(1, 50, "evil");
       },
       2, "names an invalid folder, file or data file", Answer::Ok},
      {"name holding /",
       [](DiskSet& d, Receiver&) {
         d.AddRecord(1, FolderRecord("C:\\Docs", "*2*"));
         d.AddRecord(1, FileRecord("../../../outside/evil.txt", 4, kT, 50, "*2*"));
         d.AddData(1, 50, "evil");
       },
       2, "names an invalid folder, file or data file", Answer::Ok},
      {"name .. alone",
       [](DiskSet& d, Receiver&) {
         d.AddRecord(1, FolderRecord("C:\\Docs", "*2*"));
         d.AddRecord(1, FileRecord("..", 4, kT, 50, "*2*"));
         d.AddData(1, 50, "evil");
       },
       2, "names an invalid folder, file or data file", Answer::Ok},
      {"record longer than 4096 bytes",
       [&](DiskSet& d, Receiver&) {
         d.AddRecord(1, FolderRecord("C:\\Docs", "*2*"));
         d.AddRecord(1, FileRecord(longName, 4, kT, 50, "*2*"));
       },
       1, "damaged record(s)", Answer::Ok},
      {"binary junk",
       [](DiskSet& d, Receiver&) { Raw(d, std::string("\x01\xff\x00junk*\x7f", 10)); }, 0,
       "damaged record(s)", Answer::Ok},
      {"DATA as a symbolic link",
       [](DiskSet& d, Receiver& r) {
         d.AddRecord(1, FolderRecord("C:\\Docs", "*2*"));
         d.AddRecord(1, FileRecord("stolen.txt", 4, kT, 50, "*2*"));
         rmdir(d.Path(1, "DATA").c_str());
         WriteTestFile(r.computer.Path("secret/0000050"), "SECR");
         symlink(r.computer.Path("secret").c_str(), d.Path(1, "DATA").c_str());
       },
       2, "The error below occurred while reading from file:\rA:\\DATA\\0000050", Answer::Cancel,
       false},
      {"target that is a symbolic link",
       [](DiskSet& d, Receiver& r) {
         WriteTestFile(r.computer.Path("outside/victim.txt"), "keep");
         mkdir(r.C("Docs").c_str(), 0755);
         symlink(r.computer.Path("outside/victim.txt").c_str(), r.C("Docs/link.txt").c_str());
         d.AddRecord(1, FolderRecord("C:\\Docs", "*2*"));
         d.AddRecord(1, FileRecord("link.txt", 4, kT, 50, "*2*"));
         d.AddData(1, 50, "evil");
       },
       2, "A folder, symbolic link or special file stands where the file below belongs",
       Answer::Ok},
      {"folder that is a symbolic link",
       [](DiskSet& d, Receiver& r) {
         mkdir(r.computer.Path("outside").c_str(), 0755);
         symlink(r.computer.Path("outside").c_str(), r.C("Docs").c_str());
         d.AddRecord(1, FolderRecord("C:\\Docs", "*2*"));
         d.AddRecord(1, FileRecord("evil.txt", 4, kT, 50, "*2*"));
         d.AddData(1, 50, "evil");
       },
       2,
       "Error creating folder: \rC:\\Docs\rA file, symbolic link or special file stands where "
       "this folder belongs.",
       Answer::Cancel},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DiskSet disks;
    Receiver b(disks, 2);
    row.arrange(disks, b);
    disks.AddRecord(1, FolderRecord("C:\\Good", "*2*"));
    disks.AddRecord(1, FileRecord("good.txt", 4, kT, 60, "*2*"));
    disks.AddData(1, 60, "good");
    disks.SetCounts({{2, row.count + 2}});
    b.desktop().ExpectContaining(row.message, row.answer);
    if (!row.goodApplied) {
      b.desktop().ExpectContaining("reading from file:\rA:\\DATA\\0000060", Answer::Cancel);
    }

    b.desktop().ExpectContaining("were not received. Their list is in the file", Answer::Ok);

    EXPECT_EQ(RunOutcome::LeftOut, ReceiveFiles(ReceiveSetupOf(b.ctx())));

    EXPECT_EQ(row.goodApplied, TestFileExists(b.C("Good/good.txt")));
    EXPECT_FALSE(TestFileExists(b.computer.Path("outside/evil.txt")));
    EXPECT_FALSE(TestFileExists(b.computer.Path("drives/outside")));
    EXPECT_FALSE(TestFileExists(b.C("Docs/evil.txt")));
    EXPECT_FALSE(TestFileExists(b.C("Docs/stolen.txt")));
    if (TestFileExists(b.computer.Path("outside/victim.txt"))) {
      EXPECT_EQ("keep", ReadTestFile(b.computer.Path("outside/victim.txt")));
    }
  }
}

TEST(HostileDisks, ShortCountsFileAndControlFileWithoutFinalLineEnd) {
  {
    SCOPED_TRACE("counts file of 3 bytes");
    DiskSet disks;
    Receiver b(disks, 2);
    disks.AddRecord(1, FolderRecord("C:\\Good", "*2*"));
    WriteTestFile(disks.Path(1, "px_nfiles.dat"), "W\x01\x00");
    b.desktop().ExpectContaining("There are no files to transfer to this computer.", Answer::Ok);
    ReceiveFiles(ReceiveSetupOf(b.ctx()));
    EXPECT_EQ(FolderRecord("C:\\Good", "*2*") + "\r\n", disks.Control(1));
  }
  {
    SCOPED_TRACE("control file without a final line end");
    DiskSet disks;
    Receiver b(disks, 2);
    disks.AddRecord(1, FolderRecord("C:\\Good", "*2*"));
    disks.AddData(1, 60, "good");
    disks.SetCounts({{2, 2}});
    std::string control = disks.Path(1, ControlFileName(1));
    WriteTestFile(control, ReadTestFile(control) + FileRecord("good.txt", 4, kT, 60, "*2*"));
    ReceiveFiles(ReceiveSetupOf(b.ctx()));
    EXPECT_EQ("good", ReadTestFile(b.C("Good/good.txt")));
  }
}

}  // namespace
}  // namespace hostile

// Split files over several disks, and sets where Sends interleave on the disks.
namespace split_files {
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

    ReceiveFiles(ReceiveSetupOf(b.ctx()));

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

  EXPECT_EQ(RunOutcome::LeftOut, ReceiveFiles(ReceiveSetupOf(b.ctx())));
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

  ReceiveFiles(ReceiveSetupOf(b.ctx()));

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
  ReceiveFiles(ReceiveSetupOf(c.ctx()));
  EXPECT_EQ(ys, ReadTestFile(c.C("Y/ys.bin")));
  EXPECT_EQ("y2", ReadTestFile(c.C("Y/y2.txt")));
  EXPECT_FALSE(TestFileExists(c.C("X")));
  EXPECT_EQ("", disks.Control(1));
  EXPECT_EQ("", disks.Control(2));
}

}  // namespace
}  // namespace split_files

namespace refused {
namespace {

const LocalTime kT = MakeLocalTime(2007, 7, 7, 7, 7, 7);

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

  EXPECT_EQ(RunOutcome::LeftOut, ReceiveFiles(ReceiveSetupOf(b.ctx())));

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

}  // namespace
}  // namespace refused

}  // namespace px
