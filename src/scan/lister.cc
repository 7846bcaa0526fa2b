#include "scan/lister.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "scan/list_format.h"

namespace px {

void ListOmissions::Note(std::string_view folder, std::string_view name) {
  if (count++ == 0) first = JoinPath(folder, name);
}

bool NameFitsLists(std::string_view name) {
  // UTF-8 names of exFAT or NTFS can be longer than 255 bytes.
  if (name.empty() || name.size() > kMaxPathField || name.back() == ' ') return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || c == '\\' || c == '<' || c == '>' || c == '|' || c == '*')
      return false;
  }
  return true;
}

int32_t ComputeListCapacity(const MemoryStatus& m, int64_t byteCap) {
  int64_t halfVirtual = m.availableVirtual / 2;
  int64_t halfPhysical = m.availablePhysical / 2;
  int64_t halfPageFile = m.availablePageFile / 2;
  int64_t budget = std::min(halfPhysical + halfPageFile, halfVirtual);
  if (budget > byteCap) budget = byteCap;
  int64_t capacity = budget / kListEntryBytes;
  return capacity > 0 ? int32_t(capacity) : 0;
}

namespace {

// Windows wildcard matching of one name: * any run, ? any one character, letters a-z/A-Z equal.
bool MatchWildcard(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || UpperAZ(pattern[p]) == UpperAZ(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '.')) ++p;
  return p == pattern.size();
}

bool MatchesEverything(std::string_view pattern) { return pattern == "*.*" || pattern == "*"; }

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

uint16_t AttributesFromKind(EntryKind kind, std::string_view name) {
  uint16_t a = 0;
  if (!name.empty() && name[0] == '.') a |= kAttrHidden;
  if (kind == EntryKind::Folder) a |= kAttrFolder;
  if (kind == EntryKind::File) a |= kAttrArchive;
  if (kind == EntryKind::Other) a |= kAttrSystem;
  return a;
}

// The attribute test of a listing; `attributes` complete.
bool Accepts(const EntryFilter& f, uint16_t a, std::string_view name) {
  bool folder = (a & kAttrFolder) != 0;
  if (folder && !name.empty() && name[0] == '.' && !f.includeHidden) return false;
  if (f.foldersOnly) return folder;
  if (a == 0 && !f.includePlain) return false;
  if ((a & kAttrArchive) && !f.includeArchive) return false;
  if ((a & kAttrReadOnly) && !f.includeReadOnly) return false;
  if ((a & kAttrHidden) && !f.includeHidden) return false;
  if ((a & kAttrSystem) && !f.includeSystem) return false;
  if (folder) return false;
  if ((a & kAttrVolumeLabel) && !f.includeVolumeLabel) return false;
  return true;
}

// Whether an entry can be rejected from what the directory alone tells (no stat needed).
bool RejectedBeforeStat(const EntryFilter& f, EntryKind kind, std::string_view name) {
  if (kind == EntryKind::Unknown) return false;
  uint16_t a = AttributesFromKind(kind, name);
  if (f.foldersOnly) return kind != EntryKind::Folder || (name[0] == '.' && !f.includeHidden);
  // Read-only is not known yet, so only the tests that cannot depend on it.
  if ((a & kAttrHidden) && !f.includeHidden) return true;
  if ((a & kAttrSystem) && !f.includeSystem) return true;
  if ((a & kAttrArchive) && !f.includeArchive) return true;
  return (a & kAttrFolder) != 0;
}

// A file or folder left out for its name alone; links and other system entries never count.
bool IsHiddenItem(const RawEntry& raw, const EntryInfo& info) {
  if (raw.name.empty() || raw.name[0] != '.') return false;
  if (raw.kind == EntryKind::File || raw.kind == EntryKind::Folder) return true;
  return raw.kind == EntryKind::Unknown && (info.attributes & (kAttrFolder | kAttrArchive)) != 0;
}

void StoreName(DirEntry& e, std::string_view name) {
  size_t n = std::min(name.size(), kMaxPathField);
  memcpy(e.name, name.data(), n);
  e.name[n] = '\0';
  e.nameLength = uint16_t(n);
}

