// The status line and the message pump of long work.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

struct UserInterface;
struct Progress;
struct LocalTime;

// Mode 'm' shows `text` (cut at 128 bytes); 'x' the arrow prompt; 'r' an empty line. Other
// modes leave the text as it was. Repaints at once.
void SetStatus(UserInterface& ui, char mode, std::string_view text);
// Shows n right-aligned in the 8-character counter field ("********" when it does not fit);
// repaints at once. The desktop draws the count once, over the right end of the line, and the
// count is then no longer waiting (ui.status.counterText is blank again); the next full paint of
// the line covers it.
void SetStatusCounter(UserInterface& ui, int32_t n);
// Lets waiting window messages through without waiting for any (menu commands are dropped).
void PumpMessages(UserInterface& ui);
// Lets waiting messages through, then tells whether the user asked the running work to stop.
bool StopRequested(UserInterface& ui);

// The counter of long work (the copying of a Send, a Receive), kept in ui.status.progress.
// Begin starts it with its totals (0 while not known) and the start time and forgets the last
// end report; a new file starts with ProgressFile (the one before it is then done); copied
// bytes are added with ProgressBytes; End closes it and leaves the end report in its place.
// Each repaints the status line, except that ProgressBytes repaints only when the counter's
// text can change (each thousandth of the total, or each MiB while the total is not known), so
// that copying a large file repaints a bounded number of times.
void BeginProgress(UserInterface& ui, long long filesTotal, long long bytesTotal);
// The size column of a list line as a number (its digits; blanks ignored).
long long ParseSize(std::string_view text);
void SetProgressTotals(UserInterface& ui, long long filesTotal, long long bytesTotal);
void ProgressFile(UserInterface& ui, std::string_view name);
void ProgressBytes(UserInterface& ui, long long bytes);
// The current file is given up: it counts as done and as left out; the first reason is kept.
void ProgressLeftOut(UserInterface& ui, std::string_view reason);
// Transfer Disk `number` is in use: a disk not in use just before counts as one more.
void ProgressDisk(UserInterface& ui, int number);
// `sent` tells a Send from a Receive; `stopped` that the work ended before its end.
void EndProgress(UserInterface& ui, bool sent, bool stopped);

// The scan and the compare of a Send, before its copying, with a Cancel as for the copying. The
// scan cannot know its total: it counts the folders it finds while it walks a drive's tree
// (ProgressFolders(ui, 0)), then lists their files folder by folder (ProgressFolders(ui, the
// folders found)). The compare counts the files of the new lists against the files the scan
// listed. Folders come far faster than anyone reads: these repaint at most ten times a second.
void BeginScanProgress(UserInterface& ui);
void ProgressFolders(UserInterface& ui, long long foldersTotal);
// One more folder done, holding `files` files; `folder` is shown as the current one.
void ProgressFolder(UserInterface& ui, std::string_view folder, long long files);
void BeginCompareProgress(UserInterface& ui, long long filesListed);
// The scan or the compare has ended: the counter goes, and no report is made (the copying makes
// the Send's).
void EndStageProgress(UserInterface& ui);

// A date and time, or a size, in a text for a person: as the desktop's locale writes it, else
// `engineForm` (the size: "1234 bytes"). The files on disk keep their own forms.
std::string DateTimeForPerson(UserInterface& ui, const LocalTime& t, std::string_view engineForm);
std::string SizeForPerson(UserInterface& ui, long long bytes);

// Milliseconds of a steady clock: the start and the rate of the work.
long long SteadyMilliseconds();

// The counter's text at `nowMilliseconds`: "12 of 340 files, 45.2 MB of 1.5 GB (3%), 12.3 MB/s".
// Without a total its part is left out ("12 files, 45.2 MB"); the rate shows after a second.
// The scan: "1234 folders found, C:\Photos" while it walks the tree, then "12345 files, folder
// 340 of 1234 (27%), 2300 files/s, C:\Photos"; the compare: "12000 of 45000 files (26%), 30000
// files/s".
std::string ProgressText(const Progress& p, long long nowMilliseconds);
// The end report: "Sent 12 files (45.2 MB) on 2 disks in 1 min 3 s" or "Received ...", or
// "Stopped after 5 of 12 files ..." when stopped; "; 1 left out: <reason>" follows.
std::string EndReportText(const Progress& p, bool sent, bool stopped, long long nowMilliseconds);
// "512 bytes", "12.3 kB", "45.2 MB", "1.5 GB": decimal units, one decimal below 100.
std::string ByteCountText(long long bytes);
// "0 s", "59 s", "1 min 3 s", "2 h 5 min".
std::string DurationText(long long milliseconds);

}  // namespace px
