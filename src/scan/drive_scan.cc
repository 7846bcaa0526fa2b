#include "scan/drive_scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/text_io.h"
#include "scan/database_sets.h"
#include "scan/list_format.h"
#include "scan/lister.h"

namespace px {

namespace {

// Keeps the main window from closing for as long as the scan runs, also when it is left through
// EndProgram.
struct ScanInProgressFlag {
  explicit ScanInProgressFlag(Context& c) : ctx(c) { ctx.scanInProgress = true; }
  ~ScanInProgressFlag() { ctx.scanInProgress = false; }
  Context& ctx;
};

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
  // The sorted folder list of the current drive, kept while `records` holds one folder's files,
  // with the slot each folder had while the tree was walked (to find its cached files).
  std::string folderPaths;
  std::vector<uint32_t> folderEnds;
  std::vector<int32_t> folderSlots;
  FileCache cache;
  std::string line;
};

EntryFilter FileFilter() {
  EntryFilter filter;
  filter.includePlain = true;
  filter.includeArchive = true;
  filter.includeReadOnly = true;
  return filter;
}

void AllocateArrays(Context& ctx, ScanArrays& a) {
  if (a.capacity <= 0) return;
  for (;;) {
    a.records.reset(static_cast<DirEntry*>(std::malloc(sizeof(DirEntry) * size_t(a.capacity))));
    a.index.reset(static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(a.capacity))));
    if (a.records && a.index) return;
    a.records.reset();
    a.index.reset();
    ReportIoError(ctx.ui, 'A', kIoNoMemory, " ", kCancelExit);
  }
}

// Opens a list file for writing; the list files have no recovery of their own.
std::unique_ptr<File> CreateListFile(Context& ctx, const std::string& path) {
  std::unique_ptr<File> file;
  IoStatus st = ctx.files->Open(path, OpenMode::CreateTruncate, &file);
  if (st != kIoOk) FatalFileError(ctx.ui, 'W', st, path);
  return file;
}

void FinishListFile(Context& ctx, BufferedWriter& out, File& file, const std::string& path) {
  IoStatus st = out.Flush();
  IoStatus closed = file.Close();
  if (st == kIoOk) st = closed;
  if (st != kIoOk) FatalFileError(ctx.ui, 'W', st, path);
}

bool DriveCanBeListed(Context& ctx, char drive) {
  if (!DriveReady(ctx.files->Drives(), ctx.env, drive)) return false;
  std::unique_ptr<DirectoryReader> reader;
  return ctx.files->OpenDirectory(std::string(1, drive) + ":\\", &reader) == kIoOk;
}

void ReportDriveNotReady(Context& ctx, char drive) {
  std::string text = "Drive ";
  text += drive;
  text +=
      " cannot be read. This drive will be skipped. Its changes will be found next time you "
      "Send Files.";
  ShowMessage(ctx.ui, Owner::MainWindow, " ", text, "X", "O", 1);
}

void ReportOmissions(Context& ctx, const ListOmissions& omissions) {
  std::string text = std::to_string(omissions.count);
  text += omissions.count == 1 ? " file or folder was" : " files or folders were";
  text +=
      " left out of the lists because the lists cannot hold them: a name with \\ < > | * or a "
      "control character, a name ending in a blank, a name that differs from another of its "
      "folder only in letter case, a path longer than 255 characters, or a file larger than "
      "99999999999 bytes. They are not sent. The first is:";
  text += kCr;
  text += omissions.first;
  ShowMessage(ctx.ui, Owner::MainWindow, " ", text, "!", "O", 1);
}

// Sorts and writes the folder list of one drive, keeping the sorted paths in memory.
void WriteFolderList(Context& ctx, ScanArrays& a, int32_t folderCount, const std::string& path) {
  DirEntry* records = a.records.get();
  int32_t* index = a.index.get();
  for (int32_t i = 0; i < folderCount; ++i) index[i] = i;
  std::sort(index, index + folderCount, [records](int32_t x, int32_t y) {
    return ComparePaths(records[x].Name(), records[y].Name()) < 0;
  });
  a.folderPaths.clear();
  a.folderEnds.clear();
  a.folderSlots.clear();
  std::unique_ptr<File> file = CreateListFile(ctx, path);
  BufferedWriter out(*file);
  for (int32_t i = 0; i < folderCount; ++i) {
    std::string_view folder = records[index[i]].Name();
    a.folderPaths.append(folder);
    a.folderEnds.push_back(uint32_t(a.folderPaths.size()));
    a.folderSlots.push_back(index[i]);
    out.WriteLine(folder);
  }
  FinishListFile(ctx, out, *file, path);
}

