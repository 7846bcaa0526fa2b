// The check file of a disk: entries read back as written, a later entry for a data number wins,
// an entry is used only for the record it describes, damage is counted and passed over, and the
// file keeps only what records still need.
#include "disks/check_file.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "support/test_computer.h"

namespace px {
namespace {

class CheckFileTest : public ::testing::Test {
 protected:
  void SetUp() override { disk = computer.BindDrive('A', 'R'); }
  FileSystem& fs() { return *computer.ctx.files; }
  std::string CheckFile() const { return disk + "/DATA/" + std::string(kCheckFileName); }

  static FileCheck Check(int32_t number, int64_t size, const LocalTime& stamp, uint64_t low) {
    FileCheck c;
    c.dataNumber = number;
    c.size = size;
    c.checksum = Checksum{0x0123456789abcdefull, low};
    c.seconds = -15000000;  // 1969
    c.nanoseconds = 999999999;
    c.mode = 0755;
    c.stamp = stamp;
    return c;
  }
  static std::string Line(const FileCheck& c) {
    std::string line;
    AppendFileCheckLine(line, c);
    return line + "\r\n";
  }
  static std::string Record(std::string_view name, int64_t size, const LocalTime& t, int32_t number,
                            std::string_view recipients) {
    std::string item = " +";
    item += kCreatedMark;
    SetItemSizeAndTime(item, size, t);
    item += ' ';
    item += name;
    std::string record;
    AppendFileRecord(record, item, number, recipients);
    return record;
  }

