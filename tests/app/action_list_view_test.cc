/*
 * Tests the review list of a Send: column layout, scrolling, mouse and key selection, the commands
 * that mark or exclude items, painting, tooltip paths and natural sorting. ListFixture builds an
 * action-item table the way the Send's loader does. It appends item lines to a list file and
 * reloads the whole table after each one, so every test sees rows as loaded from a file.
 * RecordingCanvas records each text and fill drawn so tests can look them up by text and position.
 * TestComputer supplies the program folder and context that the commands write through.
 */
#include "app/action_list_view.h"

#include <gtest/gtest.h>

#include "app/canvas_recorder.h"
#include "app/context.h"
#include "core/messages.h"
#include "core/text.h"
#include "support/test_computer.h"
#include "transfer/action_items.h"

namespace px {
namespace {

// A table as the Send's loader fills it from its list file: row 0 the header, then the lines.
class ListFixture {
 public:
  // The empty file is loaded at once, so table is valid even before any line is added.
  ListFixture() { Load(); }
  void Folder(std::string_view path, char mark = '+') { Add(mark, 'd', path); }
  void Item(std::string_view name, char kind = kCreatedMark, char mark = '+') {
    // Every item carries the same size, date and time (1234 bytes, 12/01/26 10:00:00), so column
    // tests can find those texts.
    Add(mark, kind, "       1234 12/01/26 10:00:00 " + std::string(name));
  }
  ActionItemTable table;

 private:
  void Add(char mark, char kind, std::string_view text) {
    AppendItemLine(lines_, ItemLine{' ', mark, kind, text});
    lines_ += "\r\n";
    // The whole file is rewritten and reloaded after each line, keeping table and file in step.
    Load();
  }
  void Load() {
    const std::string path = pc_.ctx.programFolder + "/list.dat";
    WriteTestFile(path, lines_);
    LoadActionItems(*pc_.ctx.files, pc_.ctx.ui, table, path);
  }
  TestComputer pc_;
  std::string lines_;
};

std::string Marks(const ActionItemTable& t, char ActionItemRow::*field) {
  std::string marks;
  // Starts at row 1 to skip the header, and reads the chosen char field through the member
  // pointer, giving one character per item row.
  for (size_t r = 1; r < t.rows.size(); ++r) marks += t.rows[r].*field;
  return marks;
}

TEST(LayoutColumns, EdgesFromTheWidthAndTheFont) {
  RecordingCanvas canvas;  // "18:88:88" and "12/88/88" are 56 pixels, "×»" 14
  const ListColumns c = LayoutColumns(1000, canvas);
  EXPECT_EQ(c.timeRight, 990);
  // The time column ends 10 px from the right edge; each earlier column ends 56 px of text plus a
  // 30 px gap before the next.
  EXPECT_EQ(c.dateRight, 990 - 56 - 30);
  EXPECT_EQ(c.sizeRight, 904 - 56 - 30);
  EXPECT_EQ(c.kindWidth, 14);
  EXPECT_EQ(c.nameMargin, 15);
  const ListColumns narrow = LayoutColumns(333, canvas);  // products truncate: 3330/1000 = 3
  EXPECT_EQ(narrow.timeRight, 330);
  // The 30 px gap scales to 30 × 333 / 1000 = 9.99, kept as 9, and the name margin to 15 × 333 /
  // 1000 = 4.995, kept as 4.
  EXPECT_EQ(narrow.dateRight, 330 - 56 - 9);
  EXPECT_EQ(narrow.nameMargin, 4);
}

TEST(ScrollRows, StepsAndClamps) {
  // With 50 rows and 10 per page the top row may reach row 50 itself: Page Down from 45 and Bottom
  // both land on 50, Page Up from 30 gives 20 and from 5 stops at 1. Thumb tracking moves the
  // view, the final thumb position does not, and an unknown code leaves it.
  struct Case {
    int top;
    int code;
    int thumb;
    int expectTop;
  } cases[] = {
      {1, kLineUp, 0, 1},     {1, kLineDown, 0, 2},      {5, kPageUp, 0, 1},
      {30, kPageUp, 0, 20},   {45, kPageDown, 0, 50},    {20, kTop, 0, 1},
      {1, kBottom, 0, 50},    {10, kThumbTrack, 33, 33}, {10, kThumbPosition, 33, 10},
      {50, kLineDown, 0, 50}, {10, 99, 0, 10},
  };
  for (const Case& c : cases) {
    ActionListView view;
    view.pageRows = 10;
    view.topRow = c.top;
    const bool moved = ScrollRows(view, 50, c.code, c.thumb);
    EXPECT_EQ(view.topRow, c.expectTop) << "from " << c.top << " code " << c.code;
    // The result is true exactly when the top row changed.
    EXPECT_EQ(moved, c.top != c.expectTop) << "from " << c.top << " code " << c.code;
  }
  ActionListView empty;
  // An empty list keeps top row 1 and reports no move.
  EXPECT_FALSE(ScrollRows(empty, 0, kBottom));
  EXPECT_EQ(empty.topRow, 1);
}

TEST(ScrollSideways, NeverRightOfHomeNorBeyondNinetyPercent) {
  ActionListView view;
  // One step is 1000 / 25 = 40 px; the offset never goes above 0, so a step right from 0 does
  // nothing.
  EXPECT_FALSE(ScrollSideways(view, 1000 / 25, 1000));
  EXPECT_EQ(view.horizontalOffset, 0);
  for (int i = 0; i < 30; ++i) ScrollSideways(view, -(1000 / 25), 1000);
  // Thirty steps left would reach -1200, but the offset stops at 90% of the 1000 px width.
  EXPECT_EQ(view.horizontalOffset, -900);
  EXPECT_TRUE(ScrollSideways(view, 40, 1000));
  EXPECT_EQ(view.horizontalOffset, -860);
}

// Twelve item rows; each name is drawn 14 + 7 * 5 = 49 pixels wide ("FILEn" after the kind).
class ListClicks : public testing::Test {
 protected:
  void SetUp() override {
    // "FILE1" to "FILE9" and "FIL10" to "FIL12" are all five characters, so every name ends at the
    // same x.
    for (int i = 1; i <= 9; ++i) list.Item("FILE" + std::to_string(i));
    for (int i = 10; i <= 12; ++i) list.Item("FIL" + std::to_string(i));
    RecordingCanvas canvas;
    view.columns = LayoutColumns(1000, canvas);
    PaintListRows(list.table, view, canvas, 1000, kLine, 20);
  }
  ClickOutcome Left(int row, int x = 10, bool shift = false, bool ctrl = false) {
    // y = (row - 1) × 16 + 3 falls three pixels into the chosen row.
    return ClickActionItems(list.table, view, kLine, false, shift, ctrl, x, (row - 1) * kLine + 3);
  }
  ClickOutcome Right(int row, int x = 10) {
    return ClickActionItems(list.table, view, kLine, true, false, false, x, (row - 1) * kLine + 3);
  }
  std::string Selected() { return Marks(list.table, &ActionItemRow::rowSelected); }

