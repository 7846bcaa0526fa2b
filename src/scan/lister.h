// The folder lister: the only way the program reads directories. ListFolder reads the entries of
// one folder into the caller's array, filtered by attributes and bounded by a capacity;
// ListFolderTree collects every folder of one drive breadth-first, staying on the filesystem of
// the drive's root and never following links. Nothing is allocated per entry.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/system_info.h"

namespace px {

struct UserInterface;

constexpr int64_t kListCapBytes = 50331648;   // 48 MiB
constexpr int32_t kMaxListCapacity = 181702;  // kListCapBytes / kListEntryBytes
constexpr size_t kMaxPathField = 255;

// One directory entry. In a folder list the name is the folder's full drive-letter path.
// Plain fields only: a scan allocates room for up to 181702 of them at once, uninitialised, and
// only the slots it fills are ever touched.
struct DirEntry {
  int64_t size;
  LocalTime lastWrite;
  uint16_t attributes;  // kAttr* of platform/files.h
  uint16_t nameLength;
  char name[kMaxPathField + 1];
  std::string_view Name() const { return {name, nameLength}; }
};

// Which entries a listing accepts, by their attribute bits.
struct EntryFilter {
  bool includePlain = false;  // also enables the file-limit report
  bool includeArchive = false;
  bool includeReadOnly = false;
  bool includeHidden = false;
  bool includeSystem = false;
  bool foldersOnly = false;
  bool includeVolumeLabel = false;
};

// Names the list formats cannot carry, left out of a scan: how many, and the first one's path.
struct ListOmissions {
  int64_t count = 0;
  std::string first;
  void Note(std::string_view folder, std::string_view name);
};

// The files met while ListFolderTree reads each folder for its subfolders, kept so that a scan
// reads every folder once. They are kept in `spill`, a scratch file, not in memory, so that what
// a scan holds does not grow with the number of files. The records of folder slot i are the
// bytes [folders[i].offset, + folders[i].bytes) of the spill when folders[i].complete; each is a
// CachedFile and then its name. Folders whose records are not all there (no spill, a write that
// failed, more than byteBudget bytes) are listed again with ListFolder.
struct FileCache {
  struct CachedFile {
    int64_t size;
    LocalTime lastWrite;
    uint16_t attributes;
    uint16_t nameLength;
  };
  struct Range {
    uint64_t offset = 0;
    uint32_t bytes = 0;
    bool complete = false;
  };
  EntryFilter filter;    // which files to keep
  int32_t capacity = 0;  // files kept per folder at most (the file limit)
  size_t byteBudget = 0;
  File* spill = nullptr;       // none: nothing is kept
  uint64_t written = 0;        // bytes of the spill written so far
  std::string pending;         // records not written yet; they follow `written`
  std::vector<Range> folders;  // by folder slot
  bool full = false;
  // While one folder is listed:
  int32_t folderCount = 0;
  bool limitHit = false;
  bool cut = false;         // the listing stopped before the end of the folder, or failed
  ListOmissions omissions;  // of this folder's files, kept only if the folder is complete
};

// Writes the records kept so far to the spill; a failed write leaves every folder not written
// whole to be listed again.
void FlushFileCache(FileCache& cache);

// The records of folder slot `slot` into `records`, as ListFolder would have stored them; false
// when the cache has not got them all (the folder must be listed).
bool CachedFolderFiles(FileCache& cache, int32_t slot, std::string& scratch, DirEntry* records,
                       int32_t* count);

// True when `name` can stand in a list or record: 1 to 255 bytes, no "\" "<" ">" "|" "*", no
// control character, no trailing blank.
bool NameFitsLists(std::string_view name);

// Bytes one entry costs in the arrays of a scan: the record and its sort index.
constexpr int64_t kListEntryBytes = 277;

// Entries the arrays of one scan may hold: min(half available physical + half available page
// file, half available virtual), capped at byteCap, divided by kListEntryBytes.
int32_t ComputeListCapacity(const MemoryStatus& m, int64_t byteCap);

// What ListFolder is asked for.
struct ListOptions {
  EntryFilter filter;
  int32_t capacity = 0;  // entries stored at most; kExistenceProbe tests one path
  uint64_t device = 0;   // when not 0, folders on another filesystem are left out
  // When given, names the lists cannot carry are left out and noted here.
  ListOmissions* omissions = nullptr;
  // When given, files that its filter accepts are also kept there (for ListFolderTree).
  FileCache* files = nullptr;
  // When given, counts the files and folders left out only because their names begin with "."
  // (neither accepted nor kept, while `filter` leaves hidden entries out).
  int64_t* hiddenLeftOut = nullptr;
};

// A capacity of 1 serves callers that only ask whether one path exists; it never reports the
// file limit.
constexpr int32_t kExistenceProbe = 1;

// The suffix that makes a folder path the pattern of all its entries.
constexpr std::string_view kAllEntries = "\\*.*";

struct ListResult {
  int32_t count = 0;  // entries stored, from the first slot on
  // False when the folder exists but could not be read whole (no read or search permission, an
  // I/O error): the entries stored are then not all there are. A missing folder is readable and
  // empty.
  bool readable = true;
};

// Lists the entries matching `pattern` (a folder path + kAllEntries, or the path of one entry;
// the last part may hold * and ?) into entries[0..count), at most options.capacity, in the order
// the directory gives them. Shows the file limit when the array fills (capacity > 1, plain
// files included).
ListResult ListFolder(FileSystem& files, UserInterface& ui, std::string_view pattern,
                      DirEntry* entries, const ListOptions& options);

struct TreeResult {
  int32_t count = 0;  // folders in the list, the root included
  // Files and folders met in the folders read that were left out for their hidden names (a
  // hidden folder counts once, whatever it holds).
  int64_t hiddenLeftOut = 0;
  // Slots of folders that could not be read: what lies in them is unknown (nothing of it is in
  // the list). Slot 0 is the root: the drive could not be read.
  std::vector<int32_t> unreadable;
};

// What a tree walk takes beyond the lister's own rules.
struct TreeChoices {
  bool includeHidden = false;  // folders whose names begin with "." are walked too
  // Full paths of folders left out with everything below them.
  std::vector<std::string> leaveOut;
};

// The full paths of the folders of one tree walk, packed one after another: a scan holds all of
// them at once, so each costs its path and four bytes.
struct FolderList {
  std::string paths;
  std::vector<uint32_t> ends;  // of path i in `paths`
  int32_t size() const { return int32_t(ends.size()); }
  std::string_view Path(int32_t i) const {
    uint32_t begin = i == 0 ? 0 : ends[size_t(i) - 1];
    return {paths.data() + begin, ends[size_t(i)] - begin};
  }
  void Add(std::string_view path) {
    paths.append(path);
    ends.push_back(uint32_t(paths.size()));
  }
  void Clear() {
    paths.clear();
    ends.clear();
  }
};

// The folder list of `drive` into `folders` (emptied first): the root ("C:") first, then
// breadth-first, every path in full, at most `capacity`. The walk stays on the filesystem the root
// resolves to and never follows links. Folders whose names begin with "." are left out with
// everything below them (unless `choices` takes them), as are folders on another filesystem,
// folders whose path would not fit its 255-byte field, and of folder names equal under case folding
// all but the first in byte order (noted in `omissions` when given). With `cache`, the files of
// every folder read are kept there as well, and a folder with more files than cache->capacity is
// reported with ReportFileLimit. `choices` may walk hidden folders as well and leave out some
// folders. `scratch` has room for `capacity` entries; one folder's subfolders are listed there.
TreeResult ListFolderTree(FileSystem& files, UserInterface& ui, char drive, int32_t capacity,
                          DirEntry* scratch, FolderList& folders,
                          ListOmissions* omissions = nullptr, FileCache* cache = nullptr,
                          const TreeChoices& choices = {});

void ReportFileLimit(UserInterface& ui, int32_t capacity, std::string_view pattern);
void ReportFolderLimit(UserInterface& ui, int32_t capacity);

}  // namespace px
