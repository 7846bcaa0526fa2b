#include "cli/terminal_desktop.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "platform/process.h"
#include "platform/system_info.h"

namespace px {

namespace {

constexpr size_t kQuestionNameBytes = 300;

constexpr char kInterruptNote[] =
    "\npaxtrel: stopping at the next file (Ctrl+C again ends at once)\n";

// Lower-cases a-z and reduces every run of blanks and tabs to one blank, without blanks at
// either end, so that "  Yes   to ALL " reads as "yes to all".
std::string NormalizedAnswer(std::string_view line) {
  std::string out;
  bool pendingBlank = false;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r') {
      pendingBlank = !out.empty();
      continue;
    }
    if (pendingBlank) out += ' ';
    pendingBlank = false;
    out += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
  }
  return out;
}

// What the user types for a button: its letter, or its caption, both in lower case.
std::string AnswerLetter(Answer answer) {
  return NormalizedAnswer(std::string(1, ButtonLetter(answer)));
}
std::string AnswerWord(Answer answer) { return NormalizedAnswer(ButtonCaption(answer)); }

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
std::string_view CutUtf8(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Cuts UTF-8 text to at most `columns` characters (one column each, which holds for the texts the
// system shows).
std::string_view CutColumns(std::string_view text, int columns) {
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen == columns) return text.substr(0, i);
    ++seen;
  }
  return text;
}

// The question on one line, for the message that says it was left unanswered.
std::string QuestionName(const std::string& title, const std::string& text) {
  std::string flat;
  for (char c : DisplayText(title + ": " + text)) {
    if (c == '\n') c = ' ';
    if (c == ' ' && !flat.empty() && flat.back() == ' ') continue;
    flat += c;
  }
  std::string_view cut = CutUtf8(flat, kQuestionNameBytes);
  return cut.size() < flat.size() ? std::string(cut) + "..." : flat;
}

}  // namespace

TerminalDesktop::TerminalDesktop(std::istream& in, std::ostream& out, std::ostream& err,
                                 TerminalOptions options)
    : in_(in), out_(out), err_(err), options_(options) {}

Answer TerminalDesktop::ShowMessageBox(const MessageBox& box) {
  const std::span<const Answer> answers = ButtonAnswers(box.buttons);
  const int count = int(answers.size());
  int defaultIndex =
      (box.defaultButton >= 1 && box.defaultButton <= count) ? box.defaultButton - 1 : 0;
  return Ask(box.title, box.text, answers, defaultIndex);
}

Answer TerminalDesktop::AskFourButtons(const std::string& title, const std::string& text) {
  return Ask(title, text, FourButtonAnswers(), 1);
}

Answer TerminalDesktop::Ask(const std::string& title, const std::string& text,
                            std::span<const Answer> answers, int defaultIndex) {
  ClearStatusLine();
  out_ << '\n' << DisplayText(title) << '\n' << DisplayText(text) << '\n';
  if (answers.size() == 1) {
    out_.flush();
    return answers[0];
  }
  std::string prompt = "Answer ";
  for (size_t i = 0; i < answers.size(); ++i) {
    if (i > 0) prompt += ", ";
    prompt += AnswerLetter(answers[i]);
    prompt += " (";
    prompt += AnswerWord(answers[i]);
    prompt += ')';
  }
  prompt += " [Enter: ";
  prompt += AnswerWord(answers[size_t(defaultIndex)]);
  prompt += "]: ";

  const bool cancelOffered =
      std::find(answers.begin(), answers.end(), Answer::Cancel) != answers.end();
  for (;;) {
    out_ << prompt;
    out_.flush();
    std::string line;
    if (inputEnded_ || !std::getline(in_, line)) {
      inputEnded_ = true;
      out_ << '\n';
      out_.flush();
      if (cancelOffered) {
        err_ << "paxtrel: end of input; answered Cancel: " << QuestionName(title, text) << '\n';
        err_.flush();
        return Answer::Cancel;
      }
      err_ << "paxtrel: end of input; this question was left unanswered: "
           << QuestionName(title, text) << '\n';
      err_.flush();
      throw ProgramExit{2};
    }
    if (options_.echoAnswers) out_ << line << '\n';
    std::string answer = NormalizedAnswer(line);
    if (answer.empty()) return answers[size_t(defaultIndex)];
    for (Answer offered : answers) {
      if (answer == AnswerLetter(offered) || answer == AnswerWord(offered)) return offered;
    }
    out_ << "Please answer with one of the letters or words shown.\n";
  }
}

