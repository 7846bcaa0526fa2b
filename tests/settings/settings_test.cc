/*
 * Tests loading and saving the fixed 256-byte settings record in setup.dat in the program folder,
 * and the drive table from which default drives are chosen. The record is compared byte for byte
 * with the file: loading takes the first 256 bytes unchanged, saving writes them back with only
 * the stamp bytes at 0x68 and 0x69 replaced, and a missing or short file gives defaults built from
 * the drive table. LoadSettings returns 1 for a file read, 0 for no file and -1 once an error box
 * is cancelled, and SaveSettings returns 1 or -1. Error boxes are scripted in advance with
 * desktop.Expect, and FaultyFileSystem stages the failing opens and writes.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/text.h"
#include "platform/system_info.h"
#include "support/faulty_files.h"
#include "support/test_computer.h"

namespace px {
namespace {

std::string SetupPath(const TestComputer& pc) { return pc.ctx.programFolder + "/setup.dat"; }

// Copies the record's memory, so comparisons with the file also cover field order and padding; the
// file tests need sizeof(Settings) to be exactly 256.
std::string Bytes(const Settings& s) {
  return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

// memcpy rather than a pointer cast avoids an unaligned read; the value is in host byte order, the
// same order the record is saved in.
int32_t Int32At(const std::string& bytes, size_t offset) {
  int32_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// A 256-byte image in which every byte differs from its neighbours, so that a field read from
// or written to the wrong place shows.
std::string PatternImage(size_t size = 256) {
  std::string image(size, '\0');
  // i*7+1 taken modulo 256: because 7 is odd, positions 0 to 255 all get different bytes, e.g.
  // 0x01, 0x08, 0x0F, and position 36 gives 253.
  for (size_t i = 0; i < size; ++i) image[i] = char(i * 7 + 1);
  return image;
}

TEST(SettingsFile, EveryFieldIsSavedAtItsOffset) {
  TestComputer pc;
  Settings& s = pc.ctx.settings;
  s = BlankSettings();
  struct IntField {
    int32_t Settings::*member;
    size_t offset;
  };
  // Each int field with its expected file offset. The ranges 0x08 to 0x1F and 0x58 to 0x67 hold no
  // listed field and are checked to be zero.
  const IntField ints[] = {
      {&Settings::fontDivisor, 0x00},
      {&Settings::computerId, 0x04},
      {&Settings::sendReviewList, 0x20},
      {&Settings::sendAllowFileDeletion, 0x24},
      {&Settings::sendAllowFolderDeletion, 0x28},
      {&Settings::reserved2C, 0x2C},
      {&Settings::recvWarnNewer, 0x30},
      {&Settings::recvWarnFileDeletion, 0x34},
      {&Settings::recvWarnFolderDeletion, 0x38},
      {&Settings::recvUpdatedToRecycleBin, 0x3C},
      {&Settings::recvDeletedToRecycleBin, 0x40},
      {&Settings::recvAllowFileDeletion, 0x44},
      {&Settings::recvAllowFolderDeletion, 0x48},
      {&Settings::idAutoAssigned, 0x4C},
      {&Settings::remindersOn, 0x50},
      {&Settings::hideActionItemsTip, 0x54},
  };
  // Each field gets 0x5A000000 plus its own offset, so a field saved at a neighbour's offset reads
  // back the wrong value.
  for (const IntField& f : ints) s.*f.member = int32_t(0x5A000000 + f.offset);
  s.versionMajorMinor = 1;  // replaced by the stamp on saving
  s.versionRelease = 2;
  s.transferDrive = 'Q';
  // The text fields are fixed-width with no terminating NUL, so exactly 32 and 24 bytes are
  // copied.
  std::memcpy(s.computerName, PadRight("Office", 32).data(), 32);
  std::memcpy(s.sourceDrives, PadRight("CDG", 24).data(), 24);

  ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  std::string file = ReadTestFile(SetupPath(pc));
  ASSERT_EQ(256u, file.size());
  for (const IntField& f : ints) {
    EXPECT_EQ(int32_t(0x5A000000 + f.offset), Int32At(file, f.offset)) << "offset " << f.offset;
  }
  EXPECT_EQ(std::string(24, '\0'), file.substr(0x08, 24));
  EXPECT_EQ(std::string(16, '\0'), file.substr(0x58, 16));
  // The save writes its own stamp, 10 and 3, over the 1 and 2 set above.
  EXPECT_EQ(10, file[0x68]);
  EXPECT_EQ(3, file[0x69]);
  EXPECT_EQ('Q', file[0x6A]);
  EXPECT_EQ(PadRight("Office", 32), file.substr(0x6B, 32));
  EXPECT_EQ(PadRight("CDG", 24), file.substr(0x8B, 24));
  // From 0xA3 to the end, 256 - 163 = 93 bytes, stay blanks.
  EXPECT_EQ(std::string(93, ' '), file.substr(0xA3));
  // After a successful save the record in memory is the file.
  EXPECT_EQ(file, Bytes(s));
}

TEST(SettingsFile, FileIsTakenAsItIsAndWrittenBackWithOnlyTheStampChanged) {
  TestComputer pc;
  std::string image = PatternImage();
  // Flags are tested by their lowest bit: 1 is true, -2 is false.
  int32_t odd = 1, evenAllOthers = -2;
  // Only the two flags checked below get chosen values; every other byte keeps the pattern, which
  // shows that loading does not validate or normalise the record.
  std::memcpy(&image[0x20], &odd, 4);
  std::memcpy(&image[0x30], &evenAllOthers, 4);
  WriteTestFile(SetupPath(pc), image);

  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ(image, Bytes(pc.ctx.settings));
  EXPECT_TRUE(IsSet(pc.ctx.settings.sendReviewList));
  EXPECT_FALSE(IsSet(pc.ctx.settings.recvWarnNewer));

  ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  // The expected file is the loaded image with only the two stamp bytes changed.
  std::string expected = image;
  expected[0x68] = 10;
  expected[0x69] = 3;
  EXPECT_EQ(expected, ReadTestFile(SetupPath(pc)));
  EXPECT_TRUE(pc.desktop.shown().empty());
}

TEST(SettingsFile, LongerFileUsesItsFirst256Bytes) {
  TestComputer pc;
  // A 300-byte file: the bytes beyond 256 are ignored, not reported as an error.
  std::string image = PatternImage(300);
  WriteTestFile(SetupPath(pc), image);
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ(image.substr(0, 256), Bytes(pc.ctx.settings));
}

TEST(SettingsFile, NoFileGivesTheDefaultsAndWritesNothing) {
  TestComputer pc;
  // One fixed drive C, so the default source drives have one drive to pick.
  pc.BindDrive('C', 'F');
  pc.ctx.settings.computerId = 7;  // whatever was in memory is replaced

  // Return 0 means no file: the defaults replace the record and, as checked below, no file is
  // written.
  ASSERT_EQ(0, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  const Settings& s = pc.ctx.settings;
  std::string bytes = Bytes(s);
  EXPECT_EQ(33, s.fontDivisor);
  EXPECT_EQ(0, s.computerId);
  EXPECT_EQ(std::string(24, '\0'), bytes.substr(0x08, 24));
  // These ten flags default to kTrue; 0x2C, idAutoAssigned, remindersOn and hideActionItemsTip at
  // 0x54 default to 0.
  for (size_t offset : {0x20, 0x24, 0x28, 0x30, 0x34, 0x38, 0x3C, 0x40, 0x44, 0x48}) {
    EXPECT_EQ(kTrue, Int32At(bytes, offset)) << "offset " << offset;
  }
  for (size_t offset : {0x2C, 0x4C, 0x50, 0x54}) {
    EXPECT_EQ(0, Int32At(bytes, offset)) << "offset " << offset;
  }
  EXPECT_EQ(std::string(16, '\0'), bytes.substr(0x58, 16));
  EXPECT_EQ(10, s.versionMajorMinor);
  EXPECT_EQ(3, s.versionRelease);
  // The computer name defaults to the host name cut to 31 characters and padded to the 32-byte
  // field.
  EXPECT_EQ(PadRight(ReadHostName(31), 32), bytes.substr(0x6B, 32));
  EXPECT_EQ(PadRight("C", 24), bytes.substr(0x8B, 24));
  EXPECT_EQ('A', s.transferDrive);
  EXPECT_EQ(std::string(93, ' '), bytes.substr(0xA3));
  EXPECT_FALSE(TestFileExists(SetupPath(pc)));
  EXPECT_TRUE(pc.desktop.shown().empty());
}

TEST(SettingsFile, DefaultDrivesFollowTheDriveTypes) {
  struct Case {
    const char* name;
    std::vector<std::pair<char, char>> drives;  // letter, type
    const char* sourceDrives;
    char transferDrive;
  };
  // As the rows show, fixed drives ('F') become source drives in letter order, and the transfer
  // drive is the first removable ('R') or CD-ROM ('C') drive, or 'A' when there is none. Network
  // ('N') and other ('O') drives are never sources. In the first row A, the removable drive, comes
  // before CD-ROM E.
  const Case cases[] = {
      {"floppy, two disks, CD-ROM", {{'A', 'R'}, {'C', 'F'}, {'D', 'F'}, {'E', 'C'}}, "CD", 'A'},
      {"no removable drive", {{'C', 'F'}, {'D', 'F'}, {'E', 'N'}}, "CD", 'A'},
      {"first removable F, no A", {{'C', 'F'}, {'F', 'R'}, {'G', 'R'}}, "C", 'F'},
      {"CD-ROM D ahead of removable F", {{'C', 'F'}, {'D', 'C'}, {'F', 'R'}}, "C", 'D'},
      {"other and network drives are no source", {{'C', 'O'}, {'D', 'N'}, {'E', 'F'}}, "E", 'A'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestComputer pc;
    for (auto [letter, type] : c.drives) pc.BindDrive(letter, type);
    ASSERT_EQ(0, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                              &pc.ctx.driveTable));
    EXPECT_EQ(PadRight(c.sourceDrives, 24), std::string(pc.ctx.settings.sourceDrives, 24));
    EXPECT_EQ(c.transferDrive, pc.ctx.settings.transferDrive);
  }
}

TEST(SettingsFile, MoreFixedDrivesThanTheFieldHoldsKeepsTheFirst24) {
  TestComputer pc;
  // 26 fixed drives A to Z overflow the 24-byte field: Y and Z are dropped and the blank tail
  // after the field is left alone.
  for (char letter = 'A'; letter <= 'Z'; ++letter) pc.BindDrive(letter, 'F');
  ASSERT_EQ(0, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ("ABCDEFGHIJKLMNOPQRSTUVWX", std::string(pc.ctx.settings.sourceDrives, 24));
  EXPECT_EQ(std::string(93, ' '), Bytes(pc.ctx.settings).substr(0xA3));
}

TEST(DriveTableTest, TypesComeFromTheMapAndMissingRootsAreOther) {
  TestComputer pc;
  pc.BindDrive('A', 'R');
  pc.BindDrive('C', 'F');
  pc.BindDriveTo('D', 'F', pc.Path("gone"));   // a disk whose folder is not there
  pc.BindDriveTo('E', 'R', pc.Path("stick"));  // a removable drive with no medium
  pc.BindDriveTo('G', 'C', pc.Path("disc"));   // a CD-ROM drive with no disc
  // Both arrays are indexed by letter ('A' at 0); unmapped letters are blanks in both, and
  // driveCount counts the letters present.
  BuildDriveTable(*pc.ctx.files, &pc.ctx.driveTable);
  const DriveTable& t = pc.ctx.driveTable;
  // D stays among the letters although its folder is gone; only its type becomes 'O'. The empty
  // removable E and CD-ROM G keep their types.
  EXPECT_EQ("A CDE G" + std::string(19, ' '), std::string(t.driveLetters.data(), 26));
  EXPECT_EQ("R FOR C", std::string(t.driveTypes.data(), 7));
  EXPECT_EQ(5, t.driveCount);

  // The defaults skip the missing disk and take the empty removable drive, as with a floppy.
  ASSERT_EQ(0, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ(PadRight("C", 24), std::string(pc.ctx.settings.sourceDrives, 24));
  EXPECT_EQ('A', pc.ctx.settings.transferDrive);
}

TEST(DriveTableTest, ALetterThatGoesKeepsItsTypeButIsNoLongerADrive) {
  TestComputer pc;
  pc.BindDrive('C', 'F');
  pc.BindDrive('D', 'F');
  BuildDriveTable(*pc.ctx.files, &pc.ctx.driveTable);
  // D is unbound after the table was built; LoadSettings refreshes the table, blanking D's letter
  // but keeping its old type, so driveCount drops to 1.
  pc.BindDriveTo('D', ' ', "");
  ASSERT_EQ(0, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  const DriveTable& t = pc.ctx.driveTable;
  EXPECT_EQ(' ', t.driveLetters[3]);
  EXPECT_EQ('F', t.driveTypes[3]);
  EXPECT_EQ(1, t.driveCount);
  EXPECT_EQ(PadRight("C", 24), std::string(pc.ctx.settings.sourceDrives, 24));
}

TEST(SettingsFile, ShortFileIsAReadErrorAtEveryLength) {
  TestComputer pc;
  // Every length from 0 to 255, the empty file included, is short of a full record and must fail
  // with error 24.
  for (size_t length = 0; length < 256; ++length) {
    SCOPED_TRACE(length);
    std::string damaged = PatternImage(length);
    WriteTestFile(SetupPath(pc), damaged);
    // A stale value shows the record is reset to the defaults even when the load fails.
    pc.ctx.settings.computerId = 7;
    pc.desktop.Expect(IoErrorMessage('R', 24, SetupPath(pc), kCancelNone), Answer::Cancel);

    ASSERT_EQ(-1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                               &pc.ctx.driveTable));
    EXPECT_EQ(0, pc.ctx.settings.computerId);
    EXPECT_EQ(33, pc.ctx.settings.fontDivisor);
    // The damaged file stays until the next save replaces it.
    EXPECT_EQ(damaged, ReadTestFile(SetupPath(pc)));
  }
}

TEST(SettingsFile, ReadErrorBoxNamesTheFileAndRetryReadsAgain) {
  TestComputer pc;
  WriteTestFile(SetupPath(pc), PatternImage(255));
  // Retry, then Cancel: two boxes, the second after a new read that fails the same way.
  pc.desktop.Expect(IoErrorMessage('R', 24, SetupPath(pc), kCancelNone), Answer::Retry);
  pc.desktop.Expect(IoErrorMessage('R', 24, SetupPath(pc), kCancelNone), Answer::Cancel);

  ASSERT_EQ(-1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                             &pc.ctx.driveTable));
  ASSERT_EQ(2u, pc.desktop.shown().size());
  const MessageBox& box = pc.desktop.shown()[0].box;
  EXPECT_EQ("Paxtrel: Error", box.title);
  EXPECT_EQ(Buttons::RetryCancel, box.buttons);
  // Lines are separated by a bare CR; only the leading part of the text is compared.
  std::string heading = "The error below occurred while reading from file:\r" + SetupPath(pc) +
                        "\rIf possible, correct the problem then click the Retry button\r\r"
                        "Error  24. End-of-file during read.";
  EXPECT_EQ(heading, box.text.substr(0, heading.size()));
  EXPECT_EQ(box.text, pc.desktop.shown()[1].box.text);
}

TEST(SettingsFile, UnreadableFileIsReportedWithItsStatus) {
  TestComputer pc;
  WriteTestFile(SetupPath(pc), PatternImage());
  FaultyFileSystem faulty(pc.files.get());
  // Every open of a path containing setup.dat fails, so the box shows the access-denied status
  // instead of 24.
  faulty.FailOpen("setup.dat", kIoAccessDenied);
  pc.ctx.files = &faulty;
  pc.desktop.Expect(IoErrorMessage('R', kIoAccessDenied, SetupPath(pc), kCancelNone),
                    Answer::Cancel);
  EXPECT_EQ(-1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                             &pc.ctx.driveTable));
  EXPECT_EQ(33, pc.ctx.settings.fontDivisor);
}

TEST(SettingsFile, FailedSaveCancelledLeavesFileAndRecordUnchanged) {
  TestComputer pc;
  std::string old = PatternImage();
  WriteTestFile(SetupPath(pc), old);
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  pc.ctx.settings.computerId = 5;
  std::string before = Bytes(pc.ctx.settings);

  FaultyFileSystem faulty(pc.files.get());
  // A zero quota makes any write fail with kIoDiskFull, on Retry as well.
  faulty.SetWriteQuota(0);
  pc.ctx.files = &faulty;
  pc.desktop.Expect(IoErrorMessage('W', kIoDiskFull, SetupPath(pc), kCancelNone), Answer::Retry);
  pc.desktop.Expect(IoErrorMessage('W', kIoDiskFull, SetupPath(pc), kCancelNone), Answer::Cancel);

  EXPECT_EQ(-1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  ASSERT_EQ(2u, pc.desktop.shown().size());
  std::string heading = "The error below occurred while writing to file:\r" + SetupPath(pc) + "\r";
  EXPECT_EQ(heading, pc.desktop.shown()[0].box.text.substr(0, heading.size()));
  EXPECT_EQ(old, ReadTestFile(SetupPath(pc)));
  EXPECT_EQ(before, Bytes(pc.ctx.settings));  // the stamp in memory is untouched as well
}

TEST(SettingsFile, RetryAfterAFailedSaveWritesTheRecord) {
  TestComputer pc;
  ASSERT_EQ(0, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  pc.ctx.settings.computerId = 4;
  FaultyFileSystem faulty(pc.files.get());
  // Only the first atomic write of setup.dat fails, so the Retry answered below succeeds and the
  // save returns 1.
  faulty.FailAtomicWrite(kIoAccessDenied, "setup.dat", 1);
  pc.ctx.files = &faulty;
  pc.desktop.Expect(IoErrorMessage('W', kIoAccessDenied, SetupPath(pc), kCancelNone),
                    Answer::Retry);

  EXPECT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  std::string file = ReadTestFile(SetupPath(pc));
  ASSERT_EQ(256u, file.size());
  EXPECT_EQ(4, Int32At(file, 0x04));

  // Back to the plain file system and a blank record, to check that the written file loads as the
  // same bytes.
  pc.ctx.files = pc.files.get();
  pc.ctx.settings = BlankSettings();
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ(file, Bytes(pc.ctx.settings));
}

TEST(SettingsFile, EffectiveFontDivisorAcceptsOnlyTheFiveSizes) {
  // Only 20, 25, 33, 43 and 56 pass through; any other value, including 0, negatives and
  // INT32_MAX, falls back to 33.
  const int cases[][2] = {{20, 20}, {25, 25}, {33, 33},  {43, 43}, {56, 56},
                          {0, 33},  {21, 33}, {-20, 33}, {57, 33}, {0x7FFFFFFF, 33}};
  for (const auto& c : cases) {
    Settings s = BlankSettings();
    s.fontDivisor = c[0];
    EXPECT_EQ(c[1], EffectiveFontDivisor(s)) << c[0];
  }
}

}  // namespace
}  // namespace px
