// The check file "DATA\px_check.dat": what this program adds beside the disk format so that a
// Receive can check every byte it brings in, and give a file its exact time and permission bits.
// Other computers' programs never look inside DATA for anything but seven-digit names, so they
// pass over it; a set without it reads exactly as one without it always did.
//
// Text, one line per entry, CR LF, appended by every Send that writes data files to the disk:
//   "F" data number (7 digits) size checksum (32 hex digits, XXH3-128 of the whole file, high
//       half first) last-write time in UTC ("seconds.nanoseconds", seconds signed) permission
//       bits (4 octal digits) and the record's time as it stands in columns 17-33 of the
//       record, with its year in four digits ("YYYYMMDDhhmmss"); fields separated by one blank
//   "D" blank and the full path of a new empty folder, from its drive letter
// The entry of a file lies on the disk that holds its file record (its last piece), and names
// the record by data number, size and time: an entry that matches no record is not used.
// A later line for the same data number replaces an earlier one (a Send taken back and done
// again writes its entries once more). Lines that do not parse are passed over, so a damaged
// entry costs only the check of its file. The Receive drops the entries whose records nobody
// needs any more, with the data files they describe.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "disks/layout.h"
#include "platform/files.h"

struct XXH3_state_s;

namespace px {

constexpr std::string_view kCheckFileName = "px_check.dat";

struct Checksum {
  uint64_t high = 0;
  uint64_t low = 0;
  bool operator==(const Checksum& other) const = default;
};

// One data file as its Send copied it.
struct FileCheck {
  int32_t dataNumber = 0;
  int64_t size = 0;
  Checksum checksum;
  int64_t seconds = 0;      // last write, UTC
  int32_t nanoseconds = 0;  // 0-999999999
  uint32_t mode = 0;        // permission bits, at most 0777
  LocalTime stamp;          // the time in the record, with its four-digit year
};

// "A:\DATA\px_check.dat".
std::string CheckFilePath(char drive);

void AppendFileCheckLine(std::string& out, const FileCheck& check);
void AppendFolderCheckLine(std::string& out, std::string_view folderPath);

// One line (without its line end): 'F' with *file filled, 'D' with *folder pointing into the
// line, or 0 with *damage telling what is wrong.
char ParseCheckLine(std::string_view line, FileCheck* file, std::string_view* folder,
                    const char** damage);

// What the check file of one disk says. The file entries stay on the disk: only where the
// latest entry of each data number starts is held (8 bytes a file), and an entry is read back
// when it is asked for, so that a disk of a million files costs megabytes, not a hundred.
struct DiskChecks {
  bool present = false;
  // data number << 40 | offset of its latest line, sorted; the offset fits 40 bits below a TiB
  std::vector<uint64_t> fileLines;
  std::unordered_set<std::string> folders;
  int damagedLines = 0;
  const char* firstDamage = nullptr;
  void Clear();

  // For reading entries back: the file, and the part of it read last. Lookups come in the
  // order of the records, which is the order of the entries, so one read serves hundreds.
  FileSystem* fs = nullptr;
  std::string path;
  mutable std::string window;
  mutable int64_t windowStart = 0;
  mutable int64_t foundOffset = -1;  // the entry held in `found`
  mutable FileCheck found;
};
// A missing file reads as absent (kIoOk); a link or another kind of entry is refused.
IoStatus ReadDiskChecks(FileSystem& fs, char drive, DiskChecks* checks);

// The entry of the file record `record`, or nullptr; valid until the next call. An entry that
// can no longer be read back (the disk taken out, the file changed) reads as none, as a
// damaged one does.
const FileCheck* FindFileCheck(const DiskChecks& checks, const ControlRecord& record);
bool ListsNewFolder(const DiskChecks& checks, std::string_view folderPath);

// Keeps only the entries of the data numbers and folders that a record of the control file
// `controlPath` still needs (one whose recipients are not all blank), and of the data numbers in
// `keep`; removes the file when none is left. Nothing changes when a record cannot be read, and a
// disk without room for the shorter copy keeps the file as it is: unused entries do no harm.
void PruneCheckFile(FileSystem& fs, char drive, const std::string& controlPath,
                    const std::vector<int32_t>& keep);

// XXH3-128 over data given in any number of parts.
class DataHasher {
 public:
  DataHasher();
  ~DataHasher();
  DataHasher(const DataHasher&) = delete;
  DataHasher& operator=(const DataHasher&) = delete;
  void Reset();
  void Add(const char* data, size_t size);
  Checksum Digest() const;

 private:
  XXH3_state_s* state_;
};

// Reads the first `size` bytes of `file` from its current position into the hasher (with
// `buffer` of `bufferSize` bytes). kIoEndOfFile when the file is shorter.
IoStatus HashFile(File& file, int64_t size, DataHasher& hasher, char* buffer, size_t bufferSize);

}  // namespace px
