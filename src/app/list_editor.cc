/*
 * Holds a list file as lines while a Setup dialog edits it. LoadListFile splits the file into at
 * most kMaxListItems shown entries, and any later lines go to `beyond`. FillListBox puts the
 * entries and an end-of-list row into a list box. EditListItem changes the entries in place for
 * the five buttons and then refills the box. SaveListFile writes both vectors back. ctx.itemBuffer
 * carries text from Cut or Copy to Paste, and from the New / Modify dialog into the list.
 */
#include "app/list_editor.h"

#include <algorithm>

#include "app/context.h"
#include "app/dialog_layer.h"
#include "core/messages.h"
#include "core/text.h"
#include "lists/exclusions.h"
#include "resources/dialogs.h"

namespace px {
namespace {

// Every refused operation ends here: a beep, with the list left as it was.
void Refuse(Context& ctx) { ctx.ui.desktop->Sound(Beep::Default); }

std::string AsEntry(std::string_view text) {
  // The text is cut to kListItemLength characters before trailing blanks are trimmed, so a
  // 600-character line keeps its first 512 characters and then loses any blanks at the end of
  // those.
  return std::string(TrimRight(text.substr(0, kListItemLength)));
}

// Asks for an item in the New / Modify dialog. True for OK; the item buffer then holds the
// text of the edit box.
bool AskForItem(Context& ctx, DialogLayer& layer, bool modify, std::string_view start) {
  DialogProcedure procedure;
  procedure.init = [&](Dialog& d) {
    d.SetText(kItemPrompt, modify ? "Modify the item below:" : "Enter new item below:");
    d.SetText(kItemEdit, start);
  };
  procedure.action = [&](Dialog& d, int id, ControlEvent event) {
    if (id == kItemEdit && event == ControlEvent::kTextChanged) {
      // Each edit copies the box into the item buffer, at most kItemBufferLength characters, so
      // after Cancel the buffer still holds the text last typed.
      ctx.itemBuffer = d.Text(kItemEdit).substr(0, kItemBufferLength);
    } else if (id == kIdOk) {
      // What the box shows is what goes in, also when nothing was typed into it.
      ctx.itemBuffer = d.Text(kItemEdit).substr(0, kItemBufferLength);
      d.End(kIdOk);
    } else if (id == kIdCancel) {
      d.End(kIdCancel);
    }
  };
  // Only kIdOk counts as success; callers treat any other result as a refusal.
  return layer.RunDialog(kItemDialog, procedure) == kIdOk;
}

}  // namespace

ListItems LoadListFile(Context& ctx, const std::string& path) {
  ListItems items;
  // A missing file is not an error: the default lines become the entries, each cut and trimmed
  // like a line that was read.
  if (!FileExists(*ctx.files, path)) {
    for (const std::string& line : FillDefaultExclusions(*ctx.files, ctx.env, ctx.programFolder))
      items.entries.push_back(AsEntry(line));
    return items;
  }
  std::string data;
  if (RetryIo(ctx.ui, 'R', path, kCancelNone,
              [&] { return ReadWholeFile(*ctx.files, path, &data); }) != kIoOk) {
    // The entries stay empty and readable turns false, so SaveListFile will not write and
    // EditListItem refuses every button.
    items.readable = false;
    return items;
  }
  std::string_view rest = data;
  // Splits on LF and drops one CR before it, so CR LF and LF files both load. A final newline adds
  // no empty entry because the loop stops once nothing is left, but an empty line inside the file
  // becomes an empty entry.
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The first kMaxListItems lines become entries; later lines go to `beyond` as read, without
    // the length cut.
    if (items.entries.size() < kMaxListItems) {
      items.entries.push_back(AsEntry(line));
    } else {
      items.beyond.emplace_back(line);
    }
  }
  return items;
}

void SaveListFile(Context& ctx, const std::string& path, const ListItems& items) {
  // A list that could not be read is never written, so the file keeps what it had.
  if (!items.readable) return;
  std::string data;
  // Entries come first, then the lines beyond them, each with trailing blanks trimmed and CR LF
  // appended.
  for (const auto* lines : {&items.entries, &items.beyond}) {
    for (const std::string& line : *lines) {
      data += TrimRight(line);
      data += "\r\n";
    }
  }
  RetryIo(ctx.ui, 'W', path, kCancelNone,
          [&] { return ctx.files->WriteFileAtomically(path, data); });
}

void FillListBox(Dialog& dialog, int listId, const ListItems& items) {
  std::vector<std::string> rows = items.entries;
  rows.emplace_back(kEndOfListRow);
  int widest = 0;
  // Only the entries are measured, not the end-of-list row.
  for (const std::string& entry : items.entries) widest = std::max(widest, dialog.TextWidth(entry));
  dialog.SetRows(listId, rows);
  dialog.SetScrollWidth(listId, widest + 20);
}

void EditListItem(Context& ctx, DialogLayer& layer, Dialog& dialog, int listId, char operation,
                  ListItems& items) {
  std::vector<std::string>& entries = items.entries;
  const int count = static_cast<int>(entries.size());
  const int selected = dialog.Selection(listId);  // 0-based; `count` is the end-of-list row
  // An unreadable list, or a selection past the end-of-list row, refuses every operation. With
  // nothing selected only New works, and it appends because row becomes count. Example: with three
  // entries and row 3 selected, New and Paste append, while Modify, Cut and Copy are refused.
  if (!items.readable || selected > count) return Refuse(ctx);
  if (selected < 0 && operation != 'N') return Refuse(ctx);
  const int row = selected < 0 ? count : selected;
  // The end-of-list row holds no entry: only New and Paste may insert in front of it.
  const bool onEntry = row < count;
  switch (operation) {
    case 'N':
    case 'P':
      // The cap counts entries only. Paste inserts the item buffer as it stands, cut and trimmed
      // like typed text.
      if (count >= kMaxListItems) return Refuse(ctx);
      if (operation == 'N' && !AskForItem(ctx, layer, false, "")) return Refuse(ctx);
      entries.insert(entries.begin() + row, AsEntry(ctx.itemBuffer));
      break;
    case 'M':
      if (!onEntry) return Refuse(ctx);
      if (!AskForItem(ctx, layer, true, entries[row])) return Refuse(ctx);
      entries[row] = AsEntry(ctx.itemBuffer);
      break;
    case 'T':
      if (!onEntry) return Refuse(ctx);
      // Cut and Copy replace the item buffer with the whole entry, so a later Paste in either
      // dialog inserts it.
      ctx.itemBuffer = entries[row];
      entries.erase(entries.begin() + row);
      break;
    case 'C':
      if (!onEntry) return Refuse(ctx);
      ctx.itemBuffer = entries[row];
      break;
    default:
      return Refuse(ctx);
  }
  FillListBox(dialog, listId, items);
  // The selection stays on the same row, so that a run of Cuts or Pastes works down the list.
  if (selected >= 0) dialog.Select(listId, std::min(row, static_cast<int>(entries.size())));
}

}  // namespace px
