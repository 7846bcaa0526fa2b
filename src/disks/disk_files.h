// Reading and writing the files of a Transfer Disk set (layout.h describes them). Nothing on a
// disk is followed: a control file, data file, counts file or DATA folder that is a symbolic
// link (or any other kind of entry than the one expected) is refused with kIoAccessDenied and
// never written through.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "disks/layout.h"
#include "platform/files.h"

namespace px {

// Appends records to a control file. Records are buffered and written by Flush; the caller
// offers a failed Flush for Retry (core RetryIo), and a retried Flush first cuts the file back
// (in place) to the records that were written whole, so a half-written record never stays in
// the file. The Send buffers less than the room px_reserve keeps (SetFlushBytes with
// kSendControlFlushBytes), so the records buffered when a disk fills always fit once the
// reserve is deleted.
class ControlFileWriter {
 public:
  ControlFileWriter() = default;
  ControlFileWriter(const ControlFileWriter&) = delete;
  ControlFileWriter& operator=(const ControlFileWriter&) = delete;
  // A writer left after a failed write (the user ended the program in the error box) cuts the
  // file back to its whole records, so no half record stays on the disk.
  ~ControlFileWriter();
  // Opens `path` for appending, creating it when missing. When the file's last line has no line
  // end (a writer was killed in the middle of a record), it is ended first, so the next record
  // is not glued onto the broken one. With `truncate` the file is emptied instead.
  IoStatus Open(FileSystem& fs, const std::string& path, bool truncate = false);
  // Buffers one record and its CR LF.
  void Add(std::string_view record);
  // True when enough is buffered that the caller should Flush now.
  bool ShouldFlush() const { return buffer_.size() >= flushBytes_; }
  void SetFlushBytes(size_t bytes) { flushBytes_ = bytes; }
  IoStatus Flush();
  // Flushes and closes; the writer can be opened again afterwards.
  IoStatus Close();
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  static constexpr size_t kFlushBytes = 1 << 16;
  IoStatus Repair();

  FileSystem* fs_ = nullptr;
  std::string path_;
  std::unique_ptr<File> file_;
  std::string buffer_;
  size_t flushBytes_ = kFlushBytes;
  int64_t committed_ = 0;  // bytes of the file known to be whole records
  bool broken_ = false;    // a write failed; bytes after `committed_` may be a partial record
};

// Reads a control file one whole line at a time.
class ControlFileReader {
 public:
  IoStatus Open(FileSystem& fs, const std::string& path);
  // The next line without its line end (CR LF or a lone LF), valid until the next call;
  // kIoEndOfFile at the end (a last line without a line end is still returned). A line longer
  // than kMaxRecordLength is returned cut to kMaxRecordLength + 1 bytes, so that
  // ParseControlRecord calls it damaged; nothing else is ever cut.
  IoStatus Next(std::string_view* line);
  // Where the line that Next returned last starts in the file.
  int64_t LineOffset() const { return lineStart_; }
  IoStatus Close();

 private:
  static constexpr size_t kBufferSize = 1 << 16;
  std::unique_ptr<File> file_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  int64_t bufferStart_ = 0;  // file offset of buffer_[0]
  int64_t lineStart_ = 0;
  std::string line_;
};

// Reads the counts file; *present is false (and the counts those of a missing file) when there
// is none. Bytes after the 265th are ignored.
IoStatus ReadCountsFile(FileSystem& fs, const std::string& path, DiskSetCounts* counts,
                        bool* present);
// Replaces the counts file atomically (temporary file, flush, rename).
IoStatus WriteCountsFile(FileSystem& fs, const std::string& path, const DiskSetCounts& counts);

// px_lastdisk.dat: the number, or -1 when the file is missing or does not hold one.
int ReadLastDiskFile(FileSystem& fs, const std::string& path);
IoStatus WriteLastDiskFile(FileSystem& fs, const std::string& path, int disk);  // atomic

// Creates the DATA folder of the disk in `drive` when it is missing and checks that it is a real
// folder (not a link).
IoStatus PrepareDataFolder(FileSystem& fs, char drive);

}  // namespace px
