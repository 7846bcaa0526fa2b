#include "lists/exclusions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/context.h"
#include "core/messages.h"
#include "support/faulty_files.h"
#include "support/test_computer.h"

namespace px {
namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class ExclusionsTest : public ::testing::Test {
 protected:
  std::string ListPath() { return ProgramFile(pc.ctx, "TXexcl.dat"); }

  // Writes the send list and opens it for a run; the first query reads it.
  void OpenList(const std::vector<std::string>& lines) {
    WriteTestFile(ListPath(), JoinLines(lines));
    ASSERT_EQ(kIoOk, OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, ListPath()));
  }

  int Query(std::string_view folder, std::string_view name, std::string* mapped = nullptr) {
    return QueryExclusions(pc.ctx.exclusions, folder, name, mapped);
  }

  // The texts of the boxes shown so far.
  std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (const auto& shown : pc.desktop.shown()) texts.push_back(shown.box.text);
    return texts;
  }

  TestComputer pc;
};

struct MatchCase {
  std::vector<std::string> list;
  std::string folder;
  std::string name;
  int result;
  std::string mapped;
};

TEST_F(ExclusionsTest, MatchesAsTheLastMatchingItemDecides) {
  const std::vector<std::string> driveC = {"C:\\*.* /s"};
  const std::vector<std::string> batAnywhere = {"*:\\*.bat /s"};
  const std::vector<std::string> tempOnly = {"C:\\Temp\\*.*"};
  const std::vector<std::string> docsTree = {"C:\\Docs\\*.* /s"};
  const std::vector<std::string> keepInA = {"C:\\A\\*.* /s", "C:\\A\\Keep\\*.* /s /i"};
  const std::vector<std::string> keepFirst = {"C:\\A\\Keep\\*.* /s /i", "C:\\A\\*.* /s"};
  const std::vector<std::string> names = {"C:\\A\\AB*", "C:\\A\\Q?.TXT", "C:\\A\\report.*",
                                          "C:\\A\\README"};
  const std::vector<std::string> mapOnly = {"C:\\Shared\\*.* /m D:\\Shared"};
  const std::vector<std::string> mapTree = {"C:\\Shared\\*.* /s /m D:\\Shared"};
  const std::vector<std::string> mapLower = {"c:\\shared\\*.* /s /m d:\\Target\\Files\\"};
  const std::vector<std::string> switchAfterTarget = {"C:\\Shared\\*.* /m D:\\Shared /s"};
  const std::vector<std::string> mapThenExclude = {"C:\\Shared\\*.* /s /m D:\\Shared",
                                                   "C:\\Shared\\*.doc /s"};
  const std::vector<std::string> excludeThenMap = {"C:\\*.* /s",
                                                   "C:\\Shared\\*.* /s /m D:\\Shared"};
  const std::vector<std::string> excludeThenMapInclude = {"C:\\*.* /s",
                                                          "C:\\Shared\\*.* /s /i /m D:\\Shared"};
  const std::vector<std::string> bothSwitches = {"C:\\*.* /s", "C:\\A\\*.* /n /i"};
  const std::vector<std::string> notListed = {"*:\\recycled\\*.* /s /n"};

  const MatchCase cases[] = {
      // An item for the drive's root folder with /S covers the whole drive, root files too.
      {driveC, "C:\\", "A.TXT", MatchExclude, ""},
      {driveC, "C:", "A.TXT", MatchExclude, ""},
      {driveC, "c:\\x\\y", "a.txt", MatchExclude, ""},
      {driveC, "D:\\X", "A.TXT", MatchInclude, ""},
      // "*" is any drive; a name without "." passes the extension test.
      {batAnywhere, "D:\\A\\B", "X.BAT", MatchExclude, ""},
      {batAnywhere, "E:", "x.bat", MatchExclude, ""},
      {batAnywhere, "D:\\A", "README", MatchExclude, ""},
      {batAnywhere, "D:\\A", "X.BATCH", MatchInclude, ""},
      {batAnywhere, "D:\\A", "X.BAT.TXT", MatchInclude, ""},
      // Without /S only the folder itself.
      {tempOnly, "C:\\Temp", "a.txt", MatchExclude, ""},
      {tempOnly, "C:\\TEMP\\", "a.txt", MatchExclude, ""},
      {tempOnly, "C:\\Temp\\Sub", "a.txt", MatchInclude, ""},
      {tempOnly, "C:\\", "a.txt", MatchInclude, ""},
      // /S covers subfolders at any depth, but not a folder whose name merely starts alike.
      {docsTree, "C:\\Docs", "a.txt", MatchExclude, ""},
      {docsTree, "C:\\Docs\\A\\B", "a.txt", MatchExclude, ""},
      {docsTree, "C:\\DocsOld", "a.txt", MatchInclude, ""},
      {docsTree, "C:\\Doc", "a.txt", MatchInclude, ""},
      // Later items override earlier ones.
      {keepInA, "C:\\A\\Keep", "a.txt", MatchInclude, ""},
      {keepInA, "C:\\A\\Keep\\Deep", "a.txt", MatchInclude, ""},
      {keepInA, "C:\\A\\Other", "a.txt", MatchExclude, ""},
      {keepInA, "C:\\A", "a.txt", MatchExclude, ""},
      {keepFirst, "C:\\A\\Keep", "a.txt", MatchExclude, ""},
      {bothSwitches, "C:\\A", "a.txt", MatchInclude, ""},
      {notListed, "D:\\Recycled\\X", "a.txt", MatchNoList, ""},
      // Names: "*" only at the start is a wildcard; "?" is an ordinary character.
      {names, "C:\\A", "AB*", MatchExclude, ""},
      {names, "C:\\A", "ABC", MatchInclude, ""},
      {names, "C:\\A", "q?.txt", MatchExclude, ""},
      {names, "C:\\A", "QX.TXT", MatchInclude, ""},
      {names, "C:\\A", "Report.doc", MatchExclude, ""},
      {names, "C:\\A", "REPORT", MatchExclude, ""},
      {names, "C:\\A", "REPORTS.DOC", MatchInclude, ""},
      {names, "C:\\A", "README", MatchExclude, ""},
      {names, "C:\\A", "README.TXT", MatchInclude, ""},
      // Mappings: the target as written; with /S the rest of the folder as the caller wrote it.
      {mapOnly, "C:\\Shared", "a.txt", MatchInclude, "D:\\Shared\\"},
      {mapOnly, "C:\\Shared\\Sub", "a.txt", MatchInclude, ""},
      {mapTree, "C:\\Shared", "a.txt", MatchInclude, "D:\\Shared\\"},
      {mapTree, "C:\\Shared\\Sub\\", "a.txt", MatchInclude, "D:\\Shared\\Sub\\"},
      {mapTree, "c:\\shared\\Sub\\Deep", "a.txt", MatchInclude, "D:\\Shared\\Sub\\Deep\\"},
      {mapTree, "C:\\SharedX", "a.txt", MatchInclude, ""},
      {mapLower, "C:\\Shared\\In", "a.txt", MatchInclude, "d:\\Target\\Files\\In\\"},
      // A switch after the target is part of the target; the item is then not recursive.
      {switchAfterTarget, "C:\\Shared", "a.txt", MatchInclude, "D:\\Shared /s\\"},
      {switchAfterTarget, "C:\\Shared\\Sub", "a.txt", MatchInclude, ""},
      // A later plain item cancels the mapping; a mapping alone never excludes nor includes.
      {mapThenExclude, "C:\\Shared", "x.doc", MatchExclude, ""},
      {mapThenExclude, "C:\\Shared", "x.txt", MatchInclude, "D:\\Shared\\"},
      {excludeThenMap, "C:\\Shared\\Sub", "a.txt", MatchExclude, "D:\\Shared\\Sub\\"},
      {excludeThenMapInclude, "C:\\Shared", "a.txt", MatchInclude, "D:\\Shared\\"},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.list.front() + " | " + c.folder + " | " + c.name);
    OpenList(c.list);
    std::string mapped = "left over";
    EXPECT_EQ(c.result, Query(c.folder, c.name, &mapped));
    EXPECT_EQ(c.mapped, mapped);
    ReleaseExclusions(pc.ctx.exclusions);
  }
  EXPECT_TRUE(pc.desktop.shown().empty());
}

