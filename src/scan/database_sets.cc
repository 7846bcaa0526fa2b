#include "scan/database_sets.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/text_io.h"
#include "core/time_text.h"
#include "core/user_interface.h"
#include "platform/case_fold.h"
#include "platform/files.h"
#include "scan/list_format.h"

namespace px {

namespace {

constexpr std::string_view kJournalEnd = "end";
constexpr int kStampLines = 3;
constexpr int kPlannedGenerations = kOldestGeneration;  // "FILELIST." + X, "-1", "-2": sources
// Reads up to `count` lines of the stamp file as 19-character texts; a line that cannot be read
// stays blank and ends the reading. With OpenMode::ReadWrite a missing file is created empty and
// a failure to do so ends the program; with OpenMode::Read a file that cannot be opened counts as
// blank lines (the stamp that follows rewrites it whole).
void ReadStampLines(FileSystem& files, UserInterface& ui, const std::string& path, OpenMode mode,
                    std::string* lines, int count) {
  for (int i = 0; i < count; ++i) lines[i].assign(kStampLength, ' ');
  std::unique_ptr<File> file;
  IoStatus st = files.Open(path, mode, &file);
  if (st != kIoOk && mode == OpenMode::Read) return;
  if (st != kIoOk) FatalFileError(ui, 'W', st, path);
  LineReader reader(*file, 512);
  for (int i = 0; i < count; ++i) {
    std::string_view line;
    if (reader.Next(&line) != kIoOk) break;
    lines[i] = PadRight(line, kStampLength);
  }
  file->Close();
}

bool IsBlank(std::string_view s) { return TrimRight(s).empty(); }

}  // namespace

std::string FormatDatabaseStamp(const LocalTime& t) {
  // To the second on the 24-hour clock, in the same 19 columns as the minutes and AM/PM of older
  // stamps: sets made within one minute (a wizard's scan and the first Sends) differ.
  std::string out;
  out.reserve(kStampLength);
  AppendDatabaseStamp(out, t);
  return out;
}

namespace {

// The stamp file after a scan made now: the new stamp, the old lines 1 and 2.
std::string NewStampText(FileSystem& files, UserInterface& ui, const std::string& path) {
  std::string stamp = FormatDatabaseStamp(CurrentLocalTime());
  std::string old[2];
  ReadStampLines(files, ui, path, OpenMode::Read, old, 2);
  std::string text;
  for (const std::string* line : {&stamp, &old[0], &old[1]}) {
    text += *line;
    text += "\r\n";
  }
  return text;
}

void WriteWhole(FileSystem& files, UserInterface& ui, const std::string& path,
                std::string_view text) {
  // Through a temporary file, so that a crash leaves the old content or the new.
  IoStatus st = files.WriteFileAtomically(path, text);
  if (st != kIoOk) FatalFileError(ui, 'W', st, path);
}

// One drive of a rotation: which of "FILELIST." + X, "-1", "-2" existed when it began.
struct DrivePlan {
  char drive = 0;
  bool present[kPlannedGenerations] = {};
};

struct Rotation {
  std::string stamps;  // the new stamp file, three lines
  std::vector<DrivePlan> drives;
};

std::string FormatJournal(const Rotation& r) {
  std::string text = r.stamps;
  for (const DrivePlan& d : r.drives) {
    text += d.drive;
    text += ' ';
    for (bool p : d.present) text += p ? '1' : '0';
    text += "\r\n";
  }
  text += kJournalEnd;
  text += "\r\n";
  return text;
}

bool ParseJournal(std::string_view text, Rotation* r) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return false;  // every line ends in CR LF
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  if (lines.size() < size_t(kStampLines) + 1 || lines.back() != kJournalEnd) return false;
  r->stamps.clear();
  for (int i = 0; i < kStampLines; ++i) {
    if (lines[size_t(i)].size() != kStampLength) return false;
    r->stamps.append(lines[size_t(i)]);
    r->stamps += "\r\n";
  }
  r->drives.clear();
  for (size_t i = kStampLines; i + 1 < lines.size(); ++i) {
    std::string_view l = lines[i];
    if (l.size() != 2 + kPlannedGenerations || l[0] < 'A' || l[0] > 'Z' || l[1] != ' ')
      return false;
    DrivePlan d;
    d.drive = l[0];
    for (int g = 0; g < kPlannedGenerations; ++g) {
      char c = l[size_t(2 + g)];
      if (c != '0' && c != '1') return false;
      d.present[g] = c == '1';
    }
    r->drives.push_back(d);
  }
  return true;
}

void RenameOrEnd(FileSystem& files, UserInterface& ui, const std::string& from,
                 const std::string& to) {
  IoStatus st = files.Rename(from, to);
  if (st != kIoOk) FatalFileError(ui, 'W', st, from);
}

// Shifts the generations of one drive. The renames run oldest first: each takes a generation to
// the name the one before it has just left, so before each rename its source is still there, and
// after it the source stays missing until the next rename fills it. The last planned rename whose
// source is missing is therefore the last one made, and the step goes on after it.
void RotateDrive(FileSystem& files, UserInterface& ui, const std::string& folder,
                 const DrivePlan& plan) {
  auto generation = [&](int n) { return JoinPath(folder, GenerationName(plan.drive, n)); };
  std::string newList = JoinPath(folder, ListFileName(kNewFileListName, plan.drive));
  if (!FileExists(files, newList)) return;  // made already: the new list is the last to move
  struct Step {
    std::string from, to;
  };
  std::vector<Step> steps;
  for (int g = kPlannedGenerations - 1; g >= 0; --g) {
    if (plan.present[g]) steps.push_back({generation(g), generation(g + 1)});
  }
  steps.push_back({newList, generation(0)});
  size_t next = 0;
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    if (!FileExists(files, steps[i].from)) next = i + 1;
  }
  // Without "-2" nothing takes the place of the oldest generation: it goes.
  if (!plan.present[kPlannedGenerations - 1]) {
    std::string oldest = generation(kOldestGeneration);
    IoStatus st = files.Remove(oldest);
    if (st != kIoOk && st != kIoNotFound) FatalFileError(ui, 'W', st, oldest);
  }
  for (size_t i = next; i < steps.size(); ++i) {
    SetStatus(ui, 'm', std::string("Backing up file lists for drive ") + plan.drive);
    RenameOrEnd(files, ui, steps[i].from, steps[i].to);
  }
}

