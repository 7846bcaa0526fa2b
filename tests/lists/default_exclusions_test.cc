#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "lists/exclusions.h"
#include "support/test_computer.h"

namespace px {
namespace {

const std::vector<std::string> kFixedLines = {
    "*:\\Program Files\\*.* /s /n",
    "*:\\dos\\*.* /n",
    "*:\\*.bat /s",
    "*:\\*.dll /s",
    "*:\\*.exe /s",
    "*:\\*.ini /s",
    "*:\\*.pif /s",
    "*:\\*.sys /s",
    "*:\\*.cab /s",
    "*:\\*.cpy /s",
    "*:\\recycled\\*.* /s /n",
};

// "/a/b" -> "\a\b"
std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

TEST(DefaultExclusionsTest, FourteenLinesThatParseWithoutAMessage) {
  TestComputer pc;
  pc.BindDriveTo('C', 'F', "/");
  std::vector<std::string> expected = {
      "C:\\usr\\*.* /s /n",
      "C:\\etc\\*.* /s /n",
      "C:" + Backslashed(pc.ctx.programFolder) + "\\*.* /s /n",
  };
  expected.insert(expected.end(), kFixedLines.begin(), kFixedLines.end());
  std::vector<std::string> lines = FillDefaultExclusions(pc.ctx);
  ASSERT_EQ(expected, lines);

  std::string list;
  for (const std::string& line : lines) list += line + "\r\n";
  std::string path = ProgramFile(pc.ctx, "TXexcl.dat");
  WriteTestFile(path, list);
  ASSERT_EQ(kIoOk, OpenExclusionList(pc.ctx, path));
  auto query = [&](std::string_view folder, std::string_view name) {
    return QueryExclusions(pc.ctx, folder, std::string(30, ' ') + std::string(name), nullptr);
  };
  EXPECT_EQ(MatchNoList, query("C:\\usr\\share\\doc", "copyright.txt"));
  EXPECT_EQ(MatchNoList, query("C:\\etc", "fstab.conf"));
  // A name without "." passes the extension test of the later plain exclusions, which override
  // the /n of the first line: such files are listed, unselected.
  EXPECT_EQ(MatchExclude, query("C:\\usr\\bin", "ls"));
  EXPECT_EQ(MatchNoList, query("C:" + Backslashed(pc.ctx.programFolder), "setup.dat"));
  EXPECT_EQ(MatchNoList, query("D:\\Recycled\\Sub", "a.txt"));
  EXPECT_EQ(MatchNoList, query("D:\\dos", "a.txt"));
  EXPECT_EQ(MatchInclude, query("D:\\dos\\Sub", "a.txt"));
  EXPECT_EQ(MatchExclude, query("D:\\Docs", "setup.EXE"));
  EXPECT_EQ(MatchExclude, query("D:\\Docs", "README"));  // no extension: the plain exclusions
  EXPECT_EQ(MatchInclude, query("D:\\Docs", "letter.doc"));
  EXPECT_EQ(MatchInclude, query("C:\\usrlocal", "a.txt"));
  EXPECT_EQ(14u, pc.ctx.exclusions.items.size());
  EXPECT_TRUE(pc.desktop.shown().empty());
}

TEST(DefaultExclusionsTest, TheDriveWithTheLongestRootHoldsAFolder) {
  TestComputer pc;
  pc.BindDriveTo('C', 'F', "/");
  pc.BindDriveTo('D', 'F', pc.tree.path());
  pc.BindDriveTo('E', 'F', pc.tree.path() + "/program/");  // a trailing "/" is no matter
  pc.BindDriveTo('F', 'F', "/us");                         // does not hold /usr
  struct Case {
    std::string folder;
    std::string driveForm;
  };
  const Case cases[] = {
      {"/usr", "C:\\usr"},
      {"/usr/", "C:\\usr"},
      {"/", "C:"},
      {pc.tree.path() + "/data//x", "D:\\data\\x"},
      {pc.tree.path() + "/programs", "D:\\programs"},
      {pc.tree.path() + "/program", "E:"},
      {pc.tree.path() + "/program/sub", "E:\\sub"},
      {"relative/path", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.driveForm, DriveLetterFolder(pc.ctx, c.folder)) << c.folder;
  }
  // The program folder is the root of E: the whole drive is left out.
  EXPECT_EQ("E:\\*.* /s /n", FillDefaultExclusions(pc.ctx)[2]);
}

TEST(DefaultExclusionsTest, FoldersNoDriveHoldsAreLeftOut) {
  TestComputer pc;
  EXPECT_EQ(kFixedLines, FillDefaultExclusions(pc.ctx));

  // With only the program folder on a drive, its line comes first.
  pc.BindDriveTo('P', 'F', pc.ctx.programFolder);
  std::vector<std::string> lines = FillDefaultExclusions(pc.ctx);
  ASSERT_EQ(12u, lines.size());
  EXPECT_EQ("P:\\*.* /s /n", lines[0]);
}

}  // namespace
}  // namespace px
