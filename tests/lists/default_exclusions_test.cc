#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/context.h"
#include "lists/exclusions.h"
#include "support/test_computer.h"

namespace px {
namespace {

// What the default send list does to the files of a computer whose C: is the home folder, with
// its program folder, configuration and data inside the home as they are by default.
TEST(DefaultExclusionsTest, TheDefaultListLeavesOutWhatBelongsToThisComputerAlone) {
  TestComputer pc;
  pc.env.configHome = pc.env.home + "/.config";
  pc.env.dataHome = pc.env.home + "/.local/share";
  pc.env.userId = "1000";
  pc.ctx.env = pc.env;
  pc.ctx.programFolder = pc.env.dataHome + "/paxtrel";
  pc.BindDriveTo('C', 'F', pc.env.home);
  std::vector<std::string> lines =
      FillDefaultExclusions(*pc.ctx.files, pc.ctx.env, pc.ctx.programFolder);
  // The drive-dependent lines come first, in drive-letter form; no drive holds /usr or /etc.
  const std::vector<std::string> expected = {
      "C:\\.local\\share\\paxtrel\\*.* /s /n",
      "C:\\.config\\paxtrel\\*.* /s /n",
      "C:\\.local\\share\\Trash\\*.* /s /n",
      "C:\\.cache\\*.* /s /n",
      "C:\\.thumbnails\\*.* /s /n",
      "C:\\.local\\state\\*.* /s /n",
      "*:\\.Trash-1000\\*.* /s /n",
      "*:\\.Trash\\*.* /s /n",
      "*:\\lost+found\\*.* /s /n",
  };
  EXPECT_EQ(expected, lines);

  std::string list;
  for (const std::string& line : lines) list += line + "\r\n";
  std::string path = ProgramFile(pc.ctx, "TXexcl.dat");
  WriteTestFile(path, list);
  ASSERT_EQ(kIoOk, OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, path));
  struct Case {
    std::string folder;
    const char* name;
    int match;
  };
  const Case cases[] = {
      {"C:\\.local\\share\\paxtrel", "setup.dat", MatchNoList},
      {"C:\\.config\\paxtrel", "drives", MatchNoList},
      {"C:\\.local\\share\\Trash\\files", "old.txt", MatchNoList},
      {"C:\\.cache\\thumbnails\\large", "f00d.png", MatchNoList},
      {"C:\\.thumbnails\\normal", "f00d.png", MatchNoList},
      {"C:\\.local\\state\\app", "history", MatchNoList},
      {"D:\\.Trash-1000\\files", "a.txt", MatchNoList},
      {"D:\\.Trash\\1000\\files", "a.txt", MatchNoList},
      {"D:\\lost+found", "#1234", MatchNoList},
      // What the user keeps travels, configuration of other programs and files without an
      // extension included.
      {"C:\\.config\\app", "app.ini", MatchInclude},
      {"C:\\.local\\share\\fonts", "my.ttf", MatchInclude},
      {"C:\\.cache-notes", "a.txt", MatchInclude},
      {"C:\\Documents", "letter.doc", MatchInclude},
      {"C:\\proj", "Makefile", MatchInclude},
      {"C:\\bin", "tool.exe", MatchInclude},
      {"D:\\Trash", "a.txt", MatchInclude},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.match, QueryExclusions(pc.ctx.exclusions, c.folder, c.name, nullptr))
        << c.folder << " " << c.name;
  }
  EXPECT_EQ(lines.size(), pc.ctx.exclusions.items.size());
  EXPECT_TRUE(pc.desktop.shown().empty());  // every line parses
}

// A user who binds a letter to "/" keeps the system's own trees out.
TEST(DefaultExclusionsTest, TheSystemTreesAreLeftOutOfADriveThatHoldsThem) {
  TestComputer pc;
  pc.BindDriveTo('R', 'F', "/");
  std::vector<std::string> lines =
      FillDefaultExclusions(*pc.ctx.files, pc.ctx.env, pc.ctx.programFolder);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ("R:\\usr\\*.* /s /n", lines[0]);
  EXPECT_EQ("R:\\etc\\*.* /s /n", lines[1]);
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
    EXPECT_EQ(c.driveForm, DriveLetterFolder(*pc.ctx.files, pc.ctx.env, c.folder)) << c.folder;
  }
  // The program folder is the root of E: the whole drive is left out.
  std::vector<std::string> lines =
      FillDefaultExclusions(*pc.ctx.files, pc.ctx.env, pc.ctx.programFolder);
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "E:\\*.* /s /n"));
}

TEST(DefaultExclusionsTest, FoldersNoDriveHoldsAreLeftOut) {
  TestComputer pc;
  std::vector<std::string> anyDrive =
      FillDefaultExclusions(*pc.ctx.files, pc.ctx.env, pc.ctx.programFolder);
  EXPECT_FALSE(anyDrive.empty());
  for (const std::string& line : anyDrive) EXPECT_EQ("*:\\", line.substr(0, 3)) << line;

  // With only the program folder on a drive, its line comes first.
  pc.BindDriveTo('P', 'F', pc.ctx.programFolder);
  std::vector<std::string> lines =
      FillDefaultExclusions(*pc.ctx.files, pc.ctx.env, pc.ctx.programFolder);
  ASSERT_EQ(anyDrive.size() + 1, lines.size());
  EXPECT_EQ("P:\\*.* /s /n", lines[0]);
  EXPECT_EQ(anyDrive, std::vector<std::string>(lines.begin() + 1, lines.end()));
}

}  // namespace
}  // namespace px
