/*
 * Tests ScanSourceDrives from start to end: each Source Drive is walked, DIRLIST.<drive> and
 * FILELIST.<drive> are written to the program folder in fixed CRLF formats, earlier file lists
 * move to -1 to -3, the database sets are stamped, and entries left out, hidden or unreadable are
 * reported in message boxes. The fixture binds drive C to a scratch folder, and File creates files
 * with a chosen size and modification time. Tests reach failure paths by swapping ctx.files for
 * faulty or renaming layers, ctx.queryMemory for an empty result, or the desktop. The scripted
 * desktop checks each expected message text exactly and answers OK.
 */
#include "scan/drive_scan.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/text.h"
#include "scan/database_sets.h"
#include "scan/lister.h"
#include "support/faulty_files.h"
#include "support/scan_setup.h"
#include "support/test_computer.h"
#include "support/unprivileged.h"

namespace px {
namespace {

// The exact text a skipped drive C shows; the scripted desktop fails the test if a different box
// appears.
constexpr char kDriveCUnreadable[] =
    "Drive C cannot be read. This drive will be skipped. Its changes will be found next time you "
    "Send Files.";

// Builds the left-out report for a count and the first path. The \r puts the quoted path on a line
// of its own, so a trailing blank in it stays visible.
std::string LeftOutText(int count, const std::string& first) {
  return std::to_string(count) +
         " files or folders were left out of the lists because the lists cannot hold them: a name "
         "with \\ < > | * or a control character, a name ending in a blank, a name that differs "
         "from another of its folder only in letter case, a path longer than 255 characters, or "
         "a file larger than 99999999999 bytes. They are not sent. The first is:\r\"" +
         first + "\"";
}

namespace fs = std::filesystem;

// c is the host folder that drive C is bound to; paths written under it show up as C:\... in the
// lists.
struct DriveScanTest : ::testing::Test {
  TestComputer pc;
  std::string c = pc.BindDrive('C');

