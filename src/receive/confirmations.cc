/*
 * Builds the text of each question Receive asks before it overwrites or deletes a file or folder,
 * shows it through ShowMessage and turns the button pressed into a go-on flag. CompareTimes is the
 * one time test behind NewerFileAsks, UpdateAsks and SameLocalTime, so deciding whether a question
 * is due and asking it agree. ConfirmFileDeletion also writes the answer back through folderAnswer
 * for the rest of the folder.
 */
#include "receive/confirmations.h"

#include <string>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "core/time_text.h"
#include "platform/files.h"
#include "settings/settings_record.h"

namespace px {
namespace {

// Two CRs end a line and leave a blank one, setting the message, the path and each version apart.
constexpr char kBreak[] = "\r\r";

// True only when ShowMessage returns 1, the Yes button; No or any other return gives false.
bool AskYesNo(UserInterface& ui, const std::string& text, int defaultButton) {
  return ShowMessage(ui, Owner::MainWindow, "", text, "?", "YN", defaultButton) == 1;
}

// Field by field from the year down to the second.
int CompareTimes(const LocalTime& a, const LocalTime& b) {
  const int left[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
  const int right[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
  // The first field that differs decides: 2003-02-17 09:05:03 against 09:06:00 differs first in
  // the minute, and 5 < 6 gives -1.
  for (int i = 0; i < 6; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

// Any one of these bits is enough for UpdateAsks to report a question.
constexpr uint16_t kProtected = kAttrHidden | kAttrSystem | kAttrReadOnly;

bool NewerFileAsks(const Settings& settings, const FileFacts& existing, const FileFacts& incoming) {
  // A result of 0 counts too, so equal times ask as well as an existing file that is newer.
  return CompareTimes(existing.time, incoming.time) >= 0 && IsSet(settings.recvWarnNewer);
}

}  // namespace

bool UpdateAsks(const Settings& settings, const FileFacts& existing, const FileFacts& incoming) {
  // Matches the conditions under which the two Confirm functions show a box, but shows nothing
  // itself.
  return (existing.attributes & kProtected) || NewerFileAsks(settings, existing, incoming);
}

bool SameLocalTime(const LocalTime& a, const LocalTime& b) { return CompareTimes(a, b) == 0; }

std::string DateText(const LocalTime& t) {
  std::string text;
  AppendMessageTime(text, t);
  return text;
}

bool ConfirmProtectedUpdate(UserInterface& ui, std::string_view targetPath,
                            const FileFacts& existing) {
  std::string words;
  if (existing.attributes & kAttrHidden) words += " hidden,";
  if (existing.attributes & kAttrSystem) words += " system,";
  if (existing.attributes & kAttrReadOnly) words += " read-only,";
  // No protected bit means nothing to ask. Otherwise pop_back drops the trailing comma, so hidden
  // and read-only give " hidden, read-only".
  if (words.empty()) return true;
  words.pop_back();
  std::string text = "The file below is a" + words;
  if (existing.attributes & kAttrSystem) {
    text +=
        " file. Are you sure you want to update it? (CAUTION: Modifying a System file could "
        "cause problems with the system or application programs.)";
  } else {
    text += " file. Are you sure you want to update it?";
  }
  text += kBreak;
  text += targetPath;
  // Button 2, No, is the default.
  return AskYesNo(ui, text, 2);
}

bool ConfirmNewerFile(UserInterface& ui, const Settings& settings, std::string_view targetPath,
                      const FileFacts& existing, const FileFacts& incoming) {
  if (!NewerFileAsks(settings, existing, incoming)) return true;
  std::string text =
      "The file below was last modified at the same time or later than the file which will "
      "replace it:";
  text += kBreak;
  text += targetPath;
  text += kBreak;
  text += "Would you like to replace the existing file\r";
  text += SizeForPerson(ui, existing.size) + "\rmodified on " +
          DateTimeForPerson(ui, existing.time, DateText(existing.time));
  text += kBreak;
  text += "with this one?\r";
  text += SizeForPerson(ui, incoming.size) + "\rmodified on " +
          DateTimeForPerson(ui, incoming.time, DateText(incoming.time));
  return AskYesNo(ui, text, 2);
}

bool ConfirmFileDeletion(UserInterface& ui, const Settings& settings, std::string_view targetPath,
                         char* folderAnswer) {
  // A Yes to All given earlier in the folder skips the box; folderAnswer is dereferenced, so it
  // must point to a character.
  if (!IsSet(settings.recvWarnFileDeletion) || *folderAnswer == 'A') return true;
  std::string text = "Delete this file?";
  text += kBreak;
  text += targetPath;
  // 1 is Yes, 2 Yes to All, -2 No to All; any other value, No included, clears the folder's
  // answer.
  switch (ShowMessage(ui, Owner::MainWindow, "", text, "?", "YNA", 2)) {
    case 2:
      *folderAnswer = 'A';
      return true;
    case 1:
      *folderAnswer = 'Y';
      return true;
    case -2:
      *folderAnswer = 'N';
      return false;
    default:
      *folderAnswer = ' ';
      return false;
  }
}

bool ConfirmConflict(UserInterface& ui, std::string_view targetPath, const FileFacts& mine,
                     const FileFacts& theirs, bool deletion) {
  auto version = [](const FileFacts& f) {
    // Sizes here are raw byte counts, not ConfirmNewerFile's SizeForPerson text.
    return std::to_string(f.size) + " bytes\rmodified on " + DateText(f.time);
  };
  std::string text =
      deletion ? "The file below was deleted on another computer, but your copy is not the "
                 "version that was deleted:"
               : "The file below was changed on this computer since your last Send, and another "
                 "computer sent a different version of it:";
  text += kBreak;
  text += targetPath;
  text += kBreak;
  text += "Your version:\r" + version(mine);
  text += kBreak;
  text += deletion ? "The deleted version:\r" : "The received version:\r";
  text += version(theirs);
  text += kBreak;
  text += deletion ? "Keep your version? Yes keeps it. No moves it to the Trash."
                   : "Keep your version? Yes keeps it, and your next Send sends it. No replaces "
                     "it with the received version and moves yours to the Trash.";
  // Button 1, Yes, is the default; only -1 (No) takes the received version, so Cancel and any
  // other return keep this computer's copy.
  return ShowMessage(ui, Owner::MainWindow, "", text, "?", "YNC", 1) == -1;
}

bool ConfirmFolderRemoval(UserInterface& ui, const Settings& settings,
                          std::string_view folderPath) {
  if (!IsSet(settings.recvWarnFolderDeletion)) return true;
  // Only one trailing backslash is dropped: "C:\Data\" shows as "C:\Data".
  if (!folderPath.empty() && folderPath.back() == '\\') folderPath.remove_suffix(1);
  std::string text = "Delete this folder?";
  text += kBreak;
  text += folderPath;
  // Yes is the default here, unlike the file questions.
  return AskYesNo(ui, text, 1);
}

}  // namespace px
