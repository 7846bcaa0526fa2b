#include "scan/compare.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/text_io.h"
#include "lists/exclusions.h"
#include "lists/received_changes.h"
#include "platform/case_fold.h"
#include "scan/database_sets.h"
#include "scan/drive_scan.h"
#include "scan/list_format.h"

namespace px {

namespace {

constexpr size_t kNameColumn = kFileLineNameColumn;
constexpr size_t kTimeColumn = kFileLineTimeColumn;
constexpr char kBlank = ' ';
constexpr size_t kNameReserve = 512;

// The first columns of an item line (lists/item_line.h): selection, send mark, kind.
constexpr char kCreatedItem[3] = {kBlank, kSendMark, kCreatedMark};
constexpr char kUpdatedItem[3] = {kBlank, kSendMark, kUpdatedMark};

const std::string& DeleteFolderLine() {
  static const std::string line = std::string(kNameColumn, ' ') + std::string(kDeleteEmptyFolder);
  return line;
}

constexpr uint8_t kFromOld = 1;
constexpr uint8_t kFromNew = 2;

// One list being walked.
struct ListWalk {
  bool isNew = false;
  std::string path;
  FileListReader reader;
  bool reported = false;
};

struct Walk {
  Walk(const CompareSetup& c, BufferedWriter& o, bool files, bool folders)
      : in(c), out(o), allowFileDeletion(files), allowFolderDeletion(folders) {
    lastName.reserve(kNameReserve);
    fullPath.reserve(2 * kNameReserve);
    lastListedFolder.reserve(kNameReserve);
  }
  const CompareSetup& in;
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
  // The folder whose line was written last: its items follow without a line of their own.
  std::string lastListedFolder;
  // Files of this drive that Receive wrote since the last Send (folded full path -> the version
  // received): one that is gone now was deleted here and travels as a deletion of that version.
  std::unordered_map<std::string, ReceivedWrite> received;
  std::unordered_set<std::string> deletedFolders;  // folded, listed by the walk
  std::string key;
  // A new folder without files: it gets its line alone unless the next folder lies below it.
  std::string emptyFolder;
};

// After a read of `list` came back false: a read error ends the program, damage is reported once.
void CheckEnd(Walk& w, ListWalk& list) {
  const FileListReader& r = list.reader;
  if (r.status() != kIoOk) FatalFileError(w.in.ui, 'R', r.status(), list.path);
  if (r.damage() == ListDamage::None || list.reported) return;
  list.reported = true;
  std::string text = list.isNew ? "The new file list " : "The database file list ";
  text += list.path;
  text += " is damaged: ";
  std::string number = std::to_string(r.lineNumber());
  switch (r.damage()) {
    case ListDamage::None:
    case ListDamage::EndsEarly:
      text += "it ends too early, at line " + number + ".";
      break;
    case ListDamage::BadLine:
      text += "line " + number + " is not a line of a file list.";
      break;
    case ListDamage::OutOfOrder:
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
    if (r.damage() == ListDamage::OutOfOrder) {
      text += " Check the deletions listed for this drive before you send them.";
    }
  } else {
    text +=
        "The compare reads it only up to there: files found after that point are listed as "
        "created, and no file after it is listed as deleted.";
  }
  ShowMessage(w.in.ui, Owner::MainWindow, "Error", text, "!", "O", 1);
}

bool ReadHeader(Walk& w, ListWalk& list) {
  if (w.stopped) return false;
  if (list.reader.NextFolder()) {
    if (list.isNew) ProgressFolder(w.in.ui, list.reader.folder(), list.reader.fileCount());
    return true;
  }
  CheckEnd(w, list);
  return false;
}

bool NextFileLine(Walk& w, ListWalk& list) {
  if (w.stopped) return false;
  if (list.reader.NextFile()) return true;
  CheckEnd(w, list);
  return false;
}

// Names of one folder rise strictly in either list, and so does their merge, since the merge
// always takes the lower name. A name that does not rise above the one taken before it shows
// its own list out of order (a name taken from both lists is blamed on the new one, the safe
// side). Out of order, an old file could be listed as deleted after its re-creation.
bool TakeName(Walk& w, std::string_view name, uint8_t from) {
  if (w.hasLastName && CompareNames(name, w.lastName) <= 0) {
    ListWalk& list = (from & kFromNew) ? *w.newList : *w.oldList;
    list.reader.Stop(ListDamage::OutOfOrder);
    CheckEnd(w, list);
    return false;
  }
  w.lastName.assign(name);
  w.hasLastName = true;
  return true;
}

void WriteFolderLine(Walk& w, std::string_view folder) {
  int probe = QueryFolderExclusions(w.in.exclusions, folder, &w.mappedFolder);
  char prefix[kItemTextColumn] = {kBlank, probe == MatchInclude ? kSendMark : kBlank, kFolderKind,
                                  kBlank};
  w.out.Write(std::string_view(prefix, kItemTextColumn));
  w.out.WriteLine(TrimRight(folder));
  ++w.lines;
}

// `mark`: blank, the selection mark and the kind. Writes nothing, an item line, or a folder line
// and an item line.
// `ours`: a change of this computer for certain, not looked up in the received-changes list.
void AddActionItem(Walk& w, const char mark[3], std::string_view folder, std::string_view line,
                   bool ours = false) {
  const CompareSetup& in = w.in;
  int answer = QueryExclusions(in.exclusions, folder, FileLineName(line), &w.mappedFolder);
  if (answer == MatchNoList) return;

  std::string_view name = TrimRight(FileLineName(line));
  w.fullPath.assign(TrimRight(folder));
  w.fullPath += '\\';
  w.fullPath.append(name);
  if (!ours && IsReceivedChange(in.received, w.fullPath, FileLineTime(line))) return;

  if (folder != w.lastListedFolder) {
    w.lastListedFolder.assign(folder);
    WriteFolderLine(w, folder);
  }

  bool selectable = answer == MatchInclude;
  if (mark[2] == kDeletedMark) {
    bool folderDeletion = line == DeleteFolderLine();
    selectable = selectable && (folderDeletion ? w.allowFolderDeletion : w.allowFileDeletion);
  }
  char prefix[kItemTextColumn] = {mark[0], selectable ? mark[1] : kBlank, mark[2], kBlank};
  w.out.Write(std::string_view(prefix, kItemTextColumn));
  w.out.WriteLine(line);
  ++w.lines;
}

void AddDeletion(Walk& w, std::string_view folder, std::string_view line, bool allowed) {
  const char mark[3] = {kBlank, allowed ? kSendMark : kBlank, kDeletedMark};
  if (!w.received.empty()) {
    w.key.assign(TrimRight(folder));
    if (line == DeleteFolderLine()) {
      w.deletedFolders.insert(UpperAZ(w.key));
    } else {
      w.key += '\\';
      w.key.append(TrimRight(FileLineName(line)));
      auto found = w.received.find(UpperAZ(w.key));
      if (found != w.received.end()) {
        // Replaced by Receive, then deleted here: the others hold the version received.
        std::string deleted;
        AppendFileLine(deleted, found->second.size, found->second.time, FileLineName(line));
        w.received.erase(found);
        AddActionItem(w, mark, folder, deleted, true);
        return;
      }
    }
  }
  AddActionItem(w, mark, folder, line);
}

void LoadReceivedWrites(Walk& w, char drive) {
  w.received.clear();
  w.deletedFolders.clear();
  for (ReceivedWrite& r : ReadReceivedWrites(w.in.received)) {
    if (r.path.size() > 3 && UpperAZ(r.path[0]) == drive && r.path[1] == ':' && r.path[2] == '\\') {
      std::string key = UpperAZ(r.path);
      w.received.emplace(std::move(key), std::move(r));
    }
  }
}

// The files Receive wrote that the database never listed (they arrived after its scan) and
// that are gone now: deletions of the versions received, after the drive's other items, each
// folder's line again before them; a folder gone with them is deleted too.
void ListReceivedThenDeleted(Walk& w) {
  std::vector<const ReceivedWrite*> gone;
  for (const auto& [key, r] : w.received) {
    EntryInfo info;
    // Without its size no record could carry the deletion.
    if (r.size >= 0 && w.in.files.Stat(r.path, &info) == kIoNotFound) gone.push_back(&r);
  }
  auto folderOf = [](const ReceivedWrite* r) {
    return std::string_view(r->path).substr(0, r->path.rfind('\\'));
  };
  std::sort(gone.begin(), gone.end(), [&](const ReceivedWrite* a, const ReceivedWrite* b) {
    const int order = ComparePaths(folderOf(a), folderOf(b));
    return order != 0 ? order < 0 : CompareNames(a->path, b->path) < 0;
  });
  const char mark[3] = {kBlank, w.allowFileDeletion ? kSendMark : kBlank, kDeletedMark};
  std::string line;
  for (size_t i = 0; i < gone.size(); ++i) {
    const std::string_view folder = folderOf(gone[i]);
    line.clear();
    AppendFileLine(line, gone[i]->size, gone[i]->time,
                   std::string_view(gone[i]->path).substr(folder.size() + 1));
    AddActionItem(w, mark, folder, line, true);
    const bool lastOfFolder = i + 1 == gone.size() || folderOf(gone[i + 1]) != folder;
    EntryInfo info;
    if (!lastOfFolder || folder.size() <= 2 || w.deletedFolders.count(UpperAZ(folder)) ||
        w.in.files.Stat(std::string(folder), &info) != kIoNotFound) {
      continue;
    }
    const char folderMark[3] = {kBlank, w.allowFolderDeletion ? kSendMark : kBlank, kDeletedMark};
    AddActionItem(w, folderMark, folder, DeleteFolderLine(), true);
  }
  w.received.clear();
}

// A folder present in both lists: a merge of the two by name.
void CompareFolder(Walk& w, ListWalk& oldList, ListWalk& newList) {
  w.hasLastName = false;
  bool hasOld = NextFileLine(w, oldList);
  bool hasNew = NextFileLine(w, newList);
  while (!w.stopped && (hasOld || hasNew)) {
    std::string_view o = oldList.reader.line(), n = newList.reader.line();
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
      order = CompareNames(FileLineName(n), FileLineName(o));
      sameTime = order == 0 && std::memcmp(o.data() + kTimeColumn, n.data() + kTimeColumn,
                                           kNameColumn - kTimeColumn) == 0;
    }

    if (order == 0) {
      if (!TakeName(w, FileLineName(n), kFromOld | kFromNew)) {
        hasOld = false;  // the old list ended there; the new line is taken again as created
        continue;
      }
      if (!sameTime) AddActionItem(w, kUpdatedItem, newList.reader.folder(), n);
      hasOld = NextFileLine(w, oldList);
      hasNew = NextFileLine(w, newList);
    } else if (order < 0) {
      if (!TakeName(w, FileLineName(n), kFromNew)) return;
      AddActionItem(w, kCreatedItem, newList.reader.folder(), n);
      hasNew = NextFileLine(w, newList);
    } else {
      if (!TakeName(w, FileLineName(o), kFromOld)) {
        hasOld = false;
        continue;
      }
      AddDeletion(w, oldList.reader.folder(), o, w.allowFileDeletion);
      hasOld = NextFileLine(w, oldList);
    }
  }
}

void ListCreatedFolder(Walk& w, ListWalk& newList) {
  w.hasLastName = false;
  bool empty = true;
  while (NextFileLine(w, newList)) {
    empty = false;
    if (!TakeName(w, FileLineName(newList.reader.line()), kFromNew)) return;
    AddActionItem(w, kCreatedItem, newList.reader.folder(), newList.reader.line());
  }
  // A new folder without files may get its folder line alone (WriteEmptyFolder), so that the
  // Send can have it made on the other computers.
  const std::string_view folder = newList.reader.folder();
  w.emptyFolder.clear();
  // A folder that a Receive made here is noted with no time, so it does not travel back.
  if (empty && !w.stopped && newList.reader.damage() == ListDamage::None &&
      QueryFolderExclusions(w.in.exclusions, folder, &w.mappedFolder) != MatchNoList &&
      !IsReceivedChange(w.in.received, TrimRight(folder), LocalTime{})) {
    w.emptyFolder.assign(folder);
  }
}

// Called with the new list's next folder (empty at its end) before anything of it is written:
// a folder with subfolders is made by their records, and a line of its own would only stand
// alone in the review list.
void WriteEmptyFolder(Walk& w, std::string_view next) {
  if (w.emptyFolder.empty()) return;
  const std::string_view folder = TrimRight(w.emptyFolder);
  next = TrimRight(next);
  const bool hasSubfolder = next.size() > folder.size() && next[folder.size()] == '\\' &&
                            next.substr(0, folder.size()) == folder;
  if (!hasSubfolder) {
    w.lastListedFolder.assign(w.emptyFolder);
    WriteFolderLine(w, w.emptyFolder);
  }
  w.emptyFolder.clear();
}

void ListDeletedFolder(Walk& w, ListWalk& oldList) {
  w.hasLastName = false;
  while (NextFileLine(w, oldList)) {
    if (!TakeName(w, FileLineName(oldList.reader.line()), kFromOld)) return;
    AddDeletion(w, oldList.reader.folder(), oldList.reader.line(), w.allowFileDeletion);
  }
  // Files of a damaged folder may be missing from the list: the folder is not deleted then.
  if (oldList.reader.damage() != ListDamage::None || w.stopped) return;
  AddDeletion(w, oldList.reader.folder(), DeleteFolderLine(), w.allowFolderDeletion);
}

void OpenList(const CompareSetup& in, ListWalk& list) {
  RetryIo(in.ui, 'R', list.path, kCancelExit,
          [&] { return list.reader.Open(in.files, list.path); });
}

// Walks an old and a new file list of one drive into the copy list.
void WalkLists(Walk& w, const std::string& oldPath, const std::string& newPath) {
  ListWalk oldList, newList;
  oldList.path = oldPath;
  newList.path = newPath;
  newList.isNew = true;
  OpenList(w.in, oldList);
  OpenList(w.in, newList);
  w.oldList = &oldList;
  w.newList = &newList;
  w.stopped = false;

  bool hasOld = ReadHeader(w, oldList);
  bool hasNew = ReadHeader(w, newList);
  // A stop asked for ends the walk at a folder: the Send that runs it then ends as stopped.
  while (!w.stopped && (hasOld || hasNew) && !StopRequested(w.in.ui)) {
    int order = !hasOld   ? -1
                : !hasNew ? 1
                          : ComparePaths(newList.reader.folder(), oldList.reader.folder());
    if (order == 0) {
      CompareFolder(w, oldList, newList);
      hasOld = ReadHeader(w, oldList);
      hasNew = ReadHeader(w, newList);
    } else if (order < 0) {
      ListCreatedFolder(w, newList);
      hasNew = ReadHeader(w, newList);
      WriteEmptyFolder(w, hasNew ? newList.reader.folder() : std::string_view());
    } else {
      ListDeletedFolder(w, oldList);
      hasOld = ReadHeader(w, oldList);
    }
  }
  oldList.reader.Close();
  newList.reader.Close();
  w.oldList = w.newList = nullptr;
}

// Writes the copy list anew with `body` (which walks into it) until the writing succeeds; a
// failure is offered for Retry, which repeats the whole walk, and Cancel ends the program.
template <typename Body>
int32_t WriteCopyList(const CompareSetup& in, const std::string& copyPath, bool allowFileDeletion,
                      bool allowFolderDeletion, Body&& body) {
  for (;;) {
    in.files.Remove(copyPath);
    std::unique_ptr<File> file;
    IoStatus st;
    while ((st = in.files.Open(copyPath, OpenMode::CreateTruncate, &file)) != kIoOk) {
      if (ReportIoError(in.ui, 'W', st, copyPath, kCancelExit) != 1) EndProgram(0);
    }
    BufferedWriter out(*file);
    Walk w(in, out, allowFileDeletion, allowFolderDeletion);
    body(w);
    st = out.Flush();
    IoStatus closed = file->Close();
    if (st == kIoOk) st = closed;
    if (st == kIoOk) return w.lines;
    if (ReportIoError(in.ui, 'W', st, copyPath, kCancelExit) != 1) EndProgram(0);
  }
}

void CompareDrive(Walk& w, const std::string& programFolder, int databaseSet, char drive) {
  const CompareSetup& in = w.in;
  std::string letter(1, drive);
  SetStatus(in.ui, 'm', "Comparing files for drive " + letter);
  std::string newPath = JoinPath(programFolder, GenerationName(drive, 0));
  std::string oldPath = JoinPath(programFolder, GenerationName(drive, databaseSet));
  if (!FileExists(in.files, oldPath)) {
    ShowMessage(in.ui, Owner::MainWindow, "",
                "The database for drive " + letter +
                    " does not exist. This drive will be skipped. The database will be created "
                    "next time you Send Files.",
                "X", "O", 1);
    return;
  }
  LoadReceivedWrites(w, drive);
  WalkLists(w, oldPath, newPath);
  if (!w.stopped) ListReceivedThenDeleted(w);
}

}  // namespace

