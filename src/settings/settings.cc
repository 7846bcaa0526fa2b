#include "settings/settings.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "core/messages.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/files.h"
#include "platform/system_info.h"

namespace px {
namespace {

// The record is the file image, so the integers must be little-endian in memory too.
static_assert(std::endian::native == std::endian::little);

constexpr char kSetupFileName[] = "setup.dat";
constexpr size_t kRecordSize = sizeof(Settings);
// The name field holds 32 bytes; the name was fetched into a 32-byte buffer that also took its
// terminating NUL (later turned into a blank), so a name never fills the field completely.
constexpr size_t kHostNameMax = sizeof(Settings::computerName) - 1;
// A setup file that ends before the record does: "End-of-file during read.", with the hint that
// the file may be corrupted.
constexpr IoStatus kEndOfFileDuringRead = 24;

constexpr uint8_t kVersionMajorMinor = 10;
constexpr uint8_t kVersionRelease = 3;

std::string SetupFilePath(const std::string& programFolder) {
  return JoinPath(programFolder, kSetupFileName);
}

// Opens, reads the first 256 bytes and closes; any failure gives its status.
IoStatus ReadRecord(FileSystem& fs, const std::string& path, Settings* record) {
  std::unique_ptr<File> file;
  IoStatus status = fs.Open(path, OpenMode::Read, &file);
  if (status != kIoOk) return status;
  char buffer[kRecordSize];
  size_t have = 0;
  while (have < kRecordSize) {
    size_t got = 0;
    status = file->Read(buffer + have, kRecordSize - have, &got);
    if (status != kIoOk) break;
    if (got == 0) {
      status = kEndOfFileDuringRead;
      break;
    }
    have += got;
  }
  IoStatus closed = file->Close();
  if (status != kIoOk) return status;
  if (closed != kIoOk) return closed;
  std::memcpy(record, buffer, kRecordSize);
  return kIoOk;
}

// True when the drive's root folder is present now.
bool RootPresent(FileSystem& files, char letter) {
  const DriveMap& map = files.Drives();
  std::string root = DriveRoot(map, letter, files.Env());
  if (root.empty()) return false;
  EntryInfo info;
  return files.Stat(root, &info) == kIoOk && (info.attributes & kAttrFolder) != 0;
}

}  // namespace

void BuildDriveTable(FileSystem& files, DriveTable* driveTable) {
  const DriveMap& map = files.Drives();
  DriveTable& table = *driveTable;
  table.driveCount = 0;
  for (int i = 0; i < 26; ++i) {
    char letter = char('A' + i);
    const Drive& drive = map[letter];
    if (drive.type == ' ') {
      table.driveLetters[i] = ' ';  // the type stays as it was
      continue;
    }
    table.driveLetters[i] = letter;
    ++table.driveCount;
    char type = drive.type;
    if (type != 'R' && type != 'F' && type != 'N' && type != 'C') type = 'O';
    // A removable or CD-ROM drive keeps its type with no medium in it, as a floppy drive does;
    // any other drive whose root folder is gone is of no known kind.
    if (type != 'R' && type != 'C' && !RootPresent(files, letter)) type = 'O';
    table.driveTypes[i] = type;
  }
}

void MakeDefaultSettings(const DriveTable& table, Settings* settings) {
  Settings& s = *settings;
  s.fontDivisor = kFontDivisorDefault;
  s.computerId = 0;
  s.sendReviewList = kTrue;
  s.sendAllowFileDeletion = kTrue;
  s.sendAllowFolderDeletion = kTrue;
  s.reserved2C = 0;
  s.recvWarnNewer = kTrue;
  s.recvWarnFileDeletion = kTrue;
  s.recvWarnFolderDeletion = kTrue;
  s.recvUpdatedToRecycleBin = kTrue;
  s.recvDeletedToRecycleBin = kTrue;
  s.recvAllowFileDeletion = kTrue;
  s.recvAllowFolderDeletion = kTrue;
  s.remindersOn = kFalse;
  s.hideActionItemsTip = kFalse;
  s.sendHiddenFiles = kFalse;
  s.versionMajorMinor = kVersionMajorMinor;
  s.versionRelease = kVersionRelease;

  std::string name = PadRight(ReadHostName(kHostNameMax), sizeof s.computerName);
  std::memcpy(s.computerName, name.data(), sizeof s.computerName);

  std::memset(s.sourceDrives, ' ', sizeof s.sourceDrives);
  size_t used = 0;
  for (int i = 0; i < 26 && used < sizeof s.sourceDrives; ++i) {
    if (table.driveLetters[i] != ' ' && table.driveTypes[i] == 'F')
      s.sourceDrives[used++] = table.driveLetters[i];
  }
  s.transferDrive = 'A';
  for (int i = 0; i < 26; ++i) {
    char type = table.driveTypes[i];
    if (table.driveLetters[i] != ' ' && (type == 'R' || type == 'C')) {
      s.transferDrive = table.driveLetters[i];
      break;
    }
  }
}

int32_t LoadSettings(FileSystem& files, UserInterface& ui, const std::string& programFolder,
                     Settings* settings, DriveTable* driveTable) {
  BuildDriveTable(files, driveTable);
  std::string path = SetupFilePath(programFolder);
  if (!FileExists(files, path)) {
    MakeDefaultSettings(*driveTable, settings);
    return 0;
  }
  // Read into a separate record so that a failed read leaves the one in memory untouched.
  Settings record;
  IoStatus status =
      RetryIo(ui, 'R', path, kCancelNone, [&] { return ReadRecord(files, path, &record); });
  if (status != kIoOk) {
    MakeDefaultSettings(*driveTable, settings);
    return -1;
  }
  *settings = record;
  return 1;
}

int32_t SaveSettings(FileSystem& files, UserInterface& ui, const std::string& programFolder,
                     Settings& settings) {
  // Every file this program writes carries its version stamp.
  Settings image = settings;
  image.versionMajorMinor = kVersionMajorMinor;
  image.versionRelease = kVersionRelease;
  std::string_view bytes(reinterpret_cast<const char*>(&image), kRecordSize);
  std::string path = SetupFilePath(programFolder);
  IoStatus status =
      RetryIo(ui, 'W', path, kCancelNone, [&] { return files.WriteFileAtomically(path, bytes); });
  if (status != kIoOk) return -1;
  settings.versionMajorMinor = kVersionMajorMinor;
  settings.versionRelease = kVersionRelease;
  return 1;
}

}  // namespace px