  // Returns the ScanResult, whose skippedDrives holds the letters that could not be scanned.
  ScanResult Scan(std::string_view drives = "C") {
    return ScanSourceDrives(ScanSetupOf(pc.ctx), drives, pc.ctx.programFolder, kListCapBytes);
  }
  std::string Program(std::string_view name) {
    return pc.ctx.programFolder + "/" + std::string(name);
  }
  // Writes size bytes of 'x', then sets the modification time that the file list shows.
  void File(const std::string& relative, size_t size, int year, int month, int day, int hour,
            int minute, int second) {
    WriteTestFile(c + "/" + relative, std::string(size, 'x'));
    SetTestFileTime(c + "/" + relative, year, month, day, hour, minute, second);
  }
};

TEST_F(DriveScanTest, ListsAreWrittenInTheirExactFormatAndOrder) {
  File("LETTER.DOC", 700, 2003, 3, 7, 9, 5, 2);
  File("A/c.txt", 1, 2010, 12, 31, 23, 59, 59);
  File("A/B.TXT", 22, 1999, 1, 1, 0, 0, 0);
  File("A/a.txt", 333, 2024, 10, 5, 14, 30, 9);
  fs::create_directories(c + "/A/X");
  fs::create_directories(c + "/A-B");
  fs::create_directories(c + "/AB");
  fs::create_directories(c + "/Bang!");

  // An empty skippedDrives means every requested drive was walked.
  EXPECT_TRUE(Scan().skippedDrives.empty());

  // Folders come one per line with the root first. A\X comes before A-B although '-' has the lower
  // byte value, so the separator is not ranked by its byte value.
  EXPECT_EQ(ReadTestFile(Program("DIRLIST.C")),
            "C:\r\nC:\\A\r\nC:\\A\\X\r\nC:\\A-B\r\nC:\\AB\r\nC:\\Bang!\r\n");
  // Each folder gets a header of ':' and a count right-aligned in seven columns, then its files:
  // size in eleven columns, M-DD-YY with a blank-padded month, H:MM:SS with a blank-padded hour,
  // and the name from column 30. a.txt, B.TXT, c.txt shows that letter case is ignored in the
  // order.
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C")),
            ":      1 C:\r\n"
            "        700  3-07-03  9:05:02 LETTER.DOC\r\n"
            ":      3 C:\\A\r\n"
            "        333 10-05-24 14:30:09 a.txt\r\n"
            "         22  1-01-99  0:00:00 B.TXT\r\n"
            "          1 12-31-10 23:59:59 c.txt\r\n"
            ":      0 C:\\A\\X\r\n"
            ":      0 C:\\A-B\r\n"
            ":      0 C:\\AB\r\n"
            ":      0 C:\\Bang!\r\n");
  // The scratch list is gone after the scan, and a first scan has no earlier generation to move to
  // -1.
  EXPECT_FALSE(TestFileExists(Program("TEMPLIST.C")));
  EXPECT_FALSE(TestFileExists(Program("FILELIST.C-1")));
  EXPECT_TRUE(TestFileExists(Program("PX_DATABASE.dat")));
}

TEST_F(DriveScanTest, HiddenSystemAndReadOnlyAsTheFileLayerMapsThem) {
  File("plain.txt", 1, 2020, 1, 2, 3, 4, 5);
  File("ro.txt", 2, 2020, 1, 2, 3, 4, 5);
  // A read-only file is still listed like plain.txt.
  chmod((c + "/ro.txt").c_str(), 0444);
  File(".profile", 3, 2020, 1, 2, 3, 4, 5);
  File(".git/config", 4, 2020, 1, 2, 3, 4, 5);
  // Links and the named pipe appear in neither list, and they are not counted as hidden either.
  fs::create_symlink("plain.txt", c + "/link.txt");
  mkfifo((c + "/pipe").c_str(), 0644);

  File("sub/.env", 5, 2020, 1, 2, 3, 4, 5);
  fs::create_symlink("plain.txt", c + "/.hidden-link");

  // Hidden files and folders are left out and counted: .profile, .git (once, whatever it
  // holds) and sub/.env; links are system entries, never counted.
  ScanResult result = Scan();
  // .hidden-link starts with '.', but as a link it is not counted, so the total is 3 and not 4.
  EXPECT_EQ(3, result.hiddenLeftOut);
  EXPECT_EQ(HiddenLeftOutText(3),
            "3 hidden files or folders were left out (names beginning with \".\"; Preferences: "
            "send hidden files)");
  // .git is left out as one folder, so its config file is neither listed nor counted.
  EXPECT_EQ(ReadTestFile(Program("DIRLIST.C")), "C:\r\nC:\\sub\r\n");
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C")),
            ":      2 C:\r\n"
            "          1  1-02-20  3:04:05 plain.txt\r\n"
            "          2  1-02-20  3:04:05 ro.txt\r\n"
            ":      0 C:\\sub\r\n");

  // With sendHiddenFiles they are listed like any other, and nothing is counted.
  pc.ctx.settings.sendHiddenFiles = kTrue;
  result = Scan();
  EXPECT_EQ(0, result.hiddenLeftOut);
  EXPECT_EQ(ReadTestFile(Program("DIRLIST.C")), "C:\r\nC:\\.git\r\nC:\\sub\r\n");
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C")),
            ":      3 C:\r\n"
            "          3  1-02-20  3:04:05 .profile\r\n"
            "          1  1-02-20  3:04:05 plain.txt\r\n"
            "          2  1-02-20  3:04:05 ro.txt\r\n"
            ":      1 C:\\.git\r\n"
            "          4  1-02-20  3:04:05 config\r\n"
            ":      1 C:\\sub\r\n"
            "          5  1-02-20  3:04:05 .env\r\n");
}

