/*
 * Keeps the Work Group names table in two copies, one in the program folder and one in the DATA
 * folder of Transfer Disk 1, and converts the table to and from its text lines. SyncWorkGroupNames
 * asks for disk 1 and reads whichever copy is newer. If that read fails and the user does not
 * retry, it falls back once to the other copy. It then puts this computer's name into the settings
 * and writes the copy it read over the other one, carrying the last-write time across so the two
 * compare equal next time. SaveWorkGroupNames writes only the local copy and makes its time move
 * forward.
 */
#include "disks/work_group_names.h"

#include <cstring>

#include "core/messages.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "disks/disk_files.h"
#include "disks/disk_prompt.h"
#include "disks/layout.h"
#include "platform/files.h"
#include "settings/settings_record.h"

namespace px {

namespace {

constexpr IoStatus kIoInvalidNumber = 616;  // "Invalid number in input."

// For drive A this is "A:\DATA\px_names.dat".
std::string DiskNamesPath(char drive) {
  return DiskPath(drive, std::string(kDataFolderName) + "\\" + std::string(kNamesFileName));
}

// A copy that exists as a regular file, with its last-write time.
bool FindCopy(FileSystem& fs, const std::string& path, EntryInfo* info) {
  // Only an entry whose attributes include kAttrArchive counts as a copy; a failed Stat counts as
  // no copy.
  return fs.Stat(path, info) == kIoOk && (info->attributes & kAttrArchive);
}

// Reading stops at end of file or once the text reaches 64 KiB. A parse failure, such as a status
// that is not a digit, becomes kIoInvalidNumber.
IoStatus ReadCopy(FileSystem& fs, const std::string& path, WorkGroupTable* table) {
  std::unique_ptr<File> file;
  if (IoStatus s = fs.OpenRegular(path, OpenMode::Read, &file)) return s;
  std::string text;
  char buffer[4096];
  // 32 lines of at most 34 characters and a line end; more is never read.
  while (text.size() < 64 * 1024) {
    size_t got = 0;
    if (IoStatus s = file->Read(buffer, sizeof buffer, &got)) return s;
    if (got == 0) break;
    text.append(buffer, got);
  }
  if (IoStatus s = file->Close()) return s;
  return ParseWorkGroupNames(text, table) ? kIoOk : kIoInvalidNumber;
}

// `drive` is the Transfer Drive for the disk copy (its DATA folder must be a real folder, never
// a link that would lead the write off the disk), 0 for the local copy.
IoStatus WriteCopy(FileSystem& files, UserInterface& ui, const WorkGroupTable& table,
                   const std::string& path, char drive) {
  const std::string text = FormatWorkGroupNames(table);
  // The DATA folder is prepared inside the retried call, so each Retry prepares it again before
  // the atomic write.
  return RetryIo(ui, 'W', path, kCancelNone, [&] {
    if (drive != 0) {
      if (IoStatus s = PrepareDataFolder(files, drive)) return s;
    }
    return files.WriteFileAtomically(path, text);
  });
}

}  // namespace

// One line per ID 1 to kMaxComputers: the status digit, then a blank and the trimmed name if there
// is one, then CR LF. A status outside 0 to 9 is written as "0", and status 2 with name "OFFICE"
// gives "2 OFFICE\r\n".
std::string FormatWorkGroupNames(const WorkGroupTable& table) {
  std::string text;
  for (int id = 1; id <= kMaxComputers; ++id) {
    int32_t status = table.computerStatus[id];
    text += char('0' + (status >= 0 && status <= 9 ? status : 0));
    std::string_view name =
        TrimRight(std::string_view(table.computerNames[id].data(), kComputerNameLength));
    if (!name.empty()) {
      text += ' ';
      text += name;
    }
    text += "\r\n";
  }
  return text;
}

// The table is cleared first, so IDs beyond the last line stay empty. A blank or empty line gives
// status 0, and a status that is neither blank nor a digit returns false with earlier lines
// already filled in.
bool ParseWorkGroupNames(std::string_view text, WorkGroupTable* table) {
  table->Clear();
  for (int id = 1; id <= kMaxComputers && !text.empty(); ++id) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    char status = line.empty() ? ' ' : line[0];
    if (status != ' ' && (status < '0' || status > '9')) return false;
    table->computerStatus[id] = status == ' ' ? 0 : status - '0';
    // Index 1 is the separating blank; the name starts at index 2 and is limited to
    // kComputerNameLength bytes.
    std::string_view name = line.size() > 2 ? line.substr(2, kComputerNameLength) : "";
    std::memcpy(table->computerNames[id].data(), name.data(), name.size());
  }
  return true;
}

