// The received-changes list: every file that Receive wrote or deleted, with its date and time,
// so that the next Send does not send the change back. Two files in the program folder:
//
// "XinList.dat": one line per entry, CR LF, in the order of the changes:
//     SSMMHHDDMMYYYY + full path, a-z upper-cased, trailing blanks removed, at most 256 bytes.
//     (17 February 2003 21:56:03, C:\Docs\a.txt -> "03562117022003C:\DOCS\A.TXT")
// "XinList.num": one line, the number of entries counted while appending, right-aligned in 7.
//
// Readers count the entries themselves: every whole line of "XinList.dat" (ending in its line
// end) is one. "XinList.num" is written only when a Receive reaches its end, so after a Receive
// that was killed it counts too few; a line cut off by the kill is no entry. Lookups read the
// entries into a hash of their 270-byte keys (14 digits and the blank-padded path), answering
// exactly as a linear search would, in constant time per query.
//
// Beside them, one file of ours that the list's format has no room for, "PX_RECEIVED.dat": one
// line per entry as it is appended, CR LF: "W" written or "D" deleted, a blank, the size (-1
// when not known), a blank, the 14 digits of the stamp, a blank, the full path as given. A file
// that Receive wrote and that is gone at the next Send was deleted here since, and its deletion
// must travel, with the size and time of the version received; a file Receive deleted must not.
// Written with the list and removed with it; a line cut off by a kill is skipped.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "lists/received_changes_table.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace px {

struct UserInterface;

// Where the received-changes list of this computer lives and who hears of its failures: the
// program folder's files, the user interface, and the run's state of the list.
struct ReceivedChangesFiles {
  FileSystem& files;
  UserInterface& ui;
  ReceivedChanges& changes;
  std::string_view programFolder;
};

// Notes a file that Receive wrote or deleted. The first call of a run counts the entries of
// "XinList.dat" and appends after the last whole one (over a line cut off by a killed run). The
// path is upper-cased (a-z only) and cut at 256 bytes. A failed write is offered for Retry (the
// entry is written again in the same place); after Cancel the entry is not counted, and the file
// will look like this computer's own change at the next Send.
enum class ReceivedKind : char { Written = 'W', Deleted = 'D' };
constexpr std::string_view kReceivedKindsFile = "PX_RECEIVED.dat";

void AppendReceivedChange(const ReceivedChangesFiles& at, std::string_view path,
                          const LocalTime& time, int64_t size = -1,
                          ReceivedKind kind = ReceivedKind::Written);
// The same entry written where nothing need be asked: only into a list that this run already
// has open and positioned, with `line` as the scratch space. False when it was not written in
// full (AppendReceivedChange then writes it again at the same place).
bool TryAppendReceivedChange(ReceivedChanges& rc, std::string& line, std::string_view path,
                             const LocalTime& time, int64_t size = -1,
                             ReceivedKind kind = ReceivedKind::Written);
// Ends the appending of a run: closes "XinList.dat" and writes "XinList.num" anew (atomically;
// a failure is offered for Retry). Does nothing when nothing was appended in this run.
void CloseReceivedChanges(const ReceivedChangesFiles& at);
// True when the path (any case) with this time is an entry of "XinList.dat". The first call
// after a release reads the file; entries appended after that are added as they are written
// (the caller lets any other thread that appends finish first). Paths are compared up to their
// 256th byte.
bool IsReceivedChange(const ReceivedChangesFiles& at, std::string_view path, const LocalTime& time);
// A file that Receive wrote, as "PX_RECEIVED.dat" has it last.
struct ReceivedWrite {
  std::string path;
  int64_t size = -1;
  LocalTime time;
};
// The files whose last entry (paths compared a-z folded) is a write, in the order of those
// entries. A file that cannot be read counts as empty.
std::vector<ReceivedWrite> ReadReceivedWrites(const ReceivedChangesFiles& at);

// THE ENTRIES, written and read here only.
// The line of "XinList.dat" for a change (without line end): the 14 digits of the stamp and the
// path a-z upper-cased, cut at 256 bytes, trailing blanks removed.
void AppendReceivedEntry(std::string& out, const LocalTime& time, std::string_view path);
// The lookup key of a line of "XinList.dat" (without line end): its first 270 bytes,
// blank-padded to 270.
std::string ReceivedKey(std::string_view entry);
// A line of "PX_RECEIVED.dat" (without line end). The path views the line parsed.
struct ReceivedKindLine {
  ReceivedKind kind = ReceivedKind::Written;
  int64_t size = -1;
  LocalTime time;
  std::string_view path;
};
void AppendReceivedKindLine(std::string& out, const ReceivedKindLine& line);
// False for a line that is not whole: a kind other than "W" or "D", a size that is not a
// number, a stamp that is not 14 digits, no path.
bool ParseReceivedKindLine(std::string_view line, ReceivedKindLine* entry);

// Frees the lookup table, so that the next lookup reads both files again.
void ReleaseReceivedChanges(ReceivedChanges& changes);
// Deletes "XinList.dat", "XinList.num" and "PX_RECEIVED.dat" (missing files are no error). When
// "XinList.dat" cannot be deleted, "XinList.num" is kept too, so that the count still describes the
// file.
void ClearReceivedChanges(const ReceivedChangesFiles& at);

}  // namespace px