// Whether the listing accepts the entry under `filter`; reads its attributes into `info` only
// when it must. kIoOk with *accepted set, or why the entry could not be looked at (an entry gone
// since the folder was read is kIoNotFound).
IoStatus AcceptEntry(DirectoryReader& reader, const RawEntry& raw, const EntryFilter& filter,
                     uint64_t device, EntryInfo* info, bool* accepted) {
  *accepted = false;
  if (RejectedBeforeStat(filter, raw.kind, raw.name)) return kIoOk;
  if (!filter.foldersOnly || device != 0 || raw.kind == EntryKind::Unknown) {
    if (IoStatus st = reader.Stat(raw, info)) return st;
  } else {
    info->size = 0;
    info->attributes = AttributesFromKind(raw.kind, raw.name);
  }
  if (!Accepts(filter, info->attributes, raw.name)) return kIoOk;
  *accepted = device == 0 || !(info->attributes & kAttrFolder) || info->device == device;
  return kIoOk;
}

constexpr size_t kSpillBlock = 1 << 18;

void KeepFile(FileCache& cache, std::string_view folder, std::string_view name,
              const EntryInfo& info) {
  if (cache.full || cache.limitHit || cache.spill == nullptr) return;
  if (!NameFitsLists(name) || info.size > kMaxListedSize) {
    cache.omissions.Note(folder, name);
    return;
  }
  FileCache::CachedFile f{};  // zeroed padding: the bytes go to a file
  f.size = info.size;
  f.lastWrite = info.lastWriteLocal;
  f.attributes = info.attributes;
  f.nameLength = uint16_t(name.size());
  if (cache.written + cache.pending.size() + sizeof f + name.size() > cache.byteBudget) {
    cache.full = true;
    return;
  }
  cache.pending.append(reinterpret_cast<const char*>(&f), sizeof f);
  cache.pending.append(name);
  if (++cache.folderCount >= cache.capacity) cache.limitHit = true;
}

// The one-entry form of a listing: the pattern names one file or folder.
ListResult ListOneEntry(FileSystem& files, UserInterface& ui, const std::string& path,
                        DirEntry* entries, const ListOptions& options) {
  ListResult result;
  std::string host;
  EntryInfo info;
  if (files.Resolve(path, &host) != kIoOk || files.Stat(host, &info) != kIoOk) return result;
  PumpMessages(ui);
  std::string_view name = host;
  name = name.substr(name.rfind('/') + 1);
  if (!Accepts(options.filter, info.attributes, name)) return result;
  if (options.device != 0 && (info.attributes & kAttrFolder) && info.device != options.device)
    return result;
  DirEntry& e = entries[0];
  e.size = info.size;
  e.lastWrite = info.lastWriteLocal;
  e.attributes = info.attributes;
  StoreName(e, name);
  result.count = 1;
  return result;
}

}  // namespace

