#include "scan/drive_scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/text_io.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "scan/database_sets.h"
#include "scan/list_format.h"
#include "scan/lister.h"

namespace px {

namespace {

// Keeps the main window from closing for as long as the scan runs, also when it is left through
// EndProgram.
struct ScanInProgressFlag {
  explicit ScanInProgressFlag(bool* f) : flag(f) {
    if (flag) *flag = true;
  }
  ~ScanInProgressFlag() {
    if (flag) *flag = false;
  }
  bool* flag;
};

// The counter of the scan, ended however the scan is left.
struct ScanProgress {
  explicit ScanProgress(UserInterface& u) : ui(u) { BeginScanProgress(ui); }
  ~ScanProgress() { EndStageProgress(ui); }
  UserInterface& ui;
};

// The scan's files kept between reading a folder for its subfolders and writing its files
// (about 40 bytes a file) go to a scratch file of at most this size; the rest is read twice.
constexpr size_t kScanSpillBytes = size_t(1) << 30;

struct FreeMemory {
  void operator()(void* p) const { std::free(p); }
};

// The arrays of one scan, allocated once and reused for every drive and every folder. The
// records are left uninitialised (an aggregate of plain fields may live in malloc'd memory), so
// that only the slots a scan fills are ever touched.
struct ScanArrays {
  std::unique_ptr<DirEntry[], FreeMemory> records;
  std::unique_ptr<int32_t[], FreeMemory> index;
  int32_t capacity = 0;
  // The folder list of the current drive in the order of the tree walk (a folder's slot finds
  // its cached files), and its slots in list order.
  FolderList folders;
  std::vector<int32_t> folderSlots;
  FileCache cache;
  std::unique_ptr<File> spill;  // the cache's scratch file
  std::string cacheBytes;       // one folder's records read back
  std::string line;
  std::vector<int32_t> unreadableSlots;  // of the tree walk, sorted
};

EntryFilter FileFilter(bool includeHidden) {
  EntryFilter filter;
  filter.includePlain = true;
  filter.includeArchive = true;
  filter.includeReadOnly = true;
  filter.includeHidden = includeHidden;
  return filter;
}

bool SendsHiddenFiles(const ScanSetup& run) { return IsSet(run.settings.sendHiddenFiles); }

// The drive-letter path of the host folder `folder` when it lies below the root of `drive`
// ("" otherwise).
std::string FolderOnDrive(const ScanSetup& run, char drive, const std::string& folder) {
  const DriveMap& map = run.files.Drives();
  std::string root = DriveRoot(map, drive, run.files.Env());
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root.empty() || folder.empty()) return {};
  const size_t skip = root == "/" ? 0 : root.size();
  if (folder.size() <= skip + 1 || folder.compare(0, skip, root) != 0 || folder[skip] != '/')
    return {};
  std::string path{UpperAZ(drive), ':'};
  for (size_t i = skip; i < folder.size(); ++i) {
    if (folder[i] != '/') {
      path += folder[i];
    } else if (path.back() != '\\' && i + 1 < folder.size()) {
      path += '\\';
    }
  }
  return path;
}

void AllocateArrays(const ScanSetup& run, ScanArrays& a) {
  if (a.capacity <= 0) return;
  for (;;) {
    a.records.reset(static_cast<DirEntry*>(std::malloc(sizeof(DirEntry) * size_t(a.capacity))));
    a.index.reset(static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(a.capacity))));
    if (a.records && a.index) return;
    a.records.reset();
    a.index.reset();
    ReportIoError(run.ui, 'A', kIoNoMemory, " ", kCancelExit);
  }
}

// Opens a list file for writing; the list files have no recovery of their own.
std::unique_ptr<File> CreateListFile(const ScanSetup& run, const std::string& path) {
  std::unique_ptr<File> file;
  IoStatus st = run.files.Open(path, OpenMode::CreateTruncate, &file);
  if (st != kIoOk) FatalFileError(run.ui, 'W', st, path);
  return file;
}

// Written through to the disk before the rotation's journal can name it.
void FinishListFile(const ScanSetup& run, BufferedWriter& out, File& file,
                    const std::string& path) {
  IoStatus st = out.Flush();
  if (st == kIoOk) st = file.Flush();
  IoStatus closed = file.Close();
  if (st == kIoOk) st = closed;
  if (st != kIoOk) FatalFileError(run.ui, 'W', st, path);
}

