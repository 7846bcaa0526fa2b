// Buffered sequential reading and writing of the system's text files over the file layer.
// Lines end in CR LF when written; a reader accepts CR LF or a lone LF and drops the CR.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace px {

class LineReader {
 public:
  explicit LineReader(File& file, size_t bufferSize = 1 << 16);
  // The next line without its line end, valid until the next call. kIoEndOfFile at the end;
  // a last line without a line end is still returned. Other statuses are read errors.
  IoStatus Next(std::string_view* line);
  // Where the line Next returned last starts in the file (for a reader started at its start).
  int64_t LineStart() const { return lineStart_; }

 private:
  File& file_;
  int64_t consumed_ = 0;  // bytes of the file taken by the lines returned so far
  int64_t lineStart_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  std::string long_;  // a line longer than the buffer
};

class BufferedWriter {
 public:
  explicit BufferedWriter(File& file, size_t bufferSize = 1 << 16);
  // Appends bytes; the first failure is kept and later writes are dropped.
  void Write(std::string_view data);
  void WriteLine(std::string_view line);  // the line, trailing blanks removed, then CR LF
  // Writes what is buffered; returns the first failure of any write so far.
  IoStatus Flush();
  IoStatus status() const { return status_; }

 private:
  File& file_;
  std::string buffer_;
  size_t capacity_;
  IoStatus status_ = kIoOk;
};

}  // namespace px