ListResult ListFolder(FileSystem& files, UserInterface& ui, std::string_view pattern,
                      DirEntry* entries, const ListOptions& options) {
  ListResult result;
  const int32_t capacity = options.capacity;
  FileCache* cache = options.files;
  if (capacity <= 0) return result;
  size_t slash = pattern.rfind('\\');
  std::string folder(slash == std::string_view::npos ? std::string_view()
                                                     : pattern.substr(0, slash));
  std::string_view wildcard = pattern.substr(slash == std::string_view::npos ? 0 : slash + 1);
  if (!HasWildcard(wildcard))
    return ListOneEntry(files, ui, std::string(pattern), entries, options);
  std::unique_ptr<DirectoryReader> reader;
  if (IoStatus st = files.OpenDirectory(folder, &reader)) {
    // A folder that is not there is empty; one that is there but cannot be opened is not.
    result.readable = st == kIoNotFound;
    if (cache != nullptr && !result.readable) cache->cut = true;
    return result;
  }
  bool everything = MatchesEverything(wildcard);
  RawEntry raw;
  EntryInfo info;
  while (reader->Next(&raw)) {
    PumpMessages(ui);
    std::string_view name = raw.name;
    if (!everything && !MatchWildcard(wildcard, name)) continue;
    bool accepted = false, kept = false;
    IoStatus st = AcceptEntry(*reader, raw, options.filter, options.device, &info, &accepted);
    if (st == kIoOk && !accepted && cache != nullptr)
      st = AcceptEntry(*reader, raw, cache->filter, 0, &info, &kept);
    if (st == kIoNotFound) continue;  // gone since the folder was read
    if (st != kIoOk) {
      // No search permission, or an I/O error: what the folder holds is not known.
      result.readable = false;
      break;
    }
    if (!accepted) {
      if (kept) {
        KeepFile(*cache, folder, name, info);
      } else if (options.hiddenLeftOut != nullptr && !options.filter.includeHidden &&
                 IsHiddenItem(raw, info)) {
        ++*options.hiddenLeftOut;
      }
      continue;
    }
    if (options.omissions != nullptr && (!NameFitsLists(name) || info.size > kMaxListedSize)) {
      options.omissions->Note(folder, name);
      continue;
    }
    DirEntry& e = entries[result.count];
    e.size = info.size;
    e.lastWrite = info.lastWriteLocal;
    e.attributes = info.attributes;
    StoreName(e, name);
    if (++result.count >= capacity) {
      if (capacity > kExistenceProbe && options.filter.includePlain)
        ReportFileLimit(ui, capacity, TrimRight(pattern));
      if (cache != nullptr) cache->cut = true;
      return result;
    }
  }
  if (result.readable && reader->Failure() != kIoOk) result.readable = false;
  if (cache != nullptr && !result.readable) cache->cut = true;
  return result;
}

namespace {

// Orders names of one folder in list order, ties (names equal under case folding) by bytes, so
// that of such a group the first in byte order comes first.
bool NameBefore(std::string_view a, std::string_view b) {
  int c = CompareNames(a, b);
  return c != 0 ? c < 0 : a < b;
}

// Leaves out, of the folders found in one parent (slots first..first+n), those whose full path
// would not fit its field and all but the first in byte order of names equal under folding; turns
// the others into full paths. Returns how many remain, packed from `first`.
int32_t AdmitSubfolders(DirEntry* folders, int32_t first, int32_t n, std::string_view parent,
                        std::vector<int32_t>& order, ListOmissions* omissions,
                        std::string& scratch) {
  order.clear();
  for (int32_t i = 0; i < n; ++i) order.push_back(first + i);
  std::sort(order.begin(), order.end(),
            [&](int32_t a, int32_t b) { return NameBefore(folders[a].Name(), folders[b].Name()); });
  // Rejected slots get nameLength 0, then the rest is packed.
  std::string previousName;
  for (int32_t slot : order) {
    DirEntry& e = folders[slot];
    std::string_view name = e.Name();
    bool duplicate = !previousName.empty() && CompareNames(previousName, name) == 0;
    bool fits = parent.size() + 1 + name.size() <= kMaxPathField;
    if (duplicate || !fits) {
      if (omissions != nullptr) omissions->Note(parent, name);
      e.nameLength = 0;
      continue;
    }
    previousName.assign(name);
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    DirEntry& e = folders[first + i];
    if (e.nameLength == 0) continue;
    scratch.assign(parent);
    scratch += '\\';
    scratch.append(e.Name());
    DirEntry& target = folders[first + kept];
    if (&target != &e) target = e;
    StoreName(target, scratch);
    ++kept;
  }
  return kept;
}

// Drops the folder whose full path is `path` from slots first..first+n; returns how many remain.
int32_t LeaveOut(DirEntry* folders, int32_t first, int32_t n, std::string_view path) {
  for (int32_t i = first; i < first + n; ++i) {
    if (folders[i].Name() != path) continue;
    for (int32_t k = i + 1; k < first + n; ++k) folders[k - 1] = folders[k];
    return n - 1;
  }
  return n;
}

uint64_t CacheEnd(const FileCache& cache) { return cache.written + cache.pending.size(); }

void BeginCachedFolder(FileCache& cache, int32_t slot) {
  if (cache.folders.size() <= size_t(slot)) cache.folders.resize(size_t(slot) + 1);
  cache.folders[size_t(slot)].offset = CacheEnd(cache);
  cache.folderCount = 0;
  cache.limitHit = false;
  cache.cut = false;
  cache.omissions = ListOmissions{};
}

void EndCachedFolder(UserInterface& ui, FileCache& cache, int32_t slot, const std::string& pattern,
                     ListOmissions* omissions) {
  FileCache::Range& range = cache.folders[size_t(slot)];
  range.complete = cache.spill != nullptr && !cache.full && !cache.cut;
  if (!range.complete) {
    // Listed again later, all of it: what was kept of it is dropped.
    if (range.offset >= cache.written) {
      size_t keep = size_t(range.offset - cache.written);
      if (keep < cache.pending.size()) cache.pending.resize(keep);
    } else if (cache.spill != nullptr && cache.spill->Seek(int64_t(range.offset)) == kIoOk) {
      cache.written = range.offset;
      cache.pending.clear();
    } else {
      cache.full = true;
    }
    return;
  }
  range.bytes = uint32_t(CacheEnd(cache) - range.offset);
  if (cache.pending.size() >= kSpillBlock) FlushFileCache(cache);
  if (omissions != nullptr && cache.omissions.count > 0) {
    if (omissions->count == 0) omissions->first = cache.omissions.first;
    omissions->count += cache.omissions.count;
  }
  if (cache.limitHit && cache.capacity > 1) ReportFileLimit(ui, cache.capacity, pattern);
}

}  // namespace

