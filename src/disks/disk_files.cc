/*
 * Does the file work of a Transfer Disk set: appending to and reading control files, the counts
 * and last-disk files, and the DATA folder. ControlFileWriter keeps `committed_` as the length of
 * whole records in the file. Any failed write sets `broken_`, and the next Flush or the destructor
 * runs Repair, which cuts the file back to that length before the buffer, still held, is written
 * again. ControlFileReader refills one fixed buffer and tracks the file offset of its first byte,
 * so each line it returns knows where it starts.
 */
#include "disks/disk_files.h"

#include <cstring>

namespace px {

// fs_ is still set only when the writer was never closed successfully, because Close clears it on
// success; a clean writer is left alone.
ControlFileWriter::~ControlFileWriter() {
  if (broken_ && fs_ != nullptr) Repair();
}

IoStatus ControlFileWriter::Open(FileSystem& fs, const std::string& path, bool truncate) {
  fs_ = &fs;
  path_ = path;
  file_.reset();
  buffer_.clear();
  broken_ = false;
  committed_ = 0;
  std::unique_ptr<File> file;
  OpenMode mode = truncate ? OpenMode::CreateTruncate : OpenMode::ReadWrite;
  if (IoStatus s = fs.OpenRegular(path, mode, &file)) return s;
  EntryInfo info;
  if (IoStatus s = fs.Stat(path, &info)) return s;
  // The CR LF queued here is written by the first Flush together with the records, so it is not
  // counted in `committed_` until then.
  if (!truncate && info.size > 0) {
    char last = 0;
    size_t got = 0;
    if (IoStatus s = file->Seek(info.size - 1)) return s;
    if (IoStatus s = file->Read(&last, 1, &got)) return s;
    if (got == 1 && last != '\n') buffer_ = "\r\n";
  }
  committed_ = truncate ? 0 : info.size;
  if (IoStatus s = file->Seek(committed_)) return s;
  file_ = std::move(file);
  return kIoOk;
}

void ControlFileWriter::Add(std::string_view record) {
  buffer_ += record;
  buffer_ += "\r\n";
}

// Repair keeps buffer_, so the retried Flush writes every buffered record again in full. Example:
// 1000 committed bytes, a 300-byte buffer and a write that fails after 120 bytes leave the file at
// 1120; Repair cuts it to 1000, and the retry brings it to 1300.
IoStatus ControlFileWriter::Repair() {
  // Cut in place: the disk may be full, with no room for a copy of the file.
  if (!file_) {
    std::unique_ptr<File> file;
    if (IoStatus s = fs_->OpenRegular(path_, OpenMode::ReadWrite, &file)) return s;
    file_ = std::move(file);
  }
  EntryInfo info;
  if (IoStatus s = fs_->Stat(path_, &info)) return s;
  if (info.size > committed_) {
    if (IoStatus s = file_->Truncate(committed_)) return s;
  }
  if (info.size < committed_) committed_ = info.size;
  if (IoStatus s = file_->Seek(committed_)) return s;
  broken_ = false;
  return kIoOk;
}

IoStatus ControlFileWriter::Flush() {
  if (broken_ || !file_) {
    // fs_ is null before any Open and after a successful Close, so there is no file to repair or
    // to write to.
    if (fs_ == nullptr) return kIoSystemError;
    broken_ = true;
    if (IoStatus s = Repair()) return s;
  }
  if (buffer_.empty()) return kIoOk;
  if (IoStatus s = file_->Write(buffer_.data(), buffer_.size())) {
    broken_ = true;
    return s;
  }
  committed_ += int64_t(buffer_.size());
  buffer_.clear();
  return kIoOk;
}

IoStatus ControlFileWriter::Close() {
  if (IoStatus s = Flush()) return s;
  IoStatus s = file_->Close();
  file_.reset();
  if (s != kIoOk) {
    broken_ = true;  // a delayed failure: check the file again at the next Flush
    return s;
  }
  // Clearing fs_ marks the writer closed: the destructor does nothing, and a Flush fails until the
  // next Open.
  fs_ = nullptr;
  return kIoOk;
}

IoStatus ControlFileReader::Open(FileSystem& fs, const std::string& path) {
  file_.reset();
  begin_ = end_ = 0;
  eof_ = false;
  bufferStart_ = lineStart_ = 0;
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
  return fs.OpenRegular(path, OpenMode::Read, &file_);
}

IoStatus ControlFileReader::Next(std::string_view* line) {
  line_.clear();
  bool cut = false;
  lineStart_ = bufferStart_ + int64_t(begin_);
  for (;;) {
    const char* start = buffer_.get() + begin_;
    const char* nl = static_cast<const char*>(memchr(start, '\n', end_ - begin_));
    size_t take = nl ? size_t(nl - start) : end_ - begin_;
    if (!cut) {
      // Once line_ reaches kMaxRecordLength + 2 bytes, `cut` is set and the rest of the line is
      // passed over up to its LF without being stored, so room never goes below zero.
      size_t room = kMaxRecordLength + 2 - line_.size();  // + 2: a CR still to drop
      line_.append(start, take < room ? take : room);
      if (take >= room) cut = true;
    }
    begin_ += take;
    if (nl) {
      ++begin_;
      break;
    }
    if (eof_) {
      if (line_.empty() && !cut) return kIoEndOfFile;
      break;
    }
    bufferStart_ += int64_t(end_);
    begin_ = end_ = 0;
    size_t got = 0;
    if (IoStatus s = file_->Read(buffer_.get(), kBufferSize, &got)) return s;
    if (got == 0) eof_ = true;
    end_ = got;
  }
  // A cut line keeps its last byte, which may be a CR, so that the check below still sees it as
  // too long. With N for kMaxRecordLength, N bytes plus a CR take N + 1 and come back as N bytes.
  // N + 1 bytes plus a CR reach the limit, are cut, and are trimmed to N + 1.
  if (!line_.empty() && line_.back() == '\r' && !cut) line_.pop_back();
  if (line_.size() > kMaxRecordLength) line_.resize(kMaxRecordLength + 1);
  *line = line_;
  return kIoOk;
}

IoStatus ControlFileReader::Close() {
  if (!file_) return kIoOk;
  IoStatus s = file_->Close();
  file_.reset();
  return s;
}

IoStatus ReadCountsFile(FileSystem& fs, const std::string& path, DiskSetCounts* counts,
                        bool* present) {
  *counts = DiskSetCounts();
  *present = false;
  EntryInfo info;
  IoStatus s = fs.Stat(path, &info);
  if (s == kIoNotFound) return kIoOk;
  if (s != kIoOk) return s;
  std::unique_ptr<File> file;
  if (IoStatus s2 = fs.OpenRegular(path, OpenMode::Read, &file)) return s2;
  char bytes[kCountsFileSize];
  size_t have = 0;
  // Read may return fewer bytes than asked, so it is repeated until the array is full or a read
  // returns nothing; a shorter file is decoded from what it has.
  while (have < sizeof bytes) {
    size_t got = 0;
    if (IoStatus s2 = file->Read(bytes + have, sizeof bytes - have, &got)) return s2;
    if (got == 0) break;
    have += got;
  }
  if (IoStatus s2 = file->Close()) return s2;
  *counts = DecodeDiskSetCounts(std::string_view(bytes, have));
  *present = true;
  return kIoOk;
}

IoStatus WriteCountsFile(FileSystem& fs, const std::string& path, const DiskSetCounts& counts) {
  return fs.WriteFileAtomically(path, EncodeDiskSetCounts(counts));
}

int ReadLastDiskFile(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> file;
  if (fs.OpenRegular(path, OpenMode::Read, &file) != kIoOk) return -1;
  char text[16];
  size_t got = 0;
  if (file->Read(text, sizeof text, &got) != kIoOk) return -1;
  return ParseLastDisk(std::string_view(text, got));
}

IoStatus WriteLastDiskFile(FileSystem& fs, const std::string& path, int disk) {
  return fs.WriteFileAtomically(path, FormatLastDisk(disk));
}

IoStatus PrepareDataFolder(FileSystem& fs, char drive) {
  const std::string folder = DiskPath(drive, kDataFolderName);
  // The Stat below decides the result: a missing entry fails there, and an entry that is not a
  // folder gives kIoAccessDenied.
  fs.MakeFolder(folder);  // that it exists already is no error
  EntryInfo info;
  if (IoStatus s = fs.Stat(folder, &info)) return s;
  if (!(info.attributes & kAttrFolder)) return kIoAccessDenied;
  return kIoOk;
}

}  // namespace px
