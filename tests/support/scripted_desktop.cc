#include "support/scripted_desktop.h"

#include <gtest/gtest.h>

#include <utility>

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

const char* AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Ok:
      return "Ok";
    case Answer::Cancel:
      return "Cancel";
    case Answer::Abort:
      return "Abort";
    case Answer::Retry:
      return "Retry";
    case Answer::Ignore:
      return "Ignore";
    case Answer::Yes:
      return "Yes";
    case Answer::No:
      return "No";
    case Answer::YesToAll:
      return "YesToAll";
    case Answer::NoToAll:
      return "NoToAll";
  }
  return "?";
}

bool BoxOffers(Buttons buttons, Answer answer) {
  switch (buttons) {
    case Buttons::Ok:
      return answer == Answer::Ok;
    case Buttons::OkCancel:
      return answer == Answer::Ok || answer == Answer::Cancel;
    case Buttons::RetryCancel:
      return answer == Answer::Retry || answer == Answer::Cancel;
    case Buttons::YesNo:
      return answer == Answer::Yes || answer == Answer::No;
    case Buttons::YesNoCancel:
      return answer == Answer::Yes || answer == Answer::No || answer == Answer::Cancel;
    case Buttons::AbortRetryIgnore:
      return answer == Answer::Abort || answer == Answer::Retry || answer == Answer::Ignore;
  }
  return false;
}

bool FourButtonsOffer(Answer answer) {
  return answer == Answer::Yes || answer == Answer::No || answer == Answer::YesToAll ||
         answer == Answer::NoToAll;
}

// What a user who wants out would press.
Answer CautiousAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::RetryCancel:
    case Buttons::YesNoCancel:
      return Answer::Cancel;
    case Buttons::YesNo:
      return Answer::No;
    case Buttons::AbortRetryIgnore:
      return Answer::Abort;
  }
  return Answer::Cancel;
}

}  // namespace

ScriptedDesktop::~ScriptedDesktop() {
  (void)kTestHomeRegistered;
  for (const Expectation& e : expected_) {
    ADD_FAILURE() << "expected box never shown: text containing \"" << Readable(e.textPart)
                  << "\" (answer " << AnswerName(e.answer) << ")";
  }
}

void ScriptedDesktop::Expect(std::string_view textPart, Answer answer) {
  expected_.push_back({std::string(textPart), answer});
}

void ScriptedDesktop::ClearExpectations() { expected_.clear(); }

// Takes the next expectation when `text` matches it. A mismatch leaves the expectation queued, so
// that a box shown too early does not also spoil the one that was expected.
Answer ScriptedDesktop::Answer_(const std::string& text, Answer fallback) {
  if (expected_.empty()) {
    ADD_FAILURE() << "unexpected box:\n" << Readable(text);
    return fallback;
  }
  const Expectation& next = expected_.front();
  if (text.find(next.textPart) == std::string::npos) {
    ADD_FAILURE() << "box does not match the expected text \"" << Readable(next.textPart) << "\":\n"
                  << Readable(text);
    return fallback;
  }
  Answer answer = next.answer;
  expected_.pop_front();
  return answer;
}

Answer ScriptedDesktop::ShowMessageBox(const MessageBox& box) {
  shown_.push_back({box, false});
  Answer fallback = CautiousAnswer(box.buttons);
  Answer answer = Answer_(box.text, fallback);
  if (!BoxOffers(box.buttons, answer)) {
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
  if (!FourButtonsOffer(answer)) {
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
