/*
 * Tests the database-set stamps kept in PX_DATABASE.dat: FormatDatabaseStamp turns a local time
 * into a fixed-width label, StampDatabaseSets puts a new stamp on top of three lines and drops the
 * oldest, ReadDatabaseSetChoices turns those lines into three dialog choices, and
 * ChooseDatabaseSet changes the current set only for an enabled choice. The fixture routes every
 * call through the test computer's file layer, so a faulty layer can be put in its place to reach
 * the fatal write path.
 */
#include "scan/database_sets.h"

#include <gtest/gtest.h>

#include <string>

#include "core/messages.h"
#include "support/faulty_files.h"
#include "support/test_computer.h"

namespace px {
namespace {

// The month and hour columns differ: the month is blank-padded to two columns and the hour is
// zero-padded, so every stamp has the same length, 19 characters, as the blank sets in the tests
// below show.
TEST(FormatDatabaseStamp, ToTheSecondInFixedColumns) {
  const auto at = MakeLocalTime;
  struct Case {
    LocalTime time;
    const char* stamp;
  } cases[] = {
      {at(2003, 3, 7, 21, 5, 9), " 3/07/2003 21:05:09"},   // leading blank, zeros
      {at(2024, 12, 25, 0, 0, 0), "12/25/2024 00:00:00"},  // midnight
      {at(2024, 1, 1, 12, 30, 59), " 1/01/2024 12:30:59"},
      // Two sets made within one minute carry different labels.
      {at(2026, 12, 16, 9, 5, 1), "12/16/2026 09:05:01"},
      {at(2026, 12, 16, 9, 5, 42), "12/16/2026 09:05:42"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDatabaseStamp(c.time), c.stamp);
    // The length check makes each case hold both the text and the fixed width that the file layout
    // depends on.
    EXPECT_EQ(FormatDatabaseStamp(c.time).size(), kStampLength);
  }
}

// Each test gets a fresh TestComputer, so PX_DATABASE.dat starts out absent unless the test writes
// it.
struct DatabaseSetsTest : ::testing::Test {
  TestComputer pc;
  std::string file = pc.ctx.programFolder + "/PX_DATABASE.dat";

