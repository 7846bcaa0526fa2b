// The per-drive lists in the program folder, named with the upper-case drive letter X:
//
// "DIRLIST." + X    the folder list, sorted: one full path per line ("C:", "C:\DATA", ...)
// "TEMPLIST." + X   the new file list while it is written
// "FILELIST." + X   the file list of the latest scan; "-1", "-2", "-3" the three before it
//
// Text, CR LF, trailing blanks removed. A file list holds, for each folder of the folder list in
// order, a header line and then one line per file of the folder:
//
//   header  col 1 ":", 2-8 file count right-aligned, 9 blank, 10- the folder's full path
//   file    col 1-11 size right-aligned, 12 blank, 13-14 month right-aligned, 15 "-",
//           16-17 day, 18 "-", 19-20 year % 100, 21 blank, 22-23 hour right-aligned, 24 ":",
//           25-26 minute, 27 ":", 28-29 second, 30 blank, 31- the name
//
//   "         700  3-07-03  9:05:02 LETTER.DOC"
//
// Order: file names by CompareNames, folder paths by ComparePaths (core/text.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lists/item_line.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace px {

class LineReader;

constexpr std::string_view kFolderListName = "DIRLIST.";
constexpr std::string_view kNewFileListName = "TEMPLIST.";
constexpr std::string_view kFileListName = "FILELIST.";
constexpr int kOldestGeneration = 3;  // "FILELIST." + X + "-3"

// Appends a file line (without line end).
void AppendFileLine(std::string& out, int64_t size, const LocalTime& lastWrite,
                    std::string_view name);
// Appends a folder header line (without line end).
void AppendFolderHeader(std::string& out, int64_t fileCount, std::string_view folderPath);

// Parses a header line; false when the line is not one.
bool ParseFolderHeader(std::string_view line, int64_t* fileCount, std::string_view* folderPath);

// True when `line` (trailing blanks removed) has the shape of a file line: its separators where
// the format puts them and a name from column 31. The size and the digits are not checked.
bool IsFileLine(std::string_view line);
// The date and time of a file line (two-digit years above 70 are 19xx, the others 20xx); its
// name is FileLineName (lists/item_line.h).
LocalTime FileLineTime(std::string_view fileLine);

std::string ListFileName(std::string_view kind, char drive);  // ("FILELIST.", 'C') -> "FILELIST.C"
// "FILELIST." + X + "-" + n; n = 0 is the newest list, "FILELIST." + X itself.
std::string GenerationName(char drive, int n);

enum class ListDamage : uint8_t {
  None,
  EndsEarly,   // a header promises more lines than follow, a last line lacks its line end, or
               // the list has no header at all
  BadLine,     // a line that is neither a header nor a file line where one is due
  OutOfOrder,  // folder paths that do not rise
};

// Reads a file list folder by folder, one pass, nothing allocated per line. Only the complete
// lines are read: a list whose writing was cut off ends inside a line, and that line (a name cut
// short, say) must not be taken as a file. A list that breaks its format ends at the damage.
// Whether names rise within a folder is left to the caller, which knows what it merges.
class FileListReader {
 public:
  FileListReader();
  ~FileListReader();
  // kIoOk, or the failure to open or measure the file.
  IoStatus Open(FileSystem& fs, const std::string& path, size_t bufferSize = 1 << 18);
  // Moves to the next folder header, skipping what is left of the current folder. False at the
  // end of the list, at damage (damage()) or at a read error (status()).
  bool NextFolder();
  // Moves to the next file line of the current folder; false at the folder's end, at damage or at
  // a read error.
  bool NextFile();
  std::string_view folder() const { return folder_; }
  int64_t fileCount() const { return fileCount_; }  // as the folder's header says
  std::string_view line() const { return line_; }   // the file line, trailing blanks removed
  ListDamage damage() const { return damage_; }
  int64_t lineNumber() const { return lineNumber_; }  // of the line read last; of damage
  IoStatus status() const { return status_; }
  // Ends the list at `damage` found by the caller (names out of order); returns false.
  bool Stop(ListDamage damage);
  void Close();

 private:
  bool ReadLine(std::string_view* line);

  std::unique_ptr<File> file_;
  std::unique_ptr<File> limited_;
  std::unique_ptr<LineReader> reader_;
  std::string folder_;
  int64_t fileCount_ = 0;
  int64_t remaining_ = 0;
  std::string_view line_;
  bool cutLastLine_ = false;
  bool ended_ = false;
  ListDamage damage_ = ListDamage::None;
  int64_t lineNumber_ = 0;
  IoStatus status_ = kIoOk;
};

}  // namespace px