bool DriveCanBeListed(const ScanSetup& run, char drive) {
  if (!DriveReady(run.files.Drives(), run.env, drive)) return false;
  std::unique_ptr<DirectoryReader> reader;
  return run.files.OpenDirectory(std::string(1, drive) + ":\\", &reader) == kIoOk;
}

void ReportDriveNotReady(const ScanSetup& run, char drive) {
  std::string text = "Drive ";
  text += drive;
  text +=
      " cannot be read. This drive will be skipped. Its changes will be found next time you "
      "Send Files.";
  ShowMessage(run.ui, Owner::MainWindow, " ", text, "X", "O", 1);
}

void ReportNoMemory(const ScanSetup& run, std::string_view drives) {
  std::string text =
      "There is not enough free memory to scan the Source Drives. No drive was scanned (" +
      std::string(drives) +
      "); their changes will be found next time you Send Files. Close other programs to free "
      "memory, then try again.";
  ShowMessage(run.ui, Owner::MainWindow, " ", text, "X", "O", 1);
}

// A path as a person can find it in a message: in quotes, so that blanks at its end show, and
// control characters written as \xNN.
std::string QuotedPath(std::string_view path) {
  std::string out = "\"";
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  out += '"';
  return out;
}

void ReportUnreadableFolders(const ScanSetup& run, const ListOmissions& unreadable) {
  std::string text = std::to_string(unreadable.count);
  text += unreadable.count == 1 ? " folder could not be read. What it holds is"
                                : " folders could not be read. What they hold is";
  text +=
      " taken from the previous scan, so none of it is sent as created or deleted; its changes "
      "will be found when it can be read again. The first is:";
  text += kCr;
  text += QuotedPath(unreadable.first);
  ShowMessage(run.ui, Owner::MainWindow, " ", text, "!", "O", 1);
}

void ReportOmissions(const ScanSetup& run, const ListOmissions& omissions) {
  std::string text = std::to_string(omissions.count);
  text += omissions.count == 1 ? " file or folder was" : " files or folders were";
  text +=
      " left out of the lists because the lists cannot hold them: a name with \\ < > | * or a "
      "control character, a name ending in a blank, a name that differs from another of its "
      "folder only in letter case, a path longer than 255 characters, or a file larger than "
      "99999999999 bytes. They are not sent. The first is:";
  text += kCr;
  text += QuotedPath(omissions.first);
  ShowMessage(run.ui, Owner::MainWindow, " ", text, "!", "O", 1);
}

// Sorts the folder list of one drive: a.folderSlots, the walk's slots in list order.
void SortFolders(ScanArrays& a) {
  const FolderList& folders = a.folders;
  a.folderSlots.resize(size_t(folders.size()));
  for (int32_t i = 0; i < folders.size(); ++i) a.folderSlots[size_t(i)] = i;
  std::sort(a.folderSlots.begin(), a.folderSlots.end(), [&folders](int32_t x, int32_t y) {
    return ComparePaths(folders.Path(x), folders.Path(y)) < 0;
  });
}

// The files of one folder into records[0..): from the cache when the tree walk kept them all,
// otherwise listed afresh. False when the folder could not be read.
bool FolderFiles(const ScanSetup& run, ScanArrays& a, int32_t slot, std::string_view folder,
                 std::string& pattern, ListOmissions& omissions, int32_t* found) {
  if (CachedFolderFiles(a.cache, slot, a.cacheBytes, a.records.get(), found)) return true;
  pattern.assign(folder);
  pattern += kAllEntries;
  ListOptions options;
  options.filter = FileFilter(SendsHiddenFiles(run));
  options.capacity = a.capacity;
  options.omissions = &omissions;
  ListResult listed = ListFolder(run.files, run.ui, pattern, a.records.get(), options);
  *found = listed.count;
  return listed.readable;
}

// True when `path` lies below `folder` (letters a-z/A-Z equal).
bool IsBelow(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
         EqualUpperAZ(path.substr(0, folder.size()), folder);
}

// The previous listing of the folders this scan could not read, taken from the file list the
// compare will use, so that nothing in them turns into a deletion or a creation. The old list is
// read forward once, in step with the new one (both are in folder-path order).
struct StandIns {
  std::string path;                // the old list
  std::vector<std::string> roots;  // unreadable folders: what lies below them is unknown
  FileListReader old;
  bool opened = false;
  bool available = false;
  bool positioned = false;  // `old` stands on a header not taken yet
  std::string lines;        // one folder's file lines

