// The file under the crash journal (receive_journal.h): whole lines appended to
// "px_receive.jnl", each failure offered for Retry. Both threads of a Receive write here, never
// at once: the commit queue's thread writes its "K" lines only while the main thread waits for
// it or works on something that does not touch the journal.
#pragma once
#include <memory>
#include <string>

#include "platform/files.h"

namespace px {

struct UserInterface;

constexpr char kJournalSeparator = '\x1f';

class JournalFile {
 public:
  JournalFile(FileSystem& files, UserInterface& ui, std::string path)
      : files_(files), ui_(ui), path_(std::move(path)) {}
  ~JournalFile() { Close(); }

  // Appends `line` and its LF; Cancel at the Retry box means exit (a Receive that cannot note
  // its progress would lose records after a crash).
  void Append(const std::string& line);
  // "K i": record i of the disk is done.
  void RecordDone(int index);
  // RecordDone without a Retry box, for the second thread. False when the line was not written
  // (the file is not open yet, or the write failed): RecordDone writes it then.
  bool TryRecordDone(int index);
  void Close();
  // Closes and removes the file; a failure other than "not there" is offered for Retry.
  void Remove();

 private:
  FileSystem& files_;
  UserInterface& ui_;
  std::string path_;
  std::unique_ptr<File> file_;
};

}  // namespace px
