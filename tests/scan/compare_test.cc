/*
 * Tests the compare that turns an older and a newer file list into the Action Items list,
 * PX_COPYLIST.dat. CompareTest writes the two lists by hand as FILELIST.C-1 and FILELIST.C in the
 * program folder. Walk opens the send list's exclusions, runs the compare, releases the exclusion
 * and received-change tables, and returns the written list. CompareWithDatabaseTest instead binds
 * drive C to a real folder, scans it into database generations, and compares the chosen generation
 * with a fresh scan. The string helpers build the exact expected lines, so any change to the line
 * layout shows up here.
 */
#include "scan/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/text.h"
#include "lists/exclusions.h"
#include "lists/received_changes.h"
#include "scan/drive_scan.h"
#include "scan/list_format.h"
#include "scan/lister.h"
#include "support/faulty_files.h"
#include "support/scan_setup.h"
#include "support/test_computer.h"

namespace px {
namespace {

// A file line of the lists; files differ by the hour of their last write unless told otherwise.
std::string FileLine(std::string_view name, int hour = 9, int64_t size = 100, int year = 2003) {
  // Every file line shares the date 2003-03-07 at minute 5, second 2. Only the hour, size and year
  // vary, so two lines differ in time only when one of those is given.
  std::string line;
  AppendFileLine(line, size, MakeLocalTime(year, 3, 7, hour, 5, 2), name);
  return line;
}

// The text of a file list, folder by folder.
struct ListText {
  std::string text;
  ListText& Folder(std::string_view path, const std::vector<std::string>& files = {}) {
    // The header carries the count of file lines that follow. A header promising more lines than
    // the list holds is one of the damaged cases tested below.
    AppendFolderHeader(text, int64_t(files.size()), path);
    text += "\r\n";
    for (const std::string& f : files) text += f + "\r\n";
    return *this;
  }
};

// Lines of the Action Items list.
std::string FolderLine(char selection, std::string_view path) {
  // For example, FolderLine('+', "C:") gives " +d C:\r\n". '+' marks a selected line and ' ' an
  // unselected one.
  return std::string(" ") + selection + "d " + std::string(path) + "\r\n";
}
std::string Item(char selection, char kind, std::string_view fileLine) {
  // It uses the same layout as a folder line, with the kind mark in place of 'd', followed by the
  // whole file line.
  return std::string(" ") + selection + kind + " " + std::string(fileLine) + "\r\n";
}
std::string Created(std::string_view fileLine, char selection = '+') {
  return Item(selection, kCreatedMark, fileLine);
}
std::string Updated(std::string_view fileLine) { return Item('+', kUpdatedMark, fileLine); }
std::string Deleted(std::string_view fileLine, char selection = '+') {
  return Item(selection, kDeletedMark, fileLine);
}
std::string FolderDeleted(char selection = '+') {
  // A folder deletion carries 30 spaces where a file line would stand, followed by the fixed text.
  return Item(selection, kDeletedMark, std::string(30, ' ') + "<delete empty folder>");
}

struct CompareTest : ::testing::Test {
  TestComputer pc;
  // This is a reference into pc, so swapping files or desktop on ctx changes what the compare
  // uses.
  Context& ctx = pc.ctx;

