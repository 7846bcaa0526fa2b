#include "core/status.h"

#include <gtest/gtest.h>

#include <string>

#include "app/context.h"
#include "core/text.h"
#include "support/scripted_desktop.h"

namespace px {
namespace {

class StatusTest : public testing::Test {
 protected:
  StatusTest() { ctx.ui.desktop = &desktop; }
  const StatusLine& Painted() { return desktop.statusHistory().back(); }

  ScriptedDesktop desktop;
  Context ctx;
};

TEST_F(StatusTest, MessageIsCutAt128Bytes) {
  std::string path = "Copying C:\\" + std::string(200, 'p');
  SetStatus(ctx.ui, 'm', path);
  ASSERT_EQ(1u, desktop.statusHistory().size());
  EXPECT_EQ('m', Painted().mode);
  EXPECT_EQ(path.substr(0, 128), Painted().text);

  SetStatus(ctx.ui, 'm', "Preparing to send files");
  EXPECT_EQ("Preparing to send files", Painted().text);
  EXPECT_EQ("Preparing to send files", ctx.ui.status.text);
}

TEST_F(StatusTest, OtherModesKeepTheText) {
  SetStatus(ctx.ui, 'm', "FINISHED. Please remove your Transfer Disk");
  for (char mode : {'x', 'r', 'q'}) {
    SetStatus(ctx.ui, mode, " ");
    EXPECT_EQ(mode, Painted().mode);
    EXPECT_EQ("FINISHED. Please remove your Transfer Disk", Painted().text);
  }
  EXPECT_EQ(4u, desktop.statusHistory().size());
}

// The count is painted once, over the message; the next full paint of the line covers it.
TEST_F(StatusTest, CounterIsRightAlignedAndPaintedOnce) {
  SetStatus(ctx.ui, 'm', "Scanning drive C:");
  SetStatusCounter(ctx.ui, 987);
  ASSERT_EQ(2u, desktop.statusHistory().size());
  EXPECT_EQ("     987", Painted().counterText);
  EXPECT_EQ("Scanning drive C:", Painted().text);
  EXPECT_EQ("        ", ctx.ui.status.counterText);

  SetStatus(ctx.ui, 'm', "Comparing");
  EXPECT_EQ("        ", Painted().counterText);

  SetStatusCounter(ctx.ui, 12345678);
  EXPECT_EQ("12345678", Painted().counterText);
  SetStatusCounter(ctx.ui, 123456789);
  EXPECT_EQ("********", Painted().counterText);
}

// What the counter field shows while work runs, at a given moment.
TEST(ProgressTextTest, ShowsFilesBytesPercentAndRate) {
  struct Case {
    long long filesDone, filesTotal, bytesDone, bytesTotal, elapsed;
    const char* text;
  };
  const Case cases[] = {
      {0, 340, 0, 1'500'000'000, 0, "0 of 340 files, 0 bytes of 1.5 GB (0%)"},
      {12, 340, 45'200'000, 1'500'000'000, 500, "12 of 340 files, 45.2 MB of 1.5 GB (3%)"},
      {12, 340, 45'200'000, 1'500'000'000, 4000,
       "12 of 340 files, 45.2 MB of 1.5 GB (3%), 11.3 MB/s"},
      // A Receive before its counts are known: no total, no percentage.
      {3, 0, 2048, 0, 2000, "3 files, 2.0 kB, 1.0 kB/s"},
      // Files known, bytes not: the percentage counts files.
      {1, 4, 999, 0, 0, "1 of 4 files, 999 bytes (25%)"},
      {1, 1, 1'000'000'000'000, 1'000'000'000'000, 0, "1 of 1 file, 1.0 TB of 1.0 TB (100%)"},
  };
  for (const Case& c : cases) {
    Progress p;
    p.active = true;
    p.filesDone = c.filesDone;
    p.filesTotal = c.filesTotal;
    p.bytesDone = c.bytesDone;
    p.bytesTotal = c.bytesTotal;
    p.startMilliseconds = 10'000;
    EXPECT_EQ(c.text, ProgressText(p, 10'000 + c.elapsed)) << c.text;
  }
}

TEST(ProgressTextTest, EndReportSaysWhatWasDone) {
  struct Case {
    bool sent, stopped;
    long long filesDone, filesTotal, bytes, leftOut;
    int disks;
    long long elapsed;
    const char* reason;
    const char* text;
  };
  const Case cases[] = {
      {true, false, 12, 12, 45'200'000, 0, 2, 63'000, "",
       "Sent 12 files (45.2 MB) on 2 disks in 1 min 3 s"},
      {false, false, 1, 1, 10, 0, 1, 900, "", "Received 1 file (10 bytes) on 1 disk in 0 s"},
      {true, true, 5, 12, 5000, 0, 1, 7'200'000, "",
       "Stopped after 5 of 12 files sent (5.0 kB) on 1 disk in 2 h 0 min"},
      {true, false, 3, 3, 0, 1, 1, 1000, "it could not be read",
       "Sent 2 files (0 bytes) on 1 disk in 1 s; 1 left out: it could not be read"},
      {false, true, 4, 9, 20, 1, 1, 1000, "its data is not what was sent",
       "Stopped after 3 of 9 files received (20 bytes) on 1 disk in 1 s; 1 left out: its data is "
       "not what was sent"},
  };
  for (const Case& c : cases) {
    Progress p;
    p.filesDone = c.filesDone;
    p.filesTotal = c.filesTotal;
    p.bytesDone = c.bytes;
    p.filesLeftOut = c.leftOut;
    p.leftOutReason = c.reason;
    p.disks = c.disks;
    EXPECT_EQ(c.text, EndReportText(p, c.sent, c.stopped, c.elapsed)) << c.text;
  }
}

// The engine's calls through a whole copy: what the desktop is shown at each step.
TEST_F(StatusTest, ProgressFollowsTheWorkAndEndsInAReport) {
  ctx.ui.status.progress.report = "Sent 1 file (1 byte) in 0 s";
  BeginProgress(ctx.ui, 3, 4'000'000);
  EXPECT_TRUE(Painted().progress.active);
  EXPECT_EQ("", Painted().progress.report);  // the last run's report is gone
  ProgressDisk(ctx.ui, 1);
  ProgressFile(ctx.ui, "C:\\a.bin");
  EXPECT_EQ(0, Painted().progress.filesDone);
  EXPECT_EQ("C:\\a.bin", Painted().progress.currentFile);

  // Sixteen-kB blocks: the line repaints each 64 kB (a thousandth is less), not each block.
  const size_t before = desktop.statusHistory().size();
  for (int i = 0; i < 125; ++i) ProgressBytes(ctx.ui, 16'000);
  EXPECT_EQ(2'000'000, ctx.ui.status.progress.bytesDone);
  const size_t paints = desktop.statusHistory().size() - before;
  EXPECT_GE(paints, 25u);
  EXPECT_LE(paints, 35u);

  ProgressFile(ctx.ui, "C:\\b.bin");
  EXPECT_EQ(1, Painted().progress.filesDone);
  ProgressLeftOut(ctx.ui, "it could not be read");
  ProgressFile(ctx.ui, "C:\\c.bin");
  ProgressLeftOut(ctx.ui, "it changed while it was copied");
  ProgressDisk(ctx.ui, 2);
  ProgressDisk(ctx.ui, 2);
  ProgressBytes(ctx.ui, 9'000'000);  // a Retry copied more than the total: capped
  EXPECT_EQ(4'000'000, ctx.ui.status.progress.bytesDone);
  EndProgress(ctx.ui, true, false);
  const Progress& end = Painted().progress;
  EXPECT_FALSE(end.active);
  EXPECT_EQ(3, end.filesDone);  // begun; of them, the two left out did not arrive
  EXPECT_EQ(2, end.disks);
  EXPECT_EQ(0u, end.report.find(
                    "Sent 1 file (4.0 MB) on 2 disks in 0 s; 2 left out: it could not be read"))
      << end.report;
}

// Cancel: the file in hand is not counted as done, and the report says the work stopped.
TEST_F(StatusTest, StoppedWorkReportsWhatWasDone) {
  struct StoppingDesktop : ScriptedDesktop {
    bool stop = false;
    bool StopRequested() override { return stop; }
  } stopping;
  ctx.ui.desktop = &stopping;
  BeginProgress(ctx.ui, 3, 0);
  ProgressFile(ctx.ui, "one");
  EXPECT_FALSE(StopRequested(ctx.ui));
  ProgressFile(ctx.ui, "two");
  stopping.stop = true;
  EXPECT_TRUE(StopRequested(ctx.ui));
  EXPECT_EQ(2, stopping.pumps());  // each question lets the Cancel click through first
  EndProgress(ctx.ui, false, true);
  EXPECT_EQ(0u,
            ctx.ui.status.progress.report.find("Stopped after 1 of 3 files received (0 bytes) in"))
      << ctx.ui.status.progress.report;
  // Calls outside running work change nothing.
  ProgressFile(ctx.ui, "three");
  ProgressBytes(ctx.ui, 5);
  EXPECT_EQ(1, ctx.ui.status.progress.filesDone);
  EXPECT_EQ(0, ctx.ui.status.progress.bytesDone);
}

// The scan cannot know its total while it walks the tree; once it lists files it counts folders
// of a known number. The compare counts against the files the scan listed.
TEST(ProgressTextTest, ScanAndCompareCountFoldersAndFiles) {
  struct Case {
    ProgressStage stage;
    long long filesDone, filesTotal, foldersDone, foldersTotal, elapsed;
    const char* folder;
    const char* text;
  };
  const Case cases[] = {
      {ProgressStage::Scan, 0, 0, 1, 0, 0, "C:\\", "1 folder found, C:\\"},
      {ProgressStage::Scan, 0, 0, 1234, 0, 3000, "C:\\Photos", "1234 folders found, C:\\Photos"},
      {ProgressStage::Scan, 12345, 0, 340, 1234, 5000, "C:\\Photos\\2026",
       "12345 files, folder 340 of 1234 (27%), 2469 files/s, C:\\Photos\\2026"},
      {ProgressStage::Scan, 1, 0, 9, 8, 0, "", "1 file, folder 8 of 8 (100%)"},
      {ProgressStage::Compare, 12000, 45000, 0, 0, 400, "", "12000 of 45000 files (26%)"},
      {ProgressStage::Compare, 45000, 45000, 0, 0, 1500, "",
       "45000 of 45000 files (100%), 30000 files/s"},
      // Nothing listed (every drive skipped): no total, no percentage.
      {ProgressStage::Compare, 3, 0, 0, 0, 0, "", "3 files"},
  };
  for (const Case& c : cases) {
    Progress p;
    p.active = true;
    p.stage = c.stage;
    p.filesDone = c.filesDone;
    p.filesTotal = c.filesTotal;
    p.foldersDone = c.foldersDone;
    p.foldersTotal = c.foldersTotal;
    p.currentFile = c.folder;
    p.startMilliseconds = 10'000;
    EXPECT_EQ(c.text, ProgressText(p, 10'000 + c.elapsed)) << c.text;
  }
}

// A scan passes folders far faster than anyone reads: it paints a bounded number of times, and
// its end leaves no counter and no report behind for the copying that follows.
TEST_F(StatusTest, ScanAndCompareCountQuietlyAndEndWithoutReport) {
  BeginScanProgress(ctx.ui);
  EXPECT_TRUE(Painted().progress.active);
  EXPECT_EQ(ProgressStage::Scan, Painted().progress.stage);
  ProgressFolders(ctx.ui, 0);
  const size_t before = desktop.statusHistory().size();
  for (int i = 0; i < 5000; ++i) ProgressFolder(ctx.ui, "C:\\Photos", 0);
  EXPECT_LE(desktop.statusHistory().size() - before, 10u);  // the first at once, then every 100 ms
  EXPECT_EQ("C:\\Photos", Painted().progress.currentFile);
  EXPECT_EQ(5000, ctx.ui.status.progress.foldersDone);
  ProgressFolders(ctx.ui, 2);
  ProgressFolder(ctx.ui, "C:\\", 3);
  ProgressFolder(ctx.ui, "C:\\Photos", 4);
  EXPECT_EQ(2, ctx.ui.status.progress.foldersDone);
  EXPECT_EQ(7, ctx.ui.status.progress.filesDone);

  BeginCompareProgress(ctx.ui, 7);
  EXPECT_EQ(ProgressStage::Compare, Painted().progress.stage);
  EXPECT_EQ(7, Painted().progress.filesTotal);
  EXPECT_EQ(0, Painted().progress.filesDone);
  EndStageProgress(ctx.ui);
  EXPECT_FALSE(Painted().progress.active);
  EXPECT_EQ("", Painted().progress.report);
  // The copying that follows counts as a copy again.
  BeginProgress(ctx.ui, 1, 1);
  EXPECT_EQ(ProgressStage::Copy, Painted().progress.stage);
}

TEST_F(StatusTest, PumpReachesTheDesktop) {
  PumpMessages(ctx.ui);
  PumpMessages(ctx.ui);
  EXPECT_EQ(2, desktop.pumps());
  EXPECT_TRUE(desktop.statusHistory().empty());
}

}  // namespace
}  // namespace px
