/*
 * Tests the transfer-disk file helpers against a real folder bound as drive A. These are the
 * control-file writer and reader, the counts file, the last-disk file and the data folder. Each
 * test writes the host file directly and then reaches it through fs() as "A:\\...". A
 * FaultyFileSystem wraps fs() to inject write failures. Checks cover appending to a cut-off file,
 * a retried flush, refusing symbolic links, line splitting, short counts files and the failure of
 * an atomic replacement.
 */
#include "disks/disk_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/faulty_files.h"
#include "support/test_computer.h"

namespace px {
namespace {

class DiskFilesTest : public ::testing::Test {
 protected:
  // BindDrive returns the host folder behind drive A, so tests can plant and inspect files there
  // without going through the program's paths.
  void SetUp() override { disk = computer.BindDrive('A', 'R'); }
  FileSystem& fs() { return *computer.ctx.files; }
  TestComputer computer;
  std::string disk;
};

TEST_F(DiskFilesTest, ControlFileEndsACutOffLineBeforeAppending) {
  // The last line has no CRLF, like a control file whose writer stopped mid-line.
  WriteTestFile(disk + "/CONTROL.0001", " +d C:\\A*2*\r\n +\xBB         700  3-07-0");
  ControlFileWriter writer;
  ASSERT_EQ(kIoOk, writer.Open(fs(), "A:\\CONTROL.0001"));
  writer.Add(" +d C:\\B*2*");
  ASSERT_EQ(kIoOk, writer.Close());
  // The writer first ends the cut-off line with CRLF, then appends the new record with its own
  // CRLF, so the old partial line never merges with the new record.
  EXPECT_EQ(" +d C:\\A*2*\r\n +\xBB         700  3-07-0\r\n +d C:\\B*2*\r\n",
            ReadTestFile(disk + "/CONTROL.0001"));

  // A whole file gets nothing extra; a new one is created.
  ASSERT_EQ(kIoOk, writer.Open(fs(), "A:\\control.0001"));
  writer.Add("XXXXXXXXXX*2*");
  ASSERT_EQ(kIoOk, writer.Close());
  // The lower-case name reached the existing upper-case file, as the unchanged first three lines
  // show, and the file already ended in CRLF, so only the new record was added.
  EXPECT_EQ(" +d C:\\A*2*\r\n +\xBB         700  3-07-0\r\n +d C:\\B*2*\r\nXXXXXXXXXX*2*\r\n",
            ReadTestFile(disk + "/CONTROL.0001"));
  // Opening a name that does not exist creates it, and closing with nothing added leaves it empty
  // rather than absent.
  ASSERT_EQ(kIoOk, writer.Open(fs(), "A:\\CONTROL.0002"));
  ASSERT_EQ(kIoOk, writer.Close());
  EXPECT_EQ("", ReadTestFile(disk + "/CONTROL.0002"));
}

TEST_F(DiskFilesTest, RetriedFlushLeavesNoHalfRecord) {
  WriteTestFile(disk + "/CONTROL.0001", "XXXXXXXXXX*2*\r\n");
  FaultyFileSystem faulty(&fs());
  ControlFileWriter writer;
  ASSERT_EQ(kIoOk, writer.Open(faulty, "A:\\CONTROL.0001"));
  writer.Add(" +d C:\\LETTERS*2*");
  writer.Add(" +d C:\\MORE*2*");
  // The string " +d C:\\LET" is exactly ten characters, so the quota lets the first record in only
  // up to that point, as the next check shows.
  faulty.SetWriteQuota(10);  // part of the first record fits
  EXPECT_EQ(kIoDiskFull, writer.Flush());
  EXPECT_EQ("XXXXXXXXXX*2*\r\n +d C:\\LET", ReadTestFile(disk + "/CONTROL.0001"));
  faulty.ClearFaults();
  // After the faults clear, the retry must leave each record once: the ten bytes already on disk
  // are not repeated and the second record still follows.
  ASSERT_EQ(kIoOk, writer.Flush());
  ASSERT_EQ(kIoOk, writer.Close());
  EXPECT_EQ("XXXXXXXXXX*2*\r\n +d C:\\LETTERS*2*\r\n +d C:\\MORE*2*\r\n",
            ReadTestFile(disk + "/CONTROL.0001"));
}

TEST_F(DiskFilesTest, LinksOnTheDiskAreNeverFollowed) {
  const std::string outside = computer.Path("outside.txt");
  WriteTestFile(outside, "precious");
  // Both the control file and the counts file names are links to a file outside the disk.
  ASSERT_EQ(0, symlink(outside.c_str(), (disk + "/CONTROL.0001").c_str()));
  ASSERT_EQ(0, symlink(outside.c_str(), (disk + "/px_nfiles.dat").c_str()));
  ControlFileWriter writer;
  // The writer, the reader and ReadCountsFile each refuse the link with kIoAccessDenied instead of
  // opening its target.
  EXPECT_EQ(kIoAccessDenied, writer.Open(fs(), "A:\\CONTROL.0001"));
  ControlFileReader reader;
  EXPECT_EQ(kIoAccessDenied, reader.Open(fs(), "A:\\CONTROL.0001"));
  DiskSetCounts counts;
  bool present = true;
  EXPECT_EQ(kIoAccessDenied, ReadCountsFile(fs(), "A:\\px_nfiles.dat", &counts, &present));
  // A dangling link is not created through either.
  ASSERT_EQ(0, symlink(computer.Path("made.txt").c_str(), (disk + "/CONTROL.0002").c_str()));
  EXPECT_EQ(kIoAccessDenied, writer.Open(fs(), "A:\\CONTROL.0002"));
  EXPECT_FALSE(TestFileExists(computer.Path("made.txt")));

  const std::string elsewhere = computer.Path("elsewhere");
  WriteTestFile(elsewhere + "/.keep", "");
  // A DATA link to an existing outside folder must also be refused by PrepareDataFolder.
  ASSERT_EQ(0, symlink(elsewhere.c_str(), (disk + "/DATA").c_str()));
  EXPECT_EQ(kIoAccessDenied, PrepareDataFolder(fs(), 'A'));
  // None of the refused calls touched the target of the links.
  EXPECT_EQ("precious", ReadTestFile(outside));
}

TEST_F(DiskFilesTest, ReaderReturnsWholeLinesAndCutsOnlyDamagedOnes) {
  // The 400-character name makes a record longer than 300 characters that is still within the
  // record limit, so it must come back whole.
  std::string longRecord = " +d C:\\" + std::string(400, 'p') + "*23*";
  // The file mixes a CRLF record, an LF-only line, a 5000-character line, an empty line and a last
  // line without any line end.
  WriteTestFile(disk + "/CONTROL.0001",
                longRecord + "\r\nlf only\n" + std::string(5000, 'z') + "\r\n\r\nlast without end");
  ControlFileReader reader;
  ASSERT_EQ(kIoOk, reader.Open(fs(), "A:\\CONTROL.0001"));
  std::string_view line;
  ASSERT_EQ(kIoOk, reader.Next(&line));
  EXPECT_EQ(longRecord, line);
  ControlRecord rec;
  EXPECT_EQ(nullptr, ParseControlRecord(line, &rec));
  ASSERT_EQ(kIoOk, reader.Next(&line));
  EXPECT_EQ("lf only", line);
  ASSERT_EQ(kIoOk, reader.Next(&line));
  // The over-long line is returned cut to kMaxRecordLength + 1 characters, one more than a record
  // may have, so ParseControlRecord rejects it instead of taking a prefix for a record. The rest
  // of that line is skipped, and the next read yields the empty line.
  EXPECT_EQ(kMaxRecordLength + 1, line.size());
  EXPECT_NE(nullptr, ParseControlRecord(line, &rec));
  ASSERT_EQ(kIoOk, reader.Next(&line));
  EXPECT_EQ("", line);
  ASSERT_EQ(kIoOk, reader.Next(&line));
  // A final line without CRLF is still returned, and only the following call reports the end of
  // the file.
  EXPECT_EQ("last without end", line);
  EXPECT_EQ(kIoEndOfFile, reader.Next(&line));
}

TEST_F(DiskFilesTest, CountsFileMissingShortAndReplacedAtomically) {
  DiskSetCounts counts;
  bool present = true;
  // A missing counts file is not an error: the call succeeds, sets present to false and leaves the
  // default fields, such as the blank writerKind.
  ASSERT_EQ(kIoOk, ReadCountsFile(fs(), "A:\\px_nfiles.dat", &counts, &present));
  EXPECT_FALSE(present);
  EXPECT_EQ(' ', counts.writerKind);

  // The seven bytes hold the kind byte and a whole writerId, but lastDataNumber (from byte 5) has
  // only two of its four bytes, so it reads as 0.
  WriteTestFile(disk + "/px_nfiles.dat", std::string("W\x03\0\0\0\x07\0", 7));
  ASSERT_EQ(kIoOk, ReadCountsFile(fs(), "A:\\px_nfiles.dat", &counts, &present));
  EXPECT_TRUE(present);
  EXPECT_EQ(3, counts.writerId);
  EXPECT_EQ(0, counts.lastDataNumber);  // cut inside the field

  counts.pendingRecords[1] = 12;
  ASSERT_EQ(kIoOk, WriteCountsFile(fs(), "A:\\px_nfiles.dat", counts));
  const std::string written = ReadTestFile(disk + "/px_nfiles.dat");
  // Writing always produces the full fixed-size file, even though only one pending count was set.
  ASSERT_EQ(kCountsFileSize, written.size());
  // A write that fails leaves the old file whole, never a short one.
  FaultyFileSystem faulty(&fs());
  // A 100-byte quota is less than the whole counts file, so the new version cannot be written
  // completely.
  faulty.SetWriteQuota(100);
  counts.pendingRecords[1] = 13;
  EXPECT_EQ(kIoDiskFull, WriteCountsFile(faulty, "A:\\px_nfiles.dat", counts));
  // The failed write left the earlier file byte for byte, not a truncated mix of old and new.
  EXPECT_EQ(written, ReadTestFile(disk + "/px_nfiles.dat"));
}

TEST_F(DiskFilesTest, LastDiskFile) {
  const std::string path = computer.ctx.programFolder + "/px_lastdisk.dat";
  // A missing last-disk file reads as -1.
  EXPECT_EQ(-1, ReadLastDiskFile(fs(), path));
  ASSERT_EQ(kIoOk, WriteLastDiskFile(fs(), path, 3));
  // The number is right-aligned in four characters and ends with CRLF.
  EXPECT_EQ("   3\r\n", ReadTestFile(path));
  EXPECT_EQ(3, ReadLastDiskFile(fs(), path));
  WriteTestFile(path, "abcd");
  // Text that is not a disk number also reads as -1 instead of failing.
  EXPECT_EQ(-1, ReadLastDiskFile(fs(), path));
}

}  // namespace
}  // namespace px
