// Verify Transfer Disks on a set of two real small disks with a file split across them: a sound
// set passes, and each kind of fault is named in its own line, with nothing received.
#include "receive/verify_set.h"

#include <fcntl.h>

#include <functional>

#include "disks/check_file.h"
#include "work_group_fixture.h"

namespace px {
namespace {

// Flips the lowest bit of the byte at offset `at` in the file and writes the file back; the
// assertion keeps the offset inside the file.
void FlipByte(const std::string& path, size_t at) {
  std::string bytes = ReadTestFile(path);
  ASSERT_LT(at, bytes.size()) << path;
  bytes[at] ^= 1;
  WriteTestFile(path, bytes);
}

TEST(VerifySet, ASoundSetPassesAndEachFaultIsNamed) {
  if (!RunningAsRoot()) GTEST_SKIP() << "mounting tmpfs disks needs root";
  struct Case {
    const char* name;
    std::function<void(SendingComputer&)> damage;
    const char* fault;  // a part of the fault's line; nullptr for a sound set
  } cases[] = {
      {"sound", [](SendingComputer&) {}, nullptr},
      {"a flipped byte in the first piece",
       [](SendingComputer& a) { FlipByte(a.Disk(1) + "/DATA/0000001", 100); },
       "Transfer Disk # 2: the data of \"big.bin\" does not match the checksum its Send took"},
      {"a data file missing",
       [](SendingComputer& a) { unlink((a.Disk(2) + "/DATA/0000002").c_str()); },
       "Transfer Disk # 2: the data file 0000002 of \"a.txt\" is missing"},
      {"a last piece cut short",
       [](SendingComputer& a) { truncate((a.Disk(2) + "/DATA/0000001").c_str(), 10); },
       "Transfer Disk # 2: the data file 0000001 of \"big.bin\" holds 10 bytes where"},
      {"a damaged record",
       [](SendingComputer& a) {
         // Appends a line that is no record to the end of disk 1's control file, so the expected
         // fault names CONTROL.0001 and its line.
         const std::string control = a.Disk(1) + "/" + ControlFileName(1);
         WriteTestFile(control, ReadTestFile(control) + "not a record\r\n");
       },
       "Transfer Disk # 1: CONTROL.0001 line"},
      {"a piece without its continuation",
       [](SendingComputer& a) {
         // Swaps the nine-character reference "<0000001>" for "<0000009>" of the same length in
         // disk 2's records, so the piece on disk 1 no longer has a matching continuation.
         const std::string control = a.Disk(2) + "/" + ControlFileName(2);
         std::string records = ReadTestFile(control);
         const size_t at = records.find("<0000001>");
         ASSERT_NE(std::string::npos, at) << records;
         WriteTestFile(control, records.replace(at, 9, "<0000009>"));
       },
       "the piece of \"big.bin\" on Transfer Disk # 1 has no continuation"},
      {"counts that promise too little",
       [](SendingComputer& a) {
         // Decodes the counts file, lowers the count at index 1 by one and encodes it again; the
         // expected line shows that index as Computer ID 2, now promising 3 of the 4 records the
         // disks hold.
         const std::string path = a.Disk(1) + "/" + std::string(kCountsFileName);
         DiskSetCounts counts = DecodeDiskSetCounts(ReadTestFile(path));
         --counts.pendingRecords[1];
         WriteTestFile(path, EncodeDiskSetCounts(counts));
       },
       "px_nfiles.dat promises 3 record(s) to Computer ID 2, the disks read hold 4"},
      {"a damaged check file",
       [](SendingComputer& a) {
         // Appends an entry with a name but no size, which the check reads as one damaged line.
         const std::string path = a.Disk(2) + "/DATA/" + std::string(kCheckFileName);
         WriteTestFile(path, ReadTestFile(path) + "F 0000012\r\n");
       },
       "Transfer Disk # 2: 1 damaged line(s) in px_check.dat, the first: no size"},
  };
  // Each case starts from an empty directory of its own, so damage done by one case never reaches
  // the next.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir set;
    // Each disk is a 300k tmpfs mount, so the 400000-byte big.bin cannot fit on one disk; the
    // assertion on disk 2's marker confirms the Send used two disks.
    Member a("pc-a", 1, set.path(), "size=300k"), b("pc-b", 2, set.path(), "size=300k");
    WriteTestFile(a.C("Big/big.bin"), Pattern(400000, 4));
    WriteTestFile(a.C("Docs/a.txt"), "a small file");
    ASSERT_EQ(SendStage::Finished, a.computer.Send());
    ASSERT_TRUE(TestFileExists(a.computer.Disk(2) + "/" + DiskMarkerName(2)));
    k.damage(a.computer);

    // The box's text starts differently for a faulty set and a sound one; answering Ok lets the
    // verification go on.
    b.computer.desktop.ExpectContaining(
        k.fault ? "The Transfer Disk set has " : "The Transfer Disk set is sound: 2 disk(s), ",
        Answer::Ok);
    std::vector<std::string> faults;
    const RunOutcome outcome = VerifyDiskSet(ReceiveSetupOf(b.ctx()), &faults);
    EXPECT_EQ(k.fault ? RunOutcome::Failed : RunOutcome::Done, outcome);
    if (k.fault) {
      bool named = false;
      // Any one of the reported lines containing the expected text is enough.
      for (const std::string& fault : faults) named |= fault.find(k.fault) != std::string::npos;
      EXPECT_TRUE(named) << ::testing::PrintToString(faults);
    } else {
      EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }
    // Nothing was received, and the set is as it was: a Receive still brings everything in.
    EXPECT_FALSE(TestFileExists(b.C("Docs/a.txt")));
    // Only a sound set is received, showing the verification left it fit for a full Receive.
    if (!k.fault) {
      b.Receive();
      ExpectSameTree(a.computer.source, b.computer.source);
    }
  }
}

}  // namespace
}  // namespace px