// A Transfer Drive bound to a folder inside a Source Drive: the Transfer Disk's own files are no
// changes of this computer. A folder of the same name elsewhere, or of another case, is listed.
TEST_F(DriveScanTest, TheTransferDiskAndThisComputersOwnFoldersAreNotListed) {
  // A disk identity file marks the stick folder as the Transfer Disk.
  File("stick/px_diskID.0001", 1, 2020, 1, 2, 3, 4, 5);
  File("stick/Inner/DATA.001", 1, 2020, 1, 2, 3, 4, 5);
  File("docs/stick/keep.txt", 1, 2020, 1, 2, 3, 4, 5);
  File("Stick2/keep.txt", 1, 2020, 1, 2, 3, 4, 5);
  // Drive A is bound to a folder inside drive C, given with a trailing slash.
  pc.BindDriveTo('A', 'R', c + "/stick/");
  // A lowercase transfer drive letter still matches drive A.
  pc.ctx.settings.transferDrive = 'a';
  Scan();
  EXPECT_EQ(ReadTestFile(Program("DIRLIST.C")),
            "C:\r\nC:\\docs\r\nC:\\docs\\stick\r\nC:\\Stick2\r\n");

  // A drive that holds this computer's program folder and drive letters never lists them,
  // whatever the lists say and with hidden files sent: they would overwrite another computer's.
  {
    // A second computer whose drive C covers its whole tree, so its configuration and program
    // folder lie inside the drive being scanned.
    TestComputer home;
    home.BindDriveTo('C', 'F', home.tree.path());
    // The drives file sits under configHome/paxtrel; that folder must be left out while its
    // sibling app is listed.
    WriteTestFile(home.env.configHome + "/paxtrel/drives", "C F /\n");
    WriteTestFile(home.env.configHome + "/app/app.ini", "x");
    WriteTestFile(home.ctx.programFolder + "/setup.dat", "x");
    home.ctx.settings.sendHiddenFiles = kTrue;
    home.ctx.settings.transferDrive = 'A';
    // Hidden files are sent and the transfer drive A is not bound here, so only the own-folder
    // rule can keep paxtrel and the program folder out.
    ScanSourceDrives(ScanSetupOf(home.ctx), "C", home.ctx.programFolder, kListCapBytes);
    const std::string folders = ReadTestFile(home.ctx.programFolder + "/DIRLIST.C");
    EXPECT_NE(std::string::npos, folders.find("C:\\config\\app\r\n")) << folders;
    EXPECT_EQ(std::string::npos, folders.find("C:\\config\\paxtrel")) << folders;
    EXPECT_EQ(std::string::npos, folders.find("C:\\program")) << folders;
  }

  // Bound below a subfolder, only that folder goes.
  pc.BindDriveTo('A', 'R', c + "/docs//stick");
  Scan();
  EXPECT_EQ(ReadTestFile(Program("DIRLIST.C")),
            "C:\r\nC:\\docs\r\nC:\\stick\r\nC:\\stick\\Inner\r\nC:\\Stick2\r\n");
}

TEST_F(DriveScanTest, FiveScansKeepFourGenerationsNewestFirst) {
  std::string previous[5];
  for (int scan = 0; scan < 5; ++scan) {
    // Each scan adds one file, so every generation has a different content to tell them apart.
    File("f" + std::to_string(scan), size_t(scan), 2020, 1, 1, 0, 0, 0);
    Scan();
    previous[scan] = ReadTestFile(Program("FILELIST.C"));
  }
  // After five scans, FILELIST.C holds scan 4, -1 holds scan 3, and so on. Scan 0's list was
  // pushed out of -3 and dropped.
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C-1")), previous[3]);
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C-2")), previous[2]);
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C-3")), previous[1]);
  EXPECT_FALSE(TestFileExists(Program("FILELIST.C-4")));
  int lists = 0;
  // Counts the names that begin with FILELIST.C: the current list and -1 to -3, so 4.
  for (const auto& entry : fs::directory_iterator(pc.ctx.programFolder))
    lists += entry.path().filename().string().rfind("FILELIST.C", 0) == 0;
  EXPECT_EQ(lists, 4);
}

TEST_F(DriveScanTest, ASkippedDriveRotatesWithTheOthersItsNewestListCopied) {
  File("keep.txt", 5, 2020, 1, 1, 0, 0, 0);
  Scan();
  Scan();
  std::string latest = ReadTestFile(Program("FILELIST.C"));
  std::string older = ReadTestFile(Program("FILELIST.C-1"));
  std::string stamps = ReadTestFile(Program("PX_DATABASE.dat"));

  // Binding C to a folder that does not exist makes it unreadable, while D can still be scanned.
  pc.BindDriveTo('C', 'R', pc.Path("stick-not-inserted"));
  std::string d = pc.BindDrive('D');
  WriteTestFile(d + "/d.txt", "d");
  pc.desktop.Expect(kDriveCUnreadable, Answer::Ok);
  ScanResult result = Scan("CD");
  EXPECT_EQ(result.skippedDrives, "C");
  // Set n of every drive is the scan its stamp names: C's newest list stands in for its scan.
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C")), latest);
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C-1")), latest);
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C-2")), older);
  EXPECT_TRUE(TestFileExists(Program("FILELIST.D")));
  std::string now = ReadTestFile(Program("PX_DATABASE.dat"));
  // The new database file, after its first line, equals the first two lines of the old one: one
  // stamp was added and the oldest dropped.
  EXPECT_EQ(now.substr(kStampLength + 2), stamps.substr(0, 2 * (kStampLength + 2)));
  EXPECT_FALSE(TestFileExists(Program("TEMPLIST.C")));

  // Nothing scanned at all: the database sets do not move either.
  stamps = ReadTestFile(Program("PX_DATABASE.dat"));
  pc.desktop.Expect(kDriveCUnreadable, Answer::Ok);
  // When every requested drive is skipped there is no new scan, so neither the stamps nor the
  // generations move.
  EXPECT_EQ(Scan("C").skippedDrives, "C");
  EXPECT_EQ(ReadTestFile(Program("PX_DATABASE.dat")), now);
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C-2")), older);
}

