#include "app/database_set_dialog.h"

#include <gtest/gtest.h>

#include "resources/dialogs.h"
#include "support/scripted_dialogs.h"
#include "support/test_computer.h"

namespace px {
namespace {

const std::string kBlank(19, ' ');

struct DatabaseSetFixture : ::testing::Test {
  TestComputer pc;
  ScriptedDialogs dialogs;
  std::string file = pc.ctx.programFolder + "/PX_DATABASE.dat";
};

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

}  // namespace
}  // namespace px
