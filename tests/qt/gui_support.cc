/*
 * Test helpers for the Qt desktop. DialogAnswerer checks the active modal widget on a 20 ms timer.
 * It matches the widget's text against the front of a queue of expectations, clicks the named
 * button and records what each dialog showed. GuiComputer builds a MainWindow over a TestComputer
 * whose ui points at a QtDesktop attached to that window, and it records the exit code instead of
 * ending the process. It drives the window through pane clicks, pointer moves and menu actions,
 * and JoinWorkGroup prepares the settings, the drives and a first scan for a test.
 */
#include "gui_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <cstring>

#include "scan/drive_scan.h"
#include "scan/lister.h"
#include "settings/settings.h"
#include "transfer/send.h"

namespace px {

// The answerer works from a timer rather than being called, because a modal dialog runs its own
// event loop and Qt timers keep firing inside it.
DialogAnswerer::DialogAnswerer() {
  timer_.setInterval(20);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
}

void DialogAnswerer::Expect(const QString& textPart, const QString& button) {
  expected_.push_back({textPart, button});
}

void DialogAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // Marked once seen: the next box may be made at the same address as the last one.
  if (modal == nullptr || modal->property("answerer.seen").toBool() || !modal->isVisible()) return;
  // In boxesOnly mode a modal that is not a QMessageBox is left unmarked, so every later poll
  // skips it again and the test's own onShown handles it.
  if (boxesOnly && qobject_cast<QMessageBox*>(modal) == nullptr) return;
  modal->setProperty("answerer.seen", true);
  Seen seen;
  seen.title = modal->windowTitle();
  // A message box gives its text directly; any other dialog joins the texts of all its QLabel
  // descendants with no separator between them.
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    seen.text = box->text();
  } else {
    for (QLabel* label : modal->findChildren<QLabel*>()) seen.text += label->text();
  }
  QList<QAbstractButton*> buttons = modal->findChildren<QAbstractButton*>();
  // Captions are kept with '&' removed, so "&Retry" is recorded and compared as "Retry".
  for (QAbstractButton* b : buttons) seen.buttons << b->text().remove('&');
  // Only the front expectation is tried. A dialog that does not match it fails the test, is
  // recorded and is closed with Escape, and the expectation stays queued for the next dialog.
  if (expected_.empty() || !seen.text.contains(expected_.front().textPart)) {
    ADD_FAILURE() << "unexpected dialog: " << seen.text.toStdString();
    seen_.push_back(seen);
    QTest::keyClick(modal, Qt::Key_Escape);
    return;
  }
  // The expectation is copied before the pop so that e stays valid afterwards.
  const Expectation e = expected_.front();
  expected_.pop_front();
  for (QAbstractButton* b : buttons) {
    if (b->text().remove('&') == e.button) {
      seen.clicked = e.button;
      seen_.push_back(seen);
      // The click is deferred to the next event-loop pass so that the button's handler, which may
      // close this dialog or open another, runs after Poll has returned.
      QTimer::singleShot(0, b, [b] { b->click(); });
      return;
    }
  }
  // The expectation has already been popped here, so a missing button uses it up and the dialog is
  // escaped.
  ADD_FAILURE() << "no button \"" << e.button.toStdString() << "\" in " << seen.text.toStdString();
  seen_.push_back(seen);
  QTest::keyClick(modal, Qt::Key_Escape);
}

// settingsLoadResult is set to 1 before the window is made, so its settings count as read. The ui
// desktop is also pointed at the Qt desktop before construction.
GuiComputer::GuiComputer(QStringList arguments, std::string_view name) : computer(name) {
  computer.ctx.ui.desktop = &desktop;
  computer.ctx.settingsLoadResult = 1;
  window = std::make_unique<MainWindow>(computer.ctx, std::move(arguments));
  // The program's exit is captured here, so exitCode stays -1 until the window asks to end.
  window->exitProgram = [this](int code) { exitCode = code; };
  desktop.Attach(window.get());
}

// The desktop is detached before the window it points to is destroyed. Only then is ui given back
// the computer's own desktop.
GuiComputer::~GuiComputer() {
  desktop.Attach(nullptr);
  window.reset();
  computer.ctx.ui.desktop = &computer.desktop;
}

void GuiComputer::Show() {
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Both waits are EXPECTs, so a window that is never exposed or never finishes starting within 5
  // s fails the test but lets it continue.
  EXPECT_TRUE(QTest::qWaitFor([this] { return window->state().startupDone; }, 5000));
}

void GuiComputer::Click(PaneWidget* pane, QPoint at, Qt::MouseButton button,
                        Qt::KeyboardModifiers modifiers) {
  // Points are taken from the client area's top-left corner. For example, at (5,10) with the
  // client area starting at (2,2), the click lands at (7,12) in the pane.
  QTest::mouseClick(pane, button, modifiers, pane->ClientRect().topLeft() + at);
}

void GuiComputer::Move(PaneWidget* pane, QPoint at) {
  QTest::mouseMove(pane, pane->ClientRect().topLeft() + at);
}

// A command that belongs to a column itself triggers the bar action titled like that column.
// Otherwise the item with that command is looked up by its text in the menu of the bar action
// carrying the column's title.
void GuiComputer::Menu(int command) {
  for (const MenuColumn& column : MainMenu()) {
    if (column.command == command) {
      for (QAction* a : window->menuBar()->actions()) {
        if (a->text() != column.title) continue;
        a->trigger();
        // The bar's own items post their command, as a click lets go of the bar first.
        QCoreApplication::processEvents();
        return;
      }
    }
    for (const MenuEntry& entry : column.items) {
      if (entry.command != command) continue;
      for (QAction* bar : window->menuBar()->actions()) {
        if (bar->menu() == nullptr || bar->text() != column.title) continue;
        for (QAction* a : bar->menu()->actions()) {
          // Returns the void result of trigger, which ends the search at the first match.
          if (a->text() == entry.text) return a->trigger();
        }
      }
    }
  }
  ADD_FAILURE() << "no menu item for command " << command;
}

std::string GuiComputer::JoinWorkGroup(int id, const std::string& diskFolder) {
  Context& ctx = computer.ctx;
  // The returned string is the host folder that drive C is bound to.
  const std::string source = computer.BindDrive('C');
  WriteTestFile(diskFolder + "/.blank", "");  // a blank stick; an empty folder is no disk
  computer.BindDriveTo('A', 'R', diskFolder);
  Settings& s = ctx.settings;
  s.computerId = id;
  s.transferDrive = 'A';
  // Every Source Drive slot is blanked with spaces, then only the first slot is set to C.
  std::memset(s.sourceDrives, ' ', sizeof s.sourceDrives);
  s.sourceDrives[0] = 'C';
  s.sendReviewList = kTrue;
  s.hideActionItemsTip = kTrue;
  s.recvWarnNewer = kFalse;
  EXPECT_EQ(SaveSettings(*ctx.files, ctx.ui, ctx.programFolder, ctx.settings), 1);
  // Slots 1 and 2 are marked assigned and the table is marked loaded, which gives a Work Group of
  // two computers.
  for (int slot = 1; slot <= 2; ++slot) ctx.workGroup.computerStatus[size_t(slot)] = kSlotAssigned;
  ctx.workGroup.loaded = true;
  // The first database is a scan of C as it is at this moment, capped at kListCapBytes.
  ScanSourceDrives(ScanSetupOf(ctx), "C", ctx.programFolder, kListCapBytes);
  return source;
}

}  // namespace px
