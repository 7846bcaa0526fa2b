/*
 * Turns I/O statuses into the texts of error boxes and shows every message box through the desktop
 * of a UserInterface. ShowMessage is the single path to the desktop: it builds the title, picks
 * icon and buttons from letter codes and maps the answer to an integer result. IoErrorText looks a
 * status up in kStatusTexts and writes its headline and hint block into a fixed buffer.
 * BuildFileErrorMessage wraps that text with a heading, the file name and a closing sentence
 * within kMessageSize bytes. ReportIoError and FatalFileError combine these into the retry dialog
 * and the closing dialog, and leave the program by throwing ProgramExit.
 */
#include "core/messages.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"
#include "core/user_interface.h"

namespace px {

namespace {

// The byte budget of each explanation buffer, and the room BuildFileErrorMessage divides among the
// parts of a message.
constexpr size_t kMessageSize = 2048;

// Which block of advice follows a status's headline; None adds no block.
enum class Hints { None, Write, Read, Memory };

struct StatusText {
  IoStatus status;
  const char* headline;
  Hints hints;
};

// StatusExplanation searches this table in order, and the first entry with the status wins. A
// status not listed has no text, so IoErrorText writes only its prefix.
constexpr StatusText kStatusTexts[] = {
    {9, "Permission to access the file was denied.", Hints::Write},
    {10, "Cannot overwrite existing file", Hints::Write},
    {24, "End-of-file during read.", Hints::Read},
    {30, "Open failure", Hints::Read},
    {38, "Error during write", Hints::Write},
    {39, "Error during read ", Hints::Read},
    {41, "Insufficient virtual memory", Hints::Memory},
    {47, "Write to READONLY file", Hints::Write},
    {600, "Access not allowed.", Hints::Write},
    {607, "File read-only or locked against writing.", Hints::Write},
    {612, "File not open for reading or file locked.", Hints::Read},
    {613, "End of file encountered.", Hints::Read},
    {616, "Invalid number in input.", Hints::Read},
    {620, "Too many bytes read from unformatted record.", Hints::Read},
    {632, "Heap space limit exceeded", Hints::Memory},
    {727, "Cannot ALLOCATE allocatable array -- out of memory", Hints::Memory},
    {728, "Cannot allocate automatic object -- out of memory", Hints::Memory},
    {758, "End of record encountered", Hints::Read},
    {-100, "Error in the file copy function of the system", Hints::None},
    {-2, "End-of-record detected", Hints::None},
    {-1, "End-of-file detected", Hints::None},
    {0, "Normal: No error detected", Hints::None},
    // A failure the file layer cannot classify.
    {1, "System error", Hints::None},
    {8, "Internal consistency check failure", Hints::None},
    {11, "Unit not connected", Hints::None},
    {17, "Syntax error in NAMELIST input", Hints::None},
    {18, "Too many values for NAMELIST variable", Hints::None},
    {19, "Invalid reference to variable in NAMELIST input", Hints::None},
    {20, "REWIND error", Hints::None},
    {21, "Duplicate file specifications", Hints::None},
    {22, "Input record too long", Hints::None},
    {23, "BACKSPACE error", Hints::None},
    {25, "Record number outside range", Hints::None},
    {26, "OPEN or DEFINE FILE required", Hints::None},
    {27, "Too many records in I/O statement", Hints::None},
    {28, "CLOSE error", Hints::None},
    {29, "File not found", Hints::None},
    {43, "File name specification error", Hints::None},
    {63, "Output conversion error", Hints::None},
    {64, "Input conversion error", Hints::None},
    {151, "Allocatable array is already allocated", Hints::None},
    {153, "Allocatable array or pointer is not allocated", Hints::None},
    {599, "File already connected to a different unit", Hints::None},
    {601, "File already exists", Hints::None},
    {602, "File not found", Hints::None},
    {603, "Too many open files. Try closing other application programs.", Hints::None},
    {608, "No space left on device. The disk is full. Delete unneeded files.", Hints::None},
    {629, "Internal file overflow", Hints::None},
    {630, "Direct record overflow", Hints::None},
    {721, "Attempt to DEALLOCATE an object which was not allocated", Hints::None},
    {725, "DEALLOCATE: Array not allocated", Hints::None},
    {726, "DEALLOCATE: Character array not allocated", Hints::None},
    {729, "DEALLOCATE failure: ALLOCATABLE array is not ALLOCATED", Hints::None},
};

// Advice lines are appended under a headline, one per line, each led by kHintBullet and a blank.
constexpr const char* kWriteHints[] = {
    "Be sure the disk is not write-protected",
    "Be sure the file attributes are not set to read-only",
    "If the disk is removable be sure it is inserted firmly in the drive",
    "If the file is on a network drive, be sure you have permission to write to it",
    "Close any other application programs that may be working with the file",
};
constexpr const char* kReadHints[] = {
    "If the disk is removable be sure it is inserted firmly in the drive",
    "If the file is on a network drive, be sure you have permission to read from it",
    "Close any other application programs that may be working with the file",
    "The file may be corrupted. Replace it with a backup copy, if available",
};
constexpr const char* kMemoryHints[] = {
    "Close other application programs to free up memory",
    "Increase virtual memory size (add swap space)",
    "Delete unneeded files on hard drive to make room for more virtual memory",
};

template <size_t N>
void AppendHintLines(std::string& out, const char* const (&lines)[N]) {
  // The lines are joined with kCr between them and none after the last, so the block ends where
  // the last hint ends.
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) out += kCr;
    out += kHintBullet;
    out += ' ';
    out += lines[i];
  }
}

