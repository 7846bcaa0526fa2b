#include "core/status.h"

#include <gtest/gtest.h>

#include <string>

#include "core/context.h"
#include "support/scripted_desktop.h"

namespace px {
namespace {

class StatusTest : public testing::Test {
 protected:
  StatusTest() { ctx.ui.desktop = &desktop; }
  const StatusLine& Painted() { return desktop.statusHistory().back(); }

  ScriptedDesktop desktop;
  Context ctx;
};

TEST_F(StatusTest, MessageIsCutAt128Bytes) {
  std::string path = "Copying C:\\" + std::string(200, 'p');
  SetStatus(ctx.ui, 'm', path);
  ASSERT_EQ(1u, desktop.statusHistory().size());
  EXPECT_EQ('m', Painted().mode);
  EXPECT_EQ(path.substr(0, 128), Painted().text);

  SetStatus(ctx.ui, 'm', "Preparing to send files");
  EXPECT_EQ("Preparing to send files", Painted().text);
  EXPECT_EQ("Preparing to send files", ctx.ui.status.text);
}

TEST_F(StatusTest, OtherModesKeepTheText) {
  SetStatus(ctx.ui, 'm', "FINISHED. Please remove your Transfer Disk");
  for (char mode : {'x', 'r', 'q'}) {
    SetStatus(ctx.ui, mode, " ");
    EXPECT_EQ(mode, Painted().mode);
    EXPECT_EQ("FINISHED. Please remove your Transfer Disk", Painted().text);
  }
  EXPECT_EQ(4u, desktop.statusHistory().size());
}

// The count is painted once, over the message; the next full paint of the line covers it.
TEST_F(StatusTest, CounterIsRightAlignedAndPaintedOnce) {
  SetStatus(ctx.ui, 'm', "Scanning drive C:");
  SetStatusCounter(ctx.ui, 987);
  ASSERT_EQ(2u, desktop.statusHistory().size());
  EXPECT_EQ("     987", Painted().counterText);
  EXPECT_EQ("Scanning drive C:", Painted().text);
  EXPECT_EQ("        ", ctx.ui.status.counterText);

  SetStatus(ctx.ui, 'm', "Comparing");
  EXPECT_EQ("        ", Painted().counterText);

  SetStatusCounter(ctx.ui, 12345678);
  EXPECT_EQ("12345678", Painted().counterText);
  SetStatusCounter(ctx.ui, 123456789);
  EXPECT_EQ("********", Painted().counterText);
}

TEST_F(StatusTest, PumpReachesTheDesktop) {
  PumpMessages(ctx.ui);
  PumpMessages(ctx.ui);
  EXPECT_EQ(2, desktop.pumps());
  EXPECT_TRUE(desktop.statusHistory().empty());
}

}  // namespace
}  // namespace px
