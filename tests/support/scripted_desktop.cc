#include "support/scripted_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <utility>

#include "core/messages.h"
#include "support/test_home.h"

namespace px {

namespace {

const bool kTestHomeRegistered = RegisterTestHome();

// Failure messages show CR line breaks as new lines so the box reads as the user would see it.
std::string Readable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\r') c = '\n';
  }
  return out;
}

// The text as a C++ string literal, so that a test can take a box's exact text from a failure.
std::string Literal(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b >= 0x7f) {
      // Closing and reopening the literal keeps a following hex digit out of the escape.
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
      out += "\" \"";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Describe(const std::string& text, bool whole) {
  return (whole ? "\"" : "containing \"") + Readable(text) + "\"";
}

std::string AnswerName(Answer answer) { return std::string(ButtonCaption(answer)); }

bool Offers(std::span<const Answer> answers, Answer answer) {
  return std::find(answers.begin(), answers.end(), answer) != answers.end();
}

// What a user who wants out would press.
Answer CautiousAnswer(Buttons buttons) {
  for (Answer out : {Answer::Cancel, Answer::No, Answer::Abort})
    if (Offers(ButtonAnswers(buttons), out)) return out;
  return ButtonAnswers(buttons)[0];
}

}  // namespace

ScriptedDesktop::~ScriptedDesktop() {
  (void)kTestHomeRegistered;
  for (const Expectation& e : expected_) {
    ADD_FAILURE() << "expected box never shown: " << Describe(e.text, e.whole) << " (answer "
                  << AnswerName(e.answer) << ")";
  }
}

void ScriptedDesktop::Expect(std::string_view text, Answer answer) {
  expected_.push_back({std::string(text), true, answer});
}

void ScriptedDesktop::ExpectContaining(std::string_view part, Answer answer) {
  expected_.push_back({std::string(part), false, answer});
}

void ScriptedDesktop::ClearExpectations() { expected_.clear(); }

// Takes the next expectation when `text` matches it. A mismatch leaves the expectation queued, so
// that a box shown too early does not also spoil the one that was expected.
Answer ScriptedDesktop::Answer_(const std::string& text, Answer fallback) {
  if (++mismatches_ > kMaxMismatches) {
    // Code that shows an error box again after the exit question's No would loop for ever.
    ADD_FAILURE() << "more than " << kMaxMismatches << " boxes went unanswered: stopping the run";
    throw ProgramExit{99};
  }
  if (expected_.empty()) {
    ADD_FAILURE() << "unexpected box:\n" << Readable(text) << "\nas a literal: " << Literal(text);
    return fallback;
  }
  const Expectation& next = expected_.front();
  if (next.whole ? text != next.text : text.find(next.text) == std::string::npos) {
    ADD_FAILURE() << "box does not match the expected text " << Describe(next.text, next.whole)
                  << ":\n"
                  << Readable(text) << "\nas a literal: " << Literal(text);
    return fallback;
  }
  --mismatches_;
  Answer answer = next.answer;
  expected_.pop_front();
  return answer;
}

Answer ScriptedDesktop::ShowMessageBox(const MessageBox& box) {
  shown_.push_back({box, false});
  Answer fallback = CautiousAnswer(box.buttons);
  Answer answer = Answer_(box.text, fallback);
  if (!Offers(ButtonAnswers(box.buttons), answer)) {
    ADD_FAILURE() << "scripted answer " << AnswerName(answer) << " is not a button of the box:\n"
                  << Readable(box.text);
    return fallback;
  }
  return answer;
}

Answer ScriptedDesktop::AskFourButtons(const std::string& title, const std::string& text) {
  Shown shown;
  shown.box.title = title;
  shown.box.text = text;
  shown.box.icon = Icon::Question;
  shown.fourButton = true;
  shown_.push_back(std::move(shown));
  Answer answer = Answer_(text, Answer::No);
  if (!Offers(FourButtonAnswers(), answer)) {
    ADD_FAILURE() << "scripted answer " << AnswerName(answer)
                  << " is not a button of the four-button question:\n"
                  << Readable(text);
    return Answer::No;
  }
  return answer;
}

void ScriptedDesktop::RepaintStatus(const StatusLine& status) { status_.push_back(status); }

void ScriptedDesktop::RepaintPanes() { ++paneRepaints_; }

void ScriptedDesktop::PumpMessages() { ++pumps_; }

void ScriptedDesktop::Sound(Beep beep) { sounds_.push_back(beep); }

// Tests never wait.
void ScriptedDesktop::Sleep(int) {}

}  // namespace px