// The headline and hint block of a status; false for a status without a text.
bool StatusExplanation(IoStatus status, std::string* text) {
  for (const StatusText& entry : kStatusTexts) {
    if (entry.status != status) continue;
    *text = entry.headline;
    // Two kCr separate the headline from its hint block by a blank line.
    if (entry.hints != Hints::None) {
      *text += kCr;
      *text += kCr;
      if (entry.hints == Hints::Write) AppendHintLines(*text, kWriteHints);
      if (entry.hints == Hints::Read) AppendHintLines(*text, kReadHints);
      if (entry.hints == Hints::Memory) AppendHintLines(*text, kMemoryHints);
    }
    return true;
  }
  return false;
}

std::string CancelSentence(int cancelMeaning) {
  // Each sentence starts with two carriage returns so that it stands after a blank line;
  // kCancelNone and any other value add nothing.
  switch (cancelMeaning) {
    case kCancelSkipFile:
      return "\r\rClick Cancel to skip this file.";
    case kCancelExit:
      return std::string("\r\rClicking Cancel will exit ") + kProgramName + ".";
    case kCancelOtherDisk:
      return "\r\rClick Cancel to try another Transfer Disk.";
    case kCancelSkipDisk:
      return "\r\rClick Cancel to skip this Transfer Disk.";
    default:
      return "";
  }
}

