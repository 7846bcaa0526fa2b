#include "settings/settings.h"

#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "core/context.h"
#include "core/messages.h"
#include "core/text.h"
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

std::string SetupFilePath(const Context& ctx) { return ProgramFile(ctx, kSetupFileName); }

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
bool RootPresent(const Context& ctx, char letter) {
  const DriveMap& map = ctx.files->Drives();
  std::string root = DriveRoot(map, letter, ctx.files->Env());
  if (root.empty()) return false;
  EntryInfo info;
  return ctx.files->Stat(root, &info) == kIoOk && (info.attributes & kAttrFolder) != 0;
}

}  // namespace

void BuildDriveTable(Context& ctx) {
  const DriveMap& map = ctx.files->Drives();
  DriveTable& table = ctx.driveTable;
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
    if (type != 'R' && type != 'C' && !RootPresent(ctx, letter)) type = 'O';
    table.driveTypes[i] = type;
  }
}

void MakeDefaultSettings(Context& ctx) {
  Settings& s = ctx.settings;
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

  const DriveTable& table = ctx.driveTable;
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

int32_t LoadSettings(Context& ctx) {
  BuildDriveTable(ctx);
  std::string path = SetupFilePath(ctx);
  if (!FileExists(*ctx.files, path)) {
    MakeDefaultSettings(ctx);
    return 0;
  }
  // Read into a separate record so that a failed read leaves the one in memory untouched.
  Settings record;
  IoStatus status = RetryIo(ctx.ui, 'R', path, kCancelNone,
                            [&] { return ReadRecord(*ctx.files, path, &record); });
  if (status != kIoOk) {
    MakeDefaultSettings(ctx);
    return -1;
  }
  ctx.settings = record;
  return 1;
}

int32_t SaveSettings(Context& ctx) {
  // Every file this program writes carries its version stamp.
  Settings image = ctx.settings;
  image.versionMajorMinor = kVersionMajorMinor;
  image.versionRelease = kVersionRelease;
  std::string_view bytes(reinterpret_cast<const char*>(&image), kRecordSize);
  std::string path = SetupFilePath(ctx);
  IoStatus status = RetryIo(ctx.ui, 'W', path, kCancelNone,
                            [&] { return ctx.files->WriteFileAtomically(path, bytes); });
  if (status != kIoOk) return -1;
  ctx.settings.versionMajorMinor = kVersionMajorMinor;
  ctx.settings.versionRelease = kVersionRelease;
  return 1;
}

}  // namespace px
