/*
 * Keeps the status line's state in ui.status and turns the events of long work into its text. Each
 * setter writes into ui.status or its progress counter and then repaints through the desktop; when
 * ui.desktop is null the calls only keep the state. The progress counter moves through stages.
 * BeginProgress, BeginScanProgress or BeginCompareProgress resets it and stamps the start time.
 * The file, byte, folder, left-out and disk calls add to it only while it is active. EndProgress
 * or EndStageProgress closes it. ProgressText and EndReportText build the shown text from a
 * counter and a steady-clock reading, so rates and durations come from the difference to
 * startMilliseconds.
 */
#include "core/status.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/text.h"
#include "core/user_interface.h"

namespace px {

namespace {

constexpr size_t kStatusTextSize = 128;
constexpr int kCounterWidth = 8;
constexpr long long kUnknownTotalStep = 1 << 20;  // repaint each MiB while the total is unknown
// The smallest repaint step once the total is known is 64 KiB. Any total under 65,536,000 bytes
// therefore repaints once per 64 KiB rather than each thousandth.
constexpr long long kSmallestStep = 64 << 10;
constexpr long long kCountPaintGap = 100;  // milliseconds between paints of a scan's count

// Paints when there is a desktop. It then blanks the counter text to 8 blanks whether or not
// anything was painted, so a count set by SetStatusCounter is drawn by at most one paint.
void RepaintNow(UserInterface& ui) {
  if (ui.desktop != nullptr) ui.desktop->RepaintStatus(ui.status);
  // The paint draws a waiting count once; the next full paint of the line covers it.
  ui.status.counterText.assign(kCounterWidth, ' ');
}

// Only exactly 1 takes the singular: Plural(0, "file", "files") gives "0 files".
std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// Every non-digit is skipped, not only blanks: " 1,234" gives 1234, and an empty or digitless text
// gives 0.
long long ParseSize(std::string_view text) {
  long long n = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  }
  return n;
}

void SetStatus(UserInterface& ui, char mode, std::string_view text) {
  ui.status.mode = mode;
  // Only mode 'm' takes the text. Other modes still set the mode and repaint, keeping the earlier
  // text.
  if (mode == 'm') ui.status.text.assign(text.substr(0, std::min(text.size(), kStatusTextSize)));
  RepaintNow(ui);
}

void SetStatusCounter(UserInterface& ui, int32_t n) {
  // For example, 42 becomes six blanks followed by "42".
  ui.status.counterText = RightAligned(n, kCounterWidth);
  RepaintNow(ui);
}

void PumpMessages(UserInterface& ui) {
  if (ui.desktop != nullptr) ui.desktop->PumpMessages();
}

// Without a desktop there is no stop to read and the work runs on. The pump first lets a waiting
// Cancel reach the desktop before its flag is read.
bool StopRequested(UserInterface& ui) {
  if (ui.desktop == nullptr) return false;
  ui.desktop->PumpMessages();
  return ui.desktop->StopRequested();
}

std::string DateTimeForPerson(UserInterface& ui, const LocalTime& t, std::string_view engineForm) {
  // An empty text from the desktop counts as no answer and falls back to engineForm.
  std::string text = ui.desktop != nullptr ? ui.desktop->LocaleDateTime(t) : std::string();
  return text.empty() ? std::string(engineForm) : text;
}

std::string SizeForPerson(UserInterface& ui, long long bytes) {
  std::string text = ui.desktop != nullptr ? ui.desktop->LocaleByteCount(bytes) : std::string();
  // Without a desktop, 1234 gives "1234 bytes".
  return text.empty() ? std::to_string(bytes) + " bytes" : text;
}

long long SteadyMilliseconds() {
  using namespace std::chrono;
  // A steady clock does not follow changes to the wall clock, so differences between two readings
  // give usable elapsed times.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

void StartProgress(UserInterface& ui, ProgressStage stage, long long filesTotal,
                   long long bytesTotal) {
  Progress& p = ui.status.progress;
  // Replacing the whole counter drops the previous run's end report, folder counts and left-out
  // reason before the new stage's totals and start time are set.
  p = Progress();
  p.active = true;
  p.stage = stage;
  p.filesTotal = filesTotal;
  p.bytesTotal = bytesTotal;
  p.startMilliseconds = SteadyMilliseconds();
  RepaintNow(ui);
}

}  // namespace

void BeginProgress(UserInterface& ui, long long filesTotal, long long bytesTotal) {
  StartProgress(ui, ProgressStage::Copy, filesTotal, bytesTotal);
}

void BeginScanProgress(UserInterface& ui) { StartProgress(ui, ProgressStage::Scan, 0, 0); }

void ProgressFolders(UserInterface& ui, long long foldersTotal) {
  Progress& p = ui.status.progress;
  if (!p.active) return;
  // Starts a new pass of the scan. The folders done go back to 0, while files counted so far stay
  // in filesDone.
  p.foldersDone = 0;
  p.foldersTotal = foldersTotal;
}

void ProgressFolder(UserInterface& ui, std::string_view folder, long long files) {
  Progress& p = ui.status.progress;
  if (!p.active) return;
  ++p.foldersDone;
  p.filesDone += files;
  const long long now = SteadyMilliseconds();
  // Counts advance on every call, but the shown folder name and the paint change only once 100 ms
  // have passed since the last paint. The name shown can therefore lag behind the counts.
  if (now - p.paintedMilliseconds < kCountPaintGap) return;
  p.paintedMilliseconds = now;
  p.currentFile.assign(folder);
  RepaintNow(ui);
}

void BeginCompareProgress(UserInterface& ui, long long filesListed) {
  StartProgress(ui, ProgressStage::Compare, filesListed, 0);
}

void EndStageProgress(UserInterface& ui) {
  Progress& p = ui.status.progress;
  if (!p.active) return;
  // Leaves an inactive, empty counter and builds no report, unlike EndProgress.
  p = Progress();
  RepaintNow(ui);
}

void SetProgressTotals(UserInterface& ui, long long filesTotal, long long bytesTotal) {
  // Unlike the other progress calls, this writes the totals and repaints even when no counter is
  // active.
  ui.status.progress.filesTotal = filesTotal;
  ui.status.progress.bytesTotal = bytesTotal;
  RepaintNow(ui);
}

void ProgressFile(UserInterface& ui, std::string_view name) {
  Progress& p = ui.status.progress;
  if (!p.active) return;
  // A file counts as done only when the next one starts, so the first call adds nothing. An empty
  // name is kept as a blank so that the next call still sees a file in hand.
  if (!p.currentFile.empty()) ++p.filesDone;
  p.currentFile.assign(name.empty() ? std::string_view(" ") : name);
  RepaintNow(ui);
}

void ProgressBytes(UserInterface& ui, long long bytes) {
  Progress& p = ui.status.progress;
  if (!p.active || bytes <= 0) return;
  const long long step =
      p.bytesTotal > 0 ? std::max(p.bytesTotal / 1000, kSmallestStep) : kUnknownTotalStep;
  const long long before = p.bytesDone;
  // A file copied again after a Retry counts its bytes again: the total caps the count.
  p.bytesDone += bytes;
  if (p.bytesTotal > 0) p.bytesDone = std::min(p.bytesDone, p.bytesTotal);
  // Repaints only when the count crosses a step boundary. With a step of 65536, going from 60000
  // to 70000 repaints; going from 70000 to 100000 does not.
  if (before / step != p.bytesDone / step) RepaintNow(ui);
}

void ProgressLeftOut(UserInterface& ui, std::string_view reason) {
  Progress& p = ui.status.progress;
  if (!p.active) return;
  // The post-increment stores the reason only when the count was 0 before, so later reasons are
  // ignored.
  if (p.filesLeftOut++ == 0) p.leftOutReason.assign(reason);
}

void ProgressDisk(UserInterface& ui, int number) {
  Progress& p = ui.status.progress;
  // Repeated calls with the same number count once. The sequence 1, 2, 1 counts three disks.
  if (!p.active || number == p.lastDisk) return;
  p.lastDisk = number;
  ++p.disks;
  RepaintNow(ui);
}

void EndProgress(UserInterface& ui, bool sent, bool stopped) {
  Progress& p = ui.status.progress;
  if (!p.active) return;
  // The file in hand is done, unless the work stopped before its end.
  if (!p.currentFile.empty() && !stopped) ++p.filesDone;
  p.currentFile.clear();
  // The report is built while the counter still holds its final counts, then kept in the counter
  // after it goes inactive.
  p.report = EndReportText(p, sent, stopped, SteadyMilliseconds());
  p.active = false;
  RepaintNow(ui);
}

std::string ByteCountText(long long bytes) {
  // Below 1000 the exact count is shown, for example "999 bytes". Larger values are divided by
  // 1000 until under 1000: 45,200,000 gives 45.2, shown "45.2 MB"; 150,000 gives 150, shown "150
  // kB" without a decimal.
  if (bytes < 1000) return Plural(bytes, "byte", "bytes");
  static constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB"};
  double value = double(bytes) / 1000;
  int unit = 0;
  // The unit stops at TB, so 5,000,000,000,000,000 bytes prints "5000 TB".
  while (value >= 1000 && unit < 3) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 100 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
  return text;
}

std::string DurationText(long long milliseconds) {
  // Negative durations count as 0, and seconds are truncated. For example, 63,999 ms gives "1 min
  // 3 s", and 7,500,000 ms is 7500 s, giving "2 h 5 min".
  const long long seconds = std::max(0LL, milliseconds) / 1000;
  if (seconds < 60) return std::to_string(seconds) + " s";
  if (seconds < 3600) {
    return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
  }
  return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
}

namespace {

std::string ScanText(const Progress& p, long long elapsed) {
  std::string text;
  // A folder total of 0 marks the tree walk, whose total is unknown. Once ProgressFolders gives
  // the count, the listing pass shows a fraction, with folders done capped at the total so the
  // percent stays at most 100: 340 of 1234 gives 27%.
  if (p.foldersTotal <= 0) {
    text = Plural(p.foldersDone, "folder", "folders") + " found";
  } else {
    text = Plural(p.filesDone, "file", "files") + ", folder " +
           std::to_string(std::min(p.foldersDone, p.foldersTotal)) + " of " +
           std::to_string(p.foldersTotal) + " (" +
           std::to_string(std::min(p.foldersDone, p.foldersTotal) * 100 / p.foldersTotal) + "%)";
  }
  // The rate waits for one second of elapsed time, which also keeps the divisor from being zero:
  // 2300 files after 1000 ms gives "2300 files/s".
  if (elapsed >= 1000 && p.filesDone > 0) {
    text += ", " + std::to_string(p.filesDone * 1000 / elapsed) + " files/s";
  }
  if (!p.currentFile.empty()) text += ", " + p.currentFile;
  return text;
}

std::string CompareText(const Progress& p, long long elapsed) {
  std::string text;
  if (p.filesTotal > 0) {
    // Done is capped at the listed total, so more compared files than listed still show 100%.
    const long long done = std::min(p.filesDone, p.filesTotal);
    text = std::to_string(done) + " of " + Plural(p.filesTotal, "file", "files") + " (" +
           std::to_string(done * 100 / p.filesTotal) + "%)";
  } else {
    text = Plural(p.filesDone, "file", "files");
  }
  if (elapsed >= 1000 && p.filesDone > 0) {
    text += ", " + std::to_string(p.filesDone * 1000 / elapsed) + " files/s";
  }
  return text;
}

}  // namespace

std::string ProgressText(const Progress& p, long long nowMilliseconds) {
  // Scan and compare have their own texts; everything else is the copy stage's text below.
  if (p.stage == ProgressStage::Scan) return ScanText(p, nowMilliseconds - p.startMilliseconds);
  if (p.stage == ProgressStage::Compare) {
    return CompareText(p, nowMilliseconds - p.startMilliseconds);
  }
  std::string text;
  if (p.filesTotal > 0) {
    text = std::to_string(std::min(p.filesDone, p.filesTotal)) + " of " +
           Plural(p.filesTotal, "file", "files");
  } else {
    text = Plural(p.filesDone, "file", "files");
  }
  text += ", " + ByteCountText(p.bytesDone);
  int percent = -1;
  // The percent follows the bytes when their total is known, and otherwise the files; with neither
  // total, no percent is shown.
  if (p.bytesTotal > 0) {
    text += " of " + ByteCountText(p.bytesTotal);
    percent = int(p.bytesDone * 100 / p.bytesTotal);
  } else if (p.filesTotal > 0) {
    percent = int(std::min(p.filesDone, p.filesTotal) * 100 / p.filesTotal);
  }
  if (percent >= 0) text += " (" + std::to_string(percent) + "%)";
  const long long elapsed = nowMilliseconds - p.startMilliseconds;
  if (elapsed >= 1000 && p.bytesDone > 0) {
    // For example, 45,200,000 bytes in 3,675 ms gives 12,299,319 bytes a second, shown as "12.3
    // MB/s".
    text += ", " + ByteCountText(p.bytesDone * 1000 / elapsed) + "/s";
  }
  return text;
}

std::string EndReportText(const Progress& p, bool sent, bool stopped, long long nowMilliseconds) {
  // A file left out was begun like the others, but it did not arrive.
  const long long done = std::max(0LL, p.filesDone - p.filesLeftOut);
  std::string text;
  if (stopped) {
    // With a known total the stop shows how far it got, "Stopped after 5 of 12 files sent";
    // without one, only the count.
    text = "Stopped after " +
           (p.filesTotal > 0 ? std::to_string(done) + " of " + Plural(p.filesTotal, "file", "files")
                             : Plural(done, "file", "files"));
    text += sent ? " sent" : " received";
  } else {
    text = (sent ? "Sent " : "Received ") + Plural(done, "file", "files");
  }
  text += " (" + ByteCountText(p.bytesDone) + ")";
  if (p.disks > 0) text += " on " + Plural(p.disks, "disk", "disks");
  // The duration runs from the stage's start to nowMilliseconds, with a negative span shown as "0
  // s".
  text += " in " + DurationText(nowMilliseconds - p.startMilliseconds);
  if (p.filesLeftOut > 0) {
    text += "; " + std::to_string(p.filesLeftOut) + " left out";
    if (!p.leftOutReason.empty()) text += ": " + p.leftOutReason;
  }
  return text;
}

}  // namespace px