TEST_F(DriveScanTest, WithoutMemoryForTheListsTheScanSaysSoAndMovesNothing) {
  Scan();
  std::string list = ReadTestFile(Program("FILELIST.C"));
  std::string stamps = ReadTestFile(Program("PX_DATABASE.dat"));
  // Static so that the lambda, which captures nothing, can return it; its default value reports no
  // free memory.
  static MemoryStatus none;
  pc.ctx.queryMemory = [] { return none; };
  pc.desktop.Expect(
      "There is not enough free memory to scan the Source Drives. No drive was scanned (C); "
      "their changes will be found next time you Send Files. Close other programs to free "
      "memory, then try again.",
      Answer::Ok);
  EXPECT_EQ(Scan().skippedDrives, "C");
  // Exactly one box, the memory message. No per-drive unreadable message follows it.
  EXPECT_EQ(pc.desktop.shown().size(), 1u);
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C")), list);
  // The check happens before any rotation, so the single list from the first scan is not moved to
  // -1.
  EXPECT_FALSE(TestFileExists(Program("FILELIST.C-1")));
  EXPECT_EQ(ReadTestFile(Program("PX_DATABASE.dat")), stamps);
}

TEST_F(DriveScanTest, NamesTheListsCannotCarryAreLeftOutAndReportedOnce) {
  File("good.txt", 1, 2020, 1, 1, 0, 0, 0);
  File("Readme", 1, 2020, 1, 1, 0, 0, 0);
  // 'E' sorts before 'e' by byte value, so README is kept and Readme, which differs only in case,
  // is left out.
  File("README", 2, 2021, 1, 1, 0, 0, 0);  // byte order puts it first: it is kept
  File("bad|name", 1, 2020, 1, 1, 0, 0, 0);
  for (const char* more : {"a<b", "a>b", "a*b", "tab\tname", "bell\a", "del\x7f"})
    File(std::string("Sub/") + more, 1, 2020, 1, 1, 0, 0, 0);
  File("Sub/trailing ", 1, 2020, 1, 1, 0, 0, 0);
  File("Sub/line\nbreak", 1, 2020, 1, 1, 0, 0, 0);
  // Larger than the eleven size columns carry, without using the space.
  WriteTestFile(c + "/huge.bin", "");
  // The file is sized one byte past 99999999999 by truncate, which does not write its data.
  ASSERT_EQ(truncate((c + "/huge.bin").c_str(), 100000000000LL), 0);

  // Eleven left out: bad|name, the six Sub names, the trailing blank, the line break, Readme and
  // huge.bin. The first one met is C:\bad|name.
  pc.desktop.Expect(LeftOutText(11, "C:\\bad|name"), Answer::Ok);
  Scan();
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C")),
            ":      2 C:\r\n"
            "          1  1-01-20  0:00:00 good.txt\r\n"
            "          2  1-01-21  0:00:00 README\r\n"
            ":      0 C:\\Sub\r\n");
  ASSERT_EQ(pc.desktop.shown().size(), 1u);
  // The report names a full path with its drive prefix.
  EXPECT_NE(pc.desktop.shown()[0].box.text.find("C:\\"), std::string::npos);
}

TEST_F(DriveScanTest, TheOmittedNameIsShownSoThatAPersonCanFindIt) {
  fs::create_directories(c + "/Reports");
  // "Reports " differs from "Reports" only by its trailing blank. It is the one entry left out,
  // and the report uses the singular wording.
  fs::create_directories(c + "/Reports ");
  pc.desktop.ExpectContaining("1 file or folder was left out", Answer::Ok);
  Scan();
  ASSERT_EQ(pc.desktop.shown().size(), 1u);
  const std::string& text = pc.desktop.shown()[0].box.text;
  // The last line of the box is the quoted path, and the blank before the closing quote shows the
  // person which folder is meant.
  EXPECT_EQ(text.substr(text.rfind('\r')), "\r\"C:\\Reports \"");
  EXPECT_EQ(ReadTestFile(Program("DIRLIST.C")), "C:\r\nC:\\Reports\r\n");
}