  std::string Program(std::string_view name) { return ctx.programFolder + "/" + std::string(name); }
  void WriteLists(const ListText& old, const ListText& now) {
    WriteTestFile(Program("FILELIST.C-1"), old.text);
    WriteTestFile(Program("FILELIST.C"), now.text);
  }
  void WriteSendList(std::string_view text) { WriteTestFile(Program("TXexcl.dat"), text); }
  // It starts at -1, so a test that reads it before any compare cannot mistake it for a real
  // count.
  int32_t lines = -1;  // written by the last compare
  // The walk of the two lists on its own; returns "PX_COPYLIST.dat".
  std::string Walk(bool allowFileDeletion = true, bool allowFolderDeletion = true) {
    // The tests expect kIoOk here even when no send list was written.
    EXPECT_EQ(OpenExclusionList(ctx.exclusions, *ctx.files, ctx.ui, Program("TXexcl.dat")), kIoOk);
    lines = CompareListFiles(TestCompareSetup(ctx), Program("FILELIST.C-1"), Program("FILELIST.C"),
                             Program("PX_COPYLIST.dat"), allowFileDeletion, allowFolderDeletion);
    // Both tables are released after each walk, so the loops below that call Walk several times
    // start from the same state each time.
    ReleaseExclusions(ctx.exclusions);
    ReleaseReceivedChanges(ctx.receivedChanges);
    std::string copy = ReadTestFile(Program("PX_COPYLIST.dat"));
    // The returned count must equal the number of CRLF-ended lines actually written.
    EXPECT_EQ(lines, int32_t(std::count(copy.begin(), copy.end(), '\n')));
    return copy;
  }
};

TEST_F(CompareTest, IdenticalListsGiveAnEmptyList) {
  ListText list;
  list.Folder("C:", {FileLine("a.txt"), FileLine("B.TXT")})
      .Folder("C:\\Docs")
      .Folder("C:\\Docs\\Old", {FileLine("x")});
  WriteLists(list, list);
  // A list left from an earlier run must be replaced, not appended to.
  WriteTestFile(Program("PX_COPYLIST.dat"), "left from the last Send\r\n");
  EXPECT_EQ(Walk(), "");
  EXPECT_EQ(lines, 0);
}

// The size and the letter case of the names differ here, yet nothing is listed. Only the
// last-write time counts, and names are matched without regard to case.
TEST_F(CompareTest, SizeAndLetterCaseAloneAreNoChange) {
  ListText old, now;
  old.Folder("C:").Folder("C:\\Data", {FileLine("a.txt", 9, 100), FileLine("Readme.TXT", 9)});
  now.Folder("C:").Folder("C:\\DATA", {FileLine("a.txt", 9, 55555), FileLine("README.txt", 9)});
  WriteLists(old, now);
  EXPECT_EQ(Walk(), "");
}

TEST_F(CompareTest, FilesAreMergedByNameIntoCreatedUpdatedAndDeleted) {
  ListText old, now;
  old.Folder("C:", {FileLine("a"), FileLine("c", 9), FileLine("E")});
  now.Folder("C:", {FileLine("B"), FileLine("C", 10, 7), FileLine("d")});
  WriteLists(old, now);
  // The names merge in caseless order: a, B, C, d, E. C's new hour makes it Updated and carries
  // the new line. The six lines are one folder line plus five items.
  EXPECT_EQ(Walk(), FolderLine('+', "C:") + Deleted(FileLine("a")) + Created(FileLine("B")) +
                        Updated(FileLine("C", 10, 7)) + Created(FileLine("d")) +
                        Deleted(FileLine("E")));
  EXPECT_EQ(lines, 6);
}

TEST_F(CompareTest, EachSpellingOfAFolderGetsItsOwnFolderLine) {
  ListText old, now;
  old.Folder("C:").Folder("C:\\Data", {FileLine("d"), FileLine("x")});
  now.Folder("C:").Folder("C:\\DATA", {FileLine("n"), FileLine("x", 10)});
  WriteLists(old, now);
  // Each spelling of the folder gets its own folder line. The old spelling carries the deletion,
  // and the new spelling carries the creation and the update.
  EXPECT_EQ(Walk(), FolderLine('+', "C:\\Data") + Deleted(FileLine("d")) +
                        FolderLine('+', "C:\\DATA") + Created(FileLine("n")) +
                        Updated(FileLine("x", 10)));
}

TEST_F(CompareTest, FoldersCreatedAndDeletedBesideUnchangedNeighbours) {
  ListText old, now;
  old.Folder("C:")
      .Folder("C:\\A", {FileLine("f")})
      .Folder("C:\\A\\X", {FileLine("x1"), FileLine("x2")})
      .Folder("C:\\A-B", {FileLine("g")})
      .Folder("C:\\AB", {FileLine("h")})
      .Folder("C:\\Empty");
  now.Folder("C:")
      .Folder("C:\\A", {FileLine("f")})
      .Folder("C:\\A-B", {FileLine("g")})
      .Folder("C:\\AB", {FileLine("h")})
      .Folder("C:\\New", {FileLine("n")})
      .Folder("C:\\New\\Empty")
      .Folder("C:\\Outer")  // no files, but a subfolder: made by its subfolder's line
      .Folder("C:\\Outer\\Inner");
  WriteLists(old, now);
  // Unchanged folders produce nothing. A\X loses its files and then gets a folder deletion. The
  // old empty folder gets a folder line and a folder deletion. New\Empty needs a bare folder line,
  // since nothing else would create it.
  EXPECT_EQ(Walk(), FolderLine('+', "C:\\A\\X") + Deleted(FileLine("x1")) +
                        Deleted(FileLine("x2")) + FolderDeleted() + FolderLine('+', "C:\\Empty") +
                        FolderDeleted() + FolderLine('+', "C:\\New") + Created(FileLine("n")) +
                        FolderLine('+', "C:\\New\\Empty") + FolderLine('+', "C:\\Outer\\Inner"));
}

TEST_F(CompareTest, DeletionsNotAllowedAreListedUnselected) {
  ListText old, now;
  old.Folder("C:", {FileLine("gone")}).Folder("C:\\D", {FileLine("k")});
  now.Folder("C:", {FileLine("new")});
  WriteLists(old, now);
  // All four combinations are run. File deletions follow the first flag and folder deletions the
  // second. Folder lines and creations stay selected in every case.
  for (bool files : {true, false}) {
    for (bool folders : {true, false}) {
      SCOPED_TRACE(testing::Message() << "files " << files << ", folders " << folders);
      char s = files ? '+' : ' ', f = folders ? '+' : ' ';
      EXPECT_EQ(Walk(files, folders), FolderLine('+', "C:") + Deleted(FileLine("gone"), s) +
                                          Created(FileLine("new")) + FolderLine('+', "C:\\D") +
                                          Deleted(FileLine("k"), s) + FolderDeleted(f));
    }
  }
}

// A pattern without /n lists its matches unselected, and one with /n leaves them out. The list
// writes the folders as DATA, LOGS and PRIV, while the file lists say Data, Logs and Priv, so
// folders match regardless of case.
TEST_F(CompareTest, ExclusionsUnselectOrLeaveOut) {
  WriteSendList(
      "C:\\DATA\\*.tmp\r\n"
      "C:\\DATA\\*.bak /n\r\n"
      "C:\\LOGS\\*.* /n\r\n"
      "C:\\PRIV\\*.*\r\n");
  ListText old, now;
  old.Folder("C:").Folder("C:\\Data", {FileLine("x.tmp")}).Folder("C:\\Logs", {FileLine("o.log")});
  now.Folder("C:")
      .Folder("C:\\Data", {FileLine("a.bak"), FileLine("b.txt"), FileLine("c.tmp")})
      .Folder("C:\\Logs", {FileLine("l1.log"), FileLine("l2.log")})
      .Folder("C:\\Priv", {FileLine("p.txt")});
  WriteLists(old, now);
  // a.bak and all of Logs are absent, not even a folder line. Data keeps '+' because b.txt is
  // selected. Priv's folder line is ' ' because its only item is unselected.
  EXPECT_EQ(Walk(), FolderLine('+', "C:\\Data") + Created(FileLine("b.txt")) +
                        Created(FileLine("c.tmp"), ' ') + Deleted(FileLine("x.tmp"), ' ') +
                        FolderLine(' ', "C:\\Priv") + Created(FileLine("p.txt"), ' '));
}

TEST_F(CompareTest, ReceivedChangesAreNotSentBack) {
  // What Receive wrote or deleted, with the times it gave or found; the path's case differs.
  AppendReceivedChange(ReceivedChangesOf(ctx), "C:\\Data\\R.TXT",
                       MakeLocalTime(2003, 3, 7, 9, 5, 2));
  AppendReceivedChange(ReceivedChangesOf(ctx), "C:\\DATA\\del.txt",
                       MakeLocalTime(2003, 3, 7, 8, 5, 2));
  AppendReceivedChange(ReceivedChangesOf(ctx), "C:\\DATA\\s.txt",
                       MakeLocalTime(2003, 3, 7, 9, 5, 3));  // since edited
  // Two-digit years: above 70 are 19xx, the others 20xx.
  AppendReceivedChange(ReceivedChangesOf(ctx), "C:\\DATA\\y99.txt",
                       MakeLocalTime(1999, 3, 7, 9, 5, 2));
  AppendReceivedChange(ReceivedChangesOf(ctx), "C:\\DATA\\z99.txt",
                       MakeLocalTime(2099, 3, 7, 9, 5, 2));
  AppendReceivedChange(ReceivedChangesOf(ctx), "C:\\DATA\\y03.txt",
                       MakeLocalTime(2003, 3, 7, 9, 5, 2));
  AppendReceivedChange(ReceivedChangesOf(ctx), "C:\\DATA\\z03.txt",
                       MakeLocalTime(1903, 3, 7, 9, 5, 2));
  AppendReceivedChange(ReceivedChangesOf(ctx), "C:\\DATA\\y70.txt",
                       MakeLocalTime(2070, 3, 7, 9, 5, 2));
  AppendReceivedChange(ReceivedChangesOf(ctx), "C:\\DATA\\y71.txt",
                       MakeLocalTime(1971, 3, 7, 9, 5, 2));
  // The received changes are closed here, before the compare reads them.
  CloseReceivedChanges(ReceivedChangesOf(ctx));

  ListText old, now;
  old.Folder("C:").Folder("C:\\Data", {FileLine("del.txt", 8)});
  now.Folder("C:").Folder(
      "C:\\Data",
      {FileLine("r.txt"), FileLine("s.txt"), FileLine("y03.txt"), FileLine("y70.txt", 9, 1, 2070),
       FileLine("y71.txt", 9, 1, 1971), FileLine("y99.txt", 9, 1, 1999), FileLine("z03.txt"),
       FileLine("z99.txt", 9, 1, 1999)});
  WriteLists(old, now);
  // Only rows whose list time differs from the recorded one appear: s.txt by one second, and
  // z03.txt and z99.txt by a century. R.TXT matches r.txt despite the case, and the recorded time
  // of del.txt hides its deletion.
  EXPECT_EQ(Walk(), FolderLine('+', "C:\\Data") + Created(FileLine("s.txt")) +
                        Created(FileLine("z03.txt")) + Created(FileLine("z99.txt", 9, 1, 1999)));
}

// Damaged lists: reported once, read only up to the damage, and never a cause of deletions.
TEST_F(CompareTest, DamagedListsEndWhereTheyAreDamaged) {
  std::string a = FileLine("a"), b = FileLine("b"), c = FileLine("c");
  // This intact list is the good side of every case below.
  std::string good = ListText().Folder("C:", {a, b, c}).Folder("C:\\Z", {FileLine("z")}).text;
  struct Case {
    const char* name;
    std::string old, now;
    const char* message;
    std::string copy;
  } cases[] = {
      {"new list cut after a line", good, ":      3 C:\r\n" + a + "\r\n", "The new file list", ""},
      {"new list cut inside a line", good, ":      3 C:\r\n" + a + "\r\n" + b.substr(0, 35),
       "ends too early", ""},
      {"new list cut inside a header", good,
       ":      3 C:\r\n" + a + "\r\n" + b + "\r\n" + c + "\r\n:      1 C:", "at line 5", ""},
      {"new list empty", good, "", "The new file list", ""},
      {"new list with a bad line", good, ":      3 C:\r\n" + a + "\r\nnot a file line\r\n",
       "line 3 is not a line of a file list", ""},
      {"new list with a bad line after line 9", good,
       good + ":      0 C:\\Z1\r\n:      0 C:\\Z2\r\n:      0 C:\\Z3\r\n:      0 C:\\Z4\r\n"
              ":      0 C:\\Z5\r\nnot a file line\r\n",
       "line 12 is not a line of a file list",
       // New empty folders before the damage are listed, as new files there are.
       FolderLine('+', "C:\\Z1") + FolderLine('+', "C:\\Z2") + FolderLine('+', "C:\\Z3") +
           FolderLine('+', "C:\\Z4") + FolderLine('+', "C:\\Z5")},
      {"new folder out of order", good,
       ":      3 C:\r\n" + a + "\r\n" + b + "\r\n" + c + "\r\n:      0 C:\\Z\r\n:      0 C:\\Y\r\n",
       "line 6 is out of order", FolderLine('+', "C:\\Z") + Deleted(FileLine("z"))},
      {"old header promising more lines",
       ":      3 C:\r\n" + a + "\r\n:      1 C:\\B\r\n" + b + "\r\n",
       ListText().Folder("C:", {a, c}).Folder("C:\\B", {b}).text, "The database file list",
       FolderLine('+', "C:") + Created(c) + FolderLine('+', "C:\\B") + Created(b)},
      {"old last line cut", ":      1 C:\r\n" + FileLine("LETTER.DOC").substr(0, 34),
       ListText().Folder("C:", {FileLine("LETTER.DOC")}).text, "line 2",
       FolderLine('+', "C:") + Created(FileLine("LETTER.DOC"))},
      {"old folder cut short", good + ":      2 C:\\ZQ\r\n" + FileLine("q1") + "\r\n",
       ListText().Folder("C:", {a, b, c}).Folder("C:\\Z", {FileLine("z")}).text, "ends too early",
       FolderLine('+', "C:\\ZQ") + Deleted(FileLine("q1"))},
      // Found only when the misplaced name is reached: "a" was listed as deleted before.
      {"new names out of order", ListText().Folder("C:", {a, b}).text,
       ListText().Folder("C:", {b, a}).text, "Check the deletions",
       FolderLine('+', "C:") + Deleted(a)},
      {"old names out of order", ListText().Folder("C:", {b, a}).text,
       ListText().Folder("C:", {a, b}).text, "line 3 is out of order",
       FolderLine('+', "C:") + Created(a)},
      {"old names repeated", ListText().Folder("C:", {a, a, b}).text,
       ListText().Folder("C:", {a, b}).text, "line 3 is out of order",
       FolderLine('+', "C:") + Created(b)},
  };
  // Each case expects exactly one message containing its text, answered Ok.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WriteTestFile(Program("FILELIST.C-1"), k.old);
    WriteTestFile(Program("FILELIST.C"), k.now);
    pc.desktop.ExpectContaining(k.message, Answer::Ok);
    EXPECT_EQ(Walk(), k.copy);
  }
  // There must be one message per case, so each damaged list is reported only once.
  ASSERT_EQ(pc.desktop.shown().size(), std::size(cases));
  EXPECT_EQ(pc.desktop.shown()[0].box.text,
            "The new file list " + Program("FILELIST.C") +
                " is damaged: it ends too early, at line 3.\rThe compare of this list stops "
                "there, so that no file is listed as deleted by mistake. The changes after that "
                "point are not listed.");
}

TEST_F(CompareTest, AFailedWriteOfTheListIsRetriedFromTheStart) {
  ListText old, now;
  old.Folder("C:");
  now.Folder("C:", {FileLine("a"), FileLine("b")});
  WriteLists(old, now);
  // Lifts the fault while the error box is up, as a user who freed some space would.
  struct FreeingDesktop : ScriptedDesktop {
    FaultyFileSystem* faulty = nullptr;
    Answer ShowMessageBox(const MessageBox& box) override {
      faulty->ClearFaults();
      return ScriptedDesktop::ShowMessageBox(box);
    }
  } desktop;
  FaultyFileSystem faulty(pc.files.get());
  desktop.faulty = &faulty;
  ctx.ui.desktop = &desktop;
  ctx.files = &faulty;
  // A quota of 10 bytes makes the first write of the copy list fail with disk full.
  faulty.SetWriteQuota(10);
  desktop.Expect(IoErrorMessage('W', kIoDiskFull, Program("PX_COPYLIST.dat"), kCancelExit),
                 Answer::Retry);
  // Each line appears once, so the retry rewrites the list from its start rather than appending
  // after the partial write.
  EXPECT_EQ(Walk(), FolderLine('+', "C:") + Created(FileLine("a")) + Created(FileLine("b")));
  // The local desktop is about to go out of scope, so ctx is pointed back at the fixture's
  // desktop.
  ctx.ui.desktop = &pc.desktop;
}

TEST_F(CompareTest, AListThatCannotBeOpenedOffersRetryOrExit) {
  ListText list;
  list.Folder("C:");
  WriteLists(list, list);
  FaultyFileSystem faulty(pc.files.get());
  faulty.FailOpen("FILELIST.C-1", kIoAccessDenied);
  ctx.files = &faulty;
  // Cancel leads to the exit question; answering Yes throws ProgramExit out of the compare.
  pc.desktop.Expect(IoErrorMessage('R', kIoAccessDenied, Program("FILELIST.C-1"), kCancelExit),
                    Answer::Cancel);
  pc.desktop.Expect("Are you sure you want to exit Paxtrel?", Answer::Yes);
  EXPECT_THROW(Walk(), ProgramExit);
  // The 'R' error names the failed action, and the text checked here is its wording for reading.
  EXPECT_NE(pc.desktop.shown().at(0).box.text.find("reading from file"), std::string::npos);
}

// The whole compare on a real tree of drive C.
struct CompareWithDatabaseTest : CompareTest {
  // c is the host folder that stands as drive C.
  std::string c = pc.BindDrive('C');

