#include "app/action_list_view.h"

#include <algorithm>
#include <string>

#include "core/context.h"
#include "core/messages.h"
#include "core/text.h"

namespace px {
namespace {

// The send list, in the program folder: rules the review adds are appended to it.
constexpr char kSendListName[] = "TXexcl.dat";

bool IsFolderRow(const ActionItemRow& row) { return row.kind == 'd'; }

// A folder row's path is the group folder itself or lies below it.
bool InFolderGroup(std::string_view path, std::string_view group) {
  if (path.size() < group.size() || !EqualUpperAZ(path.substr(0, group.size()), group))
    return false;
  if (path.size() == group.size()) return true;
  return path[group.size()] == '\\' || (!group.empty() && group.back() == '\\');
}

// "Folder\Name", without doubling the backslash of a drive's root ("C:\").
std::string JoinListPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
  return path;
}

// The rule a command adds for a row, or "" when it adds none.
std::string RuleFor(int command, bool folderRow, std::string_view folder, std::string_view name) {
  const char* folderSuffix = nullptr;
  const char* itemSuffix = nullptr;
  switch (command) {
    case kCommandExcludeAlways:
      folderSuffix = "*.* /s";
      itemSuffix = "";
      break;
    case kCommandExcludeNoList:
      folderSuffix = "*.* /s /n";
      itemSuffix = " /n";
      break;
    case kCommandIncludeAlways:
      folderSuffix = "*.* /s /i";
      itemSuffix = " /i";
      break;
    default:
      return "";
  }
  if (folderRow) return JoinListPath(folder, folderSuffix);
  return JoinListPath(folder, name) + itemSuffix;
}

// Opened for appending and closed again for each line, as the list is a file the user may
// edit; a failure ends the program like every other list-file failure.
void AppendRule(Context& ctx, const std::string& rule) {
  const std::string path = ProgramFile(ctx, kSendListName);
  std::unique_ptr<File> file;
  IoStatus status = ctx.files->Open(path, OpenMode::Append, &file);
  if (status != kIoOk) FatalFileError(ctx.ui, 'W', status, path);
  std::string line = rule + "\r\n";
  status = file->Write(line.data(), line.size());
  IoStatus closed = file->Close();
  if (status == kIoOk) status = closed;
  if (status != kIoOk) FatalFileError(ctx.ui, 'W', status, path);
}

void SetMark(ActionItemRow& row, bool include) { row.sendMark = include ? '+' : ' '; }

// The texts of one row: the header's are fixed, the others come from the table.
struct RowTexts {
  std::string_view name, size, date, time;
};

RowTexts TextsOf(const ActionItemTable& table, int r) {
  if (r == 0) return {"Folders and Files", "Size", "Date", "Time"};
  const size_t i = size_t(r);
  return {TrimRight(table.Name(i)), TrimRight(TrimLeft(table.SizeText(i))),
          TrimRight(table.DateText(i)), TrimRight(table.TimeText(i))};
}

// One row of the data pane, or the header of the title pane (row 0).
void PaintRow(ActionItemTable& table, int r, const ListColumns& c, int offset, Canvas& canvas,
              int y, int width, int lineHeight) {
  const bool header = r == 0;
  ActionItemRow& row = table.rows[size_t(r)];
  const Color background = header ? kGrey : kWhite;
  Color color = kDarkRed;
  if (!header) {
    if (row.sendMark == ' ') {
      color = kUnmarkedColor;
    } else if (row.kind == 'd') {
      color = kFolderColor;
    } else if (row.kind == kDeletedMark) {
      color = kDeletionColor;
    } else {
      color = kItemColor;
    }
  }
  const Color nameBackground = !header && row.rowSelected == 's' ? kLightCyan : background;
  const RowTexts texts = TextsOf(table, r);
  const auto clear = [&](int from, int to) {
    if (to > from) canvas.FillRect({from + offset, y, to - from, lineHeight}, background);
  };
  const auto setTextRight = [&](int right) { row.textRight = int16_t(std::min(right, 32767)); };
  if (!header && IsFolderRow(row)) {
    canvas.DrawText(offset, y, texts.name, color, nameBackground);
    setTextRight(canvas.TextWidth(texts.name));
    clear(row.textRight, width - offset);
    return;
  }
  clear(0, c.kindWidth);
  if (row.kind != ' ')
    canvas.DrawText(offset, y, std::string_view(&row.kind, 1), color, background);
  canvas.DrawText(offset + c.kindWidth, y, texts.name, color, nameBackground);
  setTextRight(c.kindWidth + canvas.TextWidth(texts.name));
  // The size: cleared from the name's end to the text, then the margin before it, which cuts
  // off a name that runs into the column.
  const int sizeStart = c.sizeRight - canvas.TextWidth(texts.size);
  clear(row.textRight, sizeStart);
  canvas.DrawText(sizeStart + offset, y, texts.size, color, background);
  clear(sizeStart - c.nameMargin, sizeStart);
  const int dateStart = c.dateRight - canvas.TextWidth(texts.date);
  clear(c.sizeRight, dateStart);
  canvas.DrawText(dateStart + offset, y, texts.date, color, background);
  const int timeStart = c.timeRight - canvas.TextWidth(texts.time);
  clear(c.dateRight, timeStart);
  canvas.DrawText(timeStart + offset, y, texts.time, color, background);
  clear(c.timeRight, width - offset);
}

}  // namespace

