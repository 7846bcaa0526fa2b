// The Transfer Disk set: what lies on the disks and beside them, written and read here only.
// Send writes with these routines, Receive reads with them, so this header is the one
// description of the format. Other computers read what we write: every byte below is fixed.
//
// PLACES. Every path is the Transfer Drive letter, ":\" and the path from the disk's root; names
// are matched without regard to a-z/A-Z case.
//
//   px_diskID.nnnn    every disk    marker, one line "Paxtrel Transfer Disk number nnnn"; only
//                                   its name is examined (disks/disk_prompt.h)
//   px_nfiles.dat     disk 1        counts file, binary, 265 bytes (below)
//   CONTROL.nnnn      every disk with records: control records, one per line (below)
//   DATA\nnnnnnnn     every disk written by a Send: the raw bytes of a copied file or of one
//                                   piece of it, no header
//   DATA\px_names.dat disk 1        the Work Group names (disks/work_group_names.h)
//   px_reserve        while a Send writes a disk: kReserveBytes that keep room for the records
//                     (nobody reads it; its size is the Send's own business)
//
// Beside the set, in the program folder of each computer:
//   px_lastdisk.dat   the disk on which this computer's last Send ended: one line, the number
//                     right-aligned in four columns ("   2")
//   px_control.dat    the Receive's working copy of the control file it reads
//
// NUMBERS. Disk numbers run from 1 to 9999 and are written with four digits ("0001"). Data
// numbers run from 1 to 9,999,999 and on from 0 (modulo 10,000,000), written with seven digits
// ("0000042"). Text files are lines ending in CR LF, single bytes (the specials 187, 155, 215
// are Windows-1252 bytes), trailing blanks removed. Binary numbers are signed 32-bit little
// endian.
//
// COUNTS FILE px_nfiles.dat (DiskSetCounts), 265 bytes, no padding:
//   offset 0  1 byte   writerKind      "W" a Send wrote the file last, "R" a Receive
//   offset 1  4        writerId        computerId of that computer
//   offset 5  4        lastDataNumber  the highest data number given out on the set
//   offset 9  64 x 4   pendingRecords  entry i (ID i, from 1): records without "|" on the set
//                                      that computer i has still to receive; entries above
//                                      kWorkGroupSize are 0
// A missing file reads as no writer (blank), 0 and all counts 0. A short file is read as far as
// its whole fields go; the rest keep those values. It is always replaced atomically, so a Send
// killed while writing it leaves the old file.
//
// CONTROL RECORDS. A record is a body and a trailer on one line. The body is the line of the
// reviewed Action Items list (lists/item_line.h, one-based columns here) without trailing blanks:
//   col 1      blank, or "s" (the row was left selected in the review); readers ignore it
//   col 2      "+"
//   col 3      "d" folder, 187 created file, 155 updated file, 215 deletion
//   col 4      blank
//   col 5-     folder record: the folder's full path, from its drive letter
//   col 5-15   file and deletion records: size right-aligned; 16 blank; 17-24 month
//              right-aligned "-" day "-" year % 100; 25 blank; 26-33 hour right-aligned ":"
//              minute ":" second; 34 blank; 35- the file name, or "<delete empty folder>"
// The Send rewrites columns 4-33 of a created or updated file with the size and last-write
// time of the bytes it actually copied. The trailer follows the body directly:
//   folder record, deletion record       recipients
//   file record (whole file, last piece) " <" data number ">" recipients
//   piece record (not the last piece)    " <" data number ">|" piece bytes in 12 digits "|"
//                                        recipients
//   placeholder (the file was given up)  the whole record is "XXXXXXXXXX" and the recipients
// Recipients: "*", one character per receiving computer in increasing ID ("1"-"9" for 1-9,
// "A"-"Z" for 10-35, "a" on for 36 and above), "*"; "**" when no other slot is in use. A
// Receive blanks its own character in the records it writes back, so blanks may occur inside.
//
// Since "<", ">", "|" and "*" cannot occur in names, a reader finds: the data number between
// the last "<" and the last ">"; the piece size between the last two "|" (no "|": a whole file
// or a last piece); the recipients between the last two "*"; the name and the folder path end
// before the first of the four characters.
//
// RECORD LENGTH. The body comes from a list line of at most kMaxItemLineLength bytes and the
// trailer is at most kMaxTrailerLength, so no record is longer than kMaxRecordLength (600).
// Readers read whole lines up to that length, never a fixed 300 characters, so a long name or
// path keeps its trailer; a longer line is damaged.
//
// COUNTING. Every line of the reviewed list becomes exactly one record without "|"; piece
// records are the only records with "|". A Send adds its number of lines to the count of every
// recipient; a Receive lowers its own count by one per record without "|" that names it.
//
// SPLIT FILES. A file split over disks n..n+k has a piece record as the last record this Send
// writes on disk n, a piece record as the only one on each disk between, and its file record as
// the first record this Send writes on disk n+k. Every piece record of the file carries the same
// body, so columns 5-33 (size, date, time) identify the continuation. Every piece but the last is
// a multiple of 16384 bytes, 0 included; a 0-byte piece may have no data file at all. A data
// file may hold more bytes than its piece size (a write that failed when the disk filled):
// readers take the piece size.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "disks/work_group_record.h"
#include "lists/item_line.h"
#include "platform/local_time.h"

