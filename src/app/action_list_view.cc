#include "app/action_list_view.h"

#include <algorithm>
#include <string>

#include "app/context.h"
#include "core/messages.h"
#include "core/text.h"
#include "lists/exclusions.h"

namespace px {
namespace {

bool IsFolderRow(const ActionItemRow& row) { return row.kind == kFolderKind; }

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
  const std::string path = ProgramFile(ctx, kSendListFile);
  std::unique_ptr<File> file;
  IoStatus status = ctx.files->Open(path, OpenMode::Append, &file);
  if (status != kIoOk) FatalFileError(ctx.ui, 'W', status, path);
  std::string line = rule + "\r\n";
  status = file->Write(line.data(), line.size());
  IoStatus closed = file->Close();
  if (status == kIoOk) status = closed;
  if (status != kIoOk) FatalFileError(ctx.ui, 'W', status, path);
}

void SetMark(ActionItemRow& row, bool include) { row.sendMark = include ? kSendMark : ' '; }

// The texts of one row: the header's are fixed, the others come from the table, with size,
// date and time as the user's locale writes them.
struct RowTexts {
  std::string_view name;
  std::string size, date, time;
};

// `buffer` holds the row's text, which the name points into.
RowTexts TextsOf(const ActionItemTable& table, int r, Canvas& canvas, std::string& buffer) {
  if (r == 0) return {"Folders and Files", "Size", "Date", "Time"};
  const ActionItemRow& row = table.rows[size_t(r)];
  const std::string_view text = table.RowText(size_t(r), buffer);
  RowTexts t;
  t.name = TrimRight(RowName(row, text));
  if (row.kind == kFolderKind) return t;
  // A blank size column shows blank; the row holds the number the column says.
  if (!TrimLeft(RowSizeText(row, text)).empty()) t.size = canvas.LocalSize(row.size);
  t.date = canvas.LocalDate(TrimRight(RowDateText(row, text)));
  t.time = canvas.LocalTime(TrimRight(RowTimeText(row, text)));
  return t;
}

// One row of the data pane, or the header of the title pane (row 0). Only the name column
// shifts sideways (the kind mark, size, date and time stay put), and a name too long for its
// column ends in an ellipsis.
void PaintRow(ActionItemTable& table, int r, const ActionListView& view, Canvas& canvas, int y,
              int width, int lineHeight) {
  const ListColumns& c = view.columns;
  const int offset = view.horizontalOffset;
  const bool header = r == 0;
  ActionItemRow& row = table.rows[size_t(r)];
  const Color background = header ? kGrey : kWhite;
  Color color = kDarkRed;
  if (!header) {
    if (row.sendMark == ' ') {
      color = kUnmarkedColor;
    } else if (row.kind == kFolderKind) {
      color = kFolderColor;
    } else if (row.kind == kDeletedMark) {
      color = kDeletionColor;
    } else {
      color = kItemColor;
    }
  }
  const Color nameBackground = !header && row.rowSelected == 's' ? kLightCyan : background;
  std::string text;
  const RowTexts texts = TextsOf(table, r, canvas, text);
  const auto fill = [&](int from, int to) {
    if (to > from) canvas.FillRect({from, y, to - from, lineHeight}, background);
  };
  const bool folder = !header && IsFolderRow(row);
  const int nameLeft = folder ? 0 : c.kindWidth;
  int nameRight = width;
  int sizeStart = 0;
  if (!folder) {
    sizeStart = c.sizeRight - canvas.TextWidth(texts.size);
    nameRight = std::min(sizeStart, c.dateRight - canvas.TextWidth(texts.date)) - c.nameMargin;
  }
  const std::string name = FitText(canvas, texts.name, nameRight - nameLeft - offset);
  const int nameWidth = canvas.TextWidth(name);
  canvas.DrawText(nameLeft + offset, y, name, color, nameBackground);
  row.textRight = int16_t(std::min(nameLeft + nameWidth, 32767));
  fill(nameLeft + offset + nameWidth, width);
  if (!folder) {
    fill(0, nameLeft);  // over the part of a shifted name left of its column
    if (!header && row.kind != ' ')
      canvas.DrawText(0, y, std::string_view(&row.kind, 1), color, background);
    canvas.DrawText(sizeStart, y, texts.size, color, background);
    canvas.DrawText(c.dateRight - canvas.TextWidth(texts.date), y, texts.date, color, background);
    canvas.DrawText(c.timeRight - canvas.TextWidth(texts.time), y, texts.time, color, background);
  }
  if (!header && r == view.cursorRow) {
    // The cursor row: a thin frame the width of the pane.
    canvas.FillRect({0, y, width, 1}, kItemColor);
    canvas.FillRect({0, y + lineHeight - 1, width, 1}, kItemColor);
    canvas.FillRect({0, y, 1, lineHeight}, kItemColor);
    canvas.FillRect({width - 1, y, 1, lineHeight}, kItemColor);
  }
}

// Keeps the cursor row within the rows shown.
void ShowCursor(ActionListView& view, int rowCount) {
  const int page = std::max(view.pageRows, 1);
  if (view.cursorRow < view.topRow) view.topRow = view.cursorRow;
  if (view.cursorRow >= view.topRow + page) view.topRow = view.cursorRow - page + 1;
  view.topRow = std::clamp(view.topRow, 1, std::max(rowCount, 1));
}

void SelectOnly(ActionItemTable& table, int r) {
  for (size_t i = 1; i < table.rows.size(); ++i) table.rows[i].rowSelected = ' ';
  if (r >= 1 && size_t(r) < table.rows.size()) table.rows[size_t(r)].rowSelected = 's';
}

}  // namespace