  void File(const std::string& relative, int hour, size_t size = 10) {
    WriteTestFile(c + "/" + relative, std::string(size, 'x'));
    // Each file gets size bytes and the same date and minute as FileLine, so the expected lines
    // can be built with FileLine and the matching size.
    SetTestFileTime(c + "/" + relative, 2003, 3, 7, hour, 5, 2);
  }
  // Scanning alone adds a database generation without any compare.
  void Scan() { ScanSourceDrives(ScanSetupOf(ctx), "C", ctx.programFolder, kListCapBytes); }
  // The scan and the compare of a Send.
  std::string Send(std::string_view drives = "C") {
    const ScanResult scan =
        ScanSourceDrives(ScanSetupOf(ctx), drives, ctx.programFolder, kListCapBytes);
    // The last two flags are passed as true and false. In the real-tree test, the file deletions
    // come out selected and the empty-folder deletion unselected.
    lines = CompareWithDatabase(TestCompareSetup(ctx), scan, drives, ctx.programFolder,
                                ChosenDatabaseSet(ctx.currentDatabaseSet), true, false);
    ReleaseReceivedChanges(ctx.receivedChanges);
    return ReadTestFile(Program("PX_COPYLIST.dat"));
  }
};

TEST_F(CompareWithDatabaseTest, FirstSendSkipsTheDriveWithoutDatabase) {
  File("a.txt", 9);
  pc.desktop.Expect(
      "The database for drive C does not exist. This drive will be skipped. The database will "
      "be created next time you Send Files.",
      Answer::Ok);
  // The lower-case drive letter is accepted. With no database there is nothing to compare, yet the
  // list and the send list are created for the next Send.
  EXPECT_EQ(Send("c"), "");
  EXPECT_EQ(lines, 0);
  ASSERT_EQ(pc.desktop.shown().size(), 1u);
  EXPECT_EQ(pc.desktop.shown()[0].box.title, "Paxtrel");
  EXPECT_EQ(pc.desktop.shown()[0].box.icon, Icon::Stop);
  EXPECT_TRUE(TestFileExists(Program("FILELIST.C")));
  EXPECT_TRUE(TestFileExists(Program("TXexcl.dat")));
}

TEST_F(CompareWithDatabaseTest, ChangesOfARealTreeAreListed) {
  File("keep.txt", 9);
  File("edit.txt", 9);
  File("gone.txt", 9);
  File("Old/o.txt", 9);
  File("Sub/s.txt", 9);
  Scan();
  File("edit.txt", 10, 20);
  File("new.txt", 11);
  File("Sub/Deep/d.txt", 12);
  std::filesystem::remove(c + "/gone.txt");
  std::filesystem::remove_all(c + "/Old");

  bool sawStatus = false;
  // Old/o.txt is deleted and Old gets an unselected folder deletion. Sub\Deep gets its own folder
  // line, while Sub itself is unchanged. The nine lines are three folder lines plus six items.
  EXPECT_EQ(Send(), FolderLine('+', "C:") + Updated(FileLine("edit.txt", 10, 20)) +
                        Deleted(FileLine("gone.txt", 9, 10)) +
                        Created(FileLine("new.txt", 11, 10)) + FolderLine('+', "C:\\Old") +
                        Deleted(FileLine("o.txt", 9, 10)) + FolderDeleted(' ') +
                        FolderLine('+', "C:\\Sub\\Deep") + Created(FileLine("d.txt", 12, 10)));
  EXPECT_EQ(lines, 9);
  for (const StatusLine& s : pc.desktop.statusHistory()) {
    sawStatus = sawStatus || s.text == "Comparing files for drive C";
  }
  EXPECT_TRUE(sawStatus);
  EXPECT_FALSE(ctx.exclusions.loaded) << "the exclusion table is released";
}

TEST_F(CompareWithDatabaseTest, TheChosenDatabaseSetIsCompared) {
  File("a.txt", 9);
  Scan();
  File("b.txt", 10);
  Scan();
  // Each Send's own scan shifts the generations: the state without b.txt is "-2" at the first
  // Send and "-3" at the second.
  ctx.currentDatabaseSet = 2;
  EXPECT_EQ(Send(), FolderLine('+', "C:") + Created(FileLine("b.txt", 10, 10)));
  ctx.currentDatabaseSet = 3;
  EXPECT_EQ(Send(), FolderLine('+', "C:") + Created(FileLine("b.txt", 10, 10)));
  ctx.currentDatabaseSet = 1;
  // Set 1 is the previous scan, which already holds b.txt, so nothing is listed.
  EXPECT_EQ(Send(), "");
}

TEST_F(CompareWithDatabaseTest, AMissingGenerationSkipsOnlyItsDrive) {
  std::string d = pc.BindDrive('D');
  File("a.txt", 9);
  // C gets one scan before the Send and D gets two. Only D has the generation that set 2 asks for
  // once the Send's own scan is added.
  Scan();
  ScanSourceDrives(ScanSetupOf(ctx), "D", ctx.programFolder, kListCapBytes);
  ScanSourceDrives(ScanSetupOf(ctx), "D", ctx.programFolder, kListCapBytes);
  WriteTestFile(d + "/n.txt", "n");
  SetTestFileTime(d + "/n.txt", 2003, 3, 7, 9, 5, 2);
  ctx.currentDatabaseSet = 2;
  pc.desktop.Expect(
      "The database for drive C does not exist. This drive will be skipped. The database will "
      "be created next time you Send Files.",
      Answer::Ok);
  // D's empty earlier state makes n.txt a creation, and C is reported and skipped.
  EXPECT_EQ(Send("CD"), FolderLine('+', "D:") + Created(FileLine("n.txt", 9, 1)));
}

TEST_F(CompareWithDatabaseTest, ADriveGivenTwiceIsScannedAndComparedOnce) {
  File("a.txt", 9);
  Scan();
  File("b.txt", 10);
  // The drive given as "cC" appears once in the list, with no repeated lines.
  EXPECT_EQ(Send("cC"), FolderLine('+', "C:") + Created(FileLine("b.txt", 10, 10)));
}

TEST_F(CompareWithDatabaseTest, ADriveThatCannotBeReadIsNotListedAsDeleted) {
  File("a.txt", 9);
  Scan();
  // Drive C now points at a folder that does not exist.
  pc.BindDriveTo('C', 'R', pc.Path("not-mounted"));
  pc.desktop.Expect(
      "Drive C cannot be read. This drive will be skipped. Its changes will be found next time "
      "you Send Files.",
      Answer::Ok);
  // a.txt was in the database, but an unreadable drive is skipped rather than compared, so it is
  // not listed as deleted.
  EXPECT_EQ(Send(), "");
  EXPECT_EQ(pc.desktop.shown().size(), 1u) << "the compare adds no message of its own";
}

}  // namespace
}  // namespace px