void FlushFileCache(FileCache& cache) {
  if (cache.spill == nullptr || cache.pending.empty()) return;
  if (cache.spill->Write(cache.pending.data(), cache.pending.size()) == kIoOk) {
    cache.written += cache.pending.size();
  } else {
    // Folders whose records were not written whole are listed again; nothing more is kept.
    cache.full = true;
  }
  cache.pending.clear();
}

bool CachedFolderFiles(FileCache& cache, int32_t slot, std::string& scratch, DirEntry* records,
                       int32_t* count) {
  if (size_t(slot) >= cache.folders.size() || cache.spill == nullptr) return false;
  const FileCache::Range& range = cache.folders[size_t(slot)];
  if (!range.complete || range.offset + range.bytes > cache.written) return false;
  scratch.resize(range.bytes);
  if (cache.spill->Seek(int64_t(range.offset)) != kIoOk) return false;
  for (size_t done = 0; done < scratch.size();) {
    size_t got = 0;
    if (cache.spill->Read(scratch.data() + done, scratch.size() - done, &got) != kIoOk || got == 0)
      return false;
    done += got;
  }
  int32_t n = 0;
  for (size_t at = 0; at < scratch.size(); ++n) {
    FileCache::CachedFile f;
    if (scratch.size() - at < sizeof f) return false;
    memcpy(&f, scratch.data() + at, sizeof f);
    at += sizeof f;
    if (f.nameLength > kMaxPathField || scratch.size() - at < f.nameLength) return false;
    DirEntry& e = records[n];
    e.size = f.size;
    e.lastWrite = f.lastWrite;
    e.attributes = f.attributes;
    e.nameLength = f.nameLength;
    memcpy(e.name, scratch.data() + at, f.nameLength);
    e.name[f.nameLength] = '\0';
    at += f.nameLength;
  }
  *count = n;
  return true;
}

