/*
 * Checks three platform helpers against fixed cases: quoting and escaping of text for a desktop
 * entry, finding the desktop folder from a user-dirs.dirs file, and starting a program whose
 * arguments must arrive unsplit. Each desktop-folder case builds its own TempTree, so no file
 * carries over from one case to the next.
 */
#include "platform/desktop_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/environment.h"
#include "platform/process.h"
#include "platform/temp_tree.h"

namespace px {
namespace {

TEST(DesktopEntryTest, ExecArgumentsAreQuotedSoNothingIsReserved) {
  const struct {
    const char* argument;
    const char* quoted;
  } cases[] = {
      {"/opt/px/PXL010", "\"/opt/px/PXL010\""},
      {"/home/ann/My Programs/PXL010", "\"/home/ann/My Programs/PXL010\""},
      {"/a\"b`c$d\\e", "\"/a\\\"b\\`c\\$d\\\\e\""},
      {"/100%/x", "\"/100%%/x\""},
  };
  // Each argument is put in double quotes, and backslash, quote, backtick and dollar each get a
  // backslash, while a percent sign is doubled, as the third and fourth cases show.
  for (const auto& c : cases) EXPECT_EQ(c.quoted, QuoteExecArgument(c.argument)) << c.argument;
  // Escape and unescape are checked as a pair on the same text, so each must undo the other.
  EXPECT_EQ("\\sa\\\\b\\nc", EscapeDesktopString(" a\\b\nc"));
  EXPECT_EQ(" a\\b\nc", UnescapeDesktopString("\\sa\\\\b\\nc"));
}

TEST(DesktopEntryTest, DesktopFolderFollowsUserDirs) {
  const struct {
    const char* line;    // of user-dirs.dirs; nullptr: no file
    const char* folder;  // below HOME, or absolute
  } cases[] = {
      {nullptr, "/Desktop"},
      {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"", "/Bureau"},
      {"XDG_DESKTOP_DIR=\"/srv/desk/\"", "/srv/desk"},
      {"XDG_DESKTOP_DIR=\"$HOME/\"", "/Desktop"},  // the home itself is no desktop folder
      {"XDG_DESKTOP_DIR=\"relative\"", "/Desktop"},
      {"# XDG_DESKTOP_DIR=\"$HOME/Old\"", "/Desktop"},
  };
  for (const auto& c : cases) {
    TempTree tree;
    if (c.line) {
      mkdir(tree.env.configHome.c_str(), 0777);
      std::ofstream(tree.env.configHome + "/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
                                                             << c.line << "\n";
    }
    // Only the "/srv/desk" case is absolute, and its second byte 's' picks it out; every other
    // expected folder lies below the tree's home.
    const std::string expected = c.folder[1] == 's' ? c.folder : tree.env.home + c.folder;
    EXPECT_EQ(expected, DesktopFolder(tree.env)) << (c.line ? c.line : "no file");
  }
}

TEST(ProcessTest, StartsAProgramWithEachArgumentWhole) {
  TempTree tree;
  const std::string out = tree.env.home + "/out";
  const std::string script = tree.env.home + "/my program";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"" << out << ".tmp\"\nmv \"" << out
                        << ".tmp\" \"" << out << "\"\n";
  chmod(script.c_str(), 0755);
  ASSERT_TRUE(StartProgram(script, {"/s", "two words", "$HOME;x"}));
  std::string text;
  // The script writes a temporary file and then moves it into place, so a non-empty line is its
  // whole output; the loop waits at most 200 times 10 ms.
  for (int i = 0; i < 200 && text.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::getline(in, text);
  }
  EXPECT_EQ("/s|two words|$HOME;x|", text);
  EXPECT_FALSE(StartProgram(tree.env.home + "/missing", {"/r"}));
}

}  // namespace
}  // namespace px