  static constexpr int kLine = 16;
  ListFixture list;
  ActionListView view;
};

TEST_F(ListClicks, PlainShiftAndCtrlClicks) {
  Left(5);
  // A plain click selects only that row and makes it the anchor.
  EXPECT_EQ(Selected(), "    s       ");
  Left(9, 10, true);  // Shift: rows 5 to 9, the anchor stays
  EXPECT_EQ(Selected(), "    sssss   ");
  Left(2, 10, true);
  EXPECT_EQ(Selected(), " ssss       ");
  Left(7, 10, false, true);  // Ctrl toggles on and moves the anchor
  EXPECT_EQ(Selected(), " ssss s     ");
  Left(3, 10, false, true);  // Ctrl toggles off; the anchor stays at 7
  EXPECT_EQ(Selected(), " s ss s     ");
  // Shift now spans from anchor 7 to row 9 and replaces the whole selection.
  Left(9, 10, true);
  EXPECT_EQ(Selected(), "      sss   ");
}

TEST_F(ListClicks, TextEdgeAndRowsBeyondTheList) {
  // 14 px of kind plus 5 × 7 px of name: the text ends at x = 49.
  EXPECT_EQ(list.table.rows[1].textRight, 49);
  Left(4, 49);  // the last pixel of the name still counts
  EXPECT_EQ(Selected(), "   s        ");
  EXPECT_FALSE(Left(6, 50, true).repaint);  // Shift off the text does nothing
  EXPECT_EQ(Selected(), "   s        ");
  // Off the text, a plain click still clears the selection and asks for a repaint.
  EXPECT_TRUE(Left(6, 600).repaint);  // a plain click on the size clears the selection
  EXPECT_EQ(Selected(), "            ");
  // Row 13 does not exist, so the selection stays empty.
  Left(13);  // below the last row
  EXPECT_EQ(Selected(), "            ");
  view.horizontalOffset = -40;  // shifted left: the name ends at 9
  Left(2, 10);
  EXPECT_EQ(Selected(), "            ");
  Left(2, 9);
  EXPECT_EQ(Selected(), " s          ");
}

TEST_F(ListClicks, RightClickKeepsASelectionItHits) {
  Left(3);
  Left(6, 10, true);
  ClickOutcome out = Right(4);
  EXPECT_TRUE(out.showMenu);
  // A right click inside the selection keeps all of rows 3 to 6.
  EXPECT_EQ(Selected(), "  ssss      ");
  out = Right(10);
  EXPECT_TRUE(out.showMenu);
  // Outside the selection, only the clicked row stays selected.
  EXPECT_EQ(Selected(), "         s  ");
  Left(12, 10, true);  // the right click made row 10 the anchor
  EXPECT_EQ(Selected(), "         sss");
  EXPECT_FALSE(Right(5, 700).showMenu);  // off the text: no menu, nothing changes
  EXPECT_EQ(Selected(), "         sss");
}

// C:\DATA with an item and a subfolder, then C:\DATA2, whose name merely begins the same way.
class ItemCommands : public testing::Test {
 protected:
  void SetUp() override {
    list.Folder("C:\\DATA");
    list.Item("A.TXT");
    list.Folder("C:\\DATA\\SUB");
    list.Item("B.TXT", kDeletedMark);
    list.Folder("C:\\DATA2");
    list.Item("C.TXT", kUpdatedMark);
  }
  void Select(std::string_view rows) {
    for (size_t i = 0; i < rows.size(); ++i) list.table.rows[i + 1].rowSelected = rows[i];
  }
  std::string SendMarks() { return Marks(list.table, &ActionItemRow::sendMark); }
  std::string Rules() { return ReadTestFile(computer.ctx.programFolder + "/TXexcl.dat"); }