ListColumns LayoutColumns(int width, Canvas& measure) {
  ListColumns c;
  c.timeRight = width - 10 * width / 1000;
  c.dateRight = c.timeRight - measure.TextWidth("18:88:88") - 30 * width / 1000;
  c.sizeRight = c.dateRight - measure.TextWidth("12/88/88") - 30 * width / 1000;
  c.kindWidth = measure.TextWidth("\xD7\xBB");
  c.nameMargin = 15 * width / 1000;
  return c;
}

bool ScrollRows(ActionListView& view, int rowCount, int code, int thumbPosition) {
  int step = 0;
  switch (code) {
    case kLineUp:
      step = -1;
      break;
    case kLineDown:
      step = 1;
      break;
    case kPageUp:
      step = -view.pageRows;
      break;
    case kPageDown:
      step = view.pageRows;
      break;
    case kThumbTrack:
      step = thumbPosition - view.topRow;
      break;
    case kTop:
      step = -view.topRow;
      break;
    case kBottom:
      step = rowCount - view.topRow;
      break;
    default:
      break;
  }
  step = std::clamp(step, -view.topRow, std::max(rowCount - view.topRow, -view.topRow));
  if (step == 0) return false;
  const int top = std::clamp(view.topRow + step, 1, std::max(rowCount, 1));
  if (top == view.topRow) return false;
  view.topRow = top;
  return true;
}

bool ScrollSideways(ActionListView& view, int delta, int mainClientWidth) {
  const int offset = std::clamp(view.horizontalOffset + delta, -(90 * mainClientWidth) / 100, 0);
  if (offset == view.horizontalOffset) return false;
  view.horizontalOffset = offset;
  return true;
}

ClickOutcome ClickActionItems(ActionItemTable& table, ActionListView& view, int lineHeight,
                              bool rightButton, bool shift, bool ctrl, int x, int y) {
  ClickOutcome out;
  const int n = int(table.RowCount());
  if (lineHeight <= 0 || y < 0) return out;
  const int r = y / lineHeight + view.topRow;
  const bool onText =
      r >= 1 && r <= n && x <= table.rows[size_t(r)].textRight + view.horizontalOffset;
  const auto clearAll = [&] {
    for (int i = 1; i <= n; ++i) table.rows[size_t(i)].rowSelected = ' ';
  };
  if (rightButton) {
    if (!onText) return out;
    if (table.rows[size_t(r)].rowSelected != 's') {
      clearAll();
      table.rows[size_t(r)].rowSelected = 's';
      view.selectionAnchor = r;
    }
    out.repaint = true;
    out.showMenu = true;
    return out;
  }
  if (shift) {
    if (!onText) return out;
    const int from = std::min(r, view.selectionAnchor);
    const int to = std::max(r, view.selectionAnchor);
    for (int i = 1; i <= n; ++i)
      table.rows[size_t(i)].rowSelected = (i >= from && i <= to) ? 's' : ' ';
    out.repaint = true;
    return out;
  }
  if (ctrl) {
    if (!onText) return out;
    ActionItemRow& row = table.rows[size_t(r)];
    if (row.rowSelected == 's') {
      row.rowSelected = ' ';
    } else {
      row.rowSelected = 's';
      view.selectionAnchor = r;
    }
    out.repaint = true;
    return out;
  }
  clearAll();
  if (onText) {
    table.rows[size_t(r)].rowSelected = 's';
    view.selectionAnchor = r;
  }
  out.repaint = true;
  return out;
}

void ApplyItemCommand(Context& ctx, ActionItemTable& table, int command) {
  const int n = int(table.RowCount());
  if (n <= 0) return;
  const bool include = command == kCommandIncludeNow || command == kCommandIncludeAlways;
  std::string_view folder;  // the path on the nearest folder row above
  for (int r = 1; r <= n; ++r) {
    ActionItemRow& row = table.rows[size_t(r)];
    if (IsFolderRow(row)) folder = TrimRight(table.Name(r));
    if (row.rowSelected != 's') continue;
    if (!IsFolderRow(row)) {
      SetMark(row, include);
      std::string rule = RuleFor(command, false, folder, TrimRight(table.Name(r)));
      if (!rule.empty()) AppendRule(ctx, rule);
      continue;
    }
    // The group: the folder, its items, and every folder below it with their items.
    int end = r + 1;
    while (end <= n) {
      const ActionItemRow& next = table.rows[size_t(end)];
      if (IsFolderRow(next) && !InFolderGroup(TrimRight(table.Name(end)), folder)) break;
      ++end;
    }
    for (int g = r; g < end; ++g) SetMark(table.rows[size_t(g)], include);
    std::string rule = RuleFor(command, true, folder, {});
    if (!rule.empty()) AppendRule(ctx, rule);
    r = end - 1;  // the group ends before a folder row or at the end: `folder` is set anew
  }
}

void PaintListHeader(ActionItemTable& table, const ActionListView& view, Canvas& canvas, int width,
                     int lineHeight) {
  if (table.rows.empty()) {
    canvas.FillRect({0, 0, width, lineHeight}, kGrey);
    return;
  }
  PaintRow(table, 0, view.columns, view.horizontalOffset, canvas, 0, width, lineHeight);
}

void PaintListRows(ActionItemTable& table, const ActionListView& view, Canvas& canvas, int width,
                   int lineHeight, int visibleLines) {
  const int n = int(table.RowCount());
  for (int i = 0; i < visibleLines; ++i) {
    const int r = view.topRow + i;
    const int y = i * lineHeight;
    if (r > n || !table.loaded) {
      canvas.FillRect({0, y, width, lineHeight}, kWhite);
      continue;
    }
    PaintRow(table, r, view.columns, view.horizontalOffset, canvas, y, width, lineHeight);
  }
}

}  // namespace px
