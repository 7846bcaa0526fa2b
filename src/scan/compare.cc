#include "scan/compare.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/text_io.h"
#include "lists/exclusions.h"
#include "lists/received_changes.h"
#include "scan/drive_scan.h"
#include "scan/list_format.h"

namespace px {

namespace {

constexpr char kCopyListFile[] = "PX_COPYLIST.dat";
constexpr char kSendListFile[] = "TXexcl.dat";
constexpr size_t kTimeColumn = 12;  // 0-based start of the date and time in a file line
constexpr size_t kNameColumn = kFileLineNameColumn;
constexpr size_t kReadBufferSize = 1 << 18;
constexpr size_t kNameReserve = 512;

constexpr char kCreatedItem[3] = {' ', '+', kCreatedMark};
constexpr char kUpdatedItem[3] = {' ', '+', kUpdatedMark};

const std::string& DeleteFolderLine() {
  static const std::string line = std::string(kNameColumn, ' ') + std::string(kDeleteEmptyFolder);
  return line;
}

// A file line has its separators where the format puts them and a name from column 31. The
// size and the digits are not checked: the compare does not use the size, and a bad digit only
// makes a time that matches nothing.
bool IsFileLine(std::string_view l) {
  return l.size() > kNameColumn && l[0] != ':' && l[11] == ' ' && l[14] == '-' && l[17] == '-' &&
         l[20] == ' ' && l[23] == ':' && l[26] == ':' && l[29] == ' ';
}

std::string_view NameOf(std::string_view fileLine) { return fileLine.substr(kNameColumn); }

int TwoDigits(std::string_view line, size_t at) {
  int value = 0;
  for (size_t i = at; i < at + 2 && i < line.size(); ++i) {
    char c = line[i];
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  }
  return value;
}

// The date and time of columns 13-29; two-digit years above 70 are 19xx, the others 20xx.
LocalTime TimeOfLine(std::string_view line) {
  LocalTime t;
  int year = TwoDigits(line, 18);
  t.year = int16_t(year > 70 ? 1900 + year : 2000 + year);
  t.month = int8_t(TwoDigits(line, 12));
  t.day = int8_t(TwoDigits(line, 15));
  t.hour = int8_t(TwoDigits(line, 21));
  t.minute = int8_t(TwoDigits(line, 24));
  t.second = int8_t(TwoDigits(line, 27));
  return t;
}

// Lets a reader see a file only up to `limit` bytes.
class LimitedFile : public File {
 public:
  LimitedFile(File& inner, int64_t limit) : inner_(inner), remaining_(limit) {}
  IoStatus Read(char* buffer, size_t size, size_t* got) override {
    *got = 0;
    if (remaining_ <= 0) return kIoOk;
    if (int64_t(size) > remaining_) size = size_t(remaining_);
    IoStatus st = inner_.Read(buffer, size, got);
    if (st == kIoOk) remaining_ -= int64_t(*got);
    return st;
  }
  IoStatus Write(const char*, size_t) override { return kIoAccessDenied; }
  IoStatus Seek(int64_t) override { return kIoSystemError; }
  IoStatus Close() override { return inner_.Close(); }

