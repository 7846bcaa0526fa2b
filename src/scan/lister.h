// The folder lister: the only way the program reads directories. ListFolder reads the entries of
// one folder into the caller's array, filtered by attributes and bounded by a capacity;
// ListFolderTree collects every folder of one drive breadth-first, staying on the filesystem of
// the drive's root and never following links. Nothing is allocated per entry.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"

namespace px {

struct Context;

constexpr int64_t kListCapBytes = 50331648;   // 48 MiB
constexpr int32_t kMaxListCapacity = 181702;  // kListCapBytes / 277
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

struct EntryFilter {
  bool includePlain = false;  // also enables the file-limit report
  bool includeArchive = false;
  bool includeReadOnly = false;
  bool includeHidden = false;
  bool includeSystem = false;
  bool foldersOnly = false;
  bool includeVolumeLabel = false;
  uint64_t device = 0;  // when not 0, folders on another filesystem are left out
};

// Names the list formats cannot carry, left out of a scan: how many, and the first one's path.
struct ListOmissions {
  int64_t count = 0;
  std::string first;
  void Note(std::string_view folder, std::string_view name);
};

// The files met while ListFolderTree reads each folder for its subfolders, kept so that a scan
// reads every folder once. Files of folder slot i are files[folders[i].begin, folders[i].end)
// when folders[i].complete. Caching stops for good once the records would exceed byteBudget;
// folders not completely cached are then listed again with ListFolder.
struct FileCache {
  struct File {
    int64_t size;
    LocalTime lastWrite;
    uint16_t attributes;
    uint16_t nameLength;
    uint32_t nameOffset;  // into `names`
  };
  struct Range {
    uint32_t begin = 0;
    uint32_t end = 0;
    bool complete = false;
  };
  EntryFilter filter;    // which files to keep
  int32_t capacity = 0;  // files kept per folder at most (the file limit)
  size_t byteBudget = 0;
  std::vector<File> files;
  std::string names;
  std::vector<Range> folders;  // by folder slot
  bool full = false;
  // While one folder is listed:
  int32_t folderCount = 0;
  bool limitHit = false;
  bool cut = false;         // the listing stopped before the end of the folder
  ListOmissions omissions;  // of this folder's files, kept only if the folder is complete
  std::string_view Name(const File& f) const { return {names.data() + f.nameOffset, f.nameLength}; }
};

// True when `name` can stand in a list or record: 1 to 255 bytes, no "\" "<" ">" "|" "*", no
// control character, no trailing blank.
bool NameFitsLists(std::string_view name);

// Entries the arrays of one scan may hold: min(half available physical + half available page
// file, half available virtual), capped at byteCap, divided by 277.
int32_t ComputeListCapacity(Context& ctx, int64_t byteCap);

// Lists the entries matching `pattern` (a folder path + "\*.*", or the path of one entry; the
// last part may hold * and ?) into entries[0..*count), at most `capacity`, in the order the
// directory gives them. A folder that cannot be read gives 0 entries and no message. Entries
// whose names do not fit the lists are left out and noted in `omissions` when it is given.
// With `files`, files that its filter accepts are also kept there (for ListFolderTree).
void ListFolder(Context& ctx, std::string_view pattern, DirEntry* entries, int32_t capacity,
                int32_t* count, const EntryFilter& filter, ListOmissions* omissions = nullptr,
                FileCache* files = nullptr);

// The folder list of `drive`: the root ("C:") first, then breadth-first, every path in full.
// Folders whose names begin with "." are left out with everything below them, as are folders on
// another filesystem, folders whose path would not fit its 255-byte field, and of folder names
// equal under case folding all but the first in byte order (noted in `omissions`).
// With `files`, the files of every folder read are kept there as well, and a folder with more
// files than files->capacity is reported with ReportFileLimit.
void ListFolderTree(Context& ctx, char drive, int32_t capacity, DirEntry* folders, int32_t* count,
                    ListOmissions* omissions = nullptr, FileCache* files = nullptr);

void ReportFileLimit(Context& ctx, int32_t capacity, std::string_view pattern);
void ReportFolderLimit(Context& ctx, int32_t capacity);

}  // namespace px
