#include "transfer/action_items.h"

#include <gtest/gtest.h>

#include <string>

#include "app/context.h"
#include "core/status.h"
#include "core/text.h"
#include "disk_set_check.h"
#include "disks/disk_files.h"
#include "send_fixture.h"
#include "support/test_computer.h"

namespace px {
namespace {

std::string NameOf(const ActionItemTable& table, size_t r) {
  std::string text;
  return std::string(RowName(table.rows[r], table.RowText(r, text)));
}

// A Send that is not reviewed passes its list on from the file; what it writes, and the totals
// its counter starts from, must be what the held table gives when the review changes nothing.
TEST(UnreviewedList, WritesWhatAnUnchangedReviewWrites) {
  TestComputer pc;
  const std::string longName(300, 'n');  // beyond the 285 columns an item line keeps
  std::string list;
  for (const std::string& line : {
           std::string(" +d C:\\Docs"),
           std::string(" +\xBB         700  3-07-03  9:05:02 LETTER.DOC"),
           std::string("s+\x9B        1234 12-31-99 23:59:59 Kept selected.txt   "),
           std::string("  \xD7          10  1-01-01  0:00:00 deletion not allowed.txt"),
           std::string(" +\xD7          11  1-01-01  0:00:00 deletion allowed.txt"),
           std::string("  \xBB          99  1-01-01  0:00:00 left out.txt"),
           std::string(" +d C:\\Docs\\Deep"),
           std::string(" +\xBB     5000000  1-01-01  0:00:00 ") + longName,
           std::string("  d C:\\Empty"),
       }) {
    list += line + "\r\n";
  }
  const std::string unreviewed = pc.ctx.programFolder + "/unreviewed.dat";
  const std::string reviewed = pc.ctx.programFolder + "/reviewed.dat";
  WriteTestFile(unreviewed, list);
  WriteTestFile(reviewed, list);

  int64_t bytes = -1;
  const ReviewedList streamed = SaveUnreviewedList(SendRunOf(pc.ctx).setup, unreviewed, &bytes);

  LoadActionItems(*pc.ctx.files, pc.ctx.ui, pc.ctx.actionItems, reviewed);
  BeginSendProgress(pc.ctx.ui, pc.ctx.actionItems);
  const ReviewedList held = SaveReviewedList(SendRunOf(pc.ctx).setup, pc.ctx.actionItems, reviewed);

  EXPECT_EQ(ReadTestFile(reviewed), ReadTestFile(unreviewed));
  EXPECT_EQ(held.filesToCopy, streamed.filesToCopy);
  EXPECT_EQ(3, streamed.filesToCopy);
  EXPECT_EQ(held.linesWritten, streamed.linesWritten);
  EXPECT_EQ(pc.ctx.ui.status.progress.bytesTotal, bytes);
  EXPECT_EQ(700 + 1234 + 5000000, bytes);
  EXPECT_FALSE(FileExists(*pc.ctx.files, unreviewed + ".new"));
  EXPECT_FALSE(FileExists(*pc.ctx.files, reviewed + ".new"));
}

TEST(ReviewedList, KeepsMarkedItemsAndSelectionsOnly) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  a.pc.ctx.settings.sendReviewList = kTrue;
  WriteTestFile(a.source + "/D/KEEP.TXT", "k");
  WriteTestFile(a.source + "/D/SKIP.TXT", "s");
  ASSERT_EQ(SendStage::AwaitingReview, a.Send());
  ActionItemTable& table = a.pc.ctx.actionItems;
  ASSERT_EQ(3u, table.RowCount());
  EXPECT_EQ("C:\\D", NameOf(table, 1));
  EXPECT_EQ("SKIP.TXT", NameOf(table, 3));
  std::string text;
  EXPECT_EQ("          1", RowSizeText(table.rows[3], table.RowText(3, text)));
  table.rows[3].sendMark = ' ';
  table.rows[2].rowSelected = 's';
  EXPECT_TRUE(a.desktop.shown().empty());  // no disk touched before the user goes on
  ASSERT_EQ(SendStage::Finished, ContinueSend(SendRunOf(a.pc.ctx)));
  EXPECT_FALSE(table.loaded);
  const DiskSetContents contents = ReadDiskSet(a.Disks(1));
  ASSERT_EQ(2u, contents.lines.size());
  EXPECT_EQ("s+\xBB", contents.lines[1].substr(0, 3));
  EXPECT_EQ(2, DecodeDiskSetCounts(ReadTestFile(a.Disk(1) + "/px_nfiles.dat")).pendingRecords[1]);
  EXPECT_EQ(1, DecodeDiskSetCounts(ReadTestFile(a.Disk(1) + "/px_nfiles.dat")).lastDataNumber);
}

TEST(SendProgress, TotalsCountTheMarkedFilesOfTheList) {
  TestComputer pc;
  Context& ctx = pc.ctx;
  std::string list;
  const auto add = [&](char mark, char kind, std::string_view text) {
    AppendItemLine(list, ItemLine{' ', mark, kind, text});
    list += "\r\n";
  };
  add('+', 'd', "C:\\Photos");
  add('+', kCreatedMark, "       1000 12/16/26 10:00:00 a.jpg");
  add('+', kUpdatedMark, "   20000000 12/16/26 10:00:00 b.mkv");
  add(' ', kCreatedMark, "        500 12/16/26 10:00:00 excluded.jpg");
  add('+', kDeletedMark, "        700 12/16/26 10:00:00 gone.jpg");
  const std::string path = ctx.programFolder + "/list.dat";
  WriteTestFile(path, list);
  ActionItemTable table;
  LoadActionItems(*ctx.files, ctx.ui, table, path);
  BeginSendProgress(ctx.ui, table);
  EXPECT_EQ(2, ctx.ui.status.progress.filesTotal);
  EXPECT_EQ(20'001'000, ctx.ui.status.progress.bytesTotal);
}

// The texts stay in the file and are read a block at a time: every row must read back its own
// text however the rows are visited, across blocks, after a line longer than the reader's
// buffer, and for a last line without its line end; and the rows keep reading the list they
// were loaded from when the list is replaced meanwhile.
TEST(ActionItemTable, RowsReadTheirOwnTextsFromTheFile) {
  TestComputer pc;
  std::string list;
  std::vector<std::string> texts{""};  // row 0 has none
  std::vector<int64_t> sizes{0};
  const auto add = [&](char kind, const std::string& text, int64_t size,
                       std::string_view end = "\r\n") {
    AppendItemLine(list, ItemLine{' ', '+', kind, text});
    list += end;
    const size_t kept = kind == kFolderKind ? 255 : kFileLineNameColumn + 255;
    texts.push_back(text.substr(0, kept));
    sizes.push_back(size);
  };
  for (int i = 0; i < 3000; ++i) {
    if (i % 50 == 0) add(kFolderKind, "C:\\Folder " + std::to_string(i), 0);
    add(kCreatedMark,
        "       " + std::to_string(1000 + i) + " 12/16/26 10:00:00 file " +
            std::string(size_t(i % 200), 'x') + std::to_string(i) + ".txt",
        1000 + i);
    if (i == 1700) {
      add(kUpdatedMark, "         12 12/16/26 10:00:00 " + std::string(70000, 'L'), 12);
    }
  }
  list += " +\r\n";  // too short for a text
  texts.push_back("");
  sizes.push_back(0);
  add(kFolderKind, "C:\\Last", 0, "\n");
  add(kCreatedMark, "          5 12/16/26 10:00:00 no line end", 5, "");
  const std::string path = pc.ctx.programFolder + "/list.dat";
  WriteTestFile(path, list);
  ActionItemTable table;
  LoadActionItems(*pc.ctx.files, pc.ctx.ui, table, path);
  ASSERT_EQ(texts.size() - 1, table.RowCount());
  EXPECT_GT(list.size(), size_t(4) * (64 << 10));  // several blocks

  WriteTestFile(path + ".other", "another list\r\n");
  ASSERT_EQ(kIoOk, pc.ctx.files->Rename(path + ".other", path));

  std::vector<size_t> order;
  for (size_t r = 1; r < texts.size(); ++r) order.push_back(r);
  for (size_t r = texts.size() - 1; r >= 1; --r) order.push_back(r);
  for (size_t i = 1; i < texts.size(); ++i) order.push_back((i * 7919) % (texts.size() - 1) + 1);
  std::string text;
  for (size_t r : order) {
    ASSERT_EQ(kIoOk, table.ReadRowText(r, &text)) << r;
    ASSERT_EQ(texts[r], text) << r;
    ASSERT_EQ(sizes[r], table.rows[r].size) << r;
  }
}

}  // namespace
}  // namespace px
