// The desktop of a test: a queue of expected boxes with their answers. Every box and status line
// the engine shows is recorded byte for byte. A box that was not expected, or that does not
// match the next expectation, fails the running test and is answered as a cautious user would
// (Cancel where the box has it, else No, Abort or OK; No for the four-button question); a
// mismatching expectation stays queued for a later box. An answer that is not a button of the box
// fails the test too, and so do answers left unused when the desktop is destroyed. After 50
// boxes that were not answered as expected, the desktop throws ProgramExit{99}, so that a retry
// loop that never meets its expected box ends.
#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace px {

class ScriptedDesktop : public Desktop {
 public:
  ~ScriptedDesktop() override;

  // The next box (or four-button question) must show exactly `text`, byte for byte; it is
  // answered with `answer`. OK-only boxes are expected like any other (answer Answer::Ok).
  void Expect(std::string_view text, Answer answer);
  // The same, for the rare box whose text the test cannot know whole: it must contain `part`.
  void ExpectContaining(std::string_view part, Answer answer);
  // Drops the unused expectations without failing (for a test that ends the program early).
  void ClearExpectations();

  struct Shown {
    MessageBox box;           // for a four-button question: buttons YesNoCancel is not used;
    bool fourButton = false;  // this flag tells it apart
  };
  const std::vector<Shown>& shown() const { return shown_; }
  const std::vector<StatusLine>& statusHistory() const { return status_; }
  int pumps() const { return pumps_; }
  int paneRepaints() const { return paneRepaints_; }
  const std::vector<Beep>& sounds() const { return sounds_; }

  Answer ShowMessageBox(const MessageBox& box) override;
  Answer AskFourButtons(const std::string& title, const std::string& text) override;
  void RepaintStatus(const StatusLine& status) override;
  void RepaintPanes() override;
  void PumpMessages() override;
  void Sound(Beep beep) override;
  void Sleep(int milliseconds) override;

 private:
  struct Expectation {
    std::string text;
    bool whole;  // else a part of the text
    Answer answer;
  };
  Answer Answer_(const std::string& text, Answer fallback);
  static constexpr int kMaxMismatches = 50;
  std::deque<Expectation> expected_;
  int mismatches_ = 0;  // boxes not answered as expected
  std::vector<Shown> shown_;
  std::vector<StatusLine> status_;
  int pumps_ = 0;
  int paneRepaints_ = 0;
  std::vector<Beep> sounds_;
};

}  // namespace px
