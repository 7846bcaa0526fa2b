// The Action Items list window: the list of the Send under review drawn in the data pane with
// its header in the title pane, scrolled by bar and keys, shifted sideways, rows selected with
// the mouse, and the commands of popup menu 102 that change the send marks and write rules to
// the send list "TXexcl.dat".
#pragma once
#include <string>

#include "app/canvas.h"
#include "transfer/action_item_table.h"

namespace px {

struct Context;

// Commands of popup menu 102 handled here.
constexpr int kCommandExcludeNow = 40004;
constexpr int kCommandExcludeAlways = 40005;
constexpr int kCommandExcludeNoList = 40006;
constexpr int kCommandIncludeNow = 40007;
constexpr int kCommandIncludeAlways = 40008;

constexpr Color kFolderColor{0, 0, 255};
constexpr Color kDeletionColor{170, 0, 0};
constexpr Color kItemColor{0, 0, 0};
constexpr Color kUnmarkedColor{176, 176, 176};

// Column positions, in pixels from the row's left edge before the horizontal shift.
struct ListColumns {
  int timeRight = 0;
  int dateRight = 0;
  int sizeRight = 0;
  int kindWidth = 0;
  int nameMargin = 0;
};

struct ActionListView {
  int topRow = 1;
  int cursorRow = 1;         // the row the keys act on
  int horizontalOffset = 0;  // 0 or negative
  int selectionAnchor = 1;
  int pageRows = 0;
  ListColumns columns;
  bool headerFilled = false;  // the newly loaded list has been painted once
};

// Column positions for a data pane `width` pixels wide, measured with the canvas's font.
ListColumns LayoutColumns(int width, Canvas& measure);

// Scroll codes of the data pane's bar and of the keys (Up 0, Down 1, Page Up 2, Page Down 3,
// Home 6, End 7; 5 the thumb being dragged to `thumbPosition`). True when the top row moved.
enum ScrollCode {
  kLineUp = 0,
  kLineDown = 1,
  kPageUp = 2,
  kPageDown = 3,
  kThumbPosition = 4,
  kThumbTrack = 5,
  kTop = 6,
  kBottom = 7,
};
bool ScrollRows(ActionListView& view, int rowCount, int code, int thumbPosition = 0);
// Left: +mainClientWidth / 25, Right: -mainClientWidth / 25; kept within -90 % of the width and
// 0. True when the columns moved.
bool ScrollSideways(ActionListView& view, int delta, int mainClientWidth);

// The keys of the list. The arrows, Page keys, Home and End move the cursor row (alone: it
// becomes the selection; with Shift: the selection runs from the anchor; with Ctrl: only the
// cursor moves) and keep it in view; Space excludes the selected rows when the cursor row is
// marked to send, else includes them; the Menu key (and Shift+F10) opens popup menu 102 at the
// cursor row; Enter is the arrow of the status line; Left and Right shift the name column.
enum class ListKey {
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kLeft,
  kRight,
  kSpace,
  kMenu,
  kEnter
};
struct KeyOutcome {
  bool repaint = false;  // rows and header
  bool showMenu = false;
  bool continueSend = false;
  int command = 0;  // kCommandExcludeNow or kCommandIncludeNow
};
KeyOutcome PressListKey(ActionItemTable& table, ActionListView& view, ListKey key, bool shift,
                        bool ctrl, int mainClientWidth);

// Names in the order a person counts: digit runs by their value ("track_2" before "track_10"),
// letters a-z without case, other bytes as they are. Negative, 0 or positive.
int CompareNaturally(std::string_view a, std::string_view b);
// Puts the items of each folder in that order; folder rows, and so every folder's group, stay
// where they are. Receive takes the files of a folder in any order.
void SortItemsNaturally(ActionItemTable& table);

// The whole path of a row as a tooltip shows it: a folder's path, or an item's folder and name.
std::string RowPath(const ActionItemTable& table, int row);

// `text` cut to fit `width` pixels, ending in "…" when it was cut.
std::string FitText(Canvas& canvas, std::string_view text, int width);

struct ClickOutcome {
  bool repaint = false;
  bool showMenu = false;  // popup menu 102 at the pressed point
};
// A press in the data pane at (x, y): the right button (selects the row unless it is part of
// the selection, then the menu), or the left one with Shift (a range from the anchor) or Ctrl
// (toggles the row) or alone (this row only).
ClickOutcome ClickActionItems(ActionItemTable& table, ActionListView& view, int lineHeight,
                              bool rightButton, bool shift, bool ctrl, int x, int y);

// Runs an Exclude or Include command on the selected rows: folder rows take their whole group
// (the folder, its items and its subfolders) along; the "Always" and "No List" commands append
// a rule per selected row to "TXexcl.dat" in the program folder. A rule that cannot be written
// ends the program (FatalFileError).
void ApplyItemCommand(Context& ctx, ActionItemTable& table, int command);

// Paints the header "Folders and Files", "Size", "Date", "Time" (title pane) or the rows from the
// top row on (data pane), `visibleLines` rows each `lineHeight` high. Each drawn row's
// textRight is kept for the clicks.
void PaintListHeader(ActionItemTable& table, const ActionListView& view, Canvas& canvas, int width,
                     int lineHeight);
void PaintListRows(ActionItemTable& table, const ActionListView& view, Canvas& canvas, int width,
                   int lineHeight, int visibleLines);

}  // namespace px