void CarryOut(FileSystem& files, UserInterface& ui, const std::string& folder, const Rotation& r) {
  for (const DrivePlan& d : r.drives) RotateDrive(files, ui, folder, d);
  // Also makes the renames above durable: they are entries of the same folder.
  WriteWhole(files, ui, JoinPath(folder, kDatabaseFile), r.stamps);
  std::string journal = JoinPath(folder, kRotationJournal);
  IoStatus st = files.Remove(journal);
  if (st != kIoOk && st != kIoNotFound) FatalFileError(ui, 'W', st, journal);
}

void RemoveNewLists(FileSystem& files, UserInterface& ui, const std::string& folder) {
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    std::string path = JoinPath(folder, ListFileName(kNewFileListName, drive));
    IoStatus st = files.Remove(path);
    if (st != kIoOk && st != kIoNotFound) FatalFileError(ui, 'W', st, path);
  }
}

}  // namespace

int ChosenDatabaseSet(int set) { return set >= 1 && set <= kStampLines ? set : 1; }

void StampDatabaseSets(FileSystem& files, UserInterface& ui, const std::string& programFolder) {
  std::string path = JoinPath(programFolder, kDatabaseFile);
  WriteWhole(files, ui, path, NewStampText(files, ui, path));
}

void RotateDatabaseSets(FileSystem& files, UserInterface& ui, const std::string& programFolder,
                        std::string_view drives) {
  Rotation r;
  r.stamps = NewStampText(files, ui, JoinPath(programFolder, kDatabaseFile));
  for (char drive : drives) {
    DrivePlan d;
    d.drive = UpperAZ(drive);
    for (int g = 0; g < kPlannedGenerations; ++g)
      d.present[g] = FileExists(files, JoinPath(programFolder, GenerationName(d.drive, g)));
    r.drives.push_back(d);
  }
  // Once the journal is there, the step is as good as made.
  WriteWhole(files, ui, JoinPath(programFolder, kRotationJournal), FormatJournal(r));
  CarryOut(files, ui, programFolder, r);
}

