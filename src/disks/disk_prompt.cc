/*
 * Asks the user for a numbered Transfer Disk and recognises it by a marker file in the drive's
 * root, whose name starts with the marker prefix and carries the number after its dot.
 * AskForTransferDisk loops until it accepts a disk. While waiting, it releases the drive's lock,
 * shows the prompt, and after OK polls the drive. When writing, a disk without a marker is taken
 * as new and marked; a disk with another number is named in the next prompt.
 */
#include "disks/disk_prompt.h"

#include <memory>
#include <string>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "disks/layout.h"
#include "disks/run_lock.h"
#include "platform/files.h"

namespace px {

namespace {

constexpr int kDiskChecks = 10;
constexpr int kDiskCheckPauseMs = 500;

bool DiskReady(FileSystem& files, char drive) {
  int64_t freeBytes = 0;
  return files.FreeBytes(DiskPath(drive, ""), &freeBytes) == kIoOk;
}

std::string DiskTitle(int disk) {
  return std::string(kProgramName) + " Transfer Disk # " + std::to_string(disk);
}

std::string Prompt(const std::string& notice, int disk, char drive, bool reading,
                   bool cancelExits) {
  const std::string inDrive = std::string(" in drive ") + drive + ":. Click OK when ready.";
  std::string prompt = notice + "Please insert the \"" + DiskTitle(disk) + "\"" + inDrive;
  if (!reading) {
    prompt +=
        "\r\rIf the disk is defective or unavailable, please label a BLANK, FORMATTED, disk \"" +
        DiskTitle(disk) + "\" and insert it" + inDrive;
  }
  if (cancelExits) {
    prompt += std::string("\r\rClicking Cancel will exit ") + kProgramName + ".";
  } else if (reading) {
    prompt += "\r\rClicking Cancel will skip this disk";
  }
  return prompt;
}

}  // namespace

bool AskForTransferDisk(FileSystem& files, UserInterface& ui, RunLocks& locks, char transferDrive,
                        int disk, bool reading, bool cancelExits) {
  const char drive = UpperAZ(transferDrive);
  std::string notice;
  const char* icon = "!";
  for (;;) {
    // This check runs before every prompt, so a correct disk already in the drive is taken without
    // asking, and its marker is written again.
    if (DiskReady(files, drive) && FileExists(files, DiskPath(drive, DiskMarkerName(disk)))) {
      LockTransferDisk(files, ui, locks, transferDrive);
      WriteDiskMarker(files, ui, transferDrive, disk);
      return true;
    }
    UnlockTransferDisk(locks);  // the disk in the drive may be taken out now
    const std::string prompt = Prompt(notice, disk, drive, reading, cancelExits);
    // Only button 1 (OK) goes on; any other answer counts as Cancel. Without cancelExits the
    // caller gets false and decides what skipping the disk means.
    if (ShowMessage(ui, Owner::MainWindow, "", prompt, icon, "OC", 1) != 1) {
      if (!cancelExits) return false;
      const std::string question =
          std::string("Are you sure you want to exit ") + kProgramName + "?";
      if (ShowMessage(ui, Owner::MainWindow, "", question, "?", "YN", 2) == 1) EndProgram(0);
      continue;
    }
    SetStatus(ui, 'm', "Searching for disk...");
    bool ready = false;
    // The drive is polled 10 times with 500 ms between checks, about five seconds, before no disk
    // is reported.
    for (int check = 0; check < kDiskChecks && !ready; ++check) {
      ready = DiskReady(files, drive);
      if (!ready) ui.desktop->Sleep(kDiskCheckPauseMs);
    }
    if (!ready) {
      notice = std::string("No disk was detected in drive ") + drive +
               ":. If a disk is inserted, it may be defective or unformatted.\r\r";
      icon = "X";
      continue;
    }
    int found = FindDiskMarker(files, drive);
    // The lock is taken for the wanted disk and for a blank disk that is about to be marked. A
    // wrong disk stays unlocked so that it can be swapped.
    if (found == disk || (found < 0 && !reading)) LockTransferDisk(files, ui, locks, transferDrive);
    if (found < 0 && !reading) {
      WriteDiskMarker(files, ui, transferDrive, disk);
      SetStatus(ui, 'r', "");
      return true;
    }
    if (found == disk) {
      WriteDiskMarker(files, ui, transferDrive, disk);
      SetStatus(ui, 'r', "");
      return true;
    }
    // found is below zero here only when reading a disk that has no marker; that disk is named as
    // number 0.
    notice = "An incorrect disk, \"" + DiskTitle(found < 0 ? 0 : found) +
             "\", was found in drive " + drive + ":.\r\r";
    icon = "X";
    SetStatus(ui, 'r', "");
  }
}

void WriteDiskMarker(FileSystem& files, UserInterface& ui, char transferDrive, int disk) {
  const char drive = UpperAZ(transferDrive);
  const std::string path = DiskPath(drive, DiskMarkerName(disk));
  std::string line = std::string(kProgramName) + " Transfer Disk number ";
  AppendZeroPadded(line, disk, 4);
  line += "\r\n";
  // The lambda returns the Close status as well, so a failure at close also goes through RetryIo.
  RetryIo(ui, 'W', path, kCancelExit, [&] {
    std::unique_ptr<File> file;
    if (IoStatus s = files.OpenRegular(path, OpenMode::CreateTruncate, &file)) return s;
    if (IoStatus s = file->Write(line.data(), line.size())) return s;
    return file->Close();
  });
}

int FindDiskMarker(FileSystem& files, char drive) {
  std::unique_ptr<DirectoryReader> reader;
  if (files.OpenDirectory(DiskPath(drive, ""), &reader) != kIoOk) return -1;
  std::string first;
  bool haveFirst = false;
  RawEntry entry;
  while (reader->Next(&entry)) {
    if (entry.kind == EntryKind::Folder || entry.name.size() < kDiskMarkerPrefix.size() ||
        !EqualUpperAZ(entry.name.substr(0, kDiskMarkerPrefix.size()), kDiskMarkerPrefix))
      continue;
    // When there are several markers, the one whose name is smallest, compared byte by byte, is
    // the one read.
    if (!haveFirst || entry.name < first) {
      first = entry.name;
      haveFirst = true;
    }
  }
  if (!haveFirst) return -1;
  // With no dot in the name, npos + 1 wraps to 0, and the first four characters of the name are
  // read instead. A marker whose digits are missing or not numeric gives 0, unlike -1 for no
  // marker at all.
  std::string_view digits = std::string_view(first).substr(first.find('.') + 1, 4);
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return digits.empty() ? 0 : number;
}

}  // namespace px