 private:
  File& inner_;
  int64_t remaining_;
};

IoStatus ReadFully(File& file, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t got = 0;
    IoStatus st = file.Read(buffer + done, size - done, &got);
    if (st != kIoOk) return st;
    if (got == 0) return kIoEndOfFile;
    done += got;
  }
  return kIoOk;
}

// The length of the file up to and including its last line end. A list whose writing was cut
// off ends inside a line, and that line (a name cut short, say) must not be taken as a file.
IoStatus MeasureCompleteLines(FileSystem& fs, const std::string& path, File& file,
                              int64_t* complete, bool* cut) {
  EntryInfo info;
  IoStatus st = fs.Stat(path, &info);
  if (st != kIoOk) return st;
  *complete = 0;
  char block[4096];
  for (int64_t end = info.size; end > 0 && *complete == 0;) {
    int64_t start = end > int64_t(sizeof block) ? end - int64_t(sizeof block) : 0;
    if ((st = file.Seek(start)) != kIoOk) return st;
    if ((st = ReadFully(file, block, size_t(end - start))) != kIoOk) return st;
    for (int64_t i = end - start; i > 0; --i) {
      if (block[i - 1] == '\n') {
        *complete = start + i;
        break;
      }
    }
    end = start;
  }
  *cut = *complete != info.size;
  return file.Seek(0);
}

enum class Damage { EndsEarly, BadLine, OutOfOrder };

constexpr uint8_t kFromOld = 1;
constexpr uint8_t kFromNew = 2;

// One list being walked: its current folder header and file line.
struct ListWalk {
  bool isNew = false;
  std::string path;
  std::unique_ptr<File> file;
  std::unique_ptr<LimitedFile> limited;
  std::unique_ptr<LineReader> reader;
  bool cutLastLine = false;
  int64_t lineNumber = 0;
  bool ended = false;  // no folder left: the end of the list, or damage
  bool damaged = false;
  std::string folder;     // the current folder's path
  int64_t remaining = 0;  // file lines of the current folder not read yet
  std::string_view line;  // the current file line, valid until this list is read again
};

struct Walk {
  Walk(Context& c, BufferedWriter& o, bool files, bool folders)
      : ctx(c), out(o), allowFileDeletion(files), allowFolderDeletion(folders) {
    lastName.reserve(kNameReserve);
    fullPath.reserve(2 * kNameReserve);
  }
  Context& ctx;
  BufferedWriter& out;
  bool allowFileDeletion;
  bool allowFolderDeletion;
  int32_t lines = 0;
  ListWalk* oldList = nullptr;
  ListWalk* newList = nullptr;
  // The new list is damaged: nothing more is listed for this drive, since the rest of the old
  // list would otherwise turn into deletions.
  bool stopped = false;
  // The name taken last in the current folder, for the order check.
  std::string lastName;
  bool hasLastName = false;
  std::string fullPath;
  std::string mappedFolder;
};

void ReportDamage(Walk& w, ListWalk& list, Damage damage) {
  if (list.damaged) return;
  list.damaged = true;
  list.ended = true;
  list.remaining = 0;
  std::string text = list.isNew ? "The new file list " : "The database file list ";
  text += list.path;
  text += " is damaged: ";
  std::string number = std::to_string(list.lineNumber + (damage == Damage::EndsEarly ? 1 : 0));
  switch (damage) {
    case Damage::EndsEarly:
      text += "it ends too early, at line " + number + ".";
      break;
    case Damage::BadLine:
      text += "line " + number + " is not a line of a file list.";
      break;
    case Damage::OutOfOrder:
      text += "line " + number + " is out of order.";
      break;
  }
  text += kCr;
  if (list.isNew) {
    w.stopped = true;
    text +=
        "The compare of this list stops there, so that no file is listed as deleted by mistake. "
        "The changes after that point are not listed.";
    // Disorder shows only when the misplaced line is reached, after the lines before it.
    if (damage == Damage::OutOfOrder) {
      text += " Check the deletions listed for this drive before you send them.";
    }
  } else {
    text +=
        "The compare reads it only up to there: files found after that point are listed as "
        "created, and no file after it is listed as deleted.";
  }
  ShowMessage(w.ctx.ui, Owner::MainWindow, "Error", text, "!", "O", 1);
}

// Reads the next folder header; false when the list has no folder left.
bool ReadHeader(Walk& w, ListWalk& list) {
  if (list.ended || w.stopped) return false;
  std::string_view line;
  IoStatus st = list.reader->Next(&line);
  if (st == kIoEndOfFile) {
    // A list always holds at least the root's header.
    if (list.cutLastLine || list.lineNumber == 0) {
      ReportDamage(w, list, Damage::EndsEarly);
    } else {
      list.ended = true;
    }
    return false;
  }
  if (st != kIoOk) FatalFileError(w.ctx.ui, 'R', st, list.path);
  ++list.lineNumber;
  int64_t count = 0;
  std::string_view folder;
  if (!ParseFolderHeader(TrimRight(line), &count, &folder)) {
    ReportDamage(w, list, Damage::BadLine);
    return false;
  }
  if (!list.folder.empty() && ComparePaths(folder, list.folder) <= 0) {
    ReportDamage(w, list, Damage::OutOfOrder);
    return false;
  }
  list.folder.assign(folder);
  list.remaining = count;
  return true;
}

// Reads the next file line of the current folder; false at the folder's end.
bool NextFileLine(Walk& w, ListWalk& list) {
  if (list.remaining == 0 || w.stopped) return false;
  std::string_view line;
  IoStatus st = list.reader->Next(&line);
  if (st == kIoEndOfFile) {
    ReportDamage(w, list, Damage::EndsEarly);
    return false;
  }
  if (st != kIoOk) FatalFileError(w.ctx.ui, 'R', st, list.path);
  ++list.lineNumber;
  line = TrimRight(line);
  if (!IsFileLine(line)) {
    ReportDamage(w, list, Damage::BadLine);
    return false;
  }
  --list.remaining;
  list.line = line;
  return true;
}

// Names of one folder rise strictly in either list, and so does their merge, since the merge
// always takes the lower name. A name that does not rise above the one taken before it shows
// its own list out of order (a name taken from both lists is blamed on the new one, the safe
// side). Out of order, an old file could be listed as deleted after its re-creation.
bool TakeName(Walk& w, std::string_view name, uint8_t from) {
  if (w.hasLastName && CompareNames(name, w.lastName) <= 0) {
    ReportDamage(w, (from & kFromNew) ? *w.newList : *w.oldList, Damage::OutOfOrder);
    return false;
  }
  w.lastName.assign(name);
  w.hasLastName = true;
  return true;
}

void WriteFolderLine(Walk& w, std::string_view folder) {
  int probe = QueryExclusions(w.ctx, folder, "?.?", &w.mappedFolder);
  char prefix[4] = {' ', probe == MatchInclude ? '+' : ' ', 'd', ' '};
  w.out.Write(std::string_view(prefix, 4));
  w.out.WriteLine(TrimRight(folder));
  ++w.lines;
}

// `mark`: blank, the selection mark and the kind. Writes nothing, an item line, or a folder line
// and an item line.
void AddActionItem(Walk& w, const char mark[3], std::string_view folder, std::string_view line) {
  Context& ctx = w.ctx;
  int answer = QueryExclusions(ctx, folder, line, &w.mappedFolder);
  if (answer == MatchNoList) return;

  std::string_view name = line.size() > kNameColumn ? TrimRight(NameOf(line)) : "";
  w.fullPath.assign(TrimRight(folder));
  w.fullPath += '\\';
  w.fullPath.append(name);
  if (IsReceivedChange(ctx, w.fullPath, TimeOfLine(line))) return;

  if (folder != ctx.lastListedFolder) {
    ctx.lastListedFolder.assign(folder);
    WriteFolderLine(w, folder);
  }

  bool selectable = answer == MatchInclude;
  if (mark[2] == kDeletedMark) {
    bool folderDeletion = line == DeleteFolderLine();
    selectable = selectable && (folderDeletion ? w.allowFolderDeletion : w.allowFileDeletion);
  }
  char prefix[4] = {mark[0], selectable ? mark[1] : ' ', mark[2], ' '};
  w.out.Write(std::string_view(prefix, 4));
  w.out.WriteLine(line);
  ++w.lines;
}

void AddDeletion(Walk& w, std::string_view folder, std::string_view line, bool allowed) {
  const char mark[3] = {' ', allowed ? '+' : ' ', kDeletedMark};
  AddActionItem(w, mark, folder, line);
}

// A folder present in both lists: a merge of the two by name.
void CompareFolder(Walk& w, ListWalk& oldList, ListWalk& newList) {
  w.hasLastName = false;
  bool hasOld = NextFileLine(w, oldList);
  bool hasNew = NextFileLine(w, newList);
  while (!w.stopped && (hasOld || hasNew)) {
    std::string_view o = oldList.line, n = newList.line;
    int order;
    bool sameTime = false;
    if (!hasOld) {
      order = -1;
    } else if (!hasNew) {
      order = 1;
    } else if (o.size() == n.size() && std::memcmp(o.data() + kTimeColumn, n.data() + kTimeColumn,
                                                   o.size() - kTimeColumn) == 0) {
      order = 0;
      sameTime = true;
    } else {
      order = CompareNames(NameOf(n), NameOf(o));
      sameTime = order == 0 && std::memcmp(o.data() + kTimeColumn, n.data() + kTimeColumn,
                                           kNameColumn - kTimeColumn) == 0;
    }

    if (order == 0) {
      if (!TakeName(w, NameOf(n), kFromOld | kFromNew)) {
        hasOld = false;  // the old list ended there; the new line is taken again as created
        continue;
      }
      if (!sameTime) AddActionItem(w, kUpdatedItem, newList.folder, n);
      hasOld = NextFileLine(w, oldList);
      hasNew = NextFileLine(w, newList);
    } else if (order < 0) {
      if (!TakeName(w, NameOf(n), kFromNew)) return;
      AddActionItem(w, kCreatedItem, newList.folder, n);
      hasNew = NextFileLine(w, newList);
    } else {
      if (!TakeName(w, NameOf(o), kFromOld)) {
        hasOld = false;
        continue;
      }
      AddDeletion(w, oldList.folder, o, w.allowFileDeletion);
      hasOld = NextFileLine(w, oldList);
    }
  }
}

void ListCreatedFolder(Walk& w, ListWalk& newList) {
  w.hasLastName = false;
  while (NextFileLine(w, newList)) {
    if (!TakeName(w, NameOf(newList.line), kFromNew)) return;
    AddActionItem(w, kCreatedItem, newList.folder, newList.line);
  }
}

void ListDeletedFolder(Walk& w, ListWalk& oldList) {
  w.hasLastName = false;
  while (NextFileLine(w, oldList)) {
    if (!TakeName(w, NameOf(oldList.line), kFromOld)) return;
    AddDeletion(w, oldList.folder, oldList.line, w.allowFileDeletion);
  }
  // Files of a damaged folder may be missing from the list: the folder is not deleted then.
  if (oldList.damaged || w.stopped) return;
  AddDeletion(w, oldList.folder, DeleteFolderLine(), w.allowFolderDeletion);
}

void OpenList(Context& ctx, ListWalk& list) {
  int64_t complete = 0;
  for (;;) {
    IoStatus st = ctx.files->Open(list.path, OpenMode::Read, &list.file);
    if (st == kIoOk) {
      st = MeasureCompleteLines(*ctx.files, list.path, *list.file, &complete, &list.cutLastLine);
    }
    if (st == kIoOk) break;
    list.file.reset();
    if (ReportIoError(ctx.ui, 'R', st, list.path, kCancelExit) != 1) EndProgram(0);
  }
  list.limited = std::make_unique<LimitedFile>(*list.file, complete);
  list.reader = std::make_unique<LineReader>(*list.limited, kReadBufferSize);
  list.folder.reserve(kNameReserve);
}

// Walks an old and a new file list of one drive into the copy list.
void WalkLists(Walk& w, const std::string& oldPath, const std::string& newPath) {
  ListWalk oldList, newList;
  oldList.path = oldPath;
  newList.path = newPath;
  newList.isNew = true;
  OpenList(w.ctx, oldList);
  OpenList(w.ctx, newList);
  w.oldList = &oldList;
  w.newList = &newList;
  w.stopped = false;

  bool hasOld = ReadHeader(w, oldList);
  bool hasNew = ReadHeader(w, newList);
  while (!w.stopped && (hasOld || hasNew)) {
    int order = !hasOld ? -1 : !hasNew ? 1 : ComparePaths(newList.folder, oldList.folder);
    if (order == 0) {
      CompareFolder(w, oldList, newList);
      hasOld = ReadHeader(w, oldList);
      hasNew = ReadHeader(w, newList);
    } else if (order < 0) {
      ListCreatedFolder(w, newList);
      hasNew = ReadHeader(w, newList);
    } else {
      ListDeletedFolder(w, oldList);
      hasOld = ReadHeader(w, oldList);
    }
  }
  oldList.file->Close();
  newList.file->Close();
  w.oldList = w.newList = nullptr;
}

// Writes the copy list anew with `body` (which walks into it) until the writing succeeds; a
// failure is offered for Retry, which repeats the whole walk, and Cancel ends the program.
template <typename Body>
int32_t WriteCopyList(Context& ctx, const std::string& copyPath, bool allowFileDeletion,
                      bool allowFolderDeletion, Body&& body) {
  for (;;) {
    ctx.lastListedFolder.clear();
    ctx.lastListedFolder.reserve(kNameReserve);
    ctx.actionItemLineCount = 0;
    ctx.files->Remove(copyPath);
    std::unique_ptr<File> file;
    IoStatus st;
    while ((st = ctx.files->Open(copyPath, OpenMode::CreateTruncate, &file)) != kIoOk) {
      if (ReportIoError(ctx.ui, 'W', st, copyPath, kCancelExit) != 1) EndProgram(0);
    }
    BufferedWriter out(*file);
    Walk w(ctx, out, allowFileDeletion, allowFolderDeletion);
    body(w);
    st = out.Flush();
    IoStatus closed = file->Close();
    if (st == kIoOk) st = closed;
    if (st == kIoOk) {
      ctx.actionItemLineCount = w.lines;
      return w.lines;
    }
    if (ReportIoError(ctx.ui, 'W', st, copyPath, kCancelExit) != 1) EndProgram(0);
  }
}

void CompareDrive(Walk& w, const std::string& programFolder, char drive) {
  Context& ctx = w.ctx;
  std::string letter(1, drive);
  SetStatus(ctx.ui, 'm', "Comparing files for drive " + letter);
  std::string newPath = JoinPath(programFolder, ListFileName("FILELIST.", drive));
  int set = ctx.currentDatabaseSet >= 1 && ctx.currentDatabaseSet <= 3 ? ctx.currentDatabaseSet : 1;
  std::string oldPath = newPath + "-" + char('0' + set);
  if (!FileExists(*ctx.files, oldPath)) {
    ShowMessage(ctx.ui, Owner::MainWindow, "",
                "The database for drive " + letter +
                    " does not exist. This drive will be skipped. The database will be created "
                    "next time you Send Files.",
                "X", "O", 1);
    return;
  }
  WalkLists(w, oldPath, newPath);
}

}  // namespace

