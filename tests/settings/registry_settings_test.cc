/*
 * Tests the registry-side settings helpers: the names composed from the version, reading the
 * install folder from the program key's Path value, creating and deleting the reminder key as
 * reminders are switched on and off, and the stop box shown when the registry entries are missing.
 * Each test or table row builds its own TestComputer, whose registry, context and desktop are used
 * only by that case.
 */
#include "settings/registry_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "support/test_computer.h"

namespace px {
namespace {

// The names other programs (uninstaller, reminder, installer) find the entries by.
TEST(RegistryNames, AreComposedFromTheVersion) {
  EXPECT_EQ("Software\\Morvane\\Veltrin010", ProgramKeyName());
  EXPECT_EQ("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Paxtrel1.0",
            UninstallKeyName());
  EXPECT_EQ("Paxtrel version 1.0", UninstallDisplayName());
  EXPECT_EQ("PXL010", MainProgramFileName());
  EXPECT_EQ("uninst010", UninstallerFileName());
  EXPECT_EQ("PXL_remind", ReminderFileName());
}

TEST(ReadInstallPathTest, ReadsThePathValue) {
  struct Case {
    const char* name;
    std::string data;
    bool found;
    std::string folder;
  };
  // One slash plus 254 letters makes 255 bytes, the longest path accepted; one more byte gives the
  // 256-byte row that must be rejected.
  const std::string longest = "/" + std::string(254, 'p');
  // Each row writes data as the Path value and gives the expected result and folder. Rejected data
  // must leave the folder empty: blanks only, longer than 255 bytes, empty, or not starting with a
  // slash. The NUL row passes an explicit length of 12 so the bytes after the NUL reach the
  // registry.
  const Case cases[] = {
      {"plain", "/opt/paxtrel", true, "/opt/paxtrel"},
      {"cut at the first NUL", std::string("/opt/px\0junk", 12), true, "/opt/px"},
      // The folder is a blank-padded field: trailing blanks are padding, not part of the name.
      {"trailing blanks", "/opt/paxtrel   ", true, "/opt/paxtrel"},
      {"blanks only", "   ", false, ""},
      {"255 bytes", longest, true, longest},
      {"256 bytes is not read", longest + "q", false, ""},
      {"empty", "", false, ""},
      {"relative", "opt/paxtrel", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new computer per row, so the Path written by one row cannot be read by the next.
    TestComputer pc;
    ASSERT_EQ(kIoOk, pc.registry->WriteString(ProgramKeyName(), "Path", c.data));
    EXPECT_EQ(c.found, ReadInstallPath(*pc.registry, &pc.ctx.programFolder));
    EXPECT_EQ(c.folder, pc.ctx.programFolder);
  }
}

TEST(ReadInstallPathTest, MissingKeyOrValueIsNotFound) {
  TestComputer pc;
  EXPECT_FALSE(ReadInstallPath(*pc.registry, &pc.ctx.programFolder));
  EXPECT_EQ("", pc.ctx.programFolder);

  ASSERT_EQ(kIoOk, pc.registry->WriteString(ProgramKeyName(), "Other", "/opt/paxtrel"));
  // A stale folder is preloaded to show that a failed read clears the output instead of leaving
  // it.
  pc.ctx.programFolder = "/left/over";
  EXPECT_FALSE(ReadInstallPath(*pc.registry, &pc.ctx.programFolder));
  EXPECT_EQ("", pc.ctx.programFolder);
}

TEST(ApplyReminderSettingTest, KeyExistsExactlyWhileRemindersAreOn) {
  TestComputer pc;
  pc.ctx.programFolder = "/home/ann/.local/share/paxtrel";
  const std::string expected = "/home/ann/.local/share/paxtrel/PXL010";
  std::string data;

  ApplyReminderSetting(*pc.ctx.registry, pc.ctx.programFolder, true);
  ASSERT_EQ(kIoOk, pc.registry->ReadString(kRemindersKey, "PXLPath", &data));
  EXPECT_EQ(expected, data);

  ApplyReminderSetting(*pc.ctx.registry, pc.ctx.programFolder, false);
  EXPECT_FALSE(pc.registry->KeyExists(kRemindersKey));
  // Switching off with the key already absent must show no message box, as the empty desktop below
  // checks.
  ApplyReminderSetting(*pc.ctx.registry, pc.ctx.programFolder,
                       false);  // already gone: nothing to report
  EXPECT_TRUE(pc.desktop.shown().empty());

  // Turning reminders back on after the key was deleted recreates it with the same PXLPath.
  ApplyReminderSetting(*pc.ctx.registry, pc.ctx.programFolder, true);
  ASSERT_EQ(kIoOk, pc.registry->ReadString(kRemindersKey, "PXLPath", &data));
  EXPECT_EQ(expected, data);
}

TEST(RegistryMissingMessage, IsAStopBoxWithThePlainProgramName) {
  TestComputer pc;
  const std::string text =
      "The settings files pertaining to Paxtrel are missing or corrupted. Please "
      "un-install then re-install Paxtrel.";
  EXPECT_EQ(text, RegistryMissingText());
  // The desktop is told beforehand which text to expect and to answer Ok, so the box is answered
  // and recorded in shown().
  pc.desktop.Expect(text, Answer::Ok);
  ShowRegistryMissingMessage(pc.ctx.ui);
  ASSERT_EQ(1u, pc.desktop.shown().size());
  const MessageBox& box = pc.desktop.shown()[0].box;
  EXPECT_EQ("Paxtrel", box.title);
  EXPECT_EQ(text, box.text);
  EXPECT_EQ(Icon::Stop, box.icon);
  EXPECT_EQ(Buttons::Ok, box.buttons);
}

}  // namespace
}  // namespace px
