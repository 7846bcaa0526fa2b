// The desktop's implementation of the engine's Desktop: Qt message boxes, the four-button
// dialog, the status line and panes of the main window, and the message pump of long work.
#pragma once
#include "platform/desktop.h"

class QWidget;

namespace px {

class MainWindow;

class QtDesktop : public Desktop {
 public:
  // The main window is attached once it exists; boxes shown before have no owner.
  void Attach(MainWindow* window) { window_ = window; }

  Answer ShowMessageBox(const MessageBox& box) override;
  Answer AskFourButtons(const std::string& title, const std::string& text) override;
  void RepaintStatus(const StatusLine& status) override;
  void RepaintPanes() override;
  // Lets waiting events through without waiting. Menu commands are dropped by the main window
  // while a command runs; a close accepted meanwhile ends the program here (EndProgram).
  void PumpMessages() override;
  void Sound(Beep beep) override;
  void Sleep(int milliseconds) override;
  // Cancel or Escape in the main window, or its close answered Yes while work runs.
  bool StopRequested() override;
  std::string LocaleDateTime(const LocalTime& t) override;
  std::string LocaleByteCount(long long bytes) override;

 private:
  QWidget* OwnerWidget(Owner owner) const;
  MainWindow* window_ = nullptr;
};

}  // namespace px
