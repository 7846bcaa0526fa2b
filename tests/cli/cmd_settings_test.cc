/*
 * Tests the settings command: listing each field as name=value, and `settings set` writing one
 * field into the 256-byte setup.dat at fixed offsets. DefaultListing builds the listing expected
 * when there is no file, filled in with the host name. Each test starts from a fresh install
 * without setup.dat. Bad values and bad words give status 2 and leave no file. A stored
 * fontDivisor out of range is listed with the value used, and a short file is reported, with the
 * defaults shown after cancel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cli/cli_run.h"
#include "core/text.h"
#include "platform/system_info.h"

namespace px {
namespace {

std::string DefaultListing(const std::string& computerName) {
  // Fields appear in the order the listing prints them, and computerName is the only one that
  // depends on the host.
  return "fontDivisor=33\n"
         "computerId=0\n"
         "sendReviewList=true\n"
         "sendAllowFileDeletion=true\n"
         "sendAllowFolderDeletion=true\n"
         "recvWarnNewer=true\n"
         "recvWarnFileDeletion=true\n"
         "recvWarnFolderDeletion=true\n"
         "recvUpdatedToRecycleBin=true\n"
         "recvDeletedToRecycleBin=true\n"
         "recvAllowFileDeletion=true\n"
         "recvAllowFolderDeletion=true\n"
         "idAutoAssigned=false\n"
         "remindersOn=false\n"
         "hideActionItemsTip=false\n"
         "sendHiddenFiles=false\n"
         "versionMajorMinor=10\n"
         "versionRelease=3\n"
         "transferDrive=A\n"
         "computerName=" +
         computerName +
         "\n"
         "sourceDrives=C\n";
}

class SettingsCommand : public ::testing::Test {
 protected:
  void SetUp() override { program_ = user_.Install(); }
  std::string SetupFile() const { return user_.Path("program/setup.dat"); }
  CliResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    return user_.Run(program_, args, input);
  }

  CliUser user_;
  std::string program_;
};

TEST_F(SettingsCommand, WithoutSetupFileShowsTheDefaultsAndSavesNothing) {
  CliResult r = Run({"settings"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  // The default computerName is the host name read with ReadHostName(31), with trailing spaces
  // trimmed.
  EXPECT_EQ(DefaultListing(std::string(TrimRight(ReadHostName(31)))), r.out);
  // Listing alone never creates setup.dat.
  EXPECT_FALSE(TestFileExists(SetupFile()));
}

TEST_F(SettingsCommand, SetChangesOneFieldAndSavesTheRecord) {
  CliResult r = Run({"settings", "set", "computerId", "3"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  std::string file = ReadTestFile(SetupFile());
  // Setting one field writes the whole 256-byte record. Integers take four little-endian bytes, so
  // computerId 3 is 03 00 00 00 at offset 0x04.
  ASSERT_EQ(256u, file.size());
  EXPECT_EQ(std::string("\x03\0\0\0", 4), file.substr(0x04, 4));
  // Bytes 0x68 and 0x69 hold the default versionMajorMinor 10 and versionRelease 3, written along
  // with the changed field.
  EXPECT_EQ(10, file[0x68]);
  EXPECT_EQ(3, file[0x69]);

  std::string expected = DefaultListing(std::string(TrimRight(ReadHostName(31))));
  // 12 is the length of "computerId=0".
  expected.replace(expected.find("computerId=0"), 12, "computerId=3");
  EXPECT_EQ(expected, Run({"settings"}).out);
}

TEST_F(SettingsCommand, SetWritesEachKindOfField) {
  struct Case {
    const char* name;
    const char* value;
    const char* shown;  // the line `settings` prints afterwards
    size_t offset;
    std::string bytes;  // what the file holds at `offset`
  };
  // A boolean takes four bytes: all zero for false and all 0xFF for true. The drive letter is one
  // upper-cased byte. Text is space-padded to 32 bytes for the name and 24 for the drives.
  // sourceDrives is upper-cased and sorted, so ec is stored and shown as CE, and an empty value is
  // 24 spaces.
  const Case cases[] = {
      {"fontDivisor", "20", "fontDivisor=20", 0x00, std::string("\x14\0\0\0", 4)},
      {"sendReviewList", "false", "sendReviewList=false", 0x20, std::string(4, '\0')},
      {"hideActionItemsTip", "true", "hideActionItemsTip=true", 0x54, std::string(4, '\xFF')},
      {"sendHiddenFiles", "true", "sendHiddenFiles=true", 0x58, std::string(4, '\xFF')},
      {"transferDrive", "e", "transferDrive=E", 0x6A, "E"},
      {"computerName", "Office PC", "computerName=Office PC", 0x6B, PadRight("Office PC", 32)},
      {"sourceDrives", "ec", "sourceDrives=CE", 0x8B, PadRight("CE", 24)},
      {"sourceDrives", "", "sourceDrives=", 0x8B, std::string(24, ' ')},
  };
  // The cases run in order on one file, each set adding to what the earlier ones wrote.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliResult r = Run({"settings", "set", c.name, c.value});
    ASSERT_EQ(0, r.exitCode) << r.err;
    EXPECT_EQ(c.bytes, ReadTestFile(SetupFile()).substr(c.offset, c.bytes.size()));
    EXPECT_NE(std::string::npos, Run({"settings"}).out.find(std::string(c.shown) + "\n"));
  }
}

TEST_F(SettingsCommand, RefusesBadValuesWithoutSaving) {
  // The refusals include: a number out of range or not a number, a value that wraps in 32 bits, a
  // name over 32 characters or with a newline, a non-letter, repeated or over-long drive list, a
  // versionRelease other than 3, an unknown field, a missing value, and an unknown word.
  const std::vector<std::vector<std::string>> cases = {
      {"set", "computerId", "33"},
      {"set", "computerId", "-1"},
      {"set", "computerId", "4294967299"},  // 3 once wrapped into 32 bits
      {"set", "computerId", "x"},
      {"set", "fontDivisor", "30"},
      {"set", "sendReviewList", "yes"},
      {"set", "transferDrive", "AB"},
      {"set", "transferDrive", "1"},
      {"set", "computerName", std::string(33, 'n')},
      {"set", "computerName", "two\nlines"},
      {"set", "sourceDrives", "C1"},
      {"set", "sourceDrives", "CDC"},
      {"set", "sourceDrives", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"set", "versionRelease", "4"},
      {"set", "reservedA3", "x"},
      {"set", "computerId"},
      {"show"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> words = {"settings"};
    words.insert(words.end(), args.begin(), args.end());
    // args.back() names the case in the trace; for {"show"} that is the word itself.
    SCOPED_TRACE(args.back());
    CliResult r = Run(words);
    EXPECT_EQ(2, r.exitCode);
    EXPECT_FALSE(r.err.empty());
    // The test starts with no file and no refusal saves one, so each case checks that this one
    // saved nothing.
    EXPECT_FALSE(TestFileExists(SetupFile()));
  }
}

TEST_F(SettingsCommand, AStoredFontDivisorOutOfRangeShowsTheOneUsed) {
  // Setting computerId writes a full record for the test to damage.
  ASSERT_EQ(0, Run({"settings", "set", "computerId", "3"}).exitCode);
  std::string file = ReadTestFile(SetupFile());
  file.replace(0, 4, std::string("\x63\0\0\0", 4));  // 99
  WriteTestFile(SetupFile(), file);
  CliResult r = Run({"settings"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  // The listing shows 33, the value in use, and notes the stored 99, while the other fields are
  // still read from the file.
  EXPECT_EQ(0u, r.out.find("fontDivisor=33 (stored: 99, out of range)\ncomputerId=3\n")) << r.out;
}

TEST_F(SettingsCommand, DamagedSetupFileIsReportedAndCancelGivesTheDefaults) {
  // 100 bytes, shorter than the 256-byte record.
  WriteTestFile(SetupFile(), std::string(100, 'x'));
  // The read error raises a prompt, and "cancel" answers it.
  CliResult r = Run({"settings"}, "cancel\n");
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("End-of-file during read.")) << r.err;
  EXPECT_NE(std::string::npos, r.out.find("fontDivisor=33\ncomputerId=0\n")) << r.out;
  // The damaged file is left exactly as it was.
  EXPECT_EQ(std::string(100, 'x'), ReadTestFile(SetupFile()));
}

}  // namespace
}  // namespace px
