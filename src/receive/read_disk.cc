#include "receive/read_disk.h"

#include "core/messages.h"
#include "core/status.h"
#include "disks/check_file.h"
#include "disks/disk_files.h"
#include "disks/layout.h"
#include "receive/apply_record.h"
#include "receive/receive_setup.h"

namespace px {
namespace {

// Opens the control file again after the disk came back, past the lines already read.
IoStatus ReopenAt(const ReceiveSetup& setup, ControlFileReader& reader, const std::string& control,
                  int lines) {
  reader.Close();
  if (IoStatus s = reader.Open(setup.files, control)) return s;
  for (int i = 0; i < lines; ++i) {
    std::string_view line;
    if (IoStatus s = reader.Next(&line)) return s == kIoEndOfFile ? kIoReadError : s;
  }
  return kIoOk;
}

// Records of the disk that could not be used: one box for the disk, and one entry in the list
// of what this Receive left out.
void TellRefused(const ReceiveSetup& setup, ReceiveRun& run, const std::string& control) {
  std::string text;
  if (run.disk.damagedRecords > 0) {
    text = std::to_string(run.disk.damagedRecords) + " damaged record(s) in " + control +
           " were skipped and left on the disk as they are. The first: " + run.disk.firstDamage +
           ".";
  }
  if (run.disk.refusedRecords > 0) {
    if (!text.empty()) text += "\r\r";
    text += std::to_string(run.disk.refusedRecords) + " record(s) in " + control +
            " were skipped and left on the disk for the other computers. The first names an "
            "invalid folder, file or data file:\r\r" +
            run.disk.firstRefused;
  }
  if (text.empty()) return;
  ShowMessage(setup.ui, Owner::MainWindow, "", text, "X", "O", 1);
  run.leftOut.push_back(std::to_string(run.disk.damagedRecords + run.disk.refusedRecords) +
                        " record(s) of " + control + " that could not be used");
}

}  // namespace

bool ReadDisk(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
              const Resume& resume) {
  const std::string control =
      DiskPath(setup.settings.transferDrive, ControlFileName(run.diskNumber));
  EntryInfo info;
  for (;;) {
    IoStatus s = setup.files.Stat(control, &info);
    if (s == kIoOk && (info.attributes & (kAttrSystem | kAttrFolder))) s = kIoAccessDenied;
    if (s == kIoOk) {
      ProgressDisk(setup.ui, run.diskNumber);
      break;
    }
    if (ReportIoError(setup.ui, 'R', s == kIoNotFound ? kIoNotFound : s, control,
                      kCancelSkipDisk) == 0) {
      return false;
    }
  }
  ControlFileReader reader;
  if (RetryIo(setup.ui, 'R', control, kCancelSkipDisk,
              [&] { return reader.Open(setup.files, control); }) != kIoOk) {
    return false;
  }
  // Without a readable check file the disk's files are received as they always were.
  if (ReadDiskChecks(setup.files, setup.settings.transferDrive, &run.disk.checks) != kIoOk)
    run.disk.checks.Clear();
  run.disk.keptData.clear();
  run.disk.blanks.clear();
  run.disk.recordIndex = 0;
  run.disk.damagedRecords = 0;
  run.disk.refusedRecords = 0;
  run.disk.dataFolderChecked = false;
  run.disk.dataFolder.reset();
  run.folders.lastCheckedFolder.clear();
  run.folders.queuedFolder.reset();
  run.folders.existingLength = 0;
  run.folders.creationTried = false;
  run.folders.creationHeld.reset();
  run.folders.hostFolder.reset();
  run.folders.hostFolderTried = false;
  run.disk.replayUntil = 0;
  run.disk.checkInFlight = false;
  run.disk.fallback = false;
  if (!resume.active) {
    journal.DiskBegun(run, info.size, info.lastWrite);
  } else if (resume.controlSize == info.size && resume.controlTime == info.lastWrite) {
    run.disk.replayUntil = resume.done;
    run.disk.checkInFlight = true;
  } else {
    // Another computer changed the disk since: record numbers no longer tell what was done,
    // but a file already here with the record's size and time is not received twice.
    run.disk.fallback = true;
  }

  // A stop or a disk taken out ends the reading between two records: what was applied is in
  // the journal, the disk is as it was, and the next Receive carries on from here.
  while (!run.diskGone && !(run.stopped = StopRequested(setup.ui))) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    if (s != kIoOk) {
      DiskCheck disk = CheckTransferDisk(setup, run);
      if (disk == DiskCheck::kGone) break;
      if (disk == DiskCheck::kInDrive) ReportIoError(setup.ui, 'R', s, control, kCancelExit);
      RetryIo(setup.ui, 'R', control, kCancelExit,
              [&] { return ReopenAt(setup, reader, control, run.disk.recordIndex); });
      continue;
    }
    run.disk.lineOffset = reader.LineOffset();
    ApplyControlRecord(setup, run, journal, line);
    ++run.disk.recordIndex;
  }
  reader.Close();
  TellRefused(setup, run, control);
  if (resume.countAfter >= 0) run.myFileCount = resume.countAfter;
  return true;
}

}  // namespace px