void SyncWorkGroupNames(FileSystem& files, UserInterface& ui, RunLocks& locks, Settings& settings,
                        const std::string& programFolder, WorkGroupTable& table, bool forced) {
  // `loaded` is set before the disk prompt, so a sync that fails is not repeated unless it is
  // forced.
  if (table.loaded && !forced) return;
  table.loaded = true;
  table.Clear();
  // With cancelExits true, Cancel leads to the exit question rather than to a false return, so the
  // return value is not checked.
  AskForTransferDisk(files, ui, locks, settings.transferDrive, 1, false, true);

  const char drive = UpperAZ(settings.transferDrive);
  const std::string localPath = JoinPath(programFolder, kNamesFileName);
  const std::string diskPath = DiskNamesPath(drive);
  EntryInfo local, disk;
  const bool haveLocal = FindCopy(files, localPath, &local);
  const bool haveDisk = FindCopy(files, diskPath, &disk);
  if (!haveLocal && !haveDisk) return;
  // The disk copy is read only when it is strictly newer. On a tie the local copy is read, and
  // `equal` then skips the write-back.
  bool readDisk = haveDisk && (!haveLocal || disk.lastWrite > local.lastWrite);
  const bool equal = haveLocal && haveDisk && disk.lastWrite == local.lastWrite;

  bool switched = false;
  // Retry (answer 1) reads the same copy again. Otherwise the loop switches once to the other copy
  // if it exists, or returns with the table as the failed read left it.
  for (;;) {
    const std::string& path = readDisk ? diskPath : localPath;
    IoStatus s = ReadCopy(files, path, &table);
    if (s == kIoOk) break;
    if (ReportIoError(ui, 'R', s, path, kCancelNone) == 1) continue;
    if (switched || !(readDisk ? haveLocal : haveDisk)) return;
    readDisk = !readDisk;
    switched = true;
  }
  const int id = settings.computerId;
  // The name is copied into the settings only for an ID in range.
  if (id >= 1 && id <= kMaxComputers) {
    std::memcpy(settings.computerName, table.computerNames[id].data(), kComputerNameLength);
  }
  if (equal) return;

  // The copy that was read replaces the other and gets its time, so the next sync finds them
  // equal. A write to the disk is followed by a sync of that drive.
  if (readDisk) {
    if (WriteCopy(files, ui, table, localPath, 0) == kIoOk) {
      files.SetLastWriteTime(localPath, ToLocalTime(disk.lastWrite));
    }
  } else {
    if (WriteCopy(files, ui, table, diskPath, drive) == kIoOk) {
      files.SetLastWriteTime(diskPath, ToLocalTime(local.lastWrite));
      files.SyncFileSystem(DiskPath(drive, ""));
    }
  }
}

void SaveWorkGroupNames(FileSystem& files, UserInterface& ui, const std::string& programFolder,
                        const WorkGroupTable& table) {
  const std::string path = JoinPath(programFolder, kNamesFileName);
  EntryInfo before;
  const bool hadCopy = FindCopy(files, path, &before);
  if (WriteCopy(files, ui, table, path, 0) != kIoOk) return;
  EntryInfo after;
  // When the new time is not later than the old one, it is set one unit past the old time, so the
  // local copy reads as newer than a disk copy that carries the old time.
  if (hadCopy && FindCopy(files, path, &after) && after.lastWrite <= before.lastWrite) {
    files.SetLastWriteTime(path, ToLocalTime(before.lastWrite + 1));
  }
}

}  // namespace px
