// The questions Receive asks before it overwrites or deletes anything on this computer. Every
// question is a box owned by the main window with a blank title (the program's name) and the
// question icon; line breaks are single CR bytes.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/local_time.h"

namespace px {

struct Settings;
struct UserInterface;

// What Receive knows of a file: from the entry on this computer, or from the control record.
struct FileFacts {
  int64_t size = 0;
  LocalTime time;
  uint16_t attributes = 0;  // read-only 1, hidden 2, system 4 (existing files only)
};

// "The file below is a hidden, system, read-only file. Are you sure ..." for a file with any
// of the hidden, system and read-only bits (the caution sentence for system files); Yes/No,
// No the default. True to go on: always for a file without those bits.
bool ConfirmProtectedUpdate(UserInterface& ui, std::string_view targetPath,
                            const FileFacts& existing);

// Asks before replacing a file that is as new as the incoming one or newer (compared to the
// second), when recvWarnNewer is set. True to go on.
bool ConfirmNewerFile(UserInterface& ui, const Settings& settings, std::string_view targetPath,
                      const FileFacts& existing, const FileFacts& incoming);

// Whether replacing `existing` by `incoming` asks ConfirmProtectedUpdate's or ConfirmNewerFile's
// question.
bool UpdateAsks(const Settings& settings, const FileFacts& existing, const FileFacts& incoming);

// "Delete this file?" with Yes, No, Yes to All and No to All, unless recvWarnFileDeletion is
// off or `folderAnswer` is 'A' (Yes to All). Updates `folderAnswer`: Yes 'Y', Yes to All 'A',
// No to All 'N', No or any other answer ' '. True to delete.
bool ConfirmFileDeletion(UserInterface& ui, const Settings& settings, std::string_view targetPath,
                         char* folderAnswer);

// "Delete this folder?" (Yes the default) when recvWarnFolderDeletion is set. True to remove.
// `folderPath` is shown without its trailing "\".
bool ConfirmFolderRemoval(UserInterface& ui, const Settings& settings, std::string_view folderPath);

// A received change that would replace or delete a version of the file that differs from the
// one the sender knew: asked whatever the warning settings, with both versions' size and time.
// Yes (the default) keeps this computer's version; so do Cancel and a question no one can
// answer. True only for No: the received version is to be taken.
bool ConfirmConflict(UserInterface& ui, std::string_view targetPath, const FileFacts& mine,
                     const FileFacts& theirs, bool deletion);

// Equal to the second.
bool SameLocalTime(const LocalTime& a, const LocalTime& b);

// The 19-character date text of the questions: " 2-17-2003  9:05:03".
std::string DateText(const LocalTime& time);

}  // namespace px