ListColumns LayoutColumns(int width, Canvas& measure) {
  ListColumns c;
  c.timeRight = width - 10 * width / 1000;
  // The widest time and date the locale writes, for the width of their columns.
  c.dateRight = c.timeRight - measure.TextWidth(measure.LocalTime("18:58:58")) - 30 * width / 1000;
  c.sizeRight = c.dateRight - measure.TextWidth(measure.LocalDate("12/28/88")) - 30 * width / 1000;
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
  if (onText) view.cursorRow = r;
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

KeyOutcome PressListKey(ActionItemTable& table, ActionListView& view, ListKey key, bool shift,
                        bool ctrl, int mainClientWidth) {
  KeyOutcome out;
  const int n = int(table.RowCount());
  if (n <= 0) return out;
  view.cursorRow = std::clamp(view.cursorRow, 1, n);
  const int page = std::max(view.pageRows, 1);
  int cursor = view.cursorRow;
  switch (key) {
    case ListKey::kUp:
      --cursor;
      break;
    case ListKey::kDown:
      ++cursor;
      break;
    // The page keys, Home and End scroll as the bar does, and the cursor goes with the rows.
    case ListKey::kPageUp:
      cursor -= page;
      ScrollRows(view, n, kPageUp);
      break;
    case ListKey::kPageDown:
      cursor += page;
      ScrollRows(view, n, kPageDown);
      break;
    case ListKey::kHome:
      cursor = 1;
      ScrollRows(view, n, kTop);
      break;
    case ListKey::kEnd:
      cursor = n;
      ScrollRows(view, n, kBottom);
      break;
    case ListKey::kLeft:
    case ListKey::kRight:
      out.repaint = ScrollSideways(view, (key == ListKey::kLeft ? 1 : -1) * (mainClientWidth / 25),
                                   mainClientWidth);
      return out;
    case ListKey::kSpace:
    case ListKey::kMenu:
      // The keys act on the selection; a cursor row outside it becomes the selection.
      if (table.rows[size_t(cursor)].rowSelected != 's') {
        SelectOnly(table, cursor);
        view.selectionAnchor = cursor;
      }
      ShowCursor(view, n);
      out.repaint = true;
      if (key == ListKey::kMenu) {
        out.showMenu = true;
      } else {
        out.command = table.rows[size_t(cursor)].sendMark == kSendMark ? kCommandExcludeNow
                                                                       : kCommandIncludeNow;
      }
      return out;
    case ListKey::kEnter:
      out.continueSend = true;
      return out;
  }
  view.cursorRow = std::clamp(cursor, 1, n);
  if (shift) {
    const int from = std::min(view.cursorRow, view.selectionAnchor);
    const int to = std::max(view.cursorRow, view.selectionAnchor);
    for (int i = 1; i <= n; ++i)
      table.rows[size_t(i)].rowSelected = (i >= from && i <= to) ? 's' : ' ';
  } else if (!ctrl) {
    SelectOnly(table, view.cursorRow);
    view.selectionAnchor = view.cursorRow;
  }
  ShowCursor(view, n);
  out.repaint = true;
  return out;
}

int CompareNaturally(std::string_view a, std::string_view b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t endA = i;
      size_t endB = j;
      while (endA < a.size() && digit(a[endA])) ++endA;
      while (endB < b.size() && digit(b[endB])) ++endB;
      // Leading zeros do not count; then the longer run is the larger number.
      while (i + 1 < endA && a[i] == '0') ++i;
      while (j + 1 < endB && b[j] == '0') ++j;
      if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
      if (int c = a.substr(i, endA - i).compare(b.substr(j, endB - j)); c != 0) return c;
      i = endA;
      j = endB;
      continue;
    }
    const unsigned char ca = uint8_t(UpperAZ(a[i]));
    const unsigned char cb = uint8_t(UpperAZ(b[j]));
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j ? -1 : 1;
  return 0;
}