void FinishDatabaseRotation(FileSystem& files, UserInterface& ui,
                            const std::string& programFolder) {
  std::string journal = JoinPath(programFolder, kRotationJournal);
  std::string text;
  IoStatus st = ReadWholeFile(files, journal, &text);
  if (st == kIoNotFound) {
    RemoveNewLists(files, ui, programFolder);
    return;
  }
  Rotation r;
  if (st == kIoOk && ParseJournal(text, &r)) {
    CarryOut(files, ui, programFolder, r);
    return;
  }
  if (st != kIoOk && st != kIoEndOfFile) FatalFileError(ui, 'R', st, journal);
  ShowMessage(ui, Owner::MainWindow, "Error",
              "The file " + journal +
                  " is damaged, so the last scan could not be completed. Its new file lists are "
                  "removed. The older database sets may not match their dates until three more "
                  "scans have been made.",
              "!", "O", 1);
  RemoveNewLists(files, ui, programFolder);
  st = files.Remove(journal);
  if (st != kIoOk && st != kIoNotFound) FatalFileError(ui, 'W', st, journal);
}

DatabaseSetChoices ReadDatabaseSetChoices(FileSystem& files, UserInterface& ui,
                                          const std::string& programFolder, int current) {
  DatabaseSetChoices choices;
  ReadStampLines(files, ui, JoinPath(programFolder, kDatabaseFile), OpenMode::ReadWrite,
                 choices.labels.data(), kStampLines);
  for (int n = 0; n < 3; ++n) choices.enabled[n] = !IsBlank(choices.labels[n]);
  choices.selected = current;
  return choices;
}

void ChooseDatabaseSet(const DatabaseSetChoices& choices, int n, int* current) {
  if (n >= 1 && n <= 3 && choices.enabled[n - 1]) *current = n;
}

namespace {

void OpenLookup(FileSystem& files, DatabaseLookup& l) {
  l.reader.Close();
  l.readable = l.reader.Open(files, l.listPath) == kIoOk;
  l.hasFolder = l.readable && l.reader.NextFolder();
}

// A list that cannot be read to its end tells nothing: every file would look changed here.
void CheckLookup(DatabaseLookup& l) {
  if (l.reader.damage() != ListDamage::None || l.reader.status() != kIoOk) l.readable = false;
}

void LoadFolder(FileSystem& files, DatabaseLookup& l, std::string_view folder) {
  l.folder.assign(folder);
  l.folderLoaded = true;
  l.lines.clear();
  if (l.hasFolder && ComparePaths(l.reader.folder(), folder) > 0) OpenLookup(files, l);
  while (l.hasFolder && ComparePaths(l.reader.folder(), folder) < 0) {
    l.hasFolder = l.reader.NextFolder();
  }
  CheckLookup(l);
  if (!l.readable || !l.hasFolder || ComparePaths(l.reader.folder(), folder) != 0) return;
  while (l.reader.NextFile()) {
    l.lines += l.reader.line();
    l.lines += '\n';
  }
  l.hasFolder = l.reader.NextFolder();
  CheckLookup(l);
}

}  // namespace

DatabaseAnswer CompareWithListed(FileSystem& files, DatabaseLookup& lookup,
                                 const std::string& listPath, std::string_view folder,
                                 std::string_view name, int64_t size, const LocalTime& time) {
  if (folder.size() > 2 && folder.back() == '\\') folder.remove_suffix(1);
  if (lookup.listPath != listPath || !lookup.opened) {
    lookup.listPath = listPath;
    lookup.opened = true;
    lookup.folderLoaded = false;
    OpenLookup(files, lookup);
  }
  if (!lookup.folderLoaded || ComparePaths(lookup.folder, folder) != 0) {
    LoadFolder(files, lookup, folder);
  }
  if (!lookup.readable) return DatabaseAnswer::NoDatabase;
  std::string_view lines = lookup.lines;
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end + 1);
    if (CompareNames(FileLineName(line), name) != 0) continue;
    std::string mine;
    AppendFileLine(mine, size, time, "");
    return line.compare(0, kFileLineNameColumn, mine) == 0 ? DatabaseAnswer::Same
                                                           : DatabaseAnswer::Different;
  }
  return DatabaseAnswer::NotListed;
}

namespace {

struct PathLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return ComparePaths(a, b) < 0;
  }
};

// One folder of the rewritten list: what is added to it, and the file names dropped from it.
struct HeldFolder {
  std::string path;                // as listed
  std::vector<std::string> added;  // file lines
  std::vector<std::string> dropped;
};

bool ListedIn(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& n : names) {
    if (CompareNames(n, name) == 0) return true;
  }
  return false;
}