TEST_F(ExclusionsTest, FolderProbeMatchesOnlyStarStarItems) {
  OpenList({"C:\\A\\*.* /s", "C:\\B\\*.txt /s", "C:\\C\\?.?", "C:\\D\\*.* /s /n"});
  const auto folderProbe = [&](std::string_view folder) {
    return QueryFolderExclusions(pc.ctx.exclusions, folder, nullptr);
  };
  const auto receiveProbe = [&](std::string_view folder) { return Query(folder, kNewFolderProbe); };
  for (const auto& probe : {std::function<int(std::string_view)>(folderProbe),
                            std::function<int(std::string_view)>(receiveProbe)}) {
    EXPECT_EQ(MatchExclude, probe("C:\\A\\Sub"));
    EXPECT_EQ(MatchInclude, probe("C:\\B"));
    EXPECT_EQ(MatchNoList, probe("C:\\D"));
    EXPECT_EQ(MatchInclude, probe("C:\\E"));
  }
  // "?" is an ordinary character: the item C:\C\?.? is a file named "?.?", which the Receive's
  // probe names too, and the folder probe does not.
  EXPECT_EQ(MatchInclude, folderProbe("C:\\C"));
  EXPECT_EQ(MatchExclude, receiveProbe("C:\\C"));
}

TEST_F(ExclusionsTest, RefusedLinesAreShownAndSkipped) {
  struct Case {
    std::string line;
    std::string text;  // the whole text of the box
  };
  const Case cases[] = {
      {"C:Temp\\*.*", "Illegal path in exclusion/mapping file. Item ignored: \rC:TEMP\\*.*"},
      {"  temp\\*.* /s  ", "Illegal path in exclusion/mapping file. Item ignored: \rTEMP\\*.* /S"},
      {"  c:\\temp\\ /s",
       "Invalid filename in exclusion/mapping file. Item ignored: \rC:\\TEMP\\ /S"},
      {"C:\\temp\\.txt",
       "Invalid filename or extension in exclusion/mapping file. Item ignored: \rC:\\TEMP\\.TXT"},
      {"C:\\temp\\abc. /s",
       "Invalid filename or extension in exclusion/mapping file. Item ignored: \rC:\\TEMP\\ABC. "
       "/S"},
      // A mapping target needs a drive too; it is shown as written.
      {"C:\\Shared\\*.* /s /m Shared\\Here",
       "Illegal path in exclusion/mapping file. Item ignored: \rShared\\Here"},
      // The mapping is taken off the line before its file part is checked.
      {"C:\\A\\ /m D:\\X", "Invalid filename in exclusion/mapping file. Item ignored: \rC:\\A\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    pc.desktop.Expect(c.text, Answer::Ok);
    OpenList({c.line, "C:\\Temp\\*.*"});
    EXPECT_EQ(MatchExclude, Query("C:\\Temp", "x.txt"));  // the next line still loads
    EXPECT_EQ(1u, pc.ctx.exclusions.items.size());
    ReleaseExclusions(pc.ctx.exclusions);
    ASSERT_FALSE(pc.desktop.shown().empty());
    const MessageBox& box = pc.desktop.shown().back().box;
    EXPECT_EQ(c.text, box.text);
    EXPECT_EQ("Paxtrel: Error", box.title);
    EXPECT_EQ(Icon::Stop, box.icon);
    EXPECT_EQ(Buttons::Ok, box.buttons);
    EXPECT_EQ(Owner::None, box.owner);
  }
}

TEST_F(ExclusionsTest, CommentsAndEmptyLinesAreNoItems) {
  OpenList({"", "   ", "; C:\\*.* /s", "    ;C:\\*.* /s", "C:\\A\\*.*"});
  EXPECT_EQ(MatchInclude, Query("C:\\B", "x.txt"));
  EXPECT_EQ(MatchExclude, Query("C:\\A", "x.txt"));
  EXPECT_EQ(1u, pc.ctx.exclusions.items.size());
}

TEST_F(ExclusionsTest, AtMost512ItemsWithOneMessage) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 512; ++i) {
    lines.push_back("; comment " + std::to_string(i));
    lines.push_back("C:\\D" + std::to_string(i) + "\\*.*");
  }
  OpenList(lines);
  EXPECT_EQ(MatchExclude, Query("C:\\D512", "x"));
  EXPECT_EQ(512u, pc.ctx.exclusions.items.size());
  EXPECT_TRUE(pc.desktop.shown().empty());
  ReleaseExclusions(pc.ctx.exclusions);

  // The 513th item brings the message; it and every later line are ignored.
  lines.push_back("C:\\D513\\*.*");
  lines.push_back("C:\\*.* /s");
  lines.push_back("bad line");
  pc.desktop.Expect("More than 512 items in exclusion/mapping file. Some items will be ignored",
                    Answer::Ok);
  OpenList(lines);
  EXPECT_EQ(MatchInclude, Query("C:\\D513", "x"));
  EXPECT_EQ(MatchExclude, Query("C:\\D1", "x"));
  EXPECT_EQ(512u, pc.ctx.exclusions.items.size());
  ASSERT_EQ(1u, pc.desktop.shown().size());
  EXPECT_EQ("More than 512 items in exclusion/mapping file. Some items will be ignored",
            pc.desktop.shown()[0].box.text);
}