  bool Current(const ScanSetup& run) {
    if (!opened) {
      opened = true;
      available = old.Open(run.files, path) == kIoOk;
    }
    if (!positioned && available) positioned = available = old.NextFolder();
    return positioned;
  }
  // Takes the file lines of the folder `old` stands on into `lines`; returns how many.
  int64_t TakeFiles() {
    lines.clear();
    int64_t n = 0;
    while (old.NextFile()) {
      lines.append(old.line());
      lines += "\r\n";
      ++n;
    }
    positioned = false;
    return n;
  }
};

struct ListWriters {
  BufferedWriter& folders;  // "DIRLIST." + X
  BufferedWriter& files;    // "TEMPLIST." + X
  std::string& line;
  int64_t total = 0;
};

void WriteHeader(const ScanSetup& run, ListWriters& w, std::string_view folder, int64_t count) {
  w.folders.WriteLine(folder);
  w.line.clear();
  AppendFolderHeader(w.line, count, folder);
  w.files.WriteLine(w.line);
  w.total += count;
  SetStatusCounter(run.ui, int32_t(std::min<int64_t>(w.total, INT32_MAX)));
  ProgressFolder(run.ui, folder, count);
}

// Writes, from the old list, the folders below unreadable ones that come before `next` (all that
// are left when `next` is empty).
void WriteStandInsBefore(const ScanSetup& run, StandIns& s, ListWriters& w, std::string_view next) {
  if (s.roots.empty()) return;
  while (s.Current(run) && (next.empty() || ComparePaths(s.old.folder(), next) < 0)) {
    std::string_view folder = s.old.folder();
    bool below = std::any_of(s.roots.begin(), s.roots.end(),
                             [&](const std::string& root) { return IsBelow(folder, root); });
    int64_t n = s.TakeFiles();
    if (!below) continue;
    WriteHeader(run, w, s.old.folder(), n);
    w.files.Write(s.lines);
  }
}

// The header and file lines of an unreadable folder, as the old list has them (none when it has
// not got the folder).
void WriteStandIn(const ScanSetup& run, StandIns& s, ListWriters& w, std::string_view folder) {
  WriteStandInsBefore(run, s, w, folder);
  if (s.Current(run) && ComparePaths(s.old.folder(), folder) == 0) {
    int64_t n = s.TakeFiles();
    WriteHeader(run, w, folder, n);
    w.files.Write(s.lines);
    return;
  }
  WriteHeader(run, w, folder, 0);
}

// Lists, sorts and writes the files of every folder of the drive into the new file list, and the
// folders into the folder list.
void WriteLists(const ScanSetup& run, ScanArrays& a, StandIns& standIns, ListOmissions& omissions,
                ListOmissions& unreadable, const std::string& folderListPath,
                const std::string& fileListPath) {
  DirEntry* records = a.records.get();
  int32_t* index = a.index.get();
  std::unique_ptr<File> folderFile = CreateListFile(run, folderListPath);
  std::unique_ptr<File> fileFile = CreateListFile(run, fileListPath);
  BufferedWriter folderOut(*folderFile);
  BufferedWriter fileOut(*fileFile);
  ListWriters w{folderOut, fileOut, a.line};
  std::string pattern;
  for (int32_t slot : a.folderSlots) {
    std::string_view folder = a.folders.Path(slot);
    if (StopRequested(run.ui)) return;  // the lists are left unfinished and never rotated in
    int32_t found = 0;
    bool readable = !std::binary_search(a.unreadableSlots.begin(), a.unreadableSlots.end(), slot) &&
                    FolderFiles(run, a, slot, folder, pattern, omissions, &found);
    if (!readable) {
      if (unreadable.count++ == 0) unreadable.first.assign(folder);
      WriteStandIn(run, standIns, w, folder);
      continue;
    }
    WriteStandInsBefore(run, standIns, w, folder);
    for (int32_t i = 0; i < found; ++i) index[i] = i;
    // Ties under case folding go by bytes so that the first in byte order is the one kept.
    std::sort(index, index + found, [records](int32_t x, int32_t y) {
      int c = CompareNames(records[x].Name(), records[y].Name());
      return c != 0 ? c < 0 : records[x].Name() < records[y].Name();
    });
    int32_t kept = 0;
    for (int32_t i = 0; i < found; ++i) {
      if (kept > 0 &&
          CompareNames(records[index[kept - 1]].Name(), records[index[i]].Name()) == 0) {
        omissions.Note(folder, records[index[i]].Name());
        continue;
      }
      index[kept++] = index[i];
    }
    WriteHeader(run, w, folder, kept);
    for (int32_t i = 0; i < kept; ++i) {
      const DirEntry& e = records[index[i]];
      w.line.clear();
      AppendFileLine(w.line, e.size, e.lastWrite, e.Name());
      fileOut.WriteLine(w.line);
    }
  }
  WriteStandInsBefore(run, standIns, w, "");
  standIns.old.Close();
  FinishListFile(run, folderOut, *folderFile, folderListPath);
  FinishListFile(run, fileOut, *fileFile, fileListPath);
}