TEST_F(DriveScanTest, ADriveBoundToALinkToAnotherFilesystemIsWalkedOnThatFilesystem) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a filesystem needs root";
  std::string disk = pc.Path("disk");
  fs::create_directory(disk);
  // A one-megabyte tmpfs stands for a separate disk. Without one the test is skipped.
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "no tmpfs mount";
  struct Unmount {
    std::string path;
    // Detaches the mount when the test ends, even when an assertion returns early.
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  WriteTestFile(disk + "/top.txt", "t");
  WriteTestFile(disk + "/Sub/inner.txt", "i");
  fs::create_directories(disk + "/Sub/Deeper");
  fs::create_symlink(disk, pc.Path("Data"));  // as ~/Data linking to a mounted disk
  // Drive C is bound to the link itself, not to its target. The walk must follow it and list the
  // disk's folders.
  pc.BindDriveTo('C', 'F', pc.Path("Data"));
  EXPECT_TRUE(Scan().skippedDrives.empty());
  EXPECT_EQ(ReadTestFile(Program("DIRLIST.C")), "C:\r\nC:\\Sub\r\nC:\\Sub\\Deeper\r\n");

  // A link that leads nowhere is a drive that cannot be read, not an empty one.
  std::string list = ReadTestFile(Program("FILELIST.C"));
  fs::remove(pc.Path("Data"));
  fs::create_symlink(pc.Path("gone"), pc.Path("Data"));
  pc.desktop.ExpectContaining("Drive C cannot be read.", Answer::Ok);
  // A dangling link counts as a skipped drive, and the earlier FILELIST.C stays as it was instead
  // of being replaced by an empty list.
  EXPECT_EQ(Scan().skippedDrives, "C");
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C")), list);
}

TEST_F(DriveScanTest, FoldersThatCannotBeReadKeepTheirPreviousListing) {
  if (!CanRunUnprivileged()) GTEST_SKIP() << "needs root to drop to an unprivileged user";
  File("Open/a.txt", 1, 2020, 1, 1, 0, 0, 0);
  File("Locked/b.txt", 2, 2020, 1, 1, 0, 0, 0);
  File("Locked/Deep/c.txt", 3, 2020, 1, 1, 0, 0, 0);
  // A blank sorts before the separator, so Locked B comes between Locked and its subfolder Deep.
  File("Locked B/x.txt", 4, 2020, 1, 1, 0, 0, 0);  // sorts between Locked and Locked\Deep
  File("NoSearch/d.txt", 5, 2020, 1, 1, 0, 0, 0);
  Scan();
  const std::string before = ReadTestFile(Program("FILELIST.C"));
  ASSERT_EQ(before,
            ":      0 C:\r\n"
            ":      1 C:\\Locked\r\n"
            "          2  1-01-20  0:00:00 b.txt\r\n"
            ":      1 C:\\Locked B\r\n"
            "          4  1-01-20  0:00:00 x.txt\r\n"
            ":      1 C:\\Locked\\Deep\r\n"
            "          3  1-01-20  0:00:00 c.txt\r\n"
            ":      1 C:\\NoSearch\r\n"
            "          5  1-01-20  0:00:00 d.txt\r\n"
            ":      1 C:\\Open\r\n"
            "          1  1-01-20  0:00:00 a.txt\r\n");

  File("Open/new.txt", 6, 2020, 1, 1, 0, 0, 0);
  // Mode 0 stops listing and entering the folder. Locked\Deep can then only come from the previous
  // list.
  chmod((c + "/Locked").c_str(), 0);       // no read, no search
  // Read without search permission gives the names but no file details, so NoSearch also counts as
  // unreadable.
  chmod((c + "/NoSearch").c_str(), 0444);  // names readable, entries not
  // The scan runs as another user, so the drive tree and the program folder with its lists must be
  // writable by everyone.
  OpenTreeToEveryone(pc.tree.path(), c);
  OpenTreeToEveryone(pc.tree.path(), pc.ctx.programFolder);
  for (const auto& entry : fs::directory_iterator(pc.ctx.programFolder))
    chmod(entry.path().c_str(), 0666);
  // Returns 0 only when no drive was skipped and exactly one box, the unreadable-folders message,
  // was shown.
  int status = RunUnprivileged([&] {
    pc.desktop.Expect(
        "2 folders could not be read. What they hold is taken from the previous scan, so none of "
        "it is sent as created or deleted; its changes will be found when it can be read again. "
        "The first is:\r\"C:\\Locked\"",
        Answer::Ok);
    ScanResult result = Scan();
    return result.skippedDrives.empty() && pc.desktop.shown().size() == 1 ? 0 : 1;
  });
  // Permissions are restored before the assertion, so a failure still leaves a tree that can be
  // cleaned up.
  chmod((c + "/Locked").c_str(), 0755);
  chmod((c + "/NoSearch").c_str(), 0755);
  ASSERT_EQ(status, 0);
  std::string expected = before;
  // Open is the last section of the list, so the text is replaced from its header to the end. Only
  // Open gains new.txt; the unreadable folders keep their old entries.
  expected.replace(expected.find(":      1 C:\\Open"), std::string::npos,
                   ":      2 C:\\Open\r\n"
                   "          1  1-01-20  0:00:00 a.txt\r\n"
                   "          6  1-01-20  0:00:00 new.txt\r\n");
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C")), expected);
  // The previous scan still moved to -1 as usual.
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C-1")), before);
  EXPECT_EQ(ReadTestFile(Program("DIRLIST.C")),
            "C:\r\nC:\\Locked\r\nC:\\Locked B\r\nC:\\Locked\\Deep\r\nC:\\NoSearch\r\nC:\\Open\r\n");
}