void SortItemsNaturally(ActionItemTable& table) {
  // The items of a folder stand together in the list file: their texts are read at once.
  std::string texts;
  uint64_t textsStart = 0;
  const auto name = [&](const ActionItemRow& row) {
    return TrimRight(FileLineName(
        std::string_view(texts).substr(size_t(row.textOffset - textsStart), row.textLength)));
  };
  const auto byName = [&](const ActionItemRow& x, const ActionItemRow& y) {
    return CompareNaturally(name(x), name(y)) < 0;
  };
  auto first = table.rows.begin() + (table.rows.empty() ? 0 : 1);
  while (first != table.rows.end()) {
    if (first->kind == kFolderKind) {
      ++first;
      continue;
    }
    auto last = first;
    uint64_t start = first->textOffset, end = 0;
    for (; last != table.rows.end() && last->kind != kFolderKind; ++last) {
      start = std::min(start, last->textOffset);
      end = std::max(end, last->textOffset + last->textLength);
    }
    // Unread, the items keep the order of the file.
    if (last - first > 1 && table.ReadFileSpan(start, size_t(end - start), &texts) == kIoOk &&
        texts.size() == end - start) {
      textsStart = start;
      std::stable_sort(first, last, byName);
    }
    first = last;
  }
}

std::string RowPath(const ActionItemTable& table, int row) {
  if (row < 1 || size_t(row) >= table.rows.size()) return "";
  std::string text, folderText;
  const std::string_view name =
      TrimRight(RowName(table.rows[size_t(row)], table.RowText(size_t(row), text)));
  if (IsFolderRow(table.rows[size_t(row)])) return std::string(name);
  for (int r = row - 1; r >= 1; --r) {
    if (IsFolderRow(table.rows[size_t(r)])) {
      return JoinListPath(TrimRight(table.RowText(size_t(r), folderText)), name);
    }
  }
  return std::string(name);
}

std::string FitText(Canvas& canvas, std::string_view text, int width) {
  if (canvas.TextWidth(text) <= width) return std::string(text);
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  size_t low = 0;
  size_t high = text.size();
  std::string probe;
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    probe.assign(text.substr(0, mid));
    probe += kEllipsis;
    if (canvas.TextWidth(probe) <= width) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  // Never inside a UTF-8 sequence: its lead byte alone would show as another character.
  while (low > 0 && low < text.size() && (uint8_t(text[low]) & 0xC0) == 0x80) --low;
  std::string fitted(text.substr(0, low));
  fitted += kEllipsis;
  return fitted;
}

void ApplyItemCommand(Context& ctx, ActionItemTable& table, int command) {
  const int n = int(table.RowCount());
  if (n <= 0) return;
  const bool include = command == kCommandIncludeNow || command == kCommandIncludeAlways;
  std::string folder;  // the path on the nearest folder row above
  std::string text;
  // A row whose text cannot be read gets its mark but no rule: a rule made of a blank name
  // would say something else.
  const auto textOf = [&](int r, std::string_view* out) {
    const bool read = table.ReadRowText(size_t(r), &text) == kIoOk;
    *out = TrimRight(RowName(table.rows[size_t(r)], text));
    return read;
  };
  std::string_view t;
  for (int r = 1; r <= n; ++r) {
    ActionItemRow& row = table.rows[size_t(r)];
    const bool folderRow = IsFolderRow(row);
    if (!folderRow && row.rowSelected != 's') continue;
    const bool read = textOf(r, &t);
    if (folderRow) folder.assign(t);
    if (row.rowSelected != 's') continue;
    if (!folderRow) {
      SetMark(row, include);
      std::string rule = read ? RuleFor(command, false, folder, t) : std::string();
      if (!rule.empty()) AppendRule(ctx, rule);
      continue;
    }
    // The group: the folder, its items, and every folder below it with their items.
    int end = r + 1;
    while (end <= n) {
      const ActionItemRow& next = table.rows[size_t(end)];
      if (IsFolderRow(next) && !(textOf(end, &t) && InFolderGroup(t, folder))) break;
      ++end;
    }
    for (int g = r; g < end; ++g) SetMark(table.rows[size_t(g)], include);
    std::string rule = read ? RuleFor(command, true, folder, {}) : std::string();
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
  PaintRow(table, 0, view, canvas, 0, width, lineHeight);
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
    PaintRow(table, r, view, canvas, y, width, lineHeight);
  }
}

}  // namespace px
