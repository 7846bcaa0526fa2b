// Database sets: "PX_DATABASE.dat" in the program folder holds three lines (CR LF), each a
// 19-character stamp of a scan, newest first; 19 blanks for a set that does not exist yet.
//   col 1-2 month right-aligned, "/", day 2 digits, "/", year 4 digits, blank,
//   12-13 hour on the 12-hour clock right-aligned, ":", minute 2 digits, blank, "A"/"P", "M"
//   (7 March 2003 21:05 -> " 3/07/2003  9:05 PM")
// Set n is generation "FILELIST." + X + "-" + n at the next Send's compare.
//
// A scan becomes the newest set in one step (RotateDatabaseSets): every drive's generations move
// on and the new stamp is written, or nothing changes. The step is first written whole to the
// journal "PX_ROTATION.dat" (text, CR LF):
//   lines 1-3   the new lines of "PX_DATABASE.dat"
//   per drive   the letter X, a blank, then "1" or "0" three times: whether "FILELIST." + X,
//               "-1" and "-2" existed when the step began
//   last line   "end"
// and then carried out; FinishDatabaseRotation carries out a journal that a killed program left.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"
#include "scan/list_format.h"

namespace px {

class FileSystem;
struct UserInterface;

constexpr std::string_view kDatabaseFile = "PX_DATABASE.dat";
constexpr std::string_view kRotationJournal = "PX_ROTATION.dat";
// A hard link to the newest list of a drive while a Send is unfinished: what that Send sent.
constexpr std::string_view kSendBaseName = "PX_SENDBASE.";
constexpr size_t kStampLength = 19;

// The set the compare uses: the one the user chose, or 1 when that is out of range.
int ChosenDatabaseSet(int chosen);

std::string FormatDatabaseStamp(const LocalTime& t);

// Pushes the current time in as line 1; the old line 3 is dropped.
void StampDatabaseSets(FileSystem& files, UserInterface& ui, const std::string& programFolder);

// Makes a finished scan the newest set. Each drive of `drives` has its new list in "TEMPLIST." +
// X: its generations shift by one ("-3" is dropped, "-2" becomes "-3", ..., the new list becomes
// "FILELIST." + X; a generation that did not exist leaves none behind), and the stamps move on
// as StampDatabaseSets moves them. A failure ends the program (FatalFileError); the journal
// then lets the next start finish the step.
void RotateDatabaseSets(FileSystem& files, UserInterface& ui, const std::string& programFolder,
                        std::string_view drives);

// Run before anything reads or writes the sets (at start, and before every scan). Carries out a
// step whose journal exists (each rename is made once, however often this runs); without a
// journal, removes the new lists ("TEMPLIST." + X) of a scan that was killed before its step, so
// the generations and stamps are as the last finished scan left them. A damaged journal is
// reported and removed with those new lists: the sets may then be out of step, and the message
// says so.
void FinishDatabaseRotation(FileSystem& files, UserInterface& ui, const std::string& programFolder);

// What the "Select Database Set" dialog shows: the three labels, which can be chosen, and the
// current set. A missing file is created empty; unreadable lines count as blank.
struct DatabaseSetChoices {
  std::array<std::string, 3> labels;
  std::array<bool, 3> enabled{};
  int selected = 1;
};
DatabaseSetChoices ReadDatabaseSetChoices(FileSystem& files, UserInterface& ui,
                                          const std::string& programFolder, int current);

// A click on choice n (1-3): sets `current` when the choice is enabled.
void ChooseDatabaseSet(const DatabaseSetChoices& choices, int n, int* current);

}  // namespace px

namespace px {

// What this computer's newest database set says of one file: whether the file changed here since
// the scan of the last Send. Receive asks it before it replaces a file, so that a local edit that
// was never sent is not overwritten without a question. Folders are looked up in list order, so
// a Receive walking its folders in path order reads each list once.
struct DatabaseLookup {
  std::string listPath;  // the list being read
  bool opened = false;
  bool readable = false;  // opened, and no damage met so far
  FileListReader reader;
  bool hasFolder = false;     // the reader stands on a folder header
  bool folderLoaded = false;  // `lines` holds the lines of `folder`
  std::string folder;
  std::string lines;  // that folder's file lines, each ending in "\n"
};

enum class DatabaseAnswer { NoDatabase, NotListed, Same, Different };

// Compares the file `name` in `folder` (a drive-letter path, with or without its trailing "\")
// of size `size` and last-write time `time` with its line in the list at `listPath`. NoDatabase
// when that list cannot be read; names and folders match under a-z folding, as the lists order
// them.
DatabaseAnswer CompareWithListed(FileSystem& files, DatabaseLookup& lookup,
                                 const std::string& listPath, std::string_view folder,
                                 std::string_view name, int64_t size, const LocalTime& time);

// An item of a Send's list that the user left out for this time only ("Exclude Now"): the
// folder's path and the item's file line as listed (for a deletion, the database's line).
struct HeldBackItem {
  char kind = 0;  // kCreatedMark, kUpdatedMark or kDeletedMark
  std::string folder;
  std::string line;
};

// After a Send: the newest database set ("FILELIST." + X, the Send's scan) takes back what the
// compared set `set` said of the held-back files (a created file is dropped, an updated one gets
// its old line, a deleted one is listed again), so that the next Send offers them again while
// they still differ. Written beside and renamed over the list; a list that cannot be read whole
// or written is left as it is (the items are then not offered again), without a message.
void KeepOldStateOf(FileSystem& files, const std::string& programFolder, int set,
                    const std::vector<HeldBackItem>& items);

}  // namespace px