// Lists, sorts and writes the files of every folder of the drive into the new file list.
// The files of one folder into records[0..): from the cache when the tree walk kept them all,
// otherwise listed afresh.
int32_t FolderFiles(Context& ctx, ScanArrays& a, int32_t slot, std::string_view folder,
                    std::string& pattern, ListOmissions& omissions) {
  const FileCache& cache = a.cache;
  if (size_t(slot) < cache.folders.size() && cache.folders[size_t(slot)].complete) {
    const FileCache::Range& range = cache.folders[size_t(slot)];
    DirEntry* records = a.records.get();
    int32_t n = 0;
    for (uint32_t k = range.begin; k < range.end; ++k, ++n) {
      const FileCache::File& f = cache.files[k];
      DirEntry& e = records[n];
      e.size = f.size;
      e.lastWrite = f.lastWrite;
      e.attributes = f.attributes;
      e.nameLength = f.nameLength;
      memcpy(e.name, cache.names.data() + f.nameOffset, f.nameLength);
    }
    return n;
  }
  pattern.assign(folder);
  pattern += "\\*.*";
  int32_t found = 0;
  ListFolder(ctx, pattern, a.records.get(), a.capacity, &found, FileFilter(), &omissions);
  return found;
}

void WriteFileList(Context& ctx, ScanArrays& a, ListOmissions& omissions, const std::string& path) {
  DirEntry* records = a.records.get();
  int32_t* index = a.index.get();
  std::unique_ptr<File> file = CreateListFile(ctx, path);
  BufferedWriter out(*file);
  std::string pattern;
  std::string& line = a.line;
  int64_t total = 0;
  uint32_t begin = 0;
  for (size_t f = 0; f < a.folderEnds.size(); ++f) {
    std::string_view folder(a.folderPaths.data() + begin, a.folderEnds[f] - begin);
    begin = a.folderEnds[f];
    PumpMessages(ctx.ui);
    int32_t found = FolderFiles(ctx, a, a.folderSlots[f], folder, pattern, omissions);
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
    line.clear();
    AppendFolderHeader(line, kept, folder);
    out.WriteLine(line);
    total += kept;
    SetStatusCounter(ctx.ui, int32_t(std::min<int64_t>(total, INT32_MAX)));
    for (int32_t i = 0; i < kept; ++i) {
      const DirEntry& e = records[index[i]];
      line.clear();
      AppendFileLine(line, e.size, e.lastWrite, e.Name());
      out.WriteLine(line);
    }
  }
  FinishListFile(ctx, out, *file, path);
}

void RotateGenerations(Context& ctx, const std::string& programFolder, char drive) {
  std::string current = JoinPath(programFolder, ListFileName("FILELIST.", drive));
  FileSystem& fs = *ctx.files;
  fs.Remove(current + "-3");
  fs.Rename(current + "-2", current + "-3");
  fs.Rename(current + "-1", current + "-2");
  fs.Rename(current, current + "-1");
  fs.Rename(JoinPath(programFolder, ListFileName("TEMPLIST.", drive)), current);
}

void ScanDrive(Context& ctx, ScanArrays& a, ListOmissions& omissions,
               const std::string& programFolder, char drive) {
  std::string letter(1, drive);
  SetStatus(ctx.ui, 'm', "Finding folder list for drive " + letter);
  int32_t folderCount = 0;
  FileCache& cache = a.cache;
  cache.files.clear();
  cache.names.clear();
  cache.folders.clear();
  cache.full = false;
  ListFolderTree(ctx, drive, a.capacity, a.records.get(), &folderCount, &omissions, &cache);

  SetStatus(ctx.ui, 'm', "Sorting folder list for drive " + letter);
  WriteFolderList(ctx, a, folderCount, JoinPath(programFolder, ListFileName("DIRLIST.", drive)));

  SetStatus(ctx.ui, 'm', "Finding file list for drive " + letter);
  WriteFileList(ctx, a, omissions, JoinPath(programFolder, ListFileName("TEMPLIST.", drive)));

  SetStatus(ctx.ui, 'm', "Backing up file lists for drive " + letter);
  RotateGenerations(ctx, programFolder, drive);
}

}  // namespace

std::string SourceDriveLetters(std::string_view sourceDrives) {
  std::string letters;
  for (size_t i = 0; i < sourceDrives.size() && i < 24; ++i) {
    char drive = UpperAZ(sourceDrives[i]);
    if (drive == ' ' || drive == '\0') break;
    if (letters.find(drive) == std::string::npos) letters += drive;
  }
  return letters;
}

ScanResult ScanSourceDrives(Context& ctx, std::string_view sourceDrives,
                            const std::string& programFolder, int64_t byteCap) {
  ScanInProgressFlag flag(ctx);
  ScanResult result;
  ScanArrays arrays;
  arrays.capacity = ComputeListCapacity(ctx, byteCap);
  arrays.cache.filter = FileFilter();
  arrays.cache.capacity = arrays.capacity;
  arrays.cache.byteBudget = size_t(std::max<int64_t>(byteCap, 0));
  AllocateArrays(ctx, arrays);

  ListOmissions omissions;
  bool anyScanned = false;
  for (char drive : SourceDriveLetters(sourceDrives)) {
    // A drive that cannot be read must not be listed as empty: every other computer would then
    // delete its files. Its lists stay as they were for the next Send that can read it.
    if (arrays.capacity <= 0 || !DriveCanBeListed(ctx, drive)) {
      result.skippedDrives += drive;
      ReportDriveNotReady(ctx, drive);
      continue;
    }
    ScanDrive(ctx, arrays, omissions, programFolder, drive);
    anyScanned = true;
  }
  if (omissions.count > 0) ReportOmissions(ctx, omissions);
  if (anyScanned) StampDatabaseSets(ctx, programFolder);
  return result;
}

}  // namespace px