  // Stamps through ctx.files, so a test that replaces that pointer also replaces the layer the
  // stamp is written through.
  void Stamp() { StampDatabaseSets(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder); }
  // The stamp of a scan made now (seconds may pass during the call).
  ::testing::AssertionResult IsStampOfNow(const std::string& stamp, const std::string& before) {
    // Takes a second stamp after the call, so a clock that ticks over during the call still
    // passes: any stamp from the one before to the one after is accepted.
    std::string after = FormatDatabaseStamp(CurrentLocalTime());
    if (stamp >= before && stamp <= after) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << stamp << "\" is neither \"" << before << "\" nor \"" << after << "\"";
  }
};

TEST_F(DatabaseSetsTest, FirstStampLeavesTwoBlankSets) {
  std::string before = FormatDatabaseStamp(CurrentLocalTime());
  Stamp();
  std::string text = ReadTestFile(file);
  // Three lines of kStampLength characters plus CRLF, 3 × (19 + 2) = 63 bytes, even though the
  // file did not exist.
  ASSERT_EQ(text.size(), 3 * (kStampLength + 2));
  EXPECT_TRUE(IsStampOfNow(text.substr(0, kStampLength), before));
  EXPECT_EQ(text.substr(kStampLength),
            "\r\n" + std::string(19, ' ') + "\r\n" + std::string(19, ' ') + "\r\n");
}

TEST_F(DatabaseSetsTest, StampsMoveDownAndTheOldestIsDropped) {
  // Three old lines of different lengths. After the stamp, the first two move down one place and
  // the third is dropped.
  WriteTestFile(file, "first stamp........\r\nsecond\r\nthird stamp........\r\n");
  std::string before = FormatDatabaseStamp(CurrentLocalTime());
  Stamp();
  std::string text = ReadTestFile(file);
  EXPECT_TRUE(IsStampOfNow(text.substr(0, kStampLength), before));
  // The old lines are read as 19-character texts: cut or blank-padded.
  EXPECT_EQ(text.substr(kStampLength), "\r\nfirst stamp........\r\nsecond             \r\n");
}

TEST_F(DatabaseSetsTest, ALineThatCannotBeReadCountsAsBlank) {
  // With no CRLF at all, the text up to 19 characters becomes the first old set and the missing
  // second line becomes blanks.
  WriteTestFile(file, "only line without end, longer than a stamp");
  Stamp();
  std::string text = ReadTestFile(file);
  EXPECT_EQ(text.substr(kStampLength),
            "\r\nonly line without e\r\n" + std::string(19, ' ') + "\r\n");
}

TEST_F(DatabaseSetsTest, ChoicesFollowTheScans) {
  // Reading the choices on a missing file creates it empty, disables all three choices with blank
  // labels and leaves set 1 selected.
  DatabaseSetChoices none = ReadDatabaseSetChoices(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                                   pc.ctx.currentDatabaseSet);
  EXPECT_TRUE(TestFileExists(file)) << "the dialog creates a missing file";
  EXPECT_EQ(ReadTestFile(file), "");
  for (int n = 0; n < 3; ++n) {
    EXPECT_FALSE(none.enabled[n]);
    EXPECT_EQ(none.labels[n], std::string(19, ' '));
  }
  EXPECT_EQ(none.selected, 1);

  Stamp();
  DatabaseSetChoices one = ReadDatabaseSetChoices(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                                  pc.ctx.currentDatabaseSet);
  EXPECT_TRUE(one.enabled[0]);
  EXPECT_FALSE(one.enabled[1]);
  EXPECT_FALSE(one.enabled[2]);
  // The label of choice 1 is exactly the first stamp line in the file.
  EXPECT_EQ(one.labels[0], ReadTestFile(file).substr(0, kStampLength));

  // Choice 3 is still disabled after one scan, so the current set stays at 1.
  ChooseDatabaseSet(one, 3, &pc.ctx.currentDatabaseSet);
  EXPECT_EQ(pc.ctx.currentDatabaseSet, 1) << "a disabled choice cannot be clicked";

  // Two more stamps fill all three lines and enable all three choices.
  Stamp();
  Stamp();
  DatabaseSetChoices three = ReadDatabaseSetChoices(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                                    pc.ctx.currentDatabaseSet);
  EXPECT_TRUE(three.enabled[0] && three.enabled[1] && three.enabled[2]);
  ChooseDatabaseSet(three, 3, &pc.ctx.currentDatabaseSet);
  EXPECT_EQ(pc.ctx.currentDatabaseSet, 3);
  // The selection shown on the next read follows ctx.currentDatabaseSet, not the file.
  EXPECT_EQ(ReadDatabaseSetChoices(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                   pc.ctx.currentDatabaseSet)
                .selected,
            3);
  // Choice 0 is not one of the three, so the current set stays at 3.
  ChooseDatabaseSet(three, 0, &pc.ctx.currentDatabaseSet);
  EXPECT_EQ(pc.ctx.currentDatabaseSet, 3);
}

TEST_F(DatabaseSetsTest, AFailedWriteEndsTheProgramAndKeepsTheOldFile) {
  WriteTestFile(file, "old stamp 1........\r\n");
  FaultyFileSystem faulty(pc.files.get());
  // A quota of zero makes the first write fail with kIoDiskFull.
  faulty.SetWriteQuota(0);
  // Stamp reads ctx.files, so from here on it writes through the faulty layer.
  pc.ctx.files = &faulty;
  // The scripted desktop must see exactly this fatal message, with code 'W' and the file's path,
  // answered with OK before the program ends.
  pc.desktop.Expect(FatalFileErrorMessage('W', kIoDiskFull, file), Answer::Ok);
  EXPECT_THROW(Stamp(), ProgramExit);
  // The file still holds its old content, so the failed write did not leave a cut or empty file.
  EXPECT_EQ(ReadTestFile(file), "old stamp 1........\r\n");
}

}  // namespace
}  // namespace px
