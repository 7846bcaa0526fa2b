#include "lists/exclusions.h"

#include "core/messages.h"
#include "core/text.h"
#include "core/text_io.h"

namespace px {
namespace {

constexpr size_t kLineLength = 600;   // what a reader takes of a line
constexpr size_t kFieldLength = 256;  // folder, name, extension, target, folderPath, record
// The name of a file was once handed over in a list record, with the 30 columns of its size and
// time before it, and the record was cut at kFieldLength.
constexpr size_t kNameLength = kFieldLength - 30;

constexpr std::string_view kIllegalPath = "Illegal path in exclusion/mapping file. Item ignored: ";
constexpr std::string_view kBadNameOrExtension =
    "Invalid filename or extension in exclusion/mapping file. Item ignored: ";
constexpr std::string_view kBadName = "Invalid filename in exclusion/mapping file. Item ignored: ";

void ShowRefusedLine(UserInterface& ui, std::string_view headline, std::string_view line) {
  std::string text(headline);
  text += kCr;
  text += TrimRight(line);
  ShowMessage(ui, Owner::None, "Error", text, "X", "O", 1);
}

void ShowTooManyItems(UserInterface& ui) {
  std::string text = "More than ";
  text += std::to_string(kMaxExclusionItems);
  text += " items in exclusion/mapping file. Some items will be ignored";
  ShowMessage(ui, Owner::None, "Error", text, "X", "O", 1);
}

bool HasDriveColonBackslash(std::string_view s) {
  return s.size() >= 3 && s[1] == ':' && s[2] == '\\';
}

bool HasSwitch(std::string_view upperLine, char letter) {
  for (size_t i = upperLine.find('/'); i != std::string_view::npos;
       i = upperLine.find('/', i + 1)) {
    if (i + 1 < upperLine.size() && upperLine[i + 1] == letter) return true;
  }
  return false;
}

std::string FieldText(std::string_view s) {
  return std::string(TrimRight(s.substr(0, kFieldLength)));
}

// Parses one line read from a list file (already cut at 600 characters). Adds its item to the
// table, or shows why it is refused. Returns false when the table is full and the rest of the
// file is to be ignored.
bool ParseListLine(ExclusionList& list, std::string_view rawLine) {
  std::vector<ExclusionItem>& items = list.items;
  UserInterface& ui = *list.ui;
  std::string_view trimmed = TrimLeft(rawLine);
  if (trimmed.empty() || trimmed[0] == ';') return true;
  std::string written(trimmed);
  std::string upper = UpperAZ(trimmed);
  if (!HasDriveColonBackslash(upper)) {
    ShowRefusedLine(ui, kIllegalPath, upper);
    return true;
  }
  if (items.size() == size_t(kMaxExclusionItems)) {
    ShowTooManyItems(ui);
    return false;
  }

  ExclusionItem item;
  size_t map = upper.find("/M");
  if (map != std::string::npos) {
    // The target keeps the case it was written in; it runs to the end of the line.
    std::string_view target = TrimLeft(std::string_view(written).substr(map + 2));
    target = TrimRight(target.substr(0, kFieldLength));
    if (!HasDriveColonBackslash(target)) {
      ShowRefusedLine(ui, kIllegalPath, target);
      return true;
    }
    item.isMapping = true;
    item.mapTarget = target;
    if (item.mapTarget.back() != '\\') item.mapTarget += '\\';
    upper.resize(map);
    written.resize(map);
  }

  std::string_view line = upper;
  std::string_view text = TrimRight(line.substr(0, line.find('/')));
  size_t lastBackslash = text.rfind('\\');
  std::string_view folder, filePart;
  if (lastBackslash != std::string_view::npos) {
    folder = text.substr(0, lastBackslash);
    filePart = text.substr(lastBackslash + 1);
  }
  item.folder = FieldText(folder);
  if (HasSwitch(line, 'S')) item.subtreeLength = int16_t(item.folder.size());
  item.code = HasSwitch(line, 'I') ? 1 : HasSwitch(line, 'N') ? -1 : 0;

  size_t dot = filePart.rfind('.');
  if (dot != std::string_view::npos) {
    item.name = FieldText(filePart.substr(0, dot));
    item.extension = FieldText(filePart.substr(dot + 1));
    if (item.name.empty() || item.extension.empty()) {
      ShowRefusedLine(ui, kBadNameOrExtension, upper);
      return true;
    }
  } else {
    item.name = FieldText(filePart);
    if (item.name.empty()) {
      ShowRefusedLine(ui, kBadName, upper);
      return true;
    }
  }
  items.push_back(std::move(item));
  return true;
}

// Reads the open list to its end (or to the 512th item). Returns kIoEndOfFile when done, or the
// status of a failed read.
IoStatus ReadListItems(ExclusionList& list) {
  LineReader reader(*list.source);
  std::string_view line;
  for (;;) {
    IoStatus status = reader.Next(&line);
    if (status != kIoOk) return status;
    if (!ParseListLine(list, line.substr(0, kLineLength))) return kIoEndOfFile;
  }
}

void LoadExclusions(ExclusionList& table) {
  table.loaded = true;
  table.items.clear();
  if (!table.source) return;
  table.items.reserve(kMaxExclusionItems);
  // A list read in part would change what is transferred without a word, so the user either
  // gets the whole list (Retry reads it again from the start) or ends the program: with
  // kCancelExit, ReportIoError returns only for Retry.
  IoStatus status = ReadListItems(table);
  while (status != kIoEndOfFile) {
    ReportIoError(*table.ui, 'R', status, table.sourcePath, kCancelExit);
    table.items.clear();
    table.source.reset();
    status = table.files->Open(table.sourcePath, OpenMode::Read, &table.source);
    if (status == kIoOk) status = ReadListItems(table);
  }
  if (table.source) table.source->Close();
  table.source.reset();
}

// Fixed-field equality: `item` (upper case) against `text` upper-cased, trailing blanks ignored.
bool EqualField(std::string_view item, std::string_view text) {
  text = TrimRight(text);
  if (item.size() != text.size()) return false;
  for (size_t i = 0; i < item.size(); ++i) {
    if (item[i] != UpperAZ(text[i])) return false;
  }
  return true;
}

// `folder` is the current folder without its drive character and without a trailing "\".
bool FolderMatches(const ExclusionItem& item, std::string_view folder) {
  size_t s = size_t(item.subtreeLength);
  std::string_view own = std::string_view(item.folder).substr(1);
  if (s == 0) return EqualField(own, folder);
  // The item's folder itself, or a folder below it: the same first s characters, then the end
  // or a "\" (so C:\DOCS covers C:\DOCS\A but not C:\DOCSOLD).
  if (folder.size() + 1 < s) return false;
  if (!EqualField(own, folder.substr(0, s - 1))) return false;
  return folder.size() + 1 == s || folder[s - 1] == '\\';
}

bool StartsWithStar(const std::string& s) { return !s.empty() && s[0] == '*'; }

}  // namespace

IoStatus OpenExclusionList(ExclusionList& list, FileSystem& files, UserInterface& ui,
                           const std::string& path) {
  ReleaseExclusions(list);
  std::unique_ptr<File> file;
  IoStatus status = files.Open(path, OpenMode::Read, &file);
  if (status == kIoNotFound || status == kIoNotFound602) {
    status = files.Open(path, OpenMode::Append, &file);  // creates it, empty
    if (status == kIoOk) status = file->Close();
    file.reset();
    if (status == kIoOk) status = files.Open(path, OpenMode::Read, &file);
  }
  if (status != kIoOk) return status;
  list.source = std::move(file);
  list.sourcePath = path;
  list.files = &files;
  list.ui = &ui;
  return kIoOk;
}

namespace {

// The file's name split as the items are: the extension after the last ".", when there is one.
struct QueryName {
  std::string_view name;
  std::string_view extension;
  bool hasExtension = false;
};

QueryName SplitName(std::string_view fileName) {
  QueryName q;
  std::string_view n = TrimRight(fileName.substr(0, kNameLength));
  size_t dot = n.rfind('.');
  size_t backslash = n.rfind('\\');
  q.hasExtension =
      dot != std::string_view::npos && (backslash == std::string_view::npos || dot > backslash);
  if (q.hasExtension) {
    q.extension = n.substr(dot + 1);
    q.name = n.substr(0, dot);
  } else {
    q.name = n;
  }
  return q;
}

int Match(ExclusionList& table, std::string_view folderPath, const QueryName& q,
          std::string* mappedFolder) {
  if (mappedFolder != nullptr) mappedFolder->clear();
  if (!table.loaded) LoadExclusions(table);
  if (table.items.empty()) return MatchInclude;

  folderPath = folderPath.substr(0, kFieldLength);
  std::string_view folder = TrimRight(folderPath);
  if (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
  char drive = folder.empty() ? ' ' : UpperAZ(folder[0]);
  std::string_view folderRest = folder.empty() ? folder : folder.substr(1);

  int result = MatchInclude;
  for (const ExclusionItem& item : table.items) {
    if (!FolderMatches(item, folderRest)) continue;
    if (item.folder[0] != '*' && item.folder[0] != drive) continue;
    // A name without any "." passes the extension test: "*:\\*.bat /s" covers README too.
    if (q.hasExtension && !StartsWithStar(item.extension) &&
        !EqualField(item.extension, q.extension))
      continue;
    if (!StartsWithStar(item.name) && !EqualField(item.name, q.name)) continue;
    if (!item.isMapping) {
      result = item.code;
    } else if (item.code == 1) {
      result = MatchInclude;
    }
    if (mappedFolder == nullptr) continue;
    mappedFolder->clear();
    if (item.isMapping && !item.mapTarget.empty()) {
      mappedFolder->assign(item.mapTarget);
      size_t s = size_t(item.subtreeLength);
      if (s > 0) {
        // The part of the folder below the item's folder, as the caller wrote it.
        if (folderPath.size() > s + 1) mappedFolder->append(TrimRight(folderPath.substr(s + 1)));
        if (mappedFolder->back() != '\\') mappedFolder->push_back('\\');
      }
    }
  }
  return result;
}

}  // namespace

int QueryExclusions(ExclusionList& list, std::string_view folderPath, std::string_view name,
                    std::string* mappedFolder) {
  return Match(list, folderPath, SplitName(name), mappedFolder);
}

int QueryFolderExclusions(ExclusionList& list, std::string_view folderPath,
                          std::string* mappedFolder) {
  // No name and the extension "?": a name item matches only when it begins with "*".
  return Match(list, folderPath, QueryName{{}, "?", true}, mappedFolder);
}

void ReleaseExclusions(ExclusionList& table) {
  table.loaded = false;
  table.items.clear();
  if (table.source) table.source->Close();
  table.source.reset();
  table.sourcePath.clear();
}

}  // namespace px