// Heading, file name, optional Retry sentence, explanation and closing sentence, within the
// message buffer. When they do not fit, the file name gives way first, then the explanation,
// then the closing sentence, so that the user always learns what happened and what Cancel does.
std::string BuildFileErrorMessage(char kind, IoStatus status, std::string_view fileName,
                                  bool retrySentence, std::string_view closing) {
  std::string heading;
  bool withName = true;
  // 'A' names no file, and any kind other than 'W' and 'A' is reported as reading.
  if (kind == 'W') {
    heading = "The error below occurred while writing to file:";
  } else if (kind == 'A') {
    heading = "The error below occurred while allocating memory";
    withName = false;
  } else {
    heading = "The error below occurred while reading from file:";
  }
  heading += kCr;
  std::string retry;
  if (retrySentence) retry = "If possible, correct the problem then click the Retry button\r\r";

  char explanationBuffer[kMessageSize];
  // The buffer is blank-filled first because IoErrorText leaves everything after its prefix
  // untouched for a status without a text; TrimRight then removes the padding.
  std::memset(explanationBuffer, ' ', sizeof explanationBuffer);
  IoErrorText(status, explanationBuffer, sizeof explanationBuffer);
  std::string_view explanation =
      TrimRight(std::string_view(explanationBuffer, sizeof explanationBuffer));

  std::string_view name = withName ? TrimRight(fileName) : std::string_view();
  // One byte is kept for the line break that follows the name.
  size_t nameBreak = withName ? 1 : 0;

  size_t room = kMessageSize;
  // Each part gets as much of the remaining room as still fits, and that much is taken away, so
  // parts reserved earlier are cut last.
  auto reserve = [&room](std::string_view part) {
    part = part.substr(0, std::min(part.size(), room));
    room -= part.size();
    return part;
  };
  // The reservation order is the priority order, not the printing order: the explanation is cut
  // before the closing sentence, and the name only gets what all the others leave. For example,
  // 500 bytes of other parts leave room 1548, so a 3000-byte name is cut to 1547 bytes.
  std::string_view headingPart = reserve(heading);
  std::string_view retryPart = reserve(retry);
  std::string_view closingPart = reserve(closing);
  std::string_view explanationPart = reserve(explanation);
  size_t nameRoom = room > nameBreak ? room - nameBreak : 0;
  std::string_view namePart = name.substr(0, std::min(name.size(), nameRoom));

  std::string message;
  message.reserve(kMessageSize);
  message += headingPart;
  // When nothing is left even for the line break, the name and its break are dropped together.
  if (withName && room >= nameBreak) {
    message += namePart;
    message += kCr;
  }
  message += retryPart;
  message += explanationPart;
  message += closingPart;
  return message;
}

Icon IconFromLetter(std::string_view letter) {
  // Trailing blanks are ignored, and any other letter shows no icon.
  letter = TrimRight(letter);
  if (letter == "X" || letter == "x") return Icon::Stop;
  if (letter == "!") return Icon::Exclamation;
  if (letter == "?") return Icon::Question;
  if (letter == "i" || letter == "I") return Icon::Information;
  return Icon::None;
}

// The buttons whose letters spell `code` (upper case, blank-padded to three); OK otherwise.
Buttons ButtonsFromCode(std::string_view code) {
  // The first set in kEveryButtons whose button letters, padded to three, equal `code` wins; an
  // unknown code falls back to a single OK button.
  for (Buttons buttons : kEveryButtons) {
    std::string letters;
    for (Answer answer : ButtonAnswers(buttons)) letters += ButtonLetter(answer);
    if (PadRight(letters, 3) == code) return buttons;
  }
  return Buttons::Ok;
}

int ResultOf(Answer answer) {
  // OK, Retry and Yes all give 1, so callers test only for 1 to go on; Cancel and Ignore share 0.
  // The final 0 covers a value outside the switch.
  switch (answer) {
    case Answer::Ok:
      return 1;
    case Answer::Cancel:
      return 0;
    case Answer::Abort:
      return -1;
    case Answer::Retry:
      return 1;
    case Answer::Ignore:
      return 0;
    case Answer::Yes:
      return 1;
    case Answer::No:
      return -1;
    case Answer::YesToAll:
      return 2;
    case Answer::NoToAll:
      return -2;
  }
  return 0;
}

}  // namespace

// Throwing instead of exiting lets the stack unwind up to whoever catches ProgramExit.
void EndProgram(int code) { throw ProgramExit{code}; }

int ShowMessage(UserInterface& ui, Owner owner, std::string_view title, std::string_view text,
                std::string_view icon, std::string_view buttons, int defaultButton) {
  // Padding before upper-casing makes "rc" and "RC " the same code, "RC ".
  std::string code = UpperAZ(PadRight(buttons, 3));
  std::string fullTitle = kProgramName;
  if (!TrimRight(title).empty()) {
    fullTitle += ": ";
    fullTitle += TrimRight(title);
  }
  std::string body(TrimRight(text));

  Answer answer;
  // Only the exact code "YNA" reaches the four-button question, with a question beep; its default
  // is chosen by the desktop, not by `defaultButton`.
  if (code == "YNA") {
    ui.desktop->Sound(Beep::Question);
    answer = ui.desktop->AskFourButtons(fullTitle, body);
  } else {
    MessageBox box;
    box.owner = owner;
    box.title = std::move(fullTitle);
    box.text = std::move(body);
    box.icon = IconFromLetter(icon);
    box.buttons = ButtonsFromCode(code);
    // Any default other than 2 or 3, including 0 or a number past the last button, becomes the
    // first button.
    box.defaultButton = (defaultButton == 2 || defaultButton == 3) ? defaultButton : 1;
    answer = ui.desktop->ShowMessageBox(box);
  }
  // A box may remove the status line (the terminal desktop clears it before printing), so the
  // status line is redrawn after every answer.
  ui.desktop->RepaintPanes();
  return ResultOf(answer);
}

