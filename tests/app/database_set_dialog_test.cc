/*
 * Tests SelectDatabaseSet through a scripted database-set dialog. Each case writes or leaves
 * missing the stamp file in the program folder, lets a scripted user act on the three choices, and
 * then checks what each choice showed, whether it was enabled or checked, the set number left in
 * the context, and the help topics asked for. A line of the file fills the choice of the same
 * index. Every stamp line in these tests is 19 characters wide.
 */
#include "app/database_set_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "resources/dialogs.h"
#include "support/scripted_dialogs.h"
#include "support/test_computer.h"

namespace px {
namespace {

// Nineteen spaces, the width of every stamp line used here. A choice whose line is this blank is
// shown as it stands and is disabled.
const std::string kBlank(19, ' ');

// Each test sets up the file at `file` before calling SelectDatabaseSet, or leaves it missing.
struct DatabaseSetFixture : ::testing::Test {
  TestComputer pc;
  ScriptedDialogs dialogs;
  std::string file = pc.ctx.programFolder + "/PX_DATABASE.dat";
};

// With no file, all three choices show the blank and are disabled, and only the first is checked.
// The call also creates the file, left empty.
TEST_F(DatabaseSetFixture, BeforeAnyScanThreeBlankDisabledChoicesWithSetOneSelected) {
  dialogs.Expect(kDatabaseSetDialog, [&](ScriptedDialog& d) {
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(kBlank, d.Shown(kDatabaseSetChoices[n]));
      EXPECT_FALSE(d.Enabled(kDatabaseSetChoices[n]));
      EXPECT_EQ(n == 0, d.Checked(kDatabaseSetChoices[n]));
    }
    d.Click(kIdOk);
  });
  SelectDatabaseSet(pc.ctx, dialogs);
  EXPECT_EQ("", ReadTestFile(file)) << "the missing file is made empty";
}

// The second choice stands for set number 2, so choice index n maps to set n + 1. The set changes
// on the click itself, checked inside the dialog before it closes, so closing without OK keeps set
// 2. The help click is recorded as one topic.
TEST_F(DatabaseSetFixture, AClickChoosesTheSetAtOnceAndClosingKeepsIt) {
  WriteTestFile(file, " 3/07/2003  9:05 PM\r\n 3/06/2003 12:00 PM\r\n" + kBlank + "\r\n");
  dialogs.Expect(kDatabaseSetDialog, [&](ScriptedDialog& d) {
    EXPECT_EQ(" 3/06/2003 12:00 PM", d.Shown(kDatabaseSetChoices[1]));
    EXPECT_TRUE(d.Enabled(kDatabaseSetChoices[1]));
    EXPECT_FALSE(d.Enabled(kDatabaseSetChoices[2]));
    d.Click(kDatabaseSetChoices[1]);
    EXPECT_EQ(2, pc.ctx.currentDatabaseSet);
    EXPECT_FALSE(d.Checked(kDatabaseSetChoices[0]));
    EXPECT_TRUE(d.Checked(kDatabaseSetChoices[1]));
    d.Click(kDatabaseSetHelp);
    d.Close();
  });
  SelectDatabaseSet(pc.ctx, dialogs);
  EXPECT_EQ(2, pc.ctx.currentDatabaseSet);
  EXPECT_EQ(std::vector<int>{kDatabaseSetHelpTopic}, dialogs.helpTopics());
}

// A desktop with a locale form of its own shows each stamp in it, read from either form of the
// file (to the second, or the older minutes and AM/PM); what is no stamp shows as it stands.
TEST_F(DatabaseSetFixture, LabelsFollowTheDesktopsLocale) {
  // The overriding desktop formats every stamp as zero-padded year-month-day and 24-hour time.
  // This makes the expected labels below independent of the machine's own locale.
  struct IsoDesktop : ScriptedDesktop {
    std::string LocaleDateTime(const LocalTime& t) override {
      char text[32];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                    t.hour, t.minute, t.second);
      return text;
    }
  } desktop;
  // The desktop is a local of this test, so the context points at it only while the test runs.
  pc.ctx.ui.desktop = &desktop;
  WriteTestFile(file, "12/17/2026 15:04:05\r\n 3/07/2003 12:05 AM\r\n 3/06/2003  9:00 PM\r\n");
  dialogs.Expect(kDatabaseSetDialog, [&](ScriptedDialog& d) {
    EXPECT_EQ("2026-12-17 15:04:05", d.Shown(kDatabaseSetChoices[0]));
    // The older form " 3/07/2003 12:05 AM" maps 12 AM to hour 0, giving 00:05:00. The next line's
    // 9:00 PM becomes 21:00, and the seconds are zero.
    EXPECT_EQ("2003-03-07 00:05:00", d.Shown(kDatabaseSetChoices[1]));
    EXPECT_EQ("2003-03-06 21:00:00", d.Shown(kDatabaseSetChoices[2]));
    d.Click(kIdOk);
  });
  SelectDatabaseSet(pc.ctx, dialogs);
  // This second run uses a line that does not parse as a stamp in either form, so its choice shows
  // the raw 19 characters.
  WriteTestFile(file, "not a stamp at all!\r\n" + kBlank + "\r\n" + kBlank + "\r\n");
  dialogs.Expect(kDatabaseSetDialog, [&](ScriptedDialog& d) {
    EXPECT_EQ("not a stamp at all!", d.Shown(kDatabaseSetChoices[0]));
    EXPECT_EQ(kBlank, d.Shown(kDatabaseSetChoices[1]));
    d.Click(kIdOk);
  });
  SelectDatabaseSet(pc.ctx, dialogs);
}

}  // namespace
}  // namespace px