int32_t CompareListFiles(const CompareSetup& in, const std::string& oldList,
                         const std::string& newList, const std::string& copyList,
                         bool allowFileDeletion, bool allowFolderDeletion) {
  return WriteCopyList(in, copyList, allowFileDeletion, allowFolderDeletion,
                       [&](Walk& w) { WalkLists(w, oldList, newList); });
}

int32_t CompareWithDatabase(const CompareSetup& in, const ScanResult& scan,
                            std::string_view sourceDrives, const std::string& programFolder,
                            int databaseSet, bool allowFileDeletion, bool allowFolderDeletion) {
  BeginCompareProgress(in.ui, scan.filesListed);
  std::string sendList = JoinPath(programFolder, kSendListFile);
  int32_t lines = WriteCopyList(
      in, JoinPath(programFolder, kCopyListFile), allowFileDeletion, allowFolderDeletion,
      [&](Walk& w) {
        IoStatus st;
        while ((st = OpenExclusionList(in.exclusions, in.files, in.ui, sendList)) != kIoOk) {
          if (ReportIoError(in.ui, 'R', st, sendList, kCancelExit) != 1) EndProgram(0);
        }
        for (char drive : SourceDriveLetters(sourceDrives)) {
          // A drive the scan could not read keeps its lists; it has been reported.
          if (scan.skippedDrives.find(drive) != std::string::npos) continue;
          CompareDrive(w, programFolder, databaseSet, drive);
        }
        ReleaseExclusions(in.exclusions);
      });
  EndStageProgress(in.ui);
  // Said once, after the compare's own status texts, so that it stays on the status line.
  if (scan.hiddenLeftOut > 0) SetStatus(in.ui, 'm', HiddenLeftOutText(scan.hiddenLeftOut));
  return lines;
}

}  // namespace px
