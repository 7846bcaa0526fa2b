#include "transfer/action_items.h"

#include <memory>

#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/text_io.h"

namespace px {

namespace {

constexpr size_t kFolderTextLength = 255;     // file columns 5-259
constexpr size_t kItemTextLength = 30 + 255;  // file columns 5-289

// The row of one line of the file, and its text.
ActionItemRow RowOf(std::string_view line, std::string_view* text) {
  ActionItemRow row;
  row.rowSelected = line.size() > 0 ? line[0] : ' ';
  row.sendMark = line.size() > 1 ? line[1] : ' ';
  row.kind = line.size() > 2 ? line[2] : ' ';
  std::string_view rest = line.size() > 4 ? line.substr(4) : std::string_view();
  *text = rest.substr(0, row.kind == 'd' ? kFolderTextLength : kItemTextLength);
  return row;
}

// The line of the reviewed list for a row: every folder line and the items marked "+" are kept.
bool KeptLine(const ActionItemRow& row, std::string_view text, std::string& line) {
  if (row.kind != 'd' && row.sendMark != '+') return false;
  line.assign({row.rowSelected, row.sendMark, row.kind, ' '});
  line += TrimRight(text);
  return true;
}

bool IsFileToCopy(const ActionItemRow& row) {
  return row.kind == kCreatedMark || row.kind == kUpdatedMark;
}

IoStatus ReadRows(Context& ctx, const std::string& path, ActionItemTable* table) {
  table->rows.assign(1, ActionItemRow());
  table->text.clear();
  std::unique_ptr<File> file;
  if (IoStatus s = ctx.files->Open(path, OpenMode::Read, &file)) return s;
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

void LoadActionItems(Context& ctx, const std::string& path) {
  ReleaseActionItems(ctx);
  ActionItemTable& table = ctx.actionItems;
  RetryIo(ctx.ui, 'R', path, kCancelExit, [&] { return ReadRows(ctx, path, &table); });
  table.loaded = true;
}

ReviewedList SaveReviewedList(Context& ctx, const std::string& path) {
  ActionItemTable& table = ctx.actionItems;
  ReviewedList result;
  RetryIo(ctx.ui, 'W', path, kCancelExit, [&] {
    result = ReviewedList();
    std::unique_ptr<File> file;
    if (IoStatus s = ctx.files->Open(path, OpenMode::CreateTruncate, &file)) return s;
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
  ReleaseActionItems(ctx);
  return result;
}

ReviewedList SaveUnreviewedList(Context& ctx, const std::string& path, int64_t* bytesToCopy) {
  ReviewedList result;
  const std::string written = path + ".new";
  RetryIo(ctx.ui, 'W', path, kCancelExit, [&] {
    result = ReviewedList();
    *bytesToCopy = 0;
    std::unique_ptr<File> in, file;
    if (IoStatus s = ctx.files->Open(path, OpenMode::Read, &in)) return s;
    if (IoStatus s = ctx.files->Open(written, OpenMode::CreateTruncate, &file)) return s;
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
        *bytesToCopy += ParseSize(text.substr(0, 11));
      }
      out.WriteLine(kept);
      ++result.linesWritten;
    }
    if (s != kIoEndOfFile) return s;
    if ((s = out.Flush()) != kIoOk || (s = file->Close()) != kIoOk) return s;
    in->Close();
    return ctx.files->Rename(written, path);
  });
  return result;
}

void ReleaseActionItems(Context& ctx) {
  ActionItemTable& table = ctx.actionItems;
  table.loaded = false;
  std::vector<ActionItemRow>().swap(table.rows);
  std::string().swap(table.text);
}

}  // namespace px
