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
  if (!item.IsFolder()) row.size = ParseSize(FileLineSizeText(*text));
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

// A block read for a row reaches this far back too, so that a window scrolled up a little finds
// its rows still read.
constexpr uint64_t kBlockBack = 4 << 10;
constexpr size_t kBlockSize = 64 << 10;

// `length` bytes of the file from `start` on, fewer where it ends first.
IoStatus ReadSpan(File& file, uint64_t start, size_t length, std::string* bytes) {
  bytes->resize(length);
  if (IoStatus s = file.Seek(int64_t(start))) return s;
  size_t have = 0;
  while (have < length) {
    size_t got = 0;
    if (IoStatus s = file.Read(bytes->data() + have, length - have, &got)) return s;
    if (got == 0) break;
    have += got;
  }
  bytes->resize(have);
  return kIoOk;
}

IoStatus ReadRows(FileSystem& files, const std::string& path, ActionItemTable* table) {
  table->rows.assign(1, ActionItemRow());
  table->block.clear();
  if (IoStatus s = files.Open(path, OpenMode::Read, &table->file)) return s;
  // The lines counted first, so that the rows are allocated once.
  size_t lines = 0;
  std::string_view line;
  IoStatus s;
  {
    LineReader counter(*table->file);
    while ((s = counter.Next(&line)) == kIoOk) ++lines;
    if (s != kIoEndOfFile) return s;
  }
  if ((s = table->file->Seek(0)) != kIoOk) return s;
  table->rows.reserve(lines + 1);
  LineReader reader(*table->file);
  while ((s = reader.Next(&line)) == kIoOk) {
    std::string_view text;
    ActionItemRow row = RowOf(line, &text);
    // A line too short for a text has none (and its view points nowhere).
    row.textOffset =
        uint64_t(reader.LineStart()) + (text.empty() ? 0 : uint64_t(text.data() - line.data()));
    row.textLength = uint16_t(text.size());
    table->rows.push_back(row);
  }
  return s == kIoEndOfFile ? kIoOk : s;
}

}  // namespace

IoStatus ActionItemTable::ReadRowText(size_t r, std::string* text) const {
  text->clear();
  if (r == 0 || r >= rows.size() || rows[r].textLength == 0) return kIoOk;
  if (!file) return kIoNotFound;
  const ActionItemRow& row = rows[r];
  if (row.textOffset < blockStart || row.textOffset + row.textLength > blockStart + block.size()) {
    const uint64_t start = row.textOffset > kBlockBack ? row.textOffset - kBlockBack : 0;
    if (IoStatus s = ReadSpan(*file, start, kBlockSize, &block)) {
      block.clear();
      return s;
    }
    blockStart = start;
    // The file is never shorter than when its rows were read, unless someone else cut it.
    if (row.textOffset + row.textLength > blockStart + block.size()) return kIoEndOfFile;
  }
  text->assign(block, size_t(row.textOffset - blockStart), row.textLength);
  return kIoOk;
}

std::string_view ActionItemTable::RowText(size_t r, std::string& buffer) const {
  if (ReadRowText(r, &buffer) != kIoOk) buffer.clear();
  return buffer;
}

IoStatus ActionItemTable::ReadFileSpan(uint64_t start, size_t length, std::string* bytes) const {
  if (!file) return kIoNotFound;
  return ReadSpan(*file, start, length, bytes);
}

void LoadActionItems(FileSystem& files, UserInterface& ui, ActionItemTable& table,
                     const std::string& path) {
  ReleaseActionItems(table);
  RetryIo(ui, 'R', path, kCancelExit, [&] { return ReadRows(files, path, &table); });
  table.loaded = true;
}

namespace {

// The items the user took out of this Send without a rule: the rules as they stand now (Exclude
// Always and Exclude - No List have added theirs) say they would be sent.
IoStatus HeldBackItems(const SendSetup& setup, const ActionItemTable& table,
                       std::vector<HeldBackItem>* held) {
  held->clear();
  ExclusionList rules;
  if (OpenExclusionList(rules, setup.files, setup.ui,
                        JoinPath(setup.programFolder, kSendListFile)) != kIoOk)
    return kIoOk;
  std::string folder;
  std::string text;
  std::string mapped;
  for (size_t r = 1; r < table.rows.size(); ++r) {
    const ActionItemRow& row = table.rows[r];
    if (row.kind != kFolderKind && row.sendMark == kSendMark) continue;
    if (IoStatus s = table.ReadRowText(r, &text)) return s;
    if (row.kind == kFolderKind) {
      folder.assign(TrimRight(text));
      continue;
    }
    const std::string_view line = TrimRight(text);
    if (!IsFileLine(line)) continue;  // a folder deletion
    if (row.kind == kDeletedMark && !IsSet(setup.settings.sendAllowFileDeletion)) continue;
    if (QueryExclusions(rules, folder, FileLineName(line), &mapped) != MatchInclude) continue;
    held->push_back(HeldBackItem{row.kind, folder, std::string(line)});
  }
  return kIoOk;
}

}  // namespace

ReviewedList SaveReviewedList(const SendSetup& setup, ActionItemTable& table,
                              const std::string& path) {
  ReviewedList result;
  std::vector<HeldBackItem> heldBack;
  RetryIo(setup.ui, 'R', path, kCancelExit, [&] { return HeldBackItems(setup, table, &heldBack); });
  // Written beside the list and put in its place at the end: the table's texts are read from
  // the list until then.
  const std::string written = path + ".new";
  RetryIo(setup.ui, 'W', path, kCancelExit, [&] {
    result = ReviewedList();
    std::unique_ptr<File> file;
    if (IoStatus s = setup.files.Open(written, OpenMode::CreateTruncate, &file)) return s;
    BufferedWriter out(*file);
    std::string line;
    std::string text;
    for (size_t r = 1; r < table.rows.size(); ++r) {
      const ActionItemRow& row = table.rows[r];
      if (row.kind != kFolderKind && row.sendMark != kSendMark) continue;
      if (IoStatus s = table.ReadRowText(r, &text)) return s;
      if (!KeptLine(row, text, line)) continue;
      if (IsFileToCopy(row)) ++result.filesToCopy;
      out.WriteLine(line);
      ++result.linesWritten;
    }
    IoStatus s;
    if ((s = out.Flush()) != kIoOk || (s = file->Close()) != kIoOk) return s;
    return setup.files.Rename(written, path);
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
  table.file.reset();
  std::string().swap(table.block);
  table.blockStart = 0;
}

void BeginSendProgress(UserInterface& ui, const ActionItemTable& table) {
  long long files = 0;
  long long bytes = 0;
  for (size_t r = 1; r < table.rows.size(); ++r) {
    const ActionItemRow& row = table.rows[r];
    if (row.sendMark != kSendMark || !IsFileToCopy(row)) continue;
    ++files;
    bytes += row.size;
  }
  BeginProgress(ui, files, bytes);
}

}  // namespace px