TEST_F(ExclusionsTest, ReadsAtMost600CharactersOfALine) {
  // The /s beyond column 600 is not read; the one within it is.
  OpenList(
      {"C:\\A\\*.*" + std::string(600, ' ') + "/s", "C:\\B\\*.*" + std::string(589, ' ') + "/s"});
  EXPECT_EQ(MatchExclude, Query("C:\\A", "x"));
  EXPECT_EQ(MatchInclude, Query("C:\\A\\Sub", "x"));
  EXPECT_EQ(MatchExclude, Query("C:\\B\\Sub", "x"));
}

TEST_F(ExclusionsTest, EmptyOrMissingListIncludesEverything) {
  std::string mapped = "x";
  // No list opened at all.
  EXPECT_EQ(MatchInclude, QueryExclusions(pc.ctx.exclusions, "C:\\A", "a.txt", &mapped));
  EXPECT_EQ("", mapped);
  ReleaseExclusions(pc.ctx.exclusions);

  // A missing list is created empty.
  ASSERT_FALSE(TestFileExists(ListPath()));
  ASSERT_EQ(kIoOk, OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, ListPath()));
  EXPECT_TRUE(TestFileExists(ListPath()));
  EXPECT_EQ("", ReadTestFile(ListPath()));
  mapped = "x";
  EXPECT_EQ(MatchInclude, QueryExclusions(pc.ctx.exclusions, "C:\\A", "a.txt", &mapped));
  EXPECT_EQ("", mapped);
  EXPECT_TRUE(pc.ctx.exclusions.loaded);
  EXPECT_TRUE(pc.desktop.shown().empty());
}