// Scans one drive into "DIRLIST." + X and "TEMPLIST." + X; false when its root cannot be read.
bool ScanDrive(const ScanSetup& run, ScanArrays& a, ListOmissions& omissions,
               ListOmissions& unreadable, const std::string& programFolder, char drive,
               int64_t* hiddenLeftOut) {
  std::string letter(1, drive);
  SetStatus(run.ui, 'm', "Finding folder list for drive " + letter);
  ProgressFolders(run.ui, 0);
  FileCache& cache = a.cache;
  cache.folders.clear();
  cache.pending.clear();
  cache.written = 0;
  cache.full = false;
  cache.spill = a.spill && a.spill->Seek(0) == kIoOk ? a.spill.get() : nullptr;
  TreeChoices choices;
  choices.includeHidden = SendsHiddenFiles(run);
  // Never sent, whatever the lists say: the Transfer Disk's own files when the Transfer Drive is
  // a folder inside this drive, and this computer's program folder (settings, lists, databases)
  // and drive letters, which would overwrite another computer's own.
  std::vector<std::string> hostFolders = {ConfigFolder(run.files.Env()), programFolder};
  if (programFolder != run.programFolder) hostFolders.push_back(run.programFolder);  // a dry run
  if (UpperAZ(run.settings.transferDrive) != UpperAZ(drive))
    hostFolders.push_back(
        DriveRoot(run.files.Drives(), run.settings.transferDrive, run.files.Env()));
  for (const std::string& folder : hostFolders) {
    std::string path = FolderOnDrive(run, drive, folder);
    if (!path.empty()) choices.leaveOut.push_back(std::move(path));
  }
  TreeResult tree = ListFolderTree(run.files, run.ui, drive, a.capacity, a.records.get(), a.folders,
                                   &omissions, &cache, choices);
  FlushFileCache(cache);
  *hiddenLeftOut += tree.hiddenLeftOut;
  if (StopRequested(run.ui)) return true;
  std::sort(tree.unreadable.begin(), tree.unreadable.end());
  if (!tree.unreadable.empty() && tree.unreadable[0] == 0) return false;
  a.unreadableSlots = std::move(tree.unreadable);

  SetStatus(run.ui, 'm', "Sorting folder list for drive " + letter);
  SortFolders(a);
  ProgressFolders(run.ui, tree.count);

  // The old list is the generation that becomes set n once this scan is rotated in.
  StandIns standIns;
  standIns.path = JoinPath(programFolder, GenerationName(drive, run.databaseSet - 1));
  for (int32_t slot : a.unreadableSlots) standIns.roots.emplace_back(a.folders.Path(slot));

  SetStatus(run.ui, 'm', "Finding file list for drive " + letter);
  WriteLists(run, a, standIns, omissions, unreadable,
             JoinPath(programFolder, ListFileName(kFolderListName, drive)),
             JoinPath(programFolder, ListFileName(kNewFileListName, drive)));
  return true;
}