void IoErrorText(IoStatus status, char* buffer, size_t length) {
  std::string prefix = "Error";
  // For status 38 the prefix is "Error  38. ", 11 bytes.
  AppendRightAligned(prefix, status, 4);
  prefix += ". ";
  std::memcpy(buffer, prefix.data(), std::min(prefix.size(), length));
  // A buffer no longer than the prefix holds only as much of the prefix as fits.
  if (length <= prefix.size()) return;

  std::string text;
  // An unknown status returns here, leaving the buffer after the prefix as the caller filled it.
  if (!StatusExplanation(status, &text)) return;
  size_t room = length - prefix.size();
  size_t copied = std::min(text.size(), room);
  std::memcpy(buffer + prefix.size(), text.data(), copied);
  // Text longer than the room is cut, and shorter text is followed by blanks up to `length`.
  std::memset(buffer + prefix.size() + copied, ' ', room - copied);
}

std::string IoStatusReason(IoStatus status) {
  char buffer[kMessageSize];
  std::memset(buffer, ' ', sizeof buffer);
  IoErrorText(status, buffer, sizeof buffer);
  std::string reason(TrimRight(std::string_view(buffer, sizeof buffer)));
  const size_t hints = reason.find(kCr);  // the headline only, without the hint block
  if (hints != std::string::npos) reason.resize(hints);
  // Only a bare prefix such as "Error   5." (10 bytes after trimming) ends in a period at this
  // length, so a status without a text gets an explicit sentence instead.
  if (reason.back() == '.' && reason.size() <= 11) reason += " The system gave no further reason.";
  return reason;
}

std::string IoErrorMessage(char kind, IoStatus status, std::string_view fileName,
                           int cancelMeaning) {
  return BuildFileErrorMessage(kind, status, fileName, true, CancelSentence(cancelMeaning));
}

int ReportIoError(UserInterface& ui, char kind, IoStatus status, std::string_view fileName,
                  int cancelMeaning) {
  std::string question = std::string("Are you sure you want to exit ") + kProgramName + "?";
  for (;;) {
    // The message is rebuilt on each pass, and the box offers Retry as its default button.
    std::string message = IoErrorMessage(kind, status, fileName, cancelMeaning);
    if (ShowMessage(ui, Owner::DataPane, "Error", message, "X", "RC", 1) == 1) return 1;
    // Cancel returns 0 at once unless it means exiting.
    if (cancelMeaning != kCancelExit) return 0;
    // The confirmation defaults to No, and No loops back to show the same error again. A terminal
    // at end of input ends the program here, because this box offers no Cancel.
    if (ShowMessage(ui, Owner::MainWindow, "", question, "?", "YN", 2) == 1) EndProgram(0);
  }
}

std::string FatalFileErrorMessage(char kind, IoStatus status, std::string_view fileName) {
  // This closing says the program will close, and it is kept ahead of the explanation and the name
  // when space runs short.
  std::string closing = std::string("\r\r") + kProgramName + " cannot continue and will now close.";
  return BuildFileErrorMessage(kind, status, fileName, false, closing);
}

void FatalFileError(UserInterface& ui, char kind, IoStatus status, std::string_view fileName) {
  ShowMessage(ui, Owner::DataPane, "Error", FatalFileErrorMessage(kind, status, fileName), "X", "O",
              1);
  // The answer is ignored: once the box is dismissed, the program always ends with code 1.
  EndProgram(1);
}

}  // namespace px
