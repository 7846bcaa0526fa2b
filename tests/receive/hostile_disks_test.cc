// Everything on a Transfer Disk is outside input: damaged and hostile sets, one case per row.
// Each gets a clear message or the documented fallback, nothing is written outside the Source
// Drives, and the Receive goes on with the next record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "receive/receive_files.h"
#include "receive/receive_fixture.h"

namespace px {
namespace {

const LocalTime kT = MakeLocalTime(2006, 1, 2, 3, 4, 5);

// One hostile case: arrange builds its part on disk 1 first, and the loop below then appends a
// good folder and file record, so the good record always comes after the hostile part.
struct Row {
  const char* name;
  std::function<void(DiskSet&, Receiver&)> arrange;  // the hostile part, on disk 1
  // The loop sets computer 2's count to count + 2 for the good folder and file records. For
  // example, the "folder path with .." row has 2 hostile records, so the count is 4.
  int32_t count;                                     // records naming computer 2, good one included
  const char* message;                               // part of the box expected
  Answer answer;
  // When false, the loop also expects a read-error box for A:\DATA\0000060, answered with Cancel,
  // and expects Good/good.txt to be absent.
  bool goodApplied = true;  // false when the hostile part also keeps the good record out
};

// Appends a raw line to disk 1's control file.
void Raw(DiskSet& disks, std::string_view line) { disks.AddRecord(1, line); }

TEST(HostileDisks, RefusedWithAMessageAndTheNextRecordStillApplied) {
  // The name alone is 4200 bytes, so the file record built from it is longer than 4096 bytes.
  const std::string longName(4200, 'n');
  const std::vector<Row> rows = {
      {"data file name ../x",
       [](DiskSet& d, Receiver&) { Raw(d, ItemLine(kCreatedMark, "a", 1, kT) + " <../x>*2*"); }, 0,
       "damaged record(s)", Answer::Ok},
      {"data file name /etc/passwd",
       [](DiskSet& d, Receiver&) {
         // An absolute path used as the data file name.
         Raw(d, ItemLine(kCreatedMark, "a", 1, kT) + " </etc/passwd>*2*");
       },
       0, "damaged record(s)", Answer::Ok},
      {"data file name 0000001/../../y",
       [](DiskSet& d, Receiver&) {
         // The name begins with seven digits and then climbs out through "..".
         Raw(d, ItemLine(kCreatedMark, "a", 1, kT) + " <0000001/../../y>*2*");
       },
       0, "damaged record(s)", Answer::Ok},
      {"folder path with ..",
       [](DiskSet& d, Receiver&) {
         // The folder record is refused, and the file record after it is not followed. Both count
         // as naming computer 2, so count is 2.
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
         // The drive letter names a drive that is not among this computer's Source Drives.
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
         // DATA is swapped for a link to a folder on this computer that holds 0000050. Reading
         // through the link gives an error box. The link is still there for 0000060, so the good
         // file is also not received.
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
         // victim.txt is the file the link points at. The check near the end of the loop expects
         // it to still read "keep".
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
         // Docs itself is a link to a folder outside the drive. Creating the folder is refused,
         // and Cancel drops that folder's records.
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
    // Each row gets a fresh disk set and receiver, so nothing from one row carries over to the
    // next.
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

    // Every row leaves something out, so each run ends with the box about items that were not
    // received.
    b.desktop().ExpectContaining("were not received. Their list is in the file", Answer::Ok);

    EXPECT_EQ(RunOutcome::LeftOut, ReceiveFiles(b.ctx()));

    EXPECT_EQ(row.goodApplied, TestFileExists(b.C("Good/good.txt")));
    // None of these paths may appear in any row, whatever the hostile part pointed at.
    EXPECT_FALSE(TestFileExists(b.computer.Path("outside/evil.txt")));
    EXPECT_FALSE(TestFileExists(b.computer.Path("drives/outside")));
    EXPECT_FALSE(TestFileExists(b.C("Docs/evil.txt")));
    EXPECT_FALSE(TestFileExists(b.C("Docs/stolen.txt")));
    // victim.txt exists only in the symbolic-link target row. Where it exists, its content must be
    // unchanged.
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
    // A counts file of three bytes gives the box saying there are no files for this computer. The
    // control file is left as it was.
    WriteTestFile(disks.Path(1, "px_nfiles.dat"), "W\x01\x00");
    b.desktop().ExpectContaining("There are no files to transfer to this computer.", Answer::Ok);
    ReceiveFiles(b.ctx());
    EXPECT_EQ(FolderRecord("C:\\Good", "*2*") + "\r\n", disks.Control(1));
  }
  {
    SCOPED_TRACE("control file without a final line end");
    DiskSet disks;
    Receiver b(disks, 2);
    disks.AddRecord(1, FolderRecord("C:\\Good", "*2*"));
    disks.AddData(1, 60, "good");
    disks.SetCounts({{2, 2}});
    // The good file record is appended without "\r\n", so the control file ends mid-line. That
    // last record must still be read and applied.
    std::string control = disks.Path(1, ControlFileName(1));
    WriteTestFile(control, ReadTestFile(control) + FileRecord("good.txt", 4, kT, 60, "*2*"));
    ReceiveFiles(b.ctx());
    EXPECT_EQ("good", ReadTestFile(b.C("Good/good.txt")));
  }
}

}  // namespace
}  // namespace px
