// The line editor of the SEND and RECEIVE Setup dialogs: the list file ("TXexcl.dat" or
// "RXexcl.dat", format in lists/exclusions.h) held as lines while a dialog is open, the list
// box that shows it, and New, Modify, Cut, Copy and Paste. What a line means is the lists'
// business; here a line is text.
//
// The item buffer (ctx.itemBuffer) outlives the dialogs: the last item typed, cut or copied,
// which Paste inserts, also in the other dialog.
#pragma once
#include <string>
#include <vector>

namespace px {

struct Context;
class Dialog;
class DialogLayer;

constexpr int kMaxListItems = 512;
constexpr size_t kListItemLength = 512;
constexpr size_t kItemBufferLength = 600;
constexpr char kEndOfListRow[] = "- - - end of list - - -";

struct ListItems {
  std::vector<std::string> entries;  // without trailing blanks, at most kListItemLength each
  // Lines of the file beyond the first 512, which the editor cannot show: written back after
  // the entries, as they were, so that saving never drops them.
  std::vector<std::string> beyond;
  // False when the file could not be read and the user gave up: the list must not be saved,
  // since that would replace the file with what little was read.
  bool readable = true;
};

// Reads the list file; a file that does not exist gives the default lines
// (FillDefaultExclusions). A read failure is offered for Retry (the whole file again).
ListItems LoadListFile(Context& ctx, const std::string& path);
// Writes the entries (then the lines beyond them), each without trailing blanks and ended by
// CR LF, replacing the file atomically. A failure is offered for Retry; Cancel leaves the file
// as it was.
void SaveListFile(Context& ctx, const std::string& path, const ListItems& items);

// Shows the entries and the end-of-list row in list box `listId`, with a horizontal scroll
// width of the widest entry plus 20 pixels.
void FillListBox(Dialog& dialog, int listId, const ListItems& items);

// One of the five buttons: 'N' New, 'M' Modify, 'T' Cut, 'C' Copy, 'P' Paste, acting on the
// selected row of list box `listId`. New and Modify ask for the item in the New / Modify
// dialog. A refused operation beeps and changes nothing.
void EditListItem(Context& ctx, DialogLayer& layer, Dialog& dialog, int listId, char operation,
                  ListItems& items);

}  // namespace px
