/*
 * Works out what a Send would transfer without touching this computer's own lists or any disk.
 * EstimateSend copies the database, the send list and every generation of each Source Drive's
 * lists into a scratch folder. It runs the change listing against those copies and loads the
 * resulting copy list into the run's action-item table. CountSendEstimate then totals the rows
 * marked to be sent and reads the Transfer Drive's free space. The scratch folder is cleared both
 * before and after, and the two text functions turn the totals into a sentence, using DisksNeeded
 * only when the free space is positive.
 */
#include "transfer/send_estimate.h"

#include <memory>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "disks/layout.h"
#include "lists/exclusions.h"
#include "lists/received_changes.h"
#include "scan/compare.h"
#include "scan/database_sets.h"
#include "scan/drive_scan.h"
#include "scan/list_format.h"
#include "scan/lister.h"
#include "transfer/action_item_table.h"
#include "transfer/action_items.h"
#include "transfer/send.h"

namespace px {
namespace {

constexpr char kScratchFolder[] = "PX_DRYRUN";

// Removes the scratch folder with its files (one level: nothing makes folders in it).
void RemoveScratch(FileSystem& files, const std::string& scratch) {
  std::unique_ptr<DirectoryReader> dir;
  // A scratch folder that cannot be opened means there is nothing to clear.
  if (files.OpenDirectory(scratch, &dir) != kIoOk) return;
  std::vector<std::string> names;
  RawEntry entry;
  while (dir->Next(&entry)) names.emplace_back(entry.name);
  // The names are gathered and the reader closed before any removal, so the listing is never read
  // while its entries are deleted; the folder itself goes last, once empty.
  dir.reset();
  for (const std::string& name : names) files.Remove(JoinPath(scratch, name));
  files.RemoveFolder(scratch);
}

// A copy of a file of the program folder in the scratch folder; a missing file stays missing.
IoStatus CopyIn(FileSystem& files, const std::string& programFolder, const std::string& scratch,
                std::string_view name) {
  std::string bytes;
  IoStatus s = ReadWholeFile(files, JoinPath(programFolder, name), &bytes);
  // Either not-found status counts as success: the scratch copy is then simply absent, as the file
  // is absent in the program folder.
  if (s == kIoNotFound || s == kIoNotFound602) return kIoOk;
  // End-of-file is also taken as a complete read; any other failure stops the fill.
  if (s != kIoOk && s != kIoEndOfFile) return s;
  return files.WriteFileAtomically(JoinPath(scratch, name), bytes);
}

IoStatus FillScratch(FileSystem& files, const std::string& programFolder,
                     const std::string& scratch, const std::string& drives) {
  // Any failure, including in making the folder, is returned at once; whatever was already copied
  // is left for EstimateSend's final RemoveScratch.
  if (IoStatus s = files.MakeFolder(scratch)) return s;
  for (std::string_view name : {kDatabaseFile, kSendListFile}) {
    if (IoStatus s = CopyIn(files, programFolder, scratch, name)) return s;
  }
  for (char drive : drives) {
    // Generations 0 to kOldestGeneration inclusive are copied for every Source Drive letter, so
    // each list the compare might read has its copy.
    for (int g = 0; g <= kOldestGeneration; ++g) {
      if (IoStatus s = CopyIn(files, programFolder, scratch, GenerationName(drive, g))) return s;
    }
  }
  return kIoOk;
}

// Each disk also takes its control file and markers: a small share, left out here.
int64_t DisksNeeded(const SendEstimate& e) {
  // Ceiling division; callers pass only a positive diskFree. Example: 45,395,000 bytes with
  // 30,000,000 free gives (45,395,000 + 29,999,999) / 30,000,000 = 2; zero bytes still counts as
  // one disk.
  return e.bytes == 0 ? 1 : (e.bytes + e.diskFree - 1) / e.diskFree;
}

}  // namespace

SendEstimate CountSendEstimate(FileSystem& files, char transferDrive,
                               const ActionItemTable& table) {
  SendEstimate e;
  // Row 0 is the header, so the item rows run from 1 to RowCount() inclusive.
  for (size_t r = 1; r <= table.RowCount(); ++r) {
    const ActionItemRow& row = table.rows[r];
    // Folder rows and rows not marked to be sent add nothing; a marked deletion is counted without
    // its size.
    if (row.kind == kFolderKind || row.sendMark != kSendMark) continue;
    if (row.kind == kDeletedMark) {
      ++e.deletions;
      continue;
    }
    ++e.files;
    e.bytes += row.size;
  }
  int64_t free = 0;
  // On failure diskFree keeps -1, which the text functions read as no disk present.
  if (files.FreeBytes(DiskPath(transferDrive, ""), &free) == kIoOk) {
    e.diskFree = free;
  }
  return e;
}

SendEstimate EstimateSend(const SendRun& run) {
  const SendSetup& setup = run.setup;
  // No run lock either: its file would be new in the program folder. A Send running meanwhile
  // can at worst make the estimate stale.
  SendEstimate e;
  const Settings& s = setup.settings;
  const std::string_view sourceDrives(s.sourceDrives, sizeof s.sourceDrives);
  const std::string scratch = JoinPath(setup.programFolder, kScratchFolder);
  RemoveScratch(setup.files, scratch);  // left by a run that was killed
  IoStatus st =
      FillScratch(setup.files, setup.programFolder, scratch, SourceDriveLetters(sourceDrives));
  if (st == kIoOk) {
    // The change listing reads and writes the scratch copies, so the lists in the program folder
    // stay as they were.
    ListChanges(run, scratch, run.scan.databaseSet);
    // The received changes are not needed once the listing is done; the action items are likewise
    // released right after counting.
    ReleaseReceivedChanges(run.receivedChanges);
    LoadActionItems(setup.files, setup.ui, run.actionItems, JoinPath(scratch, kCopyListFile));
    e = CountSendEstimate(setup.files, s.transferDrive, run.actionItems);
    ReleaseActionItems(run.actionItems);
  } else {
    // A failed fill is reported as a warning, and the estimate keeps its defaults: zero counts and
    // unknown free space.
    ReportIoError(setup.ui, 'W', st, scratch, kCancelNone);
  }
  // Cleared on both paths, so no scratch copy outlives the estimate.
  RemoveScratch(setup.files, scratch);
  SetStatus(setup.ui, 'r', "");
  return e;
}

std::string SendEstimateText(const SendEstimate& e) {
  if (e.files == 0 && e.deletions == 0) {
    return "The Send would write nothing: there are no files to transfer.";
  }
  std::string text = "The Send would write " + std::to_string(e.files) +
                     (e.files == 1 ? " file, " : " files, ") + std::to_string(e.bytes) +
                     " bytes (" + ByteCountText(e.bytes) + ")";
  if (e.deletions > 0) {
    text += ", and send " + std::to_string(e.deletions) +
            (e.deletions == 1 ? " deletion" : " deletions");
  }
  // Zero free space also falls to the else branch, so DisksNeeded never divides by zero.
  if (e.diskFree > 0) {
    const int64_t disks = DisksNeeded(e);
    text += ": about " + std::to_string(disks) + (disks == 1 ? " disk" : " disks") + " of " +
            ByteCountText(e.diskFree) + " free, as the disk in the Transfer Drive has now.";
  } else {
    text += ". How many disks that takes cannot be told: no disk is in the Transfer Drive.";
  }
  return text;
}

std::string SendEstimateShortText(const SendEstimate& e) {
  std::string text = "(" + std::to_string(e.files) + (e.files == 1 ? " file, " : " files, ") +
                     ByteCountText(e.bytes);
  // Without a known free size the disk count is left out, giving e.g. "(12 files, 43.3 MB)".
  if (e.diskFree > 0) {
    const int64_t disks = DisksNeeded(e);
    text += ": about " + std::to_string(disks) + (disks == 1 ? " disk" : " disks");
  }
  return text + ")";
}

}  // namespace px
