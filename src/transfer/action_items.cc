#include "transfer/action_items.h"

#include <memory>

#include "core/context.h"
#include "core/messages.h"
#include "core/text.h"
#include "core/text_io.h"

namespace px {

namespace {

constexpr size_t kFolderTextLength = 255;     // file columns 5-259
constexpr size_t kItemTextLength = 30 + 255;  // file columns 5-289

IoStatus ReadRows(Context& ctx, const std::string& path, ActionItemTable* table) {
  table->rows.assign(1, ActionItemRow());
  table->text.clear();
  std::unique_ptr<File> file;
  if (IoStatus s = ctx.files->Open(path, OpenMode::Read, &file)) return s;
  LineReader reader(*file);
  std::string_view line;
  IoStatus s;
  while ((s = reader.Next(&line)) == kIoOk) {
    ActionItemRow row;
    row.rowSelected = line.size() > 0 ? line[0] : ' ';
    row.sendMark = line.size() > 1 ? line[1] : ' ';
    row.kind = line.size() > 2 ? line[2] : ' ';
    std::string_view rest = line.size() > 4 ? line.substr(4) : std::string_view();
    rest = rest.substr(0, row.kind == 'd' ? kFolderTextLength : kItemTextLength);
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
      if (row.kind != 'd' && row.sendMark != '+') continue;
      if (row.kind == kCreatedMark || row.kind == kUpdatedMark) ++result.filesToCopy;
      line.assign({row.rowSelected, row.sendMark, row.kind, ' '});
      line += TrimRight(table.RowText(r));
      out.WriteLine(line);
      ++result.linesWritten;
    }
    if (IoStatus s = out.Flush()) return s;
    return file->Close();
  });
  ReleaseActionItems(ctx);
  return result;
}

void ReleaseActionItems(Context& ctx) {
  ActionItemTable& table = ctx.actionItems;
  table.loaded = false;
  std::vector<ActionItemRow>().swap(table.rows);
  std::string().swap(table.text);
}

}  // namespace px
