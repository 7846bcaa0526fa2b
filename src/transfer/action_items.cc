#include "transfer/action_items.h"

#include <memory>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/text_io.h"
#include "lists/exclusions.h"
#include "scan/list_format.h"
#include "transfer/send_setup.h"

namespace px {

namespace {

constexpr size_t kFolderTextLength = 255;
constexpr size_t kItemTextLength = kFileLineNameColumn + 255;

// The row of one line of the file, and its text.
ActionItemRow RowOf(std::string_view line, std::string_view* text) {
  const ItemLine item = ParseItemLine(line);
  ActionItemRow row;
  row.rowSelected = item.selection;
  row.sendMark = item.sendMark;
  row.kind = item.kind;
  *text = item.text.substr(0, item.IsFolder() ? kFolderTextLength : kItemTextLength);
  return row;
}

// The line of the reviewed list for a row: every folder line and the items marked "+" are kept.
bool KeptLine(const ActionItemRow& row, std::string_view text, std::string& line) {
  if (row.kind != kFolderKind && row.sendMark != kSendMark) return false;
  line.clear();
  AppendItemLine(line, ItemLine{row.rowSelected, row.sendMark, row.kind, text});
  return true;
}

bool IsFileToCopy(const ActionItemRow& row) {
  return row.kind == kCreatedMark || row.kind == kUpdatedMark;
}

IoStatus ReadRows(FileSystem& files, const std::string& path, ActionItemTable* table) {
  table->rows.assign(1, ActionItemRow());
  table->text.clear();
  std::unique_ptr<File> file;
  if (IoStatus s = files.Open(path, OpenMode::Read, &file)) return s;
  LineReader reader(*file);
  std::string_view line;
  IoStatus s;
  while ((s = reader.Next(&line)) == kIoOk) {
    std::string_view rest;
    ActionItemRow row = RowOf(line, &rest);
    row.textOffset = table->text.size();
    row.textLength = uint16_t(rest.size());
    table->text += rest;
    table->rows.push_back(row);
  }
  if (s != kIoEndOfFile) return s;
  return file->Close();
}

}  // namespace

void LoadActionItems(FileSystem& files, UserInterface& ui, ActionItemTable& table,
                     const std::string& path) {
  ReleaseActionItems(table);
  RetryIo(ui, 'R', path, kCancelExit, [&] { return ReadRows(files, path, &table); });
  table.loaded = true;
}

namespace {

// The items the user took out of this Send without a rule: the rules as they stand now (Exclude
// Always and Exclude - No List have added theirs) say they would be sent.
std::vector<HeldBackItem> HeldBackItems(const SendSetup& setup, const ActionItemTable& table) {
  std::vector<HeldBackItem> held;
  ExclusionList rules;
  if (OpenExclusionList(rules, setup.files, setup.ui,
                        JoinPath(setup.programFolder, kSendListFile)) != kIoOk)
    return held;
  std::string_view folder;
  std::string mapped;
  for (size_t r = 1; r < table.rows.size(); ++r) {
    const ActionItemRow& row = table.rows[r];
    if (row.kind == kFolderKind) folder = TrimRight(table.Name(r));
    if (row.kind == kFolderKind || row.sendMark == kSendMark) continue;
    const std::string_view line = TrimRight(table.RowText(r));
    if (!IsFileLine(line)) continue;  // a folder deletion
    if (row.kind == kDeletedMark && !IsSet(setup.settings.sendAllowFileDeletion)) continue;
    if (QueryExclusions(rules, folder, FileLineName(line), &mapped) != MatchInclude) continue;
    held.push_back(HeldBackItem{row.kind, std::string(folder), std::string(line)});
  }
  return held;
}

}  // namespace

ReviewedList SaveReviewedList(const SendSetup& setup, ActionItemTable& table,
                              const std::string& path) {
  ReviewedList result;
  std::vector<HeldBackItem> heldBack = HeldBackItems(setup, table);
  RetryIo(setup.ui, 'W', path, kCancelExit, [&] {
    result = ReviewedList();
    std::unique_ptr<File> file;
    if (IoStatus s = setup.files.Open(path, OpenMode::CreateTruncate, &file)) return s;
    BufferedWriter out(*file);
    std::string line;
    for (size_t r = 1; r < table.rows.size(); ++r) {
      const ActionItemRow& row = table.rows[r];
      if (!KeptLine(row, table.RowText(r), line)) continue;
      if (IsFileToCopy(row)) ++result.filesToCopy;
      out.WriteLine(line);
      ++result.linesWritten;
    }
    if (IoStatus s = out.Flush()) return s;
    return file->Close();
  });
  ReleaseActionItems(table);
  result.heldBack = std::move(heldBack);
  return result;
}

ReviewedList SaveUnreviewedList(const SendSetup& setup, const std::string& path,
                                int64_t* bytesToCopy) {
  ReviewedList result;
  const std::string written = path + ".new";
  RetryIo(setup.ui, 'W', path, kCancelExit, [&] {
    result = ReviewedList();
    *bytesToCopy = 0;
    std::unique_ptr<File> in, file;
    if (IoStatus s = setup.files.Open(path, OpenMode::Read, &in)) return s;
    if (IoStatus s = setup.files.Open(written, OpenMode::CreateTruncate, &file)) return s;
    LineReader reader(*in);
    BufferedWriter out(*file);
    std::string_view line, text;
    std::string kept;
    IoStatus s;
    while ((s = reader.Next(&line)) == kIoOk) {
      const ActionItemRow row = RowOf(line, &text);
      if (!KeptLine(row, text, kept)) continue;
      if (IsFileToCopy(row)) {
        ++result.filesToCopy;
        *bytesToCopy += ParseSize(FileLineSizeText(text));
      }
      out.WriteLine(kept);
      ++result.linesWritten;
    }
    if (s != kIoEndOfFile) return s;
    if ((s = out.Flush()) != kIoOk || (s = file->Close()) != kIoOk) return s;
    in->Close();
    return setup.files.Rename(written, path);
  });
  return result;
}

void ReleaseActionItems(ActionItemTable& table) {
  table.loaded = false;
  std::vector<ActionItemRow>().swap(table.rows);
  std::string().swap(table.text);
}

void BeginSendProgress(UserInterface& ui, const ActionItemTable& table) {
  long long files = 0;
  long long bytes = 0;
  for (size_t r = 1; r < table.rows.size(); ++r) {
    const ActionItemRow& row = table.rows[r];
    if (row.sendMark != kSendMark || !IsFileToCopy(row)) continue;
    ++files;
    bytes += ParseSize(table.SizeText(r));
  }
  BeginProgress(ui, files, bytes);
}

}  // namespace px
