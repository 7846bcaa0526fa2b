// What the engine needs from a desktop: message boxes, the four-button question, the status
// line, the message pump, a beep and a pause. Three implementations: Qt (the GUI), the terminal
// (src/cli) and a scripted one for tests (tests/support). Texts are bytes as the engine makes
// them (names in UTF-8, the system's own specials as single Windows-1252 bytes); converting them
// for display is the implementation's business (see DisplayText).
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace px {

enum class Buttons { Ok, OkCancel, RetryCancel, YesNo, YesNoCancel, AbortRetryIgnore };
enum class Icon { None, Stop, Exclamation, Question, Information };
enum class Answer { Ok, Cancel, Abort, Retry, Ignore, Yes, No, YesToAll, NoToAll };
enum class Owner { MainWindow, DataPane, None };
enum class Beep { Question, Default };

constexpr Buttons kEveryButtons[] = {Buttons::Ok,          Buttons::OkCancel,
                                     Buttons::RetryCancel, Buttons::YesNo,
                                     Buttons::YesNoCancel, Buttons::AbortRetryIgnore};

// The buttons a box offers, in the order they stand; MessageBox::defaultButton counts in this
// order. Every desktop (and the test desktop) offers exactly these.
std::span<const Answer> ButtonAnswers(Buttons buttons);
// The buttons of the four-button question: Yes, No, Yes to All, No to All.
std::span<const Answer> FourButtonAnswers();
// The caption of a button: "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "Yes to All",
// "No to All".
std::string_view ButtonCaption(Answer answer);
// The letter that picks a button: the caption's initial, except A for Yes to All and O for No to
// All, which never share a question with Abort or OK. The letters of a box's buttons, in order,
// spell the button code of ShowMessage ("YNC").
char ButtonLetter(Answer answer);

struct MessageBox {
  Owner owner = Owner::MainWindow;
  std::string title;  // already built ("Paxtrel: Error")
  std::string text;   // line breaks are single CR bytes
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  int defaultButton = 1;  // 1-3
};

// What the long work is doing: the scan and the compare come before a Send's copying.
enum class ProgressStage { Copy, Scan, Compare };

// How far the long work of a Send or Receive has come: what the status line's counter field
// shows while it runs. `active` is false when no work is running.
struct Progress {
  bool active = false;
  ProgressStage stage = ProgressStage::Copy;
  long long filesDone = 0;
  long long filesTotal = 0;  // 0 while not yet known (the scan)
  long long bytesDone = 0;
  long long bytesTotal = 0;
  std::string currentFile;            // bytes as the engine makes them
  long long startMilliseconds = 0;    // steady clock at the start of the work
  long long filesLeftOut = 0;         // given up (they are counted as done, too)
  std::string leftOutReason;          // why the first of them was left out
  int disks = 0;                      // Transfer Disks written or read so far
  int lastDisk = 0;                   // the number of the disk in use
  long long foldersDone = 0;          // the scan and the compare count folders too
  long long foldersTotal = 0;         // known once the scan has walked the tree
  long long paintedMilliseconds = 0;  // the last paint of a scan or compare count
  // What the ended work did ("Sent 12 files, 45.2 MB, on 2 disks in 1 min 3 s"): shown in the
  // counter field once `active` is false, until the next work begins. Empty when none.
  std::string report;
};

struct StatusLine {
  char mode = 'r';          // 'm' message, 'x' arrow prompt, 'r' idle
  std::string text;         // at most 128 bytes
  std::string counterText;  // 8 characters, all blanks when none is waiting
  Progress progress;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual Answer ShowMessageBox(const MessageBox& box) = 0;
  // The four-button confirmation dialog: Yes, No, Yes to All, No to All. Closing it without a
  // button (close box, Escape) answers No, which changes nothing.
  virtual Answer AskFourButtons(const std::string& title, const std::string& text) = 0;
  virtual void RepaintStatus(const StatusLine& status) = 0;
  virtual void RepaintPanes() = 0;  // after a box closes: status, data and title panes
  virtual void PumpMessages() = 0;  // lets waiting window messages through; never waits
  virtual void Sound(Beep beep) = 0;
  virtual void Sleep(int milliseconds) = 0;
  // True once the user asked the running Send or Receive to stop (Cancel or Escape on the
  // desktop, Ctrl+C on the terminal). The engine asks at file boundaries and stops there with
  // the set consistent. A desktop that cannot be asked to stop answers false.
  virtual bool StopRequested() { return false; }
  // A date and time, or a count of bytes, as the person's locale writes them, for the texts this
  // desktop shows; empty where the desktop has no form of its own (the engine's form is shown).
  virtual std::string LocaleDateTime(const LocalTime&) { return {}; }
  virtual std::string LocaleByteCount(long long) { return {}; }
};

// Text for a person: valid UTF-8 stays, any other byte is read as Windows-1252; CR line breaks
// (and CR LF pairs) become LF. The test is made per sequence, so names in UTF-8 and the
// system's single-byte specials mix in one text; a pair of Windows-1252 bytes that happens to
// form valid UTF-8 (such as "×" followed by "¤") shows as that UTF-8 character.
std::string DisplayText(std::string_view bytes);

// The other way, for what a person types into a field that a Windows-1252 file holds (such as
// a computer name): each character as its Windows-1252 byte. False when a character has none,
// or is a control character (line ends included), or the text is not UTF-8; `refused` then holds
// that character as UTF-8, or is empty for a control character or a broken sequence.
bool TypedTextToWindows1252(std::string_view utf8, std::string* out, std::string* refused);

}  // namespace px