  TestComputer computer;
  std::string disk;
  const LocalTime t1 = MakeLocalTime(1969, 7, 20, 20, 17, 40);
  const LocalTime t2 = MakeLocalTime(2070, 1, 2, 3, 4, 5);
};

TEST_F(CheckFileTest, EntriesAreUsedOnlyForTheRecordTheyDescribe) {
  WriteTestFile(CheckFile(), Line(Check(1, 10, t1, 1)) + "D C:\\New\\Empty\r\n" +
                                 Line(Check(2, 20, t1, 2)) +
                                 // A Send taken back and done again: its entry comes later.
                                 Line(Check(2, 21, t2, 3)) + "F 0000003 5\r\n");
  DiskChecks checks;
  ASSERT_EQ(kIoOk, ReadDiskChecks(fs(), 'A', &checks));
  EXPECT_TRUE(checks.present);
  EXPECT_EQ(1, checks.damagedLines);
  EXPECT_STREQ("no checksum", checks.firstDamage);
  EXPECT_TRUE(ListsNewFolder(checks, "C:\\New\\Empty  "));
  EXPECT_FALSE(ListsNewFolder(checks, "C:\\New"));

  struct Case {
    const char* name;
    int32_t number;
    int64_t size;
    LocalTime time;
    uint64_t found;  // the low half of the entry's checksum, 0 for none
  } cases[] = {
      {"its own record, year read from two digits", 1, 10, t1, 1},
      {"the later entry of a number", 2, 21, t2, 3},
      {"the earlier entry's record", 2, 20, t1, 0},
      {"another size", 1, 11, t1, 0},
      {"another time", 1, 10, t2, 0},
      {"a damaged entry", 3, 5, t1, 0},
      {"no entry", 4, 10, t1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ControlRecord r;
    const std::string line = Record("f.txt", k.size, k.time, k.number, "*2*");
    ASSERT_EQ(nullptr, ParseControlRecord(line, &r));
    const FileCheck* found = FindFileCheck(checks, r);
    EXPECT_EQ(k.found, found ? found->checksum.low : 0u);
    if (found) {
      EXPECT_EQ(-15000000, found->seconds);
      EXPECT_EQ(999999999, found->nanoseconds);
      EXPECT_EQ(0755u, found->mode);
    }
  }

  // A disk without the file reads as one without checks.
  unlink(CheckFile().c_str());
  ASSERT_EQ(kIoOk, ReadDiskChecks(fs(), 'A', &checks));
  EXPECT_FALSE(checks.present);
  EXPECT_TRUE(checks.fileLines.empty());
}

// Every checksum reads back as written, whatever its digits; a checksum that is not 32 lower-case
// hexadecimal digits makes the entry damaged.
TEST_F(CheckFileTest, ChecksumsReadBackExactlyAndOtherDigitsAreDamage) {
  for (uint64_t half :
       {0x0ull, 0xffffffffffffffffull, 0xa0b1c2d3e4f50607ull, 0x9f8e7d6c5b4a3928ull}) {
    FileCheck c = Check(7, 1, t1, half);
    c.checksum.high = ~half;
    std::string line;
    AppendFileCheckLine(line, c);
    FileCheck back;
    std::string_view folder;
    const char* damage = nullptr;
    ASSERT_EQ('F', ParseCheckLine(line, &back, &folder, &damage)) << line;
    EXPECT_EQ(c.checksum, back.checksum) << line;
  }
  std::string good;
  AppendFileCheckLine(good, Check(7, 1, t1, 0xabcdef));
  const size_t at = good.find("0123456789abcdef");
  ASSERT_NE(std::string::npos, at);
  for (char wrong : {'A', 'F', 'g', ':', '/', '`', ' '}) {
    std::string line = good;
    line[at + 10] = wrong;  // the 'a'
    FileCheck back;
    std::string_view folder;
    const char* damage = nullptr;
    EXPECT_NE('F', ParseCheckLine(line, &back, &folder, &damage)) << line;
  }
}

// Entries are read back from the disk when asked for: a file of many windows, asked in order,
// backwards and twice, finds every entry; one changed on the disk afterwards finds none.
TEST_F(CheckFileTest, EntriesAreReadBackFromAFileOfManyWindows) {
  constexpr int kEntries = 3000;  // about 300 KB: several reads
  std::string text;
  for (int n = 1; n <= kEntries; ++n) text += Line(Check(n, n, t1, uint64_t(n) * 7));
  text += "D C:\\Last";  // a last line without its line end
  WriteTestFile(CheckFile(), text);
  DiskChecks checks;
  ASSERT_EQ(kIoOk, ReadDiskChecks(fs(), 'A', &checks));
  EXPECT_EQ(size_t(kEntries), checks.fileLines.size());
  EXPECT_TRUE(ListsNewFolder(checks, "C:\\Last"));
  auto found = [&](int n) {
    ControlRecord r;
    EXPECT_EQ(nullptr, ParseControlRecord(Record("f", n, t1, n, "*2*"), &r));
    const FileCheck* c = FindFileCheck(checks, r);
    return c ? c->checksum.low : 0;
  };
  for (int n = 1; n <= kEntries; ++n) ASSERT_EQ(uint64_t(n) * 7, found(n)) << n;
  for (int n = kEntries; n >= 1; n -= 97) ASSERT_EQ(uint64_t(n) * 7, found(n)) << n;
  EXPECT_EQ(21u, found(3));
  EXPECT_EQ(21u, found(3));

  // The file cut short behind the reader's back (the last read held the entries from 3 on):
  // the lost entries read as none, not as others, and those left still read.
  WriteTestFile(CheckFile(), text.substr(0, text.size() / 2));
  EXPECT_EQ(0u, found(kEntries));
  EXPECT_EQ(7u, found(1));
}

TEST_F(CheckFileTest, PruningKeepsWhatRecordsStillNeed) {
  const std::string control = disk + "/CONTROL.0001";
  WriteTestFile(control, " +d C:\\New\\Empty*2*\r\n +d C:\\Done*  *\r\n" +
                             Record("a", 10, t1, 1, "*2*") + "\r\n" +
                             Record("b", 20, t1, 2, "* 3*") + "\r\n" +
                             Record("c", 30, t1, 3, "*  *") + "\r\n");
  WriteTestFile(CheckFile(), Line(Check(1, 10, t1, 1)) + "D C:\\New\\Empty\r\nD C:\\Done\r\n" +
                                 Line(Check(2, 20, t1, 2)) + Line(Check(3, 30, t1, 3)) +
                                 Line(Check(4, 40, t1, 4)));
  PruneCheckFile(fs(), 'A', "A:\\CONTROL.0001", {4});
  EXPECT_EQ(Line(Check(1, 10, t1, 1)) + "D C:\\New\\Empty\r\n" + Line(Check(2, 20, t1, 2)) +
                Line(Check(4, 40, t1, 4)),
            ReadTestFile(CheckFile()));

  // A record that cannot be read keeps everything.
  WriteTestFile(control, ReadTestFile(control) + "not a record\r\n");
  PruneCheckFile(fs(), 'A', "A:\\CONTROL.0001", {});
  EXPECT_NE(std::string::npos, ReadTestFile(CheckFile()).find("D C:\\New\\Empty"));

  // Nothing needed any more: the file goes.
  WriteTestFile(control, "");
  PruneCheckFile(fs(), 'A', "A:\\CONTROL.0001", {});
  EXPECT_FALSE(TestFileExists(CheckFile()));
}

}  // namespace
}  // namespace px
