// The terminal desktop's sources belong to the paxtrel program, not to a library that this test
// binary links, so they are compiled in here.
#include "cli/terminal_desktop.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/messages.h"
#include "core/status.h"
#include "core/user_interface.h"

namespace px {
namespace {

// The streams are declared before the desktop, so they already exist when the desktop is built
// with references to them. The desktop reads answers from the given input and writes boxes to out
// and status lines to err.
struct Terminal {
  explicit Terminal(const std::string& input, TerminalOptions options = {})
      : in(input), desktop(in, out, err, options) {}
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  TerminalDesktop desktop;
};

// Only the buttons and the default button change from case to case; title and text stay fixed so
// each case tests answer matching alone.
MessageBox Box(Buttons buttons, int defaultButton = 1) {
  MessageBox box;
  box.title = "Paxtrel: Error";
  box.text = "Something happened";
  box.buttons = buttons;
  box.defaultButton = defaultButton;
  return box;
}

// An answer matches by its button's first letter or its whole word in any case. Blanks around it
// and a trailing carriage return are dropped, so "  Cancel \r" still means Cancel.
TEST(TerminalDesktopTest, AnswersByLetterOrWordInAnyCase) {
  struct Case {
    Buttons buttons;
    const char* line;
    Answer answer;
  };
  const Case cases[] = {
      {Buttons::RetryCancel, "r", Answer::Retry},
      {Buttons::RetryCancel, "RETRY", Answer::Retry},
      {Buttons::RetryCancel, "c", Answer::Cancel},
      {Buttons::RetryCancel, "  Cancel \r", Answer::Cancel},
      {Buttons::OkCancel, "O", Answer::Ok},
      {Buttons::OkCancel, "cancel", Answer::Cancel},
      {Buttons::YesNo, "y", Answer::Yes},
      {Buttons::YesNo, "No", Answer::No},
      {Buttons::YesNoCancel, "c", Answer::Cancel},
      {Buttons::AbortRetryIgnore, "a", Answer::Abort},
      {Buttons::AbortRetryIgnore, "Ignore", Answer::Ignore},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh Terminal, because reading a line uses up its input stream.
    Terminal t(std::string(c.line) + "\n");
    EXPECT_EQ(c.answer, t.desktop.ShowMessageBox(Box(c.buttons))) << c.line;
  }
}

// The two extra answers take the letters a and o, since y and n are already taken by Yes and No.
// Whole phrases match with runs of blanks or tabs between the words, and an empty line means No.
TEST(TerminalDesktopTest, FourButtonQuestionLetters) {
  struct Case {
    const char* line;
    Answer answer;
  };
  const Case cases[] = {
      {"y", Answer::Yes},
      {"n", Answer::No},
      {"a", Answer::YesToAll},
      {"o", Answer::NoToAll},
      {"Yes to All", Answer::YesToAll},
      {"NO  TO\tALL", Answer::NoToAll},
      {"", Answer::No},
  };
  for (const Case& c : cases) {
    Terminal t(std::string(c.line) + "\n");
    EXPECT_EQ(c.answer, t.desktop.AskFourButtons("Paxtrel: Confirm", "Replace?")) << c.line;
  }
  Terminal t("y\n");
  t.desktop.AskFourButtons("Paxtrel: Confirm", "Replace?");
  // The prompt lists each letter with its meaning and names the answer Enter gives.
  EXPECT_NE(std::string::npos,
            t.out.str().find("y (yes), n (no), a (yes to all), o (no to all) [Enter: no]"))
      << t.out.str();
}

// The default button is counted from 1 over the box's buttons: 1 of RetryCancel is Retry, 2 of
// YesNo is No, 3 of YesNoCancel is Cancel. A line of blanks counts as empty.
TEST(TerminalDesktopTest, EmptyLineTakesTheDefaultButton) {
  Terminal first("\n");
  EXPECT_EQ(Answer::Retry, first.desktop.ShowMessageBox(Box(Buttons::RetryCancel, 1)));
  Terminal second("\n");
  EXPECT_EQ(Answer::No, second.desktop.ShowMessageBox(Box(Buttons::YesNo, 2)));
  Terminal third("   \n");
  EXPECT_EQ(Answer::Cancel, third.desktop.ShowMessageBox(Box(Buttons::YesNoCancel, 3)));
  EXPECT_NE(std::string::npos, third.out.str().find("[Enter: cancel]"));
}

// "yes please" is refused too, so the whole line must be the answer, not just start with it. Two
// refused lines and the accepted one make three prompts.
TEST(TerminalDesktopTest, UnrecognisedAnswerAsksAgain) {
  Terminal t("maybe\nyes please\ny\n");
  EXPECT_EQ(Answer::Yes, t.desktop.ShowMessageBox(Box(Buttons::YesNo)));
  std::string out = t.out.str();
  size_t prompts = 0;
  for (size_t at = out.find("Answer y (yes)"); at != std::string::npos;
       at = out.find("Answer y (yes)", at + 1)) {
    ++prompts;
  }
  EXPECT_EQ(3u, prompts) << out;
}

// The input ends after one refused line, so no answer can come. The box throws ProgramExit with
// code 2, and standard error names the title and text joined by ": ".
TEST(TerminalDesktopTest, EndOfInputNamesTheQuestionAndEndsTheProgram) {
  Terminal t("maybe\n");
  MessageBox box = Box(Buttons::YesNo, 2);
  box.title = "Paxtrel";
  box.text = "Are you sure you want to exit Paxtrel?";
  try {
    t.desktop.ShowMessageBox(box);
    ADD_FAILURE() << "no ProgramExit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(2, exit.code);
  }
  EXPECT_EQ(
      "paxtrel: end of input; this question was left unanswered: Paxtrel: Are you sure you want "
      "to exit Paxtrel?\n",
      t.err.str());
}

// Nobody is there to answer: an error that does not go away is not retried for ever. Cancel is
// taken wherever a box offers it (here: skip the file), and the exit question that a Cancel
// meaning "exit" asks ends the program.
TEST(TerminalDesktopTest, EndOfInputTakesCancelAndNeverRetriesForEver) {
  // Empty input means end of input at the first box. The failing action runs once, the box is
  // answered Cancel, and the skip-file meaning returns the status rather than retrying.
  Terminal t("");
  UserInterface ui;
  ui.desktop = &t.desktop;
  int tries = 0;
  EXPECT_EQ(kIoNotFound, RetryIo(ui, 'W', "C:\\dir2file\\x", kCancelSkipFile, [&] {
              ++tries;
              return kIoNotFound;
            }));
  EXPECT_EQ(1, tries);
  EXPECT_NE(std::string::npos, t.err.str().find("paxtrel: end of input; answered Cancel: "))
      << t.err.str();
  // The box says why: the status's own text.
  EXPECT_NE(std::string::npos, t.out.str().find("Error  29. File not found")) << t.out.str();
  // With the exit meaning, Cancel leads on to the exit question. At end of input that question
  // also ends the program, so ProgramExit escapes RetryIo after one try.
  tries = 0;
  EXPECT_THROW(RetryIo(ui, 'W', "C:\\x", kCancelExit,
                       [&] {
                         ++tries;
                         return kIoAccessDenied;
                       }),
               ProgramExit);
  EXPECT_EQ(1, tries);
}

// An Ok box has only one answer, so it is printed and nothing is read. Each \r becomes a newline,
// and the single byte 0xA4 is written as the two UTF-8 bytes C2 A4.
TEST(TerminalDesktopTest, OkBoxIsPrintedOnlyAndShownForAPerson) {
  Terminal t("y\n");
  MessageBox box = Box(Buttons::Ok);
  box.title = "Paxtrel: Error";
  box.text = "Error  41. Insufficient virtual memory\r\r\xA4 Close other application programs";
  EXPECT_EQ(Answer::Ok, t.desktop.ShowMessageBox(box));
  EXPECT_EQ(
      "\nPaxtrel: Error\nError  41. Insufficient virtual memory\n\n\xC2\xA4 Close other "
      "application programs\n",
      t.out.str());
  std::string rest;
  std::getline(t.in, rest);
  EXPECT_EQ("y", rest);  // nothing was read
}

// Without a terminal, each change of the status becomes one line on standard error, with trailing
// blanks trimmed. A repeat with no change prints nothing, and mode 'r' prints nothing. The single
// byte 0xBB comes out as the UTF-8 bytes C2 BB.
TEST(TerminalDesktopTest, StatusLinesOnePerChangeWhenNotATerminal) {
  Terminal t("");
  StatusLine status;
  status.mode = 'm';
  status.text = "Scanning drive C:   ";
  status.counterText = "        ";
  t.desktop.RepaintStatus(status);
  t.desktop.RepaintStatus(status);  // unchanged: no new line
  status.counterText = "     987";
  t.desktop.RepaintStatus(status);
  status.counterText = "        ";
  status.mode = 'r';
  t.desktop.RepaintStatus(status);  // idle: nothing to say
  status.mode = 'm';
  status.text =
      "Copying \xBB"
      "a.txt";
  t.desktop.RepaintStatus(status);
  EXPECT_EQ(
      "Scanning drive C:\nScanning drive C:  987\nCopying \xC2\xBB"
      "a.txt\n",
      t.err.str());
  EXPECT_EQ("", t.out.str());
}

// On a terminal the line is redrawn in place. It starts with \r, is cut to one less than the
// column count (12 columns give the 11 characters "Preparing t"), and ends with ESC [K to clear
// the rest of the row.
TEST(TerminalDesktopTest, StatusLineUpdatesInPlaceOnATerminal) {
  TerminalOptions options;
  options.statusOnTerminal = true;
  options.columns = 12;
  Terminal t("r\n", options);
  StatusLine status;
  status.mode = 'm';
  status.text = "Preparing to send files";
  t.desktop.RepaintStatus(status);
  EXPECT_EQ("\rPreparing t\x1b[K", t.err.str());

  // A box takes the line away; the repaint after it brings the line back.
  t.err.str("");
  // Showing the box first blanks the status line with \r ESC [K, and RepaintPanes then draws it
  // again.
  t.desktop.ShowMessageBox(Box(Buttons::RetryCancel));
  t.desktop.RepaintPanes();
  EXPECT_EQ("\r\x1b[K\rPreparing t\x1b[K", t.err.str());

  t.err.str("");
  // The idle mode only clears the line.
  status.mode = 'r';
  t.desktop.RepaintStatus(status);
  EXPECT_EQ("\r\x1b[K", t.err.str());
}

// Long work: the counter rides on a terminal's updating line, never on a log's lines, and the
// end report is printed once on a line of its own in both.
TEST(TerminalDesktopTest, ProgressOnATerminalAndTheEndReportOnce) {
  // The counter, "0 of 2 files" and "(50%)" from 2000 of 4000 bytes, appears only on a terminal.
  // The end report is printed once, even though the status is repainted twice with it.
  for (bool onTerminal : {false, true}) {
    TerminalOptions options;
    options.statusOnTerminal = onTerminal;
    options.columns = 200;
    Terminal t("", options);
    StatusLine status;
    status.mode = 'm';
    status.text = "Copying C:\\a.bin";
    status.progress.active = true;
    status.progress.filesTotal = 2;
    status.progress.bytesDone = 2000;
    status.progress.bytesTotal = 4000;
    status.progress.startMilliseconds = SteadyMilliseconds();
    t.desktop.RepaintStatus(status);
    EXPECT_EQ(onTerminal, t.err.str().find("0 of 2 files") != std::string::npos) << t.err.str();
    EXPECT_EQ(onTerminal, t.err.str().find("(50%)") != std::string::npos) << t.err.str();

    status.progress.active = false;
    status.progress.report = "Sent 2 files (4 kB) on 1 disk in 0 s";
    status.text = "FINISHED. Please remove your Transfer Disk";
    t.desktop.RepaintStatus(status);
    t.desktop.RepaintStatus(status);
    const std::string err = t.err.str();
    const size_t at = err.find("Sent 2 files (4 kB) on 1 disk in 0 s\n");
    ASSERT_NE(std::string::npos, at) << err;
    EXPECT_EQ(std::string::npos, err.find("Sent 2 files", at + 1)) << err;
  }
}

}  // namespace
}  // namespace px
