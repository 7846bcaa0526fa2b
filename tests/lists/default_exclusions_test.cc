#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context.h"
#include "lists/exclusions.h"
#include "support/test_computer.h"

namespace px {
namespace {

// "/a/b" -> "\a\b"
std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// What the default send list does to the files of a computer whose C: is the root filesystem.
TEST(DefaultExclusionsTest, TheDefaultListLeavesOutSystemProgramAndRecycledFiles) {
  TestComputer pc;
  pc.BindDriveTo('C', 'F', "/");
  const std::string program = "C:" + Backslashed(pc.ctx.programFolder);
  std::vector<std::string> lines = FillDefaultExclusions(pc.ctx);
  ASSERT_EQ(14u, lines.size());
  // The drive-dependent lines come first, in drive-letter form.
  EXPECT_EQ("C:\\usr\\*.* /s /n", lines[0]);
  EXPECT_EQ("C:\\etc\\*.* /s /n", lines[1]);
  EXPECT_EQ(program + "\\*.* /s /n", lines[2]);

  std::string list;
  for (const std::string& line : lines) list += line + "\r\n";
  std::string path = ProgramFile(pc.ctx, "TXexcl.dat");
  WriteTestFile(path, list);
  ASSERT_EQ(kIoOk, OpenExclusionList(pc.ctx, path));
  struct Case {
    std::string folder;
    const char* name;
    int match;
  };
  const Case cases[] = {
      // The system's trees and the program folder are not even listed.
      {"C:\\usr\\share\\doc", "copyright.txt", MatchNoList},
      {"C:\\etc", "fstab.conf", MatchNoList},
      {program, "setup.dat", MatchNoList},
      {"C:\\usrlocal", "a.txt", MatchInclude},
      // A name without "." passes the extension test of the later plain exclusions, which
      // override the /n of the first line: such files are listed, unselected.
      {"C:\\usr\\bin", "ls", MatchExclude},
      // On every drive: installed programs, DOS and the recycle bin are not listed ...
      {"D:\\Program Files\\Tool", "readme.txt", MatchNoList},
      {"E:\\Recycled\\Sub", "a.txt", MatchNoList},
      {"D:\\dos", "a.txt", MatchNoList},
      {"D:\\dos\\Sub", "a.txt", MatchInclude},  // DOS without its subfolders
      // ... and programs, libraries and system files are listed but not selected, anywhere.
      {"D:\\Docs", "run.bat", MatchExclude},
      {"D:\\Docs\\Deep", "lib.DLL", MatchExclude},
      {"D:\\Docs", "setup.EXE", MatchExclude},
      {"D:\\Docs", "win.ini", MatchExclude},
      {"D:\\Docs", "app.pif", MatchExclude},
      {"D:", "io.sys", MatchExclude},
      {"D:\\Docs", "data.cab", MatchExclude},
      {"D:\\Docs", "x.cpy", MatchExclude},
      {"D:\\Docs", "README", MatchExclude},  // no extension: the plain exclusions
      // Everything else is sent.
      {"D:\\Docs", "letter.doc", MatchInclude},
      {"D:\\Docs", "run.bat.txt", MatchInclude},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.match, QueryExclusions(pc.ctx, c.folder, std::string(30, ' ') + c.name, nullptr))
        << c.folder << " " << c.name;
  }
  EXPECT_EQ(14u, pc.ctx.exclusions.items.size());
  EXPECT_TRUE(pc.desktop.shown().empty());  // every line parses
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
  std::vector<std::string> anyDrive = FillDefaultExclusions(pc.ctx);
  EXPECT_EQ(11u, anyDrive.size());
  for (const std::string& line : anyDrive) EXPECT_EQ("*:\\", line.substr(0, 3)) << line;

  // With only the program folder on a drive, its line comes first.
  pc.BindDriveTo('P', 'F', pc.ctx.programFolder);
  std::vector<std::string> lines = FillDefaultExclusions(pc.ctx);
  ASSERT_EQ(12u, lines.size());
  EXPECT_EQ("P:\\*.* /s /n", lines[0]);
  EXPECT_EQ(anyDrive, std::vector<std::string>(lines.begin() + 1, lines.end()));
}

}  // namespace
}  // namespace px
