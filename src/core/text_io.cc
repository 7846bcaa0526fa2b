/*
 * LineReader reads a file in chunks into one fixed buffer and returns lines as views into it. It
 * falls back to the long_ string only for a line that fills the whole buffer. consumed_ follows
 * file offsets so LineStart can tell where each line began. BufferedWriter gathers writes into a
 * string of bounded size and passes them to the file when it would overflow. It keeps the first
 * failure in status_ so later writes do nothing. Callers call Flush to write what remains
 * buffered.
 */
#include "core/text_io.h"

#include <cstring>

#include "core/text.h"

namespace px {

LineReader::LineReader(File& file, size_t bufferSize)
    : file_(file), buffer_(new char[bufferSize]), capacity_(bufferSize) {}

IoStatus LineReader::Next(std::string_view* line) {
  // Clearing long_ here is why a returned line is valid only until the next call.
  long_.clear();
  lineStart_ = consumed_;
  for (;;) {
    const char* start = buffer_.get() + begin_;
    const char* nl = static_cast<const char*>(memchr(start, '\n', end_ - begin_));
    if (nl != nullptr) {
      size_t len = size_t(nl - start);
      begin_ += len + 1;
      // The count includes the LF, so the next LineStart is the byte after it.
      consumed_ += int64_t(long_.size() + len + 1);
      if (long_.empty()) {
        // Fast path: the line lies whole in the buffer and is returned as a view, with one
        // trailing CR dropped.
        if (len > 0 && start[len - 1] == '\r') --len;
        *line = std::string_view(start, len);
        return kIoOk;
      }
      long_.append(start, len);
      if (!long_.empty() && long_.back() == '\r') long_.pop_back();
      *line = long_;
      return kIoOk;
    }
    if (eof_) {
      // At the end, a last line without an LF is still returned. A file ending in an LF gives no
      // extra empty line.
      if (begin_ == end_ && long_.empty()) return kIoEndOfFile;
      long_.append(start, end_ - begin_);
      begin_ = end_;
      consumed_ += int64_t(long_.size());
      if (!long_.empty() && long_.back() == '\r') long_.pop_back();
      *line = long_;
      return kIoOk;
    }
    // Keep the partial line: move it to the front, or to long_ when it fills the buffer.
    size_t partial = end_ - begin_;
    // A full buffer with no LF cannot make room, so its bytes move to long_ and the whole buffer
    // is refilled.
    if (partial == capacity_) {
      long_.append(start, partial);
      begin_ = end_ = 0;
    } else {
      memmove(buffer_.get(), start, partial);
      begin_ = 0;
      end_ = partial;
    }
    size_t got = 0;
    IoStatus st = file_.Read(buffer_.get() + end_, capacity_ - end_, &got);
    if (st != kIoOk) return st;
    // A read of zero bytes marks the end; the loop's next pass returns the remaining tail.
    if (got == 0) eof_ = true;
    end_ += got;
  }
}

BufferedWriter::BufferedWriter(File& file, size_t bufferSize) : file_(file), capacity_(bufferSize) {
  buffer_.reserve(bufferSize);
}

void BufferedWriter::Write(std::string_view data) {
  if (status_ != kIoOk) return;
  // When data would overflow, the buffer is written first. Data at least as large as the buffer
  // then goes straight to the file instead of being copied.
  if (buffer_.size() + data.size() > capacity_) {
    Flush();
    if (status_ != kIoOk) return;
    if (data.size() >= capacity_) {
      status_ = file_.Write(data.data(), data.size());
      return;
    }
  }
  buffer_.append(data);
}

void BufferedWriter::WriteLine(std::string_view line) {
  Write(TrimRight(line));
  Write("\r\n");
}

IoStatus BufferedWriter::Flush() {
  // The buffer is cleared even after a failure, so failed bytes are not tried again.
  if (status_ == kIoOk && !buffer_.empty()) status_ = file_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
  return status_;
}

}  // namespace px
