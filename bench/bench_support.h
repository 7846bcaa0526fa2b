// What the benchmarks share: a desktop nobody watches and a clock.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/desktop.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Nothing is drawn; a box is printed, since a benchmark should meet none, and answered OK where
// that is its only button, else Cancel.
class SilentDesktop : public px::Desktop {
 public:
  px::Answer ShowMessageBox(const px::MessageBox& box) override {
    std::fprintf(stderr, "[message] %s\n", px::DisplayText(box.text).c_str());
    return box.buttons == px::Buttons::Ok ? px::Answer::Ok : px::Answer::Cancel;
  }
  px::Answer AskFourButtons(const std::string&, const std::string&) override {
    return px::Answer::No;
  }
  void RepaintStatus(const px::StatusLine&) override {}
  void RepaintPanes() override {}
  void PumpMessages() override {}
  void Sound(px::Beep) override {}
  void Sleep(int) override {}
};

}  // namespace bench
