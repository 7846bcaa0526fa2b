/*
 * Tests the list editor behind Send Setup and Receive Setup. Each test writes a list file, opens
 * the dialog through ShowSendSetup with a scripted user, and leaves with OK. It then checks the
 * rows the list showed, the file written back, the item buffer kept in the context, and the beeps
 * counted from the test desktop's sounds. The dialog always shows one extra end-of-list row after
 * the items. Refused operations beep and change nothing.
 */
#include "app/list_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/setup_dialog.h"
#include "resources/dialogs.h"
#include "settings/settings.h"
#include "support/scripted_dialogs.h"
#include "support/test_computer.h"

namespace px {
namespace {

using Rows = std::vector<std::string>;

// Expected dialog rows must include the trailing end-of-list row that the editor adds after the
// items.
Rows WithEnd(Rows rows) {
  rows.emplace_back(kEndOfListRow);
  return rows;
}

// Every line gets a CRLF, the last one included, which is the form the editor writes back on OK.
std::string FileOf(const Rows& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// SEND Setup over a list file of `lines`; `user` acts on the open dialog, which is then left
// with OK.
struct ListEditorFixture : ::testing::Test {
  TestComputer pc;
  ScriptedDialogs dialogs;
  std::string path = pc.ctx.programFolder + "/TXexcl.dat";

  // Loading and then saving settings gives the setup dialogs a settings file to work with. The
  // save must report 1.
  void SetUp() override {
    LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                 &pc.ctx.driveTable);
    ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  }
  // The scripted handler captures `user` by reference, so it must run while Edit is still on the
  // stack. Here it runs inside ShowSendSetup.
  void Edit(const Rows& lines, std::function<void(ScriptedDialog&)> user) {
    WriteTestFile(path, FileOf(lines));
    dialogs.Expect(kSendSetupDialog, [&](ScriptedDialog& d) {
      user(d);
      d.Click(kIdOk);
    });
    ShowSendSetup(pc.ctx, dialogs);
  }
  // The New / Modify dialog: checks its prompt and first text, types `text` and leaves with
  // `button`.
  void ExpectItemDialog(const char* prompt, std::string start, std::string text, int button) {
    // This handler captures by value because ExpectItemDialog returns before the item dialog
    // opens. The dialog opens only at the later Click on New or Modify.
    dialogs.Expect(kItemDialog, [=](ScriptedDialog& d) {
      EXPECT_EQ(prompt, d.Shown(kItemPrompt));
      EXPECT_EQ(start, d.Shown(kItemEdit));
      // An empty `text` leaves the box as it opened, so OK then keeps the shown value.
      if (!text.empty()) d.Type(kItemEdit, text);
      d.Click(button);
    });
  }
  // Beeps accumulate over the whole fixture, so tests compare against a count taken before the
  // step.
  size_t beeps() const { return pc.desktop.sounds().size(); }
};

// With nothing selected, New appends. With row 2 selected, New inserts before it and the selection
// stays at index 2, now on the new row. The trailing spaces typed after THIRD are dropped.
TEST_F(ListEditorFixture, NewInsertsInFrontOfTheSelectedRowOrAtTheEnd) {
  Edit({"A", "B", "C", "D"}, [&](ScriptedDialog& d) {
    ExpectItemDialog("Enter new item below:", "", "LAST", kIdOk);
    d.Click(kSendNew);  // nothing selected: at the end
    d.Select(kSendList, 2);
    ExpectItemDialog("Enter new item below:", "", "THIRD  ", kIdOk);
    d.Click(kSendNew);
    EXPECT_EQ(WithEnd({"A", "B", "THIRD", "C", "D", "LAST"}), d.Rows(kSendList));
    EXPECT_EQ(2, d.Picked(kSendList)) << "the selection stays on the row";
  });
  EXPECT_EQ(FileOf({"A", "B", "THIRD", "C", "D", "LAST"}), ReadTestFile(path));
  EXPECT_EQ(0u, beeps());
}

// After B is cut, the rows are A, C and the end row, so index 2 is the end row and Paste there
// appends B2. Copy and then Paste with row 0 selected inserts a second A in front of it.
TEST_F(ListEditorFixture, ModifyCutCopyAndPasteWorkOnTheSelectedRow) {
  Edit({"A", "B", "C"}, [&](ScriptedDialog& d) {
    d.Select(kSendList, 1);
    ExpectItemDialog("Modify the item below:", "B", "B2", kIdOk);
    d.Click(kSendModify);
    d.Click(kSendCut);  // B2 into the buffer
    EXPECT_EQ(WithEnd({"A", "C"}), d.Rows(kSendList));
    d.Select(kSendList, 2);  // the end-of-list row: Paste appends
    d.Click(kSendPaste);
    d.Select(kSendList, 0);
    d.Click(kSendCopy);
    d.Click(kSendPaste);
    EXPECT_EQ(WithEnd({"A", "A", "C", "B2"}), d.Rows(kSendList));
  });
  EXPECT_EQ(FileOf({"A", "A", "C", "B2"}), ReadTestFile(path));
}

// The Modify box starts from the selected row's text, not from the item buffer. OK without typing
// therefore keeps the row unchanged.
TEST_F(ListEditorFixture, OkWithoutTypingKeepsWhatTheBoxShows) {
  Edit({"KEEP ME"}, [&](ScriptedDialog& d) {
    d.Select(kSendList, 0);
    d.Click(kSendCopy);
    d.Select(kSendList, 0);
    pc.ctx.itemBuffer = "SOMETHING ELSE";
    ExpectItemDialog("Modify the item below:", "KEEP ME", "", kIdOk);
    d.Click(kSendModify);
  });
  EXPECT_EQ(FileOf({"KEEP ME"}), ReadTestFile(path));
}

// Every refusal here either has nothing selected or selects index 2, which is the end-of-list row
// of a two-item list. Paste on the end row is left out because it appends instead of refusing.
// Each case must beep exactly once and leave both the rows and the buffer as they were.
TEST_F(ListEditorFixture, RefusedOperationsBeepAndChangeNothing) {
  struct Case {
    const char* what;
    int selectRow;  // -1 none
    int button;
  };
  const Case cases[] = {
      {"Modify, nothing selected", -1, kSendModify}, {"Cut, nothing selected", -1, kSendCut},
      {"Copy, nothing selected", -1, kSendCopy},     {"Paste, nothing selected", -1, kSendPaste},
      {"Modify, end-of-list row", 2, kSendModify},   {"Cut, end-of-list row", 2, kSendCut},
      {"Copy, end-of-list row", 2, kSendCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = beeps();
    pc.ctx.itemBuffer = "BUFFER";
    Edit({"A", "B"}, [&](ScriptedDialog& d) {
      if (c.selectRow >= 0) d.Select(kSendList, c.selectRow);
      d.Click(c.button);
      EXPECT_EQ(WithEnd({"A", "B"}), d.Rows(kSendList));
    });
    EXPECT_EQ(before + 1, beeps());
    EXPECT_EQ("BUFFER", pc.ctx.itemBuffer);
  }
}

// Cancel adds nothing to the list but still beeps, and the typed text stays in the shared item
// buffer.
TEST_F(ListEditorFixture, CancelInTheItemDialogBeepsAndLeavesTheListButKeepsWhatWasTyped) {
  Edit({"A"}, [&](ScriptedDialog& d) {
    ExpectItemDialog("Enter new item below:", "", "TYPED", kIdCancel);
    d.Click(kSendNew);
    EXPECT_EQ(WithEnd({"A"}), d.Rows(kSendList));
  });
  EXPECT_EQ(1u, beeps());
  EXPECT_EQ("TYPED", pc.ctx.itemBuffer);
}

// Of 600 lines, the dialog shows 512 items plus the end row, 513 in all. Paste into this full list
// is refused with a beep. OK still writes back all 600 lines, so the lines that were not shown are
// not lost.
TEST_F(ListEditorFixture, PasteIntoAFullListBeepsAndLinesBeyond512AreKept) {
  Rows lines;
  for (int i = 1; i <= 600; ++i) lines.push_back("L" + std::to_string(i));
  pc.ctx.itemBuffer = "EXTRA";
  Edit(lines, [&](ScriptedDialog& d) {
    EXPECT_EQ(513u, d.Rows(kSendList).size());
    EXPECT_EQ("L512", d.Rows(kSendList)[511]);
    d.Select(kSendList, 0);
    d.Click(kSendPaste);
    EXPECT_EQ("L1", d.Rows(kSendList)[0]);
  });
  EXPECT_EQ(1u, beeps());
  EXPECT_EQ(FileOf(lines), ReadTestFile(path));
}

// The item buffer lives in the context, so text cut in Send Setup can be pasted in Receive Setup.
// The receive list is empty, so its row 0 is the end row and Paste appends there.
TEST_F(ListEditorFixture, ItemsCutInSendSetupPasteInReceiveSetup) {
  Edit({"C:\\MOVE\\*.*"}, [&](ScriptedDialog& d) {
    d.Select(kSendList, 0);
    d.Click(kSendCut);
  });
  WriteTestFile(pc.ctx.programFolder + "/RXexcl.dat", "");
  dialogs.Expect(kReceiveSetupDialog, [&](ScriptedDialog& d) {
    d.Select(kReceiveList, 0);
    d.Click(kReceivePaste);
    d.Click(kIdOk);
  });
  ShowReceiveSetup(pc.ctx, dialogs);
  EXPECT_EQ("", ReadTestFile(path));
  EXPECT_EQ("C:\\MOVE\\*.*\r\n", ReadTestFile(pc.ctx.programFolder + "/RXexcl.dat"));
}

// A line ends at either LF or CRLF, and trailing spaces are trimmed. A 520-character line is cut
// to 512, and a final line without an ending is still read.
TEST_F(ListEditorFixture, LinesAreReadWithEitherLineEndCutAndShownWithAScrollWidth) {
  const std::string longLine = std::string(520, 'X');
  WriteTestFile(path, "A  \nB\r\n" + longLine + "\r\nlast without end");
  ListItems items = LoadListFile(pc.ctx, path);
  EXPECT_EQ((Rows{"A", "B", std::string(512, 'X'), "last without end"}), items.entries);
  dialogs.Expect(kSendSetupDialog, [&](ScriptedDialog& d) {
    // For this list the scroll width is 6 * 512 + 20 = 3092 pixels, sized from the cut
    // 512-character row.
    EXPECT_EQ(6 * 512 + 20, d.ScrollWidth(kSendList));
    d.Click(kIdCancel);
  });
  ShowSendSetup(pc.ctx, dialogs);
}

}  // namespace
}  // namespace px
