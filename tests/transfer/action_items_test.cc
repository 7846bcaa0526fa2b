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
  EXPECT_EQ("C:\\D", table.Name(1));
  EXPECT_EQ("SKIP.TXT", table.Name(3));
  EXPECT_EQ("          1", table.SizeText(3));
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
  ActionItemTable table;
  table.rows.resize(1);
  const auto add = [&](char mark, char kind, std::string_view text) {
    ActionItemRow row;
    row.sendMark = mark;
    row.kind = kind;
    row.textOffset = table.text.size();
    row.textLength = uint16_t(text.size());
    table.text += text;
    table.rows.push_back(row);
  };
  add('+', 'd', "C:\\Photos");
  add('+', kCreatedMark, "       1000 12/16/26 10:00:00 a.jpg");
  add('+', kUpdatedMark, "   20000000 12/16/26 10:00:00 b.mkv");
  add(' ', kCreatedMark, "        500 12/16/26 10:00:00 excluded.jpg");
  add('+', kDeletedMark, "        700 12/16/26 10:00:00 gone.jpg");
  BeginSendProgress(ctx.ui, table);
  EXPECT_EQ(2, ctx.ui.status.progress.filesTotal);
  EXPECT_EQ(20'001'000, ctx.ui.status.progress.bytesTotal);
}

}  // namespace
}  // namespace px