// The newest list of a drive that was skipped, copied as its new list, so that it rotates with
// the others and its changes are found at the next Send. False when it has no list.
bool CopyPreviousList(const ScanSetup& run, const std::string& programFolder, char drive) {
  std::string from = JoinPath(programFolder, GenerationName(drive, 0));
  std::string to = JoinPath(programFolder, ListFileName(kNewFileListName, drive));
  std::unique_ptr<File> in;
  IoStatus st = run.files.Open(from, OpenMode::Read, &in);
  if (st == kIoNotFound) return false;
  if (st != kIoOk) FatalFileError(run.ui, 'R', st, from);
  std::unique_ptr<File> out = CreateListFile(run, to);
  std::vector<char> block(1 << 16);
  for (;;) {
    size_t got = 0;
    if ((st = in->Read(block.data(), block.size(), &got)) != kIoOk)
      FatalFileError(run.ui, 'R', st, from);
    if (got == 0) break;
    if ((st = out->Write(block.data(), got)) != kIoOk) FatalFileError(run.ui, 'W', st, to);
  }
  in->Close();
  if ((st = out->Flush()) != kIoOk || (st = out->Close()) != kIoOk)
    FatalFileError(run.ui, 'W', st, to);
  return true;
}

}  // namespace

std::string HiddenLeftOutText(int64_t count) {
  if (count <= 0) return {};
  return std::to_string(count) +
         (count == 1 ? " hidden file or folder was" : " hidden files or folders were") +
         " left out (names beginning with \".\"; Preferences: send hidden files)";
}

std::string SourceDriveLetters(std::string_view sourceDrives) {
  std::string letters;
  for (size_t i = 0; i < sourceDrives.size() && i < kMaxSourceDrives; ++i) {
    char drive = UpperAZ(sourceDrives[i]);
    if (drive == ' ' || drive == '\0') break;
    if (letters.find(drive) == std::string::npos) letters += drive;
  }
  return letters;
}

ScanResult ScanSourceDrives(const ScanSetup& run, std::string_view sourceDrives,
                            const std::string& programFolder, int64_t byteCap) {
  ScanInProgressFlag flag(run.inProgress);
  ScanProgress progress(run.ui);
  // What a scan killed earlier left behind is finished or cleared first, so that this scan
  // starts from generations and stamps that are in step.
  FinishDatabaseRotation(run.files, run.ui, programFolder);
  ScanResult result;
  std::string drives = SourceDriveLetters(sourceDrives);
  ScanArrays arrays;
  arrays.capacity = ComputeListCapacity(run.queryMemory(), byteCap);
  if (arrays.capacity <= 0) {
    // Nothing can be listed, and an empty list would delete every file elsewhere.
    result.skippedDrives = drives;
    if (!drives.empty()) ReportNoMemory(run, drives);
    return result;
  }
  arrays.cache.filter = FileFilter(SendsHiddenFiles(run));
  arrays.cache.capacity = arrays.capacity;
  arrays.cache.byteBudget = kScanSpillBytes;
  AllocateArrays(run, arrays);
  // Without a scratch file every folder is read twice: once for its subfolders, once for its files.
  if (run.files.CreateUnnamed(programFolder, &arrays.spill) != kIoOk) arrays.spill.reset();

  ListOmissions omissions, unreadable;
  std::string scanned;
  for (char drive : drives) {
    if (StopRequested(run.ui)) break;
    // A drive that cannot be read must not be listed as empty: every other computer would then
    // delete its files. It keeps its lists for the next Send that can read it.
    if (!DriveCanBeListed(run, drive) || !ScanDrive(run, arrays, omissions, unreadable,
                                                    programFolder, drive, &result.hiddenLeftOut)) {
      result.skippedDrives += drive;
      ReportDriveNotReady(run, drive);
      continue;
    }
    scanned += drive;
  }
  if (StopRequested(run.ui)) {
    // Stopped: the new lists are never rotated in (the next scan removes them).
    result.stopped = true;
    result.skippedDrives = drives;
    return result;
  }
  result.filesListed = run.ui.status.progress.filesDone;
  if (omissions.count > 0) ReportOmissions(run, omissions);
  if (unreadable.count > 0) ReportUnreadableFolders(run, unreadable);
  if (scanned.empty()) return result;  // nothing moves: the sets stay as they are
  // A skipped drive rotates with the others, its newest list standing in for its scan, so that
  // every set n is the scan its stamp names.
  std::string rotated;
  for (char drive : drives) {
    if (scanned.find(drive) != std::string::npos || CopyPreviousList(run, programFolder, drive))
      rotated += drive;
  }
  RotateDatabaseSets(run.files, run.ui, programFolder, rotated);
  return result;
}

}  // namespace px
