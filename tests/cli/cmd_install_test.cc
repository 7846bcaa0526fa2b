#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/install_plan.h"
#include "cli/cli_run.h"
#include "platform/registry.h"
#include "settings/registry_settings.h"

namespace px {
namespace {

namespace fs = std::filesystem;

bool IsExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

std::string RegistryValue(const Environment& env, const std::string& key, std::string_view name) {
  std::string data;
  EXPECT_EQ(kIoOk, MakeFileRegistry(env)->ReadString(key, name, &data)) << key << " " << name;
  return data;
}

TEST(InstallCommand, DefaultFolderIsUnderXdgDataHome) {
  CliUser user;
  CliResult r = user.Run(CliUser::Program(), {"install"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string folder = user.env.dataHome + "/paxtrel";
  EXPECT_TRUE(IsExecutable(folder + "/paxtrel"));
  EXPECT_EQ(folder, RegistryValue(user.env, ProgramKeyName(), "Path"));
  EXPECT_EQ("Paxtrel version 1.0", RegistryValue(user.env, UninstallKeyName(), "DisplayName"));
  EXPECT_EQ(folder + "/uninst010", RegistryValue(user.env, UninstallKeyName(), "UninstallString"));

  // The installed program finds its folder and runs.
  CliResult settings = user.Run(folder + "/paxtrel", {"settings"});
  EXPECT_EQ(0, settings.exitCode) << settings.err;
  EXPECT_NE(std::string::npos, settings.out.find("fontDivisor=33\n")) << settings.out;
}

// With the desktop program beside it, the installer copies the program's icon too, and both
// shortcuts start the program and show that icon.
TEST(InstallCommand, ShortcutsStartTheDesktopProgramWithItsIcon) {
  CliUser user;
  const std::string dist = user.Path("dist program");
  fs::create_directories(dist);
  fs::copy_file(CliUser::Program(), dist + "/paxtrel");
  for (const std::string& name : InstalledFileNames()) WriteTestFile(dist + "/" + name, name);
  fs::create_directories(user.env.home + "/Desktop");
  CliResult r = user.Run(dist + "/paxtrel", {"install", "--program-folder", "my apps/px"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string folder = user.Path("my apps/px");
  EXPECT_EQ(ReadTestFile(folder + "/paxtrel.png"), "paxtrel.png");
  for (const std::string& shortcut : {MenuShortcutPath(user.env), DesktopShortcutPath(user.env)}) {
    const std::string text = ReadTestFile(shortcut);
    EXPECT_NE(text.find("\nExec=\"" + folder + "/PXL010\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=" + folder + "/paxtrel.png\n"), std::string::npos) << text;
  }
}

TEST(InstallCommand, RelativeFolderIsStoredAbsoluteAndReinstallingOverItselfWorks) {
  CliUser user;
  // The program runs in the tree, so "apps/px/" is <tree>/apps/px.
  CliResult r = user.Run(CliUser::Program(), {"install", "--program-folder", "apps/px/"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  const std::string folder = user.Path("apps/px");
  EXPECT_EQ(folder, RegistryValue(user.env, ProgramKeyName(), "Path"));

  CliResult again = user.Run(folder + "/paxtrel", {"install", "--program-folder", folder});
  EXPECT_EQ(0, again.exitCode) << again.err;
  EXPECT_TRUE(IsExecutable(folder + "/paxtrel"));
  EXPECT_EQ(0, user.Run(folder + "/paxtrel", {"settings"}).exitCode);
}

TEST(InstallCommand, RefusesBadArgumentsAndWritesNothing) {
  CliUser user;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"install", "--program-folder"},
        std::vector<std::string>{"install", "--folder", "x"},
        // The registry keeps the folder blank-padded: a trailing blank would be lost.
        std::vector<std::string>{"install", "--program-folder", "apps/px "},
        std::vector<std::string>{"install", "--program-folder", "/" + std::string(255, 'p')}}) {
    CliResult r = user.Run(CliUser::Program(), args);
    EXPECT_NE(0, r.exitCode) << args.back();
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_FALSE(MakeFileRegistry(user.env)->KeyExists(ProgramKeyName()));
}

// The menu entry of the package runs "paxtrel start" from the packaged programs: it makes the
// user's installation when there is none (without a second menu entry), refreshes it when the
// packaged programs changed, and starts the desktop program of the user's folder with the
// arguments.
TEST(StartCommand, InstallsWhenNeededThenStartsTheDesktopProgram) {
  CliUser user;
  const std::string dist = user.Path("dist");
  fs::create_directories(dist);
  fs::copy_file(CliUser::Program(), dist + "/paxtrel");
  const std::string marker = user.Path("started");
  const auto writeProgram = [&](const std::string& version) {
    WriteTestFile(dist + "/" + MainProgramFileName(),
                  "#!/bin/sh\n# " + version + "\necho \"$0 $*\" > '" + marker + "'\n");
    chmod((dist + "/" + MainProgramFileName()).c_str(), 0755);
  };
  // The started program writes its line after its shell has made the file: wait for the line.
  const auto startedLine = [&] {
    std::string line;
    for (int i = 0; i < 100; ++i) {
      line = TestFileExists(marker) ? ReadTestFile(marker) : "";
      if (!line.empty() && line.back() == '\n') break;
      usleep(50000);
    }
    fs::remove(marker);
    return line;
  };
  const std::string folder = user.env.dataHome + "/paxtrel";
  const std::string installed = folder + "/" + MainProgramFileName();

  writeProgram("1");
  CliResult r = user.Run(dist + "/paxtrel", {"start", "/s"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ(installed + " /s\n", startedLine());
  EXPECT_EQ(folder, RegistryValue(user.env, ProgramKeyName(), "Path"));
  EXPECT_FALSE(TestFileExists(MenuShortcutPath(user.env)));

  // Nothing changed: nothing is copied again (a copy is a new file in place of the old).
  const auto inode = [](const std::string& path) {
    struct stat st = {};
    stat(path.c_str(), &st);
    return st.st_ino;
  };
  const ino_t first = inode(installed);
  r = user.Run(dist + "/paxtrel", {"start"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ(installed + " \n", startedLine());
  EXPECT_EQ(first, inode(installed));

  // An upgrade of the packaged programs reaches the user's folder at the next start.
  writeProgram("2");
  r = user.Run(dist + "/paxtrel", {"start", "/r"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ(installed + " /r\n", startedLine());
  EXPECT_NE(std::string::npos, ReadTestFile(installed).find("# 2"));
  EXPECT_NE(first, inode(installed));
}

}  // namespace
}  // namespace px