int32_t CompareListFiles(Context& ctx, const std::string& oldList, const std::string& newList,
                         const std::string& copyList, bool allowFileDeletion,
                         bool allowFolderDeletion) {
  return WriteCopyList(ctx, copyList, allowFileDeletion, allowFolderDeletion,
                       [&](Walk& w) { WalkLists(w, oldList, newList); });
}

void CompareWithDatabase(Context& ctx, std::string_view sourceDrives,
                         const std::string& programFolder, int64_t byteCap, bool allowFileDeletion,
                         bool allowFolderDeletion) {
  std::string folder = programFolder;
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  ScanResult scan = ScanSourceDrives(ctx, sourceDrives, folder, byteCap);

  std::string sendList = JoinPath(folder, kSendListFile);
  WriteCopyList(ctx, JoinPath(folder, kCopyListFile), allowFileDeletion, allowFolderDeletion,
                [&](Walk& w) {
                  IoStatus st;
                  while ((st = OpenExclusionList(ctx, sendList)) != kIoOk) {
                    if (ReportIoError(ctx.ui, 'R', st, sendList, kCancelExit) != 1) EndProgram(0);
                  }
                  for (char drive : SourceDriveLetters(sourceDrives)) {
                    // A drive the scan could not read keeps its lists; it has been reported.
                    if (scan.skippedDrives.find(drive) != std::string::npos) continue;
                    CompareDrive(w, folder, drive);
                  }
                  ReleaseExclusions(ctx);
                });
}

}  // namespace px