void WriteFolder(BufferedWriter& out, const std::string& path, std::vector<std::string>& lines) {
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return CompareNames(FileLineName(a), FileLineName(b)) < 0;
  });
  std::string header;
  AppendFolderHeader(header, int64_t(lines.size()), path);
  out.WriteLine(header);
  for (const std::string& line : lines) out.WriteLine(line);
}

// The old lines of the held-back updates, from the compared set.
bool FindOldLines(FileSystem& files, const std::string& oldList,
                  std::map<std::string, HeldFolder, PathLess>& folders,
                  std::map<std::string, std::vector<std::string>, PathLess>& updated) {
  FileListReader reader;
  if (reader.Open(files, oldList) != kIoOk) return false;
  while (reader.NextFolder()) {
    auto names = updated.find(std::string(reader.folder()));
    if (names == updated.end()) continue;
    while (reader.NextFile()) {
      if (ListedIn(names->second, FileLineName(reader.line()))) {
        folders[names->first].added.emplace_back(reader.line());
      }
    }
  }
  const bool whole = reader.damage() == ListDamage::None && reader.status() == kIoOk;
  reader.Close();
  return whole;
}

bool RewriteNewest(FileSystem& files, const std::string& newest, const std::string& temp,
                   std::map<std::string, HeldFolder, PathLess>& folders) {
  FileListReader reader;
  std::unique_ptr<File> file;
  if (reader.Open(files, newest) != kIoOk) return false;
  if (files.Open(temp, OpenMode::CreateTruncate, &file) != kIoOk) return false;
  BufferedWriter out(*file);
  auto next = folders.begin();
  std::vector<std::string> lines;
  while (reader.NextFolder()) {
    const std::string path(reader.folder());
    for (; next != folders.end() && ComparePaths(next->first, path) < 0; ++next) {
      if (!next->second.added.empty()) WriteFolder(out, next->second.path, next->second.added);
    }
    lines.clear();
    const bool held = next != folders.end() && ComparePaths(next->first, path) == 0;
    while (reader.NextFile()) {
      if (held && ListedIn(next->second.dropped, FileLineName(reader.line()))) continue;
      lines.emplace_back(reader.line());
    }
    if (held) {
      for (std::string& line : next->second.added) lines.push_back(std::move(line));
      ++next;
    }
    WriteFolder(out, path, lines);
  }
  for (; next != folders.end(); ++next) {
    if (!next->second.added.empty()) WriteFolder(out, next->second.path, next->second.added);
  }
  const bool whole = reader.damage() == ListDamage::None && reader.status() == kIoOk;
  reader.Close();
  IoStatus st = out.Flush();
  IoStatus closed = file->Close();
  return whole && st == kIoOk && closed == kIoOk;
}

void KeepOldStateOnDrive(FileSystem& files, const std::string& programFolder, int set, char drive,
                         const std::vector<HeldBackItem>& items) {
  std::map<std::string, HeldFolder, PathLess> folders;
  std::map<std::string, std::vector<std::string>, PathLess> updated;  // folder -> names
  for (const HeldBackItem& item : items) {
    if (item.folder.empty() || UpperAZ(item.folder[0]) != drive || !IsFileLine(item.line)) continue;
    HeldFolder& f = folders[item.folder];
    f.path = item.folder;
    const std::string name(TrimRight(FileLineName(item.line)));
    if (item.kind == kDeletedMark) {
      f.added.push_back(item.line);
      continue;
    }
    f.dropped.push_back(name);
    if (item.kind == kUpdatedMark) updated[item.folder].push_back(name);
  }
  if (folders.empty()) return;
  const std::string oldList = JoinPath(programFolder, GenerationName(drive, set));
  if (!updated.empty() && !FindOldLines(files, oldList, folders, updated)) return;
  const std::string newest = JoinPath(programFolder, GenerationName(drive, 0));
  const std::string temp = JoinPath(programFolder, ListFileName(kNewFileListName, drive));
  if (RewriteNewest(files, newest, temp, folders) && files.Rename(temp, newest) == kIoOk) {
    return;
  }
  files.Remove(temp);
}

}  // namespace

void KeepOldStateOf(FileSystem& files, const std::string& programFolder, int set,
                    const std::vector<HeldBackItem>& items) {
  std::string drives;
  for (const HeldBackItem& item : items) {
    if (!item.folder.empty() && drives.find(UpperAZ(item.folder[0])) == std::string::npos) {
      drives += UpperAZ(item.folder[0]);
    }
  }
  for (char drive : drives) KeepOldStateOnDrive(files, programFolder, set, drive, items);
}

}  // namespace px
