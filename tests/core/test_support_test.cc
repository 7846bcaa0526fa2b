// The test support that every suite stands on: a fresh HOME for the binary, a temporary tree per
// computer that is removed completely, and drive letters bound to folders of that tree.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "app/context.h"
#include "support/test_computer.h"
#include "support/test_home.h"

namespace px {
namespace {

// HOME must equal the test home under /tmp/, and each XDG folder must exist and share the home's
// parent folder. For example, with home /tmp/run1/home, each value must begin with /tmp/run1.
TEST(TestHomeTest, HomeAndXdgFoldersPointIntoTheTestHome) {
  const std::string& home = TestHomeFolder();
  ASSERT_FALSE(home.empty());
  EXPECT_EQ(0u, home.rfind("/tmp/", 0)) << home;
  EXPECT_EQ(home, getenv("HOME"));
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    const char* value = getenv(name);
    ASSERT_NE(nullptr, value) << name;
    EXPECT_EQ(home.substr(0, home.rfind('/')), std::string(value).substr(0, home.rfind('/')))
        << name << "=" << value;
    EXPECT_TRUE(TestFileExists(value)) << value;
  }
  // Without an X display, Qt can only start if QT_QPA_PLATFORM names another platform plugin.
  if (getenv("DISPLAY") == nullptr) {
    EXPECT_NE(nullptr, getenv("QT_QPA_PLATFORM"));
  }
}

TEST(TempDirTest, RemovesEverythingEvenReadOnly) {
  std::string path;
  {
    TempDir dir;
    path = dir.path();
    ASSERT_TRUE(TestFileExists(path));
    WriteTestFile(path + "/a/b/c.txt", "x");
    // The rights are taken away from the bottom up. Once a has mode 0, nothing below it can be
    // reached until the removal gives the rights back.
    chmod((path + "/a/b/c.txt").c_str(), 0444);
    chmod((path + "/a/b").c_str(), 0500);
    chmod((path + "/a").c_str(), 0);
  }
  // The block has ended, so the TempDir destructor has run and must have removed the whole tree.
  EXPECT_FALSE(TestFileExists(path));
}

TEST(TestComputerTest, WiresAComputerIntoItsOwnTree) {
  TestComputer pc("ann");
  EXPECT_EQ(&pc.desktop, pc.ctx.ui.desktop);
  EXPECT_EQ(pc.files.get(), pc.ctx.files);
  EXPECT_EQ(pc.Path("program"), pc.ctx.programFolder);
  EXPECT_TRUE(TestFileExists(pc.ctx.programFolder));
  EXPECT_EQ(pc.Path("home"), pc.ctx.env.home);
  // rfind(prefix, 0) == 0 means the path starts with the tree's path.
  EXPECT_EQ(0u, pc.ctx.env.configHome.rfind(pc.tree.path(), 0));
  EXPECT_EQ(0u, pc.ctx.env.dataHome.rfind(pc.tree.path(), 0));

  // The drive is bound with a lower-case letter, but the Drives() map is read back under 'E'.
  std::string root = pc.BindDrive('e', 'R');
  EXPECT_EQ(pc.Path("drives/e"), root);
  WriteTestFile(root + "/Docs/Note.txt", "hello");
  std::string host;
  // Resolve finds the host file whatever the case of the drive, folder and file names in the DOS
  // path.
  ASSERT_EQ(kIoOk, pc.ctx.files->Resolve("E:\\DOCS\\note.TXT", &host));
  EXPECT_EQ(root + "/Docs/Note.txt", host);
  EXPECT_EQ("hello", ReadTestFile(host));
  EXPECT_EQ('R', pc.ctx.files->Drives()['E'].type);
}

TEST(TestComputerTest, SetTestFileTimeSetsLocalTime) {
  TestComputer pc;
  std::string file = pc.Path("f.txt");
  WriteTestFile(file, "");
  // The time is given as local fields, and Stat must return the same six fields in lastWriteLocal.
  SetTestFileTime(file, 2003, 7, 14, 9, 5, 30);
  EntryInfo info;
  ASSERT_EQ(kIoOk, pc.ctx.files->Stat(file, &info));
  EXPECT_EQ(2003, info.lastWriteLocal.year);
  EXPECT_EQ(7, info.lastWriteLocal.month);
  EXPECT_EQ(14, info.lastWriteLocal.day);
  EXPECT_EQ(9, info.lastWriteLocal.hour);
  EXPECT_EQ(5, info.lastWriteLocal.minute);
  EXPECT_EQ(30, info.lastWriteLocal.second);
}

TEST(ScriptedDesktopTest, UnexpectedAndMismatchingBoxesFailTheTest) {
  ScriptedDesktop desktop;
  MessageBox box;
  box.text = "Delete it?";
  box.buttons = Buttons::YesNo;
  Answer answer = Answer::Yes;
  // EXPECT_NONFATAL_FAILURE needs exactly one non-fatal failure with this text. A YesNo box that
  // nobody expected is answered No.
  EXPECT_NONFATAL_FAILURE(answer = desktop.ShowMessageBox(box), "unexpected box");
  EXPECT_EQ(Answer::No, answer);

  desktop.Expect("Replace it?", Answer::Yes);
  box.buttons = Buttons::RetryCancel;
  // The text matches but the buttons do not. The box gets Cancel, and the expectation is not used
  // up.
  EXPECT_NONFATAL_FAILURE(answer = desktop.ShowMessageBox(box), "does not match");
  EXPECT_EQ(Answer::Cancel, answer);
  // The expectation stays for the box it was meant for.
  EXPECT_EQ(Answer::Yes, desktop.AskFourButtons("Paxtrel", "Replace it?"));
  // All three boxes are recorded, the two that failed included.
  EXPECT_EQ(3u, desktop.shown().size());
}

TEST(ScriptedDesktopTest, ExpectTakesTheWholeTextAndExpectContainingAPart) {
  ScriptedDesktop desktop;
  MessageBox box;
  box.text = "Replace it?\rIt is newer.";
  box.buttons = Buttons::YesNo;
  desktop.Expect("Replace it?", Answer::Yes);
  Answer answer = Answer::Yes;
  // Expect compares the whole text, so a longer box fails. The message shows the box text with the
  // CR escaped.
  EXPECT_NONFATAL_FAILURE(answer = desktop.ShowMessageBox(box),
                          "as a literal: \"Replace it?\\rIt is newer.\"");
  EXPECT_EQ(Answer::No, answer);
  // The expectation left unused is dropped here, so the desktop's destructor reports no "never
  // shown" failure.
  desktop.ClearExpectations();

  desktop.ExpectContaining("It is newer", Answer::Yes);
  EXPECT_EQ(Answer::Yes, desktop.ShowMessageBox(box));
  desktop.Expect("Replace it?\rIt is newer.", Answer::Yes);
  EXPECT_EQ(Answer::Yes, desktop.ShowMessageBox(box));
}

TEST(ScriptedDesktopTest, AnswerThatIsNoButtonOfTheBoxFails) {
  ScriptedDesktop desktop;
  MessageBox box;
  box.text = "Disk full";
  box.buttons = Buttons::Ok;
  desktop.Expect("Disk full", Answer::Retry);
  Answer answer = Answer::Retry;
  EXPECT_NONFATAL_FAILURE(answer = desktop.ShowMessageBox(box), "not a button");
  EXPECT_EQ(Answer::Ok, answer);
}

// The desktop dies when this helper returns. Its destructor reports the unused expectation inside
// the EXPECT_NONFATAL_FAILURE below.
void LeaveAnExpectationUnused() {
  ScriptedDesktop desktop;
  desktop.Expect("Insert disk 2", Answer::Ok);
}

TEST(ScriptedDesktopTest, UnusedExpectationFailsAtTheEnd) {
  EXPECT_NONFATAL_FAILURE(LeaveAnExpectationUnused(), "never shown");
  // An expectation removed by ClearExpectations does not fail at the end.
  ScriptedDesktop cleared;
  cleared.Expect("Insert disk 2", Answer::Ok);
  cleared.ClearExpectations();
}

}  // namespace
}  // namespace px