void TerminalDesktop::RepaintStatus(const StatusLine& status) {
  std::string_view counter = TrimLeft(status.counterText);
  if (counter.empty()) {
    // A full paint: the message of the mode, covering any count shown before.
    message_ = status.mode == 'm' ? DisplayText(TrimRight(status.text)) : std::string();
    counter_.clear();
  } else {
    // Only the count is drawn; the message keeps what it showed.
    counter_.assign(counter);
  }
  const Progress& progress = status.progress;
  if (!progress.active && !progress.report.empty() && progress.report != reportShown_) {
    // The end report stands on a line of its own, on a terminal and in a log alike.
    reportShown_ = progress.report;
    ClearStatusLine();
    err_ << DisplayText(progress.report) << '\n';
    err_.flush();
  }
  // The counter of long work rides on the updating line of a terminal only: a log gets the
  // file lines and the end report, not a line for every block copied.
  const bool showProgress = progress.active && options_.statusOnTerminal;
  // A scan counts once per folder: draw counts only now and then, so that the terminal (or a
  // log) is not what the scan waits for. Messages are always drawn.
  if (!counter.empty() || (showProgress && message_ == statusLine_.substr(0, message_.size()))) {
    auto now = std::chrono::steady_clock::now();
    auto gap = options_.statusOnTerminal ? std::chrono::milliseconds(100) : std::chrono::seconds(1);
    if (now - lastCountDrawn_ < gap) return;
    lastCountDrawn_ = now;
  }
  std::string line = message_;
  if (!counter_.empty() && !showProgress) line += (line.empty() ? "" : "  ") + counter_;
  if (showProgress) {
    line += (line.empty() ? "" : "  ") + DisplayText(ProgressText(progress, SteadyMilliseconds()));
  }
  if (line == statusLine_ && (statusShown_ == !line.empty() || !options_.statusOnTerminal)) return;
  statusLine_ = line;
  if (options_.statusOnTerminal) {
    DrawStatusLine();
  } else if (!line.empty()) {
    line += '\n';  // one write for the line: a Send shows one for every file
    err_ << line;
    err_.flush();
  }
}

void TerminalDesktop::RepaintPanes() {
  if (options_.statusOnTerminal && !statusShown_) DrawStatusLine();
}

void TerminalDesktop::PumpMessages() {}

void TerminalDesktop::Sound(Beep) {}

void TerminalDesktop::Sleep(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool TerminalDesktop::StopRequested() { return InterruptRequested(); }

void StopOnInterrupt() { CatchFirstInterrupt(kInterruptNote); }

void TerminalDesktop::ClearStatusLine() {
  if (!statusShown_) return;
  err_ << "\r\x1b[K";
  err_.flush();
  statusShown_ = false;
}

void TerminalDesktop::DrawStatusLine() {
  int columns = options_.columns > 1 ? options_.columns - 1 : 1;
  err_ << '\r' << CutColumns(statusLine_, columns) << "\x1b[K";
  err_.flush();
  statusShown_ = !statusLine_.empty();
}

std::unique_ptr<TerminalDesktop> MakeStandardTerminalDesktop() {
  TerminalOptions options;
  const TerminalFacts terminal = ReadTerminalFacts();
  options.statusOnTerminal = terminal.errorIsTerminal;
  options.echoAnswers = !terminal.inputIsTerminal;
  if (terminal.columns > 0) options.columns = terminal.columns;
  // Boxes go to the error stream with the status line, so that standard output carries only
  // what a command answers (for scripts).
  return std::make_unique<TerminalDesktop>(std::cin, std::cerr, std::cerr, options);
}

}  // namespace px