TEST_F(DriveScanTest, LargeFolderComesOutInNameOrderWhateverOrderTheDiskGives) {
  // Created in ascending and in descending order, mixed case: the list is in name order, ties of
  // case kept apart. A quicksort with the last element as pivot would crawl here.
  const int n = 3000;
  for (int i = 0; i < n; ++i) {
    char name[32];
    // Names alternate File/file and .txt/.TXT, so neighbours differ by case and must not be
    // merged.
    snprintf(name, sizeof name, i % 2 ? "file%05d.TXT" : "File%05d.txt", i);
    WriteTestFile(c + "/Asc/" + name, "");
    // The Desc folder is created in descending order, from z03000 down to z00001.
    snprintf(name, sizeof name, "z%05d", n - i);
    WriteTestFile(c + "/Desc/" + name, "");
  }
  Scan();
  std::string list = ReadTestFile(Program("FILELIST.C"));
  std::string previous;
  int files = 0;
  for (size_t p = 0, q; (q = list.find("\r\n", p)) != std::string::npos; p = q + 2) {
    std::string line = list.substr(p, q - p);
    // A header line starts a new folder, so order is checked only within one folder.
    if (line[0] == ':') {
      previous.clear();
      continue;
    }
    // The name starts at column 30, after the size, date and time fields.
    std::string name = line.substr(30);
    if (!previous.empty()) {
      // The order must be strictly increasing, so no two names compare equal and none was lost as
      // a duplicate.
      EXPECT_LT(CompareNames(previous, name), 0) << previous << " " << name;
    }
    previous = name;
    ++files;
  }
  EXPECT_EQ(files, 2 * n);
}

TEST_F(DriveScanTest, SizesBeyondFourGigabytesAreListedWhole) {
  WriteTestFile(c + "/big.iso", "");
  // Five billion bytes is past 2^32. The size must appear in full, right-aligned in the eleven
  // columns.
  ASSERT_EQ(truncate((c + "/big.iso").c_str(), 5000000000LL), 0);
  SetTestFileTime(c + "/big.iso", 2024, 6, 1, 12, 0, 0);
  Scan();
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C")),
            ":      1 C:\r\n"
            " 5000000000  6-01-24 12:00:00 big.iso\r\n");
}

TEST_F(DriveScanTest, StatusLineTellsEachStep) {
  File("x.txt", 1, 2020, 1, 1, 0, 0, 0);
  Scan();
  std::vector<std::string> texts;
  for (const StatusLine& s : pc.desktop.statusHistory())
    if (s.mode == 'm' && (texts.empty() || texts.back() != s.text)) texts.push_back(s.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Finding folder list for drive C", "Sorting folder list for drive C",
                       "Finding file list for drive C", "Backing up file lists for drive C"}));
  // The scan pumped messages at least once while it ran.
  EXPECT_GT(pc.desktop.pumps(), 0);
}

