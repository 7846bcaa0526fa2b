#include "receive/checked_file.h"

#include <memory>
#include <string>

#include "core/messages.h"
#include "core/status.h"
#include "disks/check_file.h"
#include "receive/receive_setup.h"
#include "scan/list_format.h"

namespace px {
namespace {

// Says why the file is not brought in, and keeps its data on the disk for another look.
void TellCheckFailed(const ReceiveSetup& setup, ReceiveRun& run, const TargetWrite& w,
                     const std::string& why) {
  ++run.failedChecks;
  run.disk.keptData.push_back(w.check.dataNumber);
  ProgressLeftOut(setup.ui, "its data is not what was sent");
  std::string text = w.keepBits >= 0 ? "The file below was not updated and keeps its old contents: "
                                     : "The file below was not created: ";
  text += "its data on Transfer Disk # " + std::to_string(run.diskNumber) +
          " is not what was sent (" + why +
          "). The data is left on the disk. Send the file again from the computer that has "
          "it.\r\r" +
          w.target;
  ShowMessage(setup.ui, Owner::MainWindow, "", text, "X", "O", 1);
}

// The time of a file at `seconds` as this computer's next scan lists it (its file lines keep
// two digits of the year), which is what the received-changes list must hold for it.
LocalTime ListedLocalTime(int64_t seconds) {
  std::string line;
  AppendFileLine(line, 0, ToLocalTime(seconds), "x");
  return FileLineTime(line);
}

}  // namespace

LocalTime ReceivedLocalTime(const ReceiveRun& run, const ControlRecord& record) {
  const FileCheck* check = FindFileCheck(run.disk.checks, record);
  return check ? ListedLocalTime(check->seconds) : record.time;
}

void TakeFileCheck(ReceiveRun& run, const ControlRecord& record, TargetWrite* w) {
  if (!record.isPiece) {
    if (const FileCheck* check = FindFileCheck(run.disk.checks, record)) {
      w->checked = true;
      w->check = *check;
      // What the scan of this computer will see, so that the received-changes list matches it.
      w->time = ListedLocalTime(check->seconds);
    }
  }
  if (!w->hasher && w->written == 0 && run.disk.checks.present) {
    // One hasher serves file after file; a split file waiting for its next disk keeps its own.
    if (!run.spareHasher || run.spareHasher.use_count() > 1) {
      run.spareHasher = std::make_shared<DataHasher>();
    } else {
      run.spareHasher->Reset();
    }
    w->hasher = run.spareHasher;
    w->hashed = 0;
  }
}

bool DataFileFits(const ReceiveSetup& setup, ReceiveRun& run, const TargetWrite& w) {
  const int64_t missing = w.size - w.written;
  if (run.disk.dataFileInfo.size == missing) return true;
  TellCheckFailed(setup, run, w,
                  "its data file " + DataFileName(w.check.dataNumber) + " holds " +
                      std::to_string(run.disk.dataFileInfo.size) + " bytes where " +
                      std::to_string(missing) + " were sent");
  return false;
}

bool ReceivedFileMatches(const ReceiveSetup& setup, ReceiveRun& run, TargetWrite& w) {
  if (!w.checked) return true;
  Checksum sum;
  if (w.hasher && w.hashed == w.size) {
    sum = w.hasher->Digest();
  } else {
    // The checksum did not follow every byte (a piece written again, a Receive that carried on
    // after a crash): the file is read back.
    DataHasher hasher;
    std::unique_ptr<File> file;
    IoStatus s = w.unnamed ? kIoSystemError : setup.files.Open(w.temp, OpenMode::Read, &file);
    if (s == kIoOk) {
      if (run.buffer.size() < 65536) run.buffer.resize(65536);
      s = HashFile(*file, w.size, hasher, run.buffer.data(), run.buffer.size());
      file->Close();
    }
    if (s != kIoOk) {
      TellCheckFailed(setup, run, w, "the received bytes could not be read back to check them");
      return false;
    }
    sum = hasher.Digest();
  }
  if (sum == w.check.checksum) return true;
  TellCheckFailed(setup, run, w, "its checksum differs from the sender's");
  return false;
}

}  // namespace px