namespace px {

// File names.
constexpr std::string_view kDiskMarkerPrefix = "px_diskID.";
constexpr std::string_view kCountsFileName = "px_nfiles.dat";
constexpr std::string_view kControlFilePrefix = "CONTROL.";
constexpr std::string_view kDataFolderName = "DATA";
constexpr std::string_view kReserveFileName = "px_reserve";
constexpr std::string_view kNamesFileName = "px_names.dat";
constexpr std::string_view kLastDiskFileName = "px_lastdisk.dat";
constexpr std::string_view kControlCopyFileName = "px_control.dat";

// Numbers.
constexpr int kMaxDiskNumber = 9999;
constexpr int32_t kDataNumberModulus = 10000000;
constexpr int64_t kChunkBytes = 16384;  // data is copied in chunks of this size
// The reserve holds what the Send buffers of records (SendControlFlushBytes) and the piece
// record, also where a filesystem gives room in 4 KiB blocks. A disk is taken for records when
// its free room holds the reserve, a block of the control file and a whole chunk of data beside
// them, so every disk taken moves a split file on; small disks (40 KiB sticks, tmpfs) still
// take records.
constexpr int64_t kReserveBytes = 8192;  // size of px_reserve
constexpr size_t kSendControlFlushBytes = 2048;
constexpr int64_t kMinFreeForRecords = 32768;  // a disk takes new records only with this free
static_assert(kSendControlFlushBytes + 600 + 4096 <= size_t(kReserveBytes));
static_assert(kMinFreeForRecords >= kReserveBytes + 4096 + 16384);
constexpr int64_t kFullDiskFreeBytes = 16384;  // a failed write with this little free: full
constexpr size_t kCountsFileSize = 265;
constexpr int kCountsEntries = 64;
constexpr size_t kMaxItemLineLength = 512;
constexpr size_t kMaxTrailerLength = 88;
constexpr size_t kMaxRecordLength = kMaxItemLineLength + kMaxTrailerLength;
constexpr std::string_view kPlaceholderBody = "XXXXXXXXXX";

// "px_diskID.0003", "CONTROL.0003", "0000042".
std::string DiskMarkerName(int disk);
std::string ControlFileName(int disk);
std::string DataFileName(int32_t dataNumber);
// "A:\" + name; "A:\DATA\" + name.
std::string DiskPath(char drive, std::string_view name);
std::string DataFilePath(char drive, int32_t dataNumber);

// The character of ID 1.. in recipient lists: "1"-"9", "A"-"Z", "a" on.
char RecipientChar(int id);
// "*", the character of every slot other than `computerId` whose status is above 0, "*".
std::string RecipientList(const WorkGroupTable& table, int computerId);

// RECORD WRITER. Each appends one record (without line end) to `out`. `itemLine` is a line of
// the reviewed Action Items list; trailing blanks are removed from it and from `recipients`.
void AppendPlainRecord(std::string& out, std::string_view itemLine, std::string_view recipients);
void AppendFileRecord(std::string& out, std::string_view itemLine, int32_t dataNumber,
                      std::string_view recipients);
void AppendPieceRecord(std::string& out, std::string_view itemLine, int32_t dataNumber,
                       int64_t pieceBytes, std::string_view recipients);
void AppendPlaceholderRecord(std::string& out, std::string_view recipients);
// The body's size and time are rewritten with SetItemSizeAndTime (lists/item_line.h).

// RECORD READER.
enum class RecordKind : uint8_t {
  Folder,         // column 3 "d" or "D"
  Created,        // "+" 187
  Updated,        // "+" 155
  Deletion,       // "+" 215, a file
  FolderRemoval,  // "+" 215, "<delete empty folder>"
  Placeholder,    // "XXXXXXXXXX"
  Other,          // none of these: nothing to apply, but a record all the same
};

// One record, parsed. The views point into the line given to ParseControlRecord.
struct ControlRecord {
  RecordKind kind = RecordKind::Other;
  char selection = ' ';         // column 1
  std::string_view body;        // up to (without) the trailer, trailing blanks removed
  std::string_view folderPath;  // Folder
  std::string_view name;        // file records and deletions: the name from column 35
  std::string_view splitKey;    // columns 5-33 of file and deletion records
  int64_t size = 0;             // columns 5-15 (0 for a folder removal)
  LocalTime time;               // columns 17-33; 70-99 are 1970-1999, 00-69 2000-2069
  int32_t dataNumber = -1;      // Created and Updated
  bool isPiece = false;         // a "|" piece size is present: not the last piece
  int64_t pieceBytes = 0;       // Created/Updated piece records
  std::string_view recipients;  // between the last two "*", without them
  size_t recipientsOffset = 0;  // where they start in the line (to blank a character there)
};

// Parses one line (without its line end). Returns nullptr when the record is whole, else what is
// wrong with it: a line longer than kMaxRecordLength, no recipients, a file record without its
// data number, a size, date or time that is not a number, a piece size that is not 12 digits.
const char* ParseControlRecord(std::string_view line, ControlRecord* record);

// True when the recipients of the record name this ID.
bool RecordNamesRecipient(const ControlRecord& record, int id);

// COUNTS FILE.
struct DiskSetCounts {
  char writerKind = ' ';  // 'W', 'R', or blank when no file was read
  int32_t writerId = 0;
  int32_t lastDataNumber = 0;
  std::array<int32_t, kCountsEntries> pendingRecords{};  // index 0 is ID 1
};
// As far as the whole fields of `bytes` go; the others keep the values of a missing file.
DiskSetCounts DecodeDiskSetCounts(std::string_view bytes);
std::string EncodeDiskSetCounts(const DiskSetCounts& counts);  // 265 bytes
// The counts a Send of computer `computerId` writes: "W", its ID, the last data number moved on
// by `filesToCopy` (modulo 10,000,000; a damaged number is brought into range first), and
// `linesWritten` added to every other slot in use (saturating, never past INT32_MAX). Entries
// above kWorkGroupSize become 0.
DiskSetCounts CountsAfterSend(const DiskSetCounts& read, int computerId,
                              const WorkGroupTable& table, int32_t filesToCopy,
                              int32_t linesWritten);
// The counts a Receive of computer `computerId` writes: "R", its ID, its own count 0, entries
// above kWorkGroupSize 0, the rest as read.
DiskSetCounts CountsAfterReceive(const DiskSetCounts& read, int computerId);

// LAST-DISK FILE: "   2\r\n". Parse answers -1 unless the first four columns hold a number from 1
// to 9999 (leading blanks allowed).
std::string FormatLastDisk(int disk);
int ParseLastDisk(std::string_view text);

}  // namespace px
