// The desktop of the terminal edition. A message box prints its title, text and buttons to the
// output stream and reads one answer line from the input stream: a button's letter or its word,
// in any case ("r" or "retry", "y" or "yes"); an empty line takes the default button; anything
// else asks again. A box whose only button is OK is printed only and reads nothing.
//
// The four-button question answers to y (Yes), n (No), a (Yes to all) and o (No to all); an
// empty line takes No, the answer that changes nothing.
//
// At the end of the input nobody is there to answer: a box with a Cancel button takes Cancel (an
// error that would not go away must not be retried for ever, a disk nobody inserts is not waited
// for), and says so on the error stream; any other question is named on the error stream and
// ends the program with ProgramExit{2}, never falling back on a default.
//
// StopOnInterrupt makes Ctrl+C a stop request (Desktop::StopRequested): the running Send stops
// at its next file boundary; a second Ctrl+C ends the program at once, as usual.
//
// Status texts and counters go to the error stream: on a terminal as one line that is rewritten
// in place, otherwise as one line per change; a count alone is drawn at most ten times a second
// on a terminal and once a second otherwise.
#pragma once
#include <chrono>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include "platform/desktop.h"

namespace px {

struct TerminalOptions {
  bool statusOnTerminal =
      false;                // the error stream is a terminal: the status line updates in place
  bool echoAnswers = true;  // the input is not a terminal: answers are echoed after the prompt
  int columns = 80;         // width of the terminal, for the status line that updates in place
};

class TerminalDesktop : public Desktop {
 public:
  TerminalDesktop(std::istream& in, std::ostream& out, std::ostream& err,
                  TerminalOptions options = {});

  Answer ShowMessageBox(const MessageBox& box) override;
  Answer AskFourButtons(const std::string& title, const std::string& text) override;
  void RepaintStatus(const StatusLine& status) override;
  void RepaintPanes() override;  // redraws a status line that a box interrupted
  void PumpMessages() override;  // nothing waits in a terminal
  void Sound(Beep beep) override;
  void Sleep(int milliseconds) override;
  bool StopRequested() override;

 private:
  // Shows the question and reads answers until one names a button of `answers`.
  Answer Ask(const std::string& title, const std::string& text, std::span<const Answer> answers,
             int defaultIndex);
  void ClearStatusLine();
  void DrawStatusLine();

  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  TerminalOptions options_;
  std::string message_;       // the status message, display-converted
  std::string counter_;       // the count drawn after it, "" when none
  std::string statusLine_;    // the line as last drawn
  bool statusShown_ = false;  // a terminal status line is on the screen
  std::chrono::steady_clock::time_point lastCountDrawn_{};
  std::string reportShown_;  // the end report last printed, so that it is printed once
  bool inputEnded_ = false;
};

// From now on the first SIGINT (Ctrl+C) asks the running work to stop instead of ending the
// program; the handler then steps aside, so a second one ends it.
void StopOnInterrupt();

// The terminal desktop on standard input, output and error, with the options their devices call
// for.
std::unique_ptr<TerminalDesktop> MakeStandardTerminalDesktop();

}  // namespace px