TEST_F(ExclusionsTest, TableLivesUntilReleased) {
  OpenList({"C:\\A\\*.*"});
  EXPECT_EQ(MatchExclude, Query("C:\\A", "x"));
  // A change to the file during the run takes effect from the next run.
  WriteTestFile(ListPath(), "C:\\B\\*.*\r\n");
  EXPECT_EQ(MatchExclude, Query("C:\\A", "x"));
  EXPECT_EQ(MatchInclude, Query("C:\\B", "x"));
  ReleaseExclusions(pc.ctx.exclusions);
  EXPECT_FALSE(pc.ctx.exclusions.loaded);
  ASSERT_EQ(kIoOk, OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, ListPath()));
  EXPECT_EQ(MatchInclude, Query("C:\\A", "x"));
  EXPECT_EQ(MatchExclude, Query("C:\\B", "x"));
  // Opening a list for a new run reads it even when the last run did not release its table.
  WriteTestFile(ListPath(), "C:\\C\\*.*\r\n");
  ASSERT_EQ(kIoOk, OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, ListPath()));
  EXPECT_EQ(MatchExclude, Query("C:\\C", "x"));
  EXPECT_EQ(MatchInclude, Query("C:\\B", "x"));
}

TEST_F(ExclusionsTest, OpenFailureIsReturnedToTheCaller) {
  FaultyFileSystem faulty(pc.ctx.files);
  faulty.FailOpen("TXexcl.dat", kIoAccessDenied);
  pc.ctx.files = &faulty;
  EXPECT_EQ(kIoAccessDenied,
            OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, ListPath()));
  EXPECT_EQ(MatchInclude, Query("C:\\A", "x"));
}

TEST_F(ExclusionsTest, ReadFailureRetryReadsTheWholeListAgain) {
  FaultyFileSystem failing(pc.ctx.files);
  pc.ctx.files = &failing;
  OpenList({"C:\\A\\*.*", "C:\\B\\*.* /n"});
  // The first read of the open list and of the first reopening fail, as a disk error would.
  failing.FailOnCall(FileCall::Read, 1, kIoReadError, "TXexcl.dat", 2);
  ReleaseExclusions(pc.ctx.exclusions);
  ASSERT_EQ(kIoOk, OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, ListPath()));
  const std::string box = IoErrorMessage('R', kIoReadError, ListPath(), kCancelExit);
  pc.desktop.Expect(box, Answer::Retry);
  pc.desktop.Expect(box, Answer::Retry);
  EXPECT_EQ(MatchNoList, Query("C:\\B", "x"));
  EXPECT_EQ(MatchExclude, Query("C:\\A", "x"));
  EXPECT_EQ(2u, pc.ctx.exclusions.items.size());
  EXPECT_EQ(2, failing.injectedFailures());
}

TEST_F(ExclusionsTest, ReadFailureCancelOffersToExit) {
  FaultyFileSystem failing(pc.ctx.files);
  pc.ctx.files = &failing;
  failing.FailOnCall(FileCall::Read, 1, kIoReadError, "TXexcl.dat");
  OpenList({"C:\\A\\*.*"});
  pc.desktop.Expect(IoErrorMessage('R', kIoReadError, ListPath(), kCancelExit), Answer::Cancel);
  pc.desktop.Expect("Are you sure you want to exit Paxtrel?", Answer::Yes);
  EXPECT_THROW(Query("C:\\A", "x"), ProgramExit);
}

}  // namespace
}  // namespace px
