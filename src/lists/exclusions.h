// Exclusion, inclusion and mapping lists: "TXexcl.dat" (Send) and "RXexcl.dat" (Receive) in the
// program folder share one format. Plain text, one item per line, CR LF; a reader takes at most
// the first 600 characters of a line; a-z are upper-cased before parsing except in a mapping
// target. After leading blanks are removed: ";" starts a comment, an empty line is skipped,
// every other line is DRIVE ":\" FOLDERS "\" FILE [switches], with "*" for any drive. The file
// part NAME[.EXT] matches anything where NAME or EXT begins with "*". Switches: /S subfolders
// too, /I include, /N exclude without listing, /M TARGET map (Receive; the rest of the line is
// the target). Without /I and /N an item is a plain exclusion. At most 512 items.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lists/exclusion_table.h"
#include "platform/files.h"

namespace px {

struct Environment;
struct UserInterface;

constexpr std::string_view kSendListFile = "TXexcl.dat";
constexpr std::string_view kReceiveListFile = "RXexcl.dat";

constexpr int MatchInclude = 1;
constexpr int MatchExclude = 0;
constexpr int MatchNoList = -1;
constexpr int kMaxExclusionItems = 512;

// Opens the list file for the run, creating it empty when missing; the first query reads it.
// Items still loaded from an earlier run are released first, so the file opened is the one
// read. The caller reports a failure with ReportIoError and may retry.
IoStatus OpenExclusionList(ExclusionList& list, FileSystem& files, UserInterface& ui,
                           const std::string& path);

// Answers MatchInclude, MatchExclude or MatchNoList for the file `name` in `folderPath`. Up to
// 256 characters of the folder and 226 of the name are used (a list record's 256 columns, less
// the 30 before its name). Every item is tested in file order and the last matching item
// decides. `mappedFolder` (may be null) is set to the mapping target that applies, ending with
// "", or to empty when none applies.
//
// The first query after a release reads the list opened by OpenExclusionList (no list opened:
// no items). Each refused line is shown in an "Error" box and skipped; after 512 items the rest
// of the file is ignored after one box. A read failure other than the end of the file is
// offered for Retry (the list is read again from its start); Cancel asks whether to exit, since
// a list read only in part would silently change what is transferred.
int QueryExclusions(ExclusionList& list, std::string_view folderPath, std::string_view name,
                    std::string* mappedFolder);
// The name the Receive asks with for a folder it makes or removes: a file "?.?", so an item of
// that name (a literal "?", never a wildcard) keeps the folder out as well as "*.*" items do.
constexpr std::string_view kNewFolderProbe = "?.?";
// The same for the folder as a whole: only items whose name and extension both begin with "*"
// match it ("?" is an ordinary character).
int QueryFolderExclusions(ExclusionList& list, std::string_view folderPath,
                          std::string* mappedFolder);

// Empties the list and closes a list file not yet read, so that the next query of a run reads
// a list file again. A list that goes releases itself.
void ReleaseExclusions(ExclusionList& list);

// The lines a new list starts with, in order: the Windows folder (/usr), the System folder
// (/etc) and the program folder in drive-letter form, each followed by "\*.* /s /n", then the
// eleven fixed lines. A folder that no drive holds cannot be written as a list path, so its
// line is left out: the result then has fewer than fourteen lines.
std::vector<std::string> FillDefaultExclusions(const FileSystem& files, const Environment& env,
                                               std::string_view programFolder);

// The drive-letter form of a host folder ("/usr" -> "C:\usr" when C is bound to "/"): the
// drive whose root is the longest leading part of the folder, "X:" and the rest with "/" turned
// into "\". Empty when no drive holds the folder.
std::string DriveLetterFolder(const FileSystem& files, const Environment& env,
                              std::string_view hostFolder);

}  // namespace px