// Closing the window is refused while the scan runs: the flag is up whenever the scan pumps.
class FlagWatchingDesktop : public ScriptedDesktop {
 public:
  // Holds the context by reference, so each pump reads the live scanInProgress flag.
  explicit FlagWatchingDesktop(const Context& c) : ctx(c) {}
  void PumpMessages() override {
    ++pumps;
    // Counts pumps that happen while the flag is down. The test expects none.
    if (!ctx.scanInProgress) ++pumpsWithoutFlag;
  }
  const Context& ctx;
  int pumps = 0;
  int pumpsWithoutFlag = 0;
};

TEST_F(DriveScanTest, ScanInProgressIsSetForTheWholeScan) {
  File("a/b.txt", 1, 2020, 1, 1, 0, 0, 0);
  FlagWatchingDesktop desktop(pc.ctx);
  pc.ctx.ui.desktop = &desktop;
  Scan();
  EXPECT_GT(desktop.pumps, 0);
  EXPECT_EQ(desktop.pumpsWithoutFlag, 0);
  // The flag is cleared again once the scan returns.
  EXPECT_FALSE(pc.ctx.scanInProgress);
}

TEST_F(DriveScanTest, SourceDrivesEndAtTheFirstBlankOrNulAndAreScannedOnceEach) {
  std::string d = pc.BindDrive('D');
  WriteTestFile(d + "/d.txt", "d");
  // A drive scanned twice in one Send would shift its generations twice, and the changes since
  // the last Send would never be compared.
  const std::string_view cases[] = {"C D", std::string_view("C\0D", 3), "cC", "Cc D"};
  for (std::string_view drives : cases) {
    SCOPED_TRACE(std::string(drives));
    // Clears the outputs before each case, so a -1 list could only come from a second scan of C in
    // this call.
    for (const char* name : {"FILELIST.C", "FILELIST.C-1", "FILELIST.D", "PX_DATABASE.dat"})
      fs::remove(Program(name));
    EXPECT_TRUE(Scan(drives).skippedDrives.empty());
    EXPECT_TRUE(TestFileExists(Program("FILELIST.C")));
    // No -1 means C was scanned once. No FILELIST.D means the drive letters ended before D.
    EXPECT_FALSE(TestFileExists(Program("FILELIST.C-1")));
    EXPECT_FALSE(TestFileExists(Program("FILELIST.D")));
  }
  // None of the cases shows a message.
  EXPECT_TRUE(pc.desktop.shown().empty());
}

// exFAT and NTFS allow 255 UTF-16 units in a name, which can take up to three times as many
// bytes in UTF-8. No disk of the tests holds such a name, so the directory reader renames one.
class RenamingReader : public DirectoryReader {
 public:
  // from_ and to_ are references to the strings held by LongNameFiles, which must outlive the
  // reader.
  RenamingReader(std::unique_ptr<DirectoryReader> inner, const std::string& from,
                 const std::string& to)
      : inner_(std::move(inner)), from_(from), to_(to) {}
  // Passes entries through, giving the one named from_ the name to_, so the scan sees a name that
  // no test disk could hold.
  bool Next(RawEntry* entry) override {
    if (!inner_->Next(entry)) return false;
    if (entry->name == from_) entry->name = to_;
    return true;
  }
  // Turns the new name back into the real one before asking the inner reader, so the renamed file
  // still has its size and time.
  IoStatus Stat(const RawEntry& entry, EntryInfo* info) override {
    RawEntry real = entry;
    if (entry.name == to_) real.name = from_;
    return inner_->Stat(real, info);
  }

 private:
  std::unique_ptr<DirectoryReader> inner_;
  const std::string& from_;
  const std::string& to_;
};

class LongNameFiles : public FaultyFileSystem {
 public:
  LongNameFiles(FileSystem* base, std::string from, std::string to)
      : FaultyFileSystem(base), from_(std::move(from)), to_(std::move(to)) {}
  IoStatus OpenDirectory(const std::string& path,
                         std::unique_ptr<DirectoryReader>* reader) override {
    IoStatus st = FaultyFileSystem::OpenDirectory(path, reader);
    // Wraps only readers that opened without error; a failed open is returned as it is.
    if (st == kIoOk) *reader = std::make_unique<RenamingReader>(std::move(*reader), from_, to_);
    return st;
  }