  TestComputer computer;
  ListFixture list;
};

TEST_F(ItemCommands, NowCommandsMarkTheFolderGroupAndWriteNothing) {
  Select("s     ");
  ApplyItemCommand(computer.ctx, list.table, kCommandExcludeNow);
  // Excluding the folder row takes rows 1 to 4, its items and its subfolder's, but not C:\DATA2.
  EXPECT_EQ(SendMarks(), "    ++");
  EXPECT_FALSE(TestFileExists(computer.ctx.programFolder + "/TXexcl.dat"));
  ApplyItemCommand(computer.ctx, list.table, kCommandIncludeNow);
  EXPECT_EQ(SendMarks(), "++++++");
  EXPECT_FALSE(TestFileExists(computer.ctx.programFolder + "/TXexcl.dat"));
}

TEST_F(ItemCommands, RulesAppendedForFoldersAndItems) {
  Select(" s   s");
  ApplyItemCommand(computer.ctx, list.table, kCommandExcludeAlways);
  EXPECT_EQ(SendMarks(), "+ +++ ");
  // Each rule is the item's full path, one per CR LF line.
  EXPECT_EQ(Rules(), "C:\\DATA\\A.TXT\r\nC:\\DATA2\\C.TXT\r\n");
  Select("s     ");
  ApplyItemCommand(computer.ctx, list.table, kCommandIncludeAlways);
  // Including the folder always brings back A.TXT; C.TXT in C:\DATA2 stays excluded, and the rule
  // C:\DATA\*.* /s /i is appended.
  EXPECT_EQ(SendMarks(), "+++++ ");
  Select("   s  ");
  ApplyItemCommand(computer.ctx, list.table, kCommandExcludeNoList);
  Select("  s   ");
  // Excluding without listing writes /n rules: a file rule for B.TXT and a /s rule covering the
  // folder SUB.
  ApplyItemCommand(computer.ctx, list.table, kCommandExcludeNoList);
  EXPECT_EQ(Rules(),
            "C:\\DATA\\A.TXT\r\nC:\\DATA2\\C.TXT\r\nC:\\DATA\\*.* /s /i\r\n"
            "C:\\DATA\\SUB\\B.TXT /n\r\nC:\\DATA\\SUB\\*.* /s /n\r\n");
  // Rows 3 and 4, the SUB group, are now unmarked.
  EXPECT_EQ(SendMarks(), "++  + ");
}

TEST_F(ItemCommands, ARuleThatCannotBeWrittenEndsTheProgram) {
  // A program folder that does not exist makes the rules file unwritable.
  computer.ctx.programFolder = computer.Path("missing/folder");
  Select(" s    ");
  // The error shown must name the rules file; answering Ok is followed by ProgramExit being
  // thrown.
  computer.desktop.ExpectContaining("TXexcl.dat", Answer::Ok);
  EXPECT_THROW(ApplyItemCommand(computer.ctx, list.table, kCommandExcludeAlways), ProgramExit);
}

TEST(PaintList, ColoursSelectionAndColumns) {
  ListFixture list;
  list.Folder("C:\\DATA");
  list.Item("GONE.TXT", kDeletedMark);
  // A deletion with a blank send mark, expected in the unmarked colour.
  list.Item("KEPT.TXT", kDeletedMark, ' ');
  list.Item("NEW.TXT");
  // Row 4 is NEW.TXT: a selected row gets a light cyan background, the others white.
  list.table.rows[4].rowSelected = 's';
  RecordingCanvas canvas;
  ActionListView view;
  view.columns = LayoutColumns(1000, canvas);
  PaintListRows(list.table, view, canvas, 1000, 16, 6);
  ASSERT_NE(canvas.Find("C:\\DATA"), nullptr);
  EXPECT_EQ(canvas.Find("C:\\DATA")->color, kFolderColor);
  EXPECT_EQ(canvas.Find("GONE.TXT")->color, kDeletionColor);
  EXPECT_EQ(canvas.Find("KEPT.TXT")->color, kUnmarkedColor);
  EXPECT_EQ(canvas.Find("NEW.TXT")->color, kItemColor);
  EXPECT_EQ(canvas.Find("NEW.TXT")->background, kLightCyan);
  EXPECT_EQ(canvas.Find("GONE.TXT")->background, kWhite);
  // The size ends at its column, the time at the time column's edge.
  const RecordingCanvas::Text* size = canvas.Find("1234");
  ASSERT_NE(size, nullptr);
  // "1234" is four characters of 7 px, right-aligned so it ends at sizeRight.
  EXPECT_EQ(size->x + 4 * 7, view.columns.sizeRight);
  EXPECT_EQ(canvas.Find("10:00:00")->x + 56, view.columns.timeRight);
  // Rows 5 and 6 lie beyond the list: cleared across the pane.
  EXPECT_EQ(canvas.fills.back().rect.y, 5 * 16);
  EXPECT_EQ(canvas.fills.back().rect.width, 1000);

  RecordingCanvas header;
  PaintListHeader(list.table, view, header, 1000, 16);
  ASSERT_NE(header.Find("Folders and Files"), nullptr);
  EXPECT_EQ(header.Find("Folders and Files")->color, kDarkRed);
  EXPECT_EQ(header.Find("Time")->background, kGrey);
}

// The keys of the review list, each from the same start: 30 rows, 10 shown, the cursor on row
// 12 with rows 12 and 13 selected (anchor 12), the list shown from row 8.
TEST(ListKeys, EachKeyMovesTheCursorOrActs) {
  struct Case {
    ListKey key;
    bool shift, ctrl;
    int cursor, top;
    const char* selected;  // rows 10 to 16
    int offset;
    bool menu, go;
    int command;
  };
  // Plain Down and Up select only the new cursor row; with Shift the selection runs from anchor 12
  // to the cursor; Ctrl moves the cursor alone. Page keys move cursor and top by 10 (12 + 10 = 22;
  // 12 - 10 = 2, top clamped to 1); End puts top on the last row, as ScrollRows does; Right shifts
  // names 40 px.
  const Case cases[] = {
      {ListKey::kDown, false, false, 13, 8, "   s   ", 0, false, false, 0},
      {ListKey::kUp, false, false, 11, 8, " s     ", 0, false, false, 0},
      {ListKey::kDown, true, false, 13, 8, "  ss   ", 0, false, false, 0},
      {ListKey::kUp, true, false, 11, 8, " ss    ", 0, false, false, 0},
      {ListKey::kDown, false, true, 13, 8, "  ss   ", 0, false, false, 0},  // cursor only
      {ListKey::kPageDown, false, false, 22, 18, "       ", 0, false, false, 0},
      {ListKey::kPageUp, false, false, 2, 1, "       ", 0, false, false, 0},
      {ListKey::kHome, false, false, 1, 1, "       ", 0, false, false, 0},
      {ListKey::kEnd, false, false, 30, 30, "       ", 0, false, false, 0},
      {ListKey::kRight, false, false, 12, 8, "  ss   ", -40, false, false, 0},
      {ListKey::kLeft, false, false, 12, 8, "  ss   ", 0, false, false, 0},
      {ListKey::kSpace, false, false, 12, 8, "  ss   ", 0, false, false, kCommandExcludeNow},
      {ListKey::kMenu, false, false, 12, 8, "  ss   ", 0, true, false, 0},
      {ListKey::kEnter, false, false, 12, 8, "  ss   ", 0, false, true, 0},
  };
  for (const Case& c : cases) {
    ListFixture list;
    for (int i = 1; i <= 30; ++i) list.Item("F" + std::to_string(i));
    list.table.rows[12].rowSelected = 's';
    list.table.rows[13].rowSelected = 's';
    ActionListView view;
    view.pageRows = 10;
    view.topRow = 8;
    view.cursorRow = 12;
    view.selectionAnchor = 12;
    const KeyOutcome out = PressListKey(list.table, view, c.key, c.shift, c.ctrl, 1000);
    const std::string name =
        "key " + std::to_string(int(c.key)) + (c.shift ? " shift" : "") + (c.ctrl ? " ctrl" : "");
    EXPECT_EQ(view.cursorRow, c.cursor) << name;
    EXPECT_EQ(view.topRow, c.top) << name;
    // Characters 9 to 15 of the marks are rows 10 to 16.
    EXPECT_EQ(Marks(list.table, &ActionItemRow::rowSelected).substr(9, 7), c.selected) << name;
    EXPECT_EQ(view.horizontalOffset, c.offset) << name;
    EXPECT_EQ(out.showMenu, c.menu) << name;
    EXPECT_EQ(out.continueSend, c.go) << name;
    EXPECT_EQ(out.command, c.command) << name;
  }
}

// Space and the Menu key act on the cursor row when it lies outside the selection; Space
// includes what is excluded.
TEST(ListKeys, SpaceAndMenuTakeTheCursorRowOutsideTheSelection) {
  ListFixture list;
  // Row 4 is created but not marked to be sent.
  for (int i = 1; i <= 5; ++i) list.Item("F" + std::to_string(i), kCreatedMark, i == 4 ? ' ' : '+');
  list.table.rows[1].rowSelected = 's';
  ActionListView view;
  view.pageRows = 3;
  view.cursorRow = 4;
  // Space on unmarked row 4, outside the selection, selects only that row and includes it.
  const KeyOutcome out = PressListKey(list.table, view, ListKey::kSpace, false, false, 1000);
  EXPECT_EQ(out.command, kCommandIncludeNow);
  EXPECT_EQ(Marks(list.table, &ActionItemRow::rowSelected), "   s ");
  // With 3 rows per page, row 4 is shown at the bottom of rows 2 to 4.
  EXPECT_EQ(view.topRow, 2);  // the cursor row is brought into view
  EXPECT_EQ(view.selectionAnchor, 4);
  ListFixture empty;
  // On an empty list the Menu key opens nothing.
  EXPECT_FALSE(PressListKey(empty.table, view, ListKey::kMenu, false, false, 1000).showMenu);
}

// Only the name column shifts; a name too long for it ends in an ellipsis; sizes, dates and
// times come as the canvas's locale writes them; the cursor row is framed.
TEST(PaintList, ShiftedNamesEllipsisLocaleAndCursor) {
  struct LocaleCanvas : RecordingCanvas {
    // The overrides wrap sizes in angle brackets and prefix dates with D, so the drawn text shows
    // these hooks were used.
    std::string LocalSize(long long bytes) override { return "<" + std::to_string(bytes) + ">"; }
    std::string LocalDate(std::string_view d) override { return "D" + std::string(d); }
  };
  ListFixture list;
  list.Folder("C:\\DATA");
  list.Item(std::string(200, 'n'));
  list.Item("SHORT.TXT");
  LocaleCanvas canvas;
  ActionListView view;
  view.columns = LayoutColumns(1000, canvas);
  view.horizontalOffset = -70;
  view.cursorRow = 3;
  PaintListRows(list.table, view, canvas, 1000, 16, 3);
  const RecordingCanvas::Text* size = canvas.Find("<1234>");
  ASSERT_NE(size, nullptr);
  // Six characters of 7 px end exactly at sizeRight even though the names are shifted by 70 px.
  EXPECT_EQ(size->x + 6 * 7, view.columns.sizeRight);  // not shifted
  EXPECT_NE(canvas.Find("D12/01/26"), nullptr);
  const RecordingCanvas::Text* shortName = canvas.Find("SHORT.TXT");
  ASSERT_NE(shortName, nullptr);
  // The name starts right after the kind column, moved left by the 70 px offset.
  EXPECT_EQ(shortName->x, view.columns.kindWidth - 70);
  // The long name ends in "…" before the size column, however far it is shifted.
  const RecordingCanvas::Text* cut = nullptr;
  for (const auto& t : canvas.texts) {
    if (t.text.size() > 3 && t.text.compare(t.text.size() - 3, 3, "\xE2\x80\xA6") == 0) cut = &t;
  }
  ASSERT_NE(cut, nullptr);
  const int end = cut->x + canvas.TextWidth(cut->text);
  // The cut name ends no later than the left edge of the size text minus the name margin, and
  // within two characters' width of it.
  EXPECT_LE(end, view.columns.sizeRight - 6 * 7 - view.columns.nameMargin);
  EXPECT_GT(end, view.columns.sizeRight - 6 * 7 - view.columns.nameMargin - 2 * 7);
  // The kind column is painted over the shifted names, then the mark drawn again.
  EXPECT_NE(canvas.Find(std::string(1, kCreatedMark)), nullptr);
  bool framed = false;
  // The frame appears as a one-pixel-high fill at the top of row 3, at y = 2 × 16.
  for (const auto& f : canvas.fills) framed |= f.rect.y == 2 * 16 && f.rect.height == 1;
  EXPECT_TRUE(framed);
}

TEST(ListPaths, TooltipPathOfFolderAndItemRows) {
  ListFixture list;
  list.Folder("C:\\");
  list.Item("ROOT.TXT");
  list.Folder("C:\\DATA\\SUB");
  list.Item("A B.TXT");
  // Under the root folder the name joins without a second backslash.
  EXPECT_EQ(RowPath(list.table, 2), "C:\\ROOT.TXT");
  EXPECT_EQ(RowPath(list.table, 3), "C:\\DATA\\SUB");
  EXPECT_EQ(RowPath(list.table, 4), "C:\\DATA\\SUB\\A B.TXT");
  // Row 9 lies beyond the list and gives an empty path.
  EXPECT_EQ(RowPath(list.table, 9), "");
}

// Numbers in names count as numbers; each folder keeps its place and its own items.
TEST(NaturalOrder, ItemsOfEachFolderSortByTheirNumbers) {
  struct Case {
    const char *a, *b;
    int sign;
  };
  // The comparison ignores letter case and leading zeros, puts a prefix first and compares digit
  // runs by value, so 99 comes before 100.
  const Case cases[] = {
      {"track_2", "track_10", -1},
      {"track_10", "track_9", 1},
      {"Track_3", "track_3", 0},
      {"a007", "a7", 0},
      {"a7b", "a7c", -1},
      {"x", "x1", -1},
      {"IMG_0099.jpg", "IMG_100.jpg", -1},
  };
  for (const Case& c : cases) {
    const int got = CompareNaturally(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " " << c.b;
  }
  ListFixture list;
  list.Folder("C:\\MUSIC");
  for (const char* name : {"track_10.ogg", "track_2.ogg", "track_1.ogg"}) list.Item(name);
  list.Folder("C:\\MUSIC\\B");
  for (const char* name : {"b10", "b9"}) list.Item(name, kDeletedMark);
  // Each folder row keeps its place; only the items under it are reordered.
  SortItemsNaturally(list.table);
  std::vector<std::string> names;
  std::string text;
  for (size_t r = 1; r < list.table.rows.size(); ++r)
    names.emplace_back(TrimRight(RowName(list.table.rows[r], list.table.RowText(r, text))));
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\MUSIC", "track_1.ogg", "track_2.ogg",
                                             "track_10.ogg", "C:\\MUSIC\\B", "b9", "b10"}));
  EXPECT_EQ(list.table.rows[7].kind, kDeletedMark);  // the marks move with their rows
}

}  // namespace
}  // namespace px