TreeResult ListFolderTree(FileSystem& files, UserInterface& ui, char drive, int32_t capacity,
                          DirEntry* scratch, FolderList& folders, ListOmissions* omissions,
                          FileCache* cache, const TreeChoices& choices) {
  TreeResult result;
  folders.Clear();
  if (capacity <= 0) return result;
  const char root[2] = {UpperAZ(drive), ':'};
  folders.Add({root, 2});
  result.count = 1;

  ListOptions options;
  options.filter.foldersOnly = true;
  options.filter.includeHidden = choices.includeHidden;
  options.hiddenLeftOut = &result.hiddenLeftOut;
  options.omissions = omissions;
  options.files = cache;
  // The filesystem of what the root resolves to: a root bound to a link to another disk is
  // walked on that disk. A root that does not resolve cannot be read.
  if (DriveRootDevice(files.Drives(), files.Env(), drive, &options.device) != kIoOk) {
    result.unreadable.push_back(0);
    return result;
  }

  std::vector<int32_t> order;
  std::string pattern, path, parent;
  int32_t levelBegin = 0;
  int32_t levelEnd = 1;
  while (levelBegin < levelEnd) {
    for (int32_t i = levelBegin; i < levelEnd; ++i) {
      if (StopRequested(ui)) return result;  // the caller drops what was found
      int32_t room = capacity - result.count;
      if (room <= 0) {
        ReportFolderLimit(ui, capacity);
        return result;
      }
      parent.assign(folders.Path(i));
      pattern.assign(parent);
      pattern += kAllEntries;
      if (cache != nullptr) BeginCachedFolder(*cache, i);
      options.capacity = room;
      ListResult listed = ListFolder(files, ui, pattern, scratch, options);
      if (cache != nullptr) EndCachedFolder(ui, *cache, i, pattern, omissions);
      if (!listed.readable) {
        // What was read of it is dropped with the rest: the caller stands in for all of it.
        result.unreadable.push_back(i);
        continue;
      }
      // Filled to the capacity: the list is full even when some of what was read is left out.
      bool full = listed.count == room;
      int32_t found = AdmitSubfolders(scratch, 0, listed.count, parent, order, omissions, path);
      for (const std::string& out : choices.leaveOut) found = LeaveOut(scratch, 0, found, out);
      for (int32_t k = 0; k < found; ++k) {
        folders.Add(scratch[k].Name());
        SetStatusCounter(ui, ++result.count);
      }
      ProgressFolder(ui, parent, 0);
      if (full) {
        ReportFolderLimit(ui, capacity);
        return result;
      }
    }
    levelBegin = levelEnd;
    levelEnd = result.count;
  }
  return result;
}

namespace {
constexpr char kMaxAllowed[] = "There are more than the maximum allowed";
constexpr int kMaxAllowedWidth = 7;  // the figure is right-aligned in 7 columns
constexpr char kVirtualMemoryHelp[] =
    "close other programs to free memory, or delete unneeded files from disk to allow more "
    "virtual memory. See the help of your system to configure swap space";

void ShowLimit(UserInterface& ui, const std::string& text) {
  ShowMessage(ui, Owner::DataPane, "Error", text, "X", "O", 1);
}
}  // namespace

void ReportFileLimit(UserInterface& ui, int32_t capacity, std::string_view pattern) {
  std::string text;
  if (capacity >= kMaxListCapacity) {
    text = kMaxAllowed + RightAligned(kMaxListCapacity, kMaxAllowedWidth) + " files in folder " +
           std::string(TrimRight(pattern)) +
           " . Some files were ignored. To avoid this error in the future, delete unneeded files "
           "from the folder.";
  } else {
    text = "Some files were ignored in folder " + std::string(TrimRight(pattern)) +
           " because memory is low. To avoid this error in the future, delete unneeded files, or " +
           kVirtualMemoryHelp;
  }
  ShowLimit(ui, text);
}

void ReportFolderLimit(UserInterface& ui, int32_t capacity) {
  std::string text;
  if (capacity >= kMaxListCapacity) {
    text = kMaxAllowed + RightAligned(kMaxListCapacity, kMaxAllowedWidth) +
           " folders on the disk. Some folders were ignored. To avoid this error in the future, "
           "delete unneeded folders from the disk.";
  } else {
    text = std::string(
               "Some folders were ignored because memory is low. To avoid this error in the "
               "future, delete unneeded folders, or ") +
           kVirtualMemoryHelp;
  }
  ShowLimit(ui, text);
}

}  // namespace px