 private:
  std::string from_, to_;
};

TEST_F(DriveScanTest, NamesLongerThanTheirFieldAreLeftOutNotCut) {
  std::string longest(255, 'x');
  File("ok.txt", 1, 2020, 1, 1, 0, 0, 0);
  // Exactly 255 characters fits in the name field and is listed whole.
  File(longest, 2, 2020, 1, 1, 0, 0, 0);
  File("renamed", 3, 2020, 1, 1, 0, 0, 0);
  File("Sub/renamed", 4, 2020, 1, 1, 0, 0, 0);
  // Both files named "renamed", in the root and in Sub, appear as 256 'y' characters, one more
  // than fits.
  LongNameFiles files(pc.files.get(), "renamed", std::string(256, 'y'));
  pc.ctx.files = &files;
  // Two left out, neither cut short; the first met is the one in the root.
  pc.desktop.Expect(LeftOutText(2, "C:\\" + std::string(256, 'y')), Answer::Ok);
  Scan();
  std::string expected = ":      2 C:\r\n          1  1-01-20  0:00:00 ok.txt\r\n";
  expected += "          2  1-01-20  0:00:00 " + longest + "\r\n:      0 C:\\Sub\r\n";
  EXPECT_EQ(ReadTestFile(Program("FILELIST.C")), expected);
}

// The files met while walking the tree wait in a scratch file in the program folder until their
// folder's turn. Whatever goes wrong with that file, the lists come out the same: the folders it
// cannot give back are read again.
TEST_F(DriveScanTest, ListsAreTheSameWhenTheScratchFileOfTheWalkFails) {
  // Folder "Big" holds more than one block of the scratch file, so that it is written in the
  // middle of the walk as well as at its end.
  for (int i = 0; i < 6000; ++i) {
    char name[64];
    snprintf(name, sizeof name, "a rather long file name to fill the blocks %05d.txt", i);
    WriteTestFile(c + "/Big/" + name, "");
  }
  File("LETTER.DOC", 700, 2003, 3, 7, 9, 5, 2);
  File("A/c.txt", 1, 2010, 12, 31, 23, 59, 59);
  File("A/X/deep.txt", 22, 1999, 1, 1, 0, 0, 0);
  File("Z/z.txt", 5, 2024, 10, 5, 14, 30, 9);
  // A scan with the healthy layer gives the reference lists that every failure case must match.
  Scan();
  const std::string files = ReadTestFile(Program("FILELIST.C"));
  const std::string folders = ReadTestFile(Program("DIRLIST.C"));
  // The last Big file is listed, so the reference holds the whole folder.
  ASSERT_NE(std::string::npos, files.find(" fill the blocks 05999.txt\r\n"));

  // The faults apply only under the program folder, where the scratch file lives, not on drive C.
  const std::string folder = pc.ctx.programFolder;
  struct Case {
    const char* what;
    std::function<void(FaultyFileSystem&)> fault;
  } cases[] = {
      {"no scratch file", [&](FaultyFileSystem& f) { f.FailOpenExactly(folder, kIoAccessDenied); }},
      {"first write fails",
       [&](FaultyFileSystem& f) { f.FailOnCall(FileCall::Write, 1, kIoDiskFull, folder); }},
      {"second write fails",
       [&](FaultyFileSystem& f) { f.FailOnCall(FileCall::Write, 2, kIoDiskFull, folder); }},
      {"reading back fails",
       [&](FaultyFileSystem& f) { f.FailOnCall(FileCall::Read, 2, kIoReadError, folder, 3); }},
  };
  for (const Case& k : cases) {
    // A fresh faulty layer for each case, so the call counts start from zero.
    FaultyFileSystem faulty(pc.files.get());
    k.fault(faulty);
    pc.ctx.files = &faulty;
    Scan();
    // The healthy layer goes back before reading, so the checks do not pass through the fault.
    pc.ctx.files = pc.files.get();
    // At least one failure was injected, which shows that the case reached the scratch file.
    EXPECT_GT(faulty.injectedFailures(), 0) << k.what;
    EXPECT_EQ(files, ReadTestFile(Program("FILELIST.C"))) << k.what;
    EXPECT_EQ(folders, ReadTestFile(Program("DIRLIST.C"))) << k.what;
  }
}

}  // namespace
}  // namespace px
