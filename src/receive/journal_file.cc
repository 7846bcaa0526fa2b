/*
 * Writes the journal's lines to one file that the first Append opens in append mode; a failed open
 * drops the handle so that the next Retry opens it again. TryRecordDone writes only once Append
 * has opened the file, Close drops the handle, and Remove closes the file before deleting it.
 */
#include "receive/journal_file.h"

#include <charconv>

#include "core/messages.h"

namespace px {

void JournalFile::Append(const std::string& line) {
  std::string whole = line + '\n';
  RetryIo(ui_, 'W', path_, kCancelExit, [&] {
    if (!file_) {
      if (IoStatus s = files_.Open(path_, OpenMode::Append, &file_)) {
        file_.reset();
        return s;
      }
    }
    return file_->Write(whole.data(), whole.size());
  });
}

void JournalFile::RecordDone(int index) {
  Append("K" + std::string(1, kJournalSeparator) + std::to_string(index));
}

bool JournalFile::TryRecordDone(int index) {
  if (!file_) return false;
  char line[16] = {'K', kJournalSeparator};
  // The last byte is left for the LF: even the 11 characters of INT32_MIN end at offset 13, so the
  // line never exceeds 14 bytes.
  auto end = std::to_chars(line + 2, line + sizeof(line) - 1, index).ptr;
  *end++ = '\n';
  return file_->Write(line, size_t(end - line)) == kIoOk;
}

void JournalFile::Close() {
  if (file_) {
    file_->Close();
    file_.reset();
  }
}

void JournalFile::Remove() {
  Close();
  IoStatus s = files_.Remove(path_);
  if (s != kIoOk && s != kIoNotFound) {
    RetryIo(ui_, 'W', path_, kCancelNone, [&] {
      IoStatus again = files_.Remove(path_);
      return again == kIoNotFound ? kIoOk : again;
    });
  }
}

}  // namespace px
