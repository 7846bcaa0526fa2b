// Pictures of every window for a person to look at: run by scripts/screenshots.sh under Xvfb,
// which sets PAXTREL_SCREENSHOTS to the folder the PNGs go to. Skipped otherwise.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "app/context.h"
#include "app/help_topics.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "gui_support.h"
#include "qt/dialogs.h"
#include "qt/title_window.h"
#include "receive/confirmations.h"

namespace px {
namespace {

QString ShotFolder() { return qEnvironmentVariable("PAXTREL_SCREENSHOTS"); }

void Shoot(const char* name) {
  QTest::qWait(150);  // let the windows settle
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  EXPECT_TRUE(screen.save(QDir(ShotFolder()).filePath(name)));
}

// A desktop that takes the picture of the status line once the scan has found `threshold`
// folders or files, while its counter is on screen.
class CounterShotDesktop : public QtDesktop {
 public:
  void RepaintStatus(const StatusLine& status) override {
    QtDesktop::RepaintStatus(status);
    // The copying of the Send: its counter and Cancel halfway through the files.
    if (!progressShot && status.progress.active && status.progress.stage == ProgressStage::Copy &&
        status.progress.filesTotal > 0 &&
        status.progress.filesDone * 2 >= status.progress.filesTotal) {
      progressShot = true;
      Shoot("3b-send-progress.png");
    }
    if (shot || std::atoi(status.counterText.c_str()) < threshold) return;
    shot = true;
    Shoot("3-status-counter.png");
  }
  int threshold = 1000;
  bool shot = false;
  bool progressShot = false;
};

// Answers the boxes that open, in order: each is photographed, then `button` is clicked.
class ShotAnswerer {
 public:
  ShotAnswerer() {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  void Expect(const char* shot, const QString& button) { expected_.push_back({shot, button}); }
  bool Done() const { return expected_.empty(); }
  bool boxesOnly = false;  // dialogs of the dialog layer are a test's own business

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // Marked once seen: the next box may be made at the same address as the last one.
    if (modal == nullptr || modal->property("shot.seen").toBool() || expected_.empty()) return;
    if (boxesOnly && qobject_cast<QMessageBox*>(modal) == nullptr) return;
    modal->setProperty("shot.seen", true);
    const auto [shot, button] = expected_.front();
    expected_.pop_front();
    Shoot(shot);
    for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
      if (b->text().remove('&') == button) {
        QTimer::singleShot(0, b, [b] { b->click(); });
        return;
      }
    }
    ADD_FAILURE() << "no button " << button.toStdString();
  }
  std::deque<std::pair<const char*, QString>> expected_;
  QTimer timer_;
};

// A Source Drive as a person has it: letters, a year of photos, a project.
void MakeSourceTree(const std::string& source) {
  for (const char* name : {"To the bank.odt", "Christmas list.txt", "Landlord - heating.odt"})
    WriteTestFile(source + "/Documents/Letters/" + name, std::string(1800, 'x'));
  char name[64];
  for (int i = 1; i <= 1200; ++i) {
    std::snprintf(name, sizeof name, "/Photos/2026/%02d/IMG_2026%04d.jpg", 1 + i % 12, i);
    WriteTestFile(source + name, std::string(size_t(200 + i % 700), 'p'));
  }
  WriteTestFile(source + "/Projects/garden/plan.txt", "beds and paths");
}

// The host path of item row `r` of the list (its folder is the nearest folder row above).
std::string HostPathOfRow(const ActionItemTable& t, size_t r, const std::string& source) {
  size_t f = r;
  while (f > 0 && t.rows[f].kind != 'd') --f;
  std::string folder, item;
  std::string path = source + std::string(TrimRight(t.RowText(f, folder))).substr(2) + "\\" +
                     std::string(TrimRight(RowName(t.rows[r], t.RowText(r, item))));
  std::replace(path.begin() + long(source.size()), path.end(), '\\', '/');
  return path;
}

class Screenshots : public testing::Test {
 protected:
  void SetUp() override {
    if (ShotFolder().isEmpty()) GTEST_SKIP() << "PAXTREL_SCREENSHOTS is not set";
  }
};

TEST_F(Screenshots, EveryWindow) {
  TempDir set;
  GuiComputer gui;
  const std::string source = gui.JoinWorkGroup(1, set.path());
  MakeSourceTree(source);
  CounterShotDesktop desktop;
  desktop.Attach(gui.window.get());
  gui.computer.ctx.ui.desktop = &desktop;
  gui.Show();
  QTest::mouseMove(gui.window->dataPane(),
                   gui.window->dataPane()->ClientRect().topLeft() + QPoint(60, 40));
  QTest::qWait(1800);
  Shoot("1-idle-hover.png");

  // A real Send from its picture: the scan's counter, then the list under review.
  gui.Click(gui.window->dataPane(), {250, 50});
  EXPECT_TRUE(desktop.shot);
  ASSERT_EQ(gui.window->state().view.listShown, 'd');
  const int line = gui.window->state().display.lineHeight;
  gui.Click(gui.window->dataPane(), {5, 1 * line + 3});
  gui.Click(gui.window->dataPane(), {5, 2 * line + 3}, Qt::LeftButton, Qt::ShiftModifier);
  QTimer::singleShot(400, [] {
    Shoot("2-list-popup.png");
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  gui.Click(gui.window->dataPane(), {5, 2 * line + 3}, Qt::RightButton);
  // The keyboard: the cursor row three rows on, and its menu from Shift+F10.
  for (int i = 0; i < 3; ++i) QTest::keyClick(gui.window.get(), Qt::Key_Down);
  QTimer::singleShot(400, [] {
    Shoot("2b-list-cursor-menu.png");
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  QTest::keyClick(gui.window.get(), Qt::Key_F10, Qt::ShiftModifier);

  // A file that went away after the compare: the copying reports it, and Cancel skips it.
  const ActionItemTable& t = gui.computer.ctx.actionItems;
  // New folders without files of their own have lines too: the first file is further down.
  size_t firstFile = 1;
  while (firstFile <= t.RowCount() && t.rows[firstFile].kind == 'd') ++firstFile;
  ASSERT_LE(firstFile, t.RowCount());
  ASSERT_EQ(0, unlink(HostPathOfRow(t, firstFile, source).c_str()));
  ShotAnswerer answers;
  answers.Expect("4-disk-prompt.png", "OK");
  answers.Expect("5-file-error.png", "Cancel");
  gui.Click(gui.window->statusPane(), {kArrowX + 4, line / 2});
  EXPECT_TRUE(answers.Done());
  Shoot("6-finished.png");

  QTimer::singleShot(300, [] {
    Shoot("7-four-buttons.png");
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
  ShowMessage(gui.computer.ctx.ui, Owner::MainWindow, "Confirm",
              "C:\\Documents\\Letters\\To the bank.odt\rThe file on this computer is newer than "
              "the one on the Transfer Disk. Replace it?",
              "?", "YNA", 1);

  WriteTestFile(HelpFilePath(gui.computer.ctx), ReadTestFile(PAXTREL_HELP_FILE));
  gui.window->ShowHelp(108);
  Shoot("8-help.png");
  gui.window->helpFrame()->close();

  // Every question as it opens, over the window.
  struct Question {
    const char* shot;
    const char* text;
    const char* icon;
    const char* buttons;
    int defaultButton;
  };
  const Question questions[] = {
      {"9b-question-folder.png", "Delete this folder?\r\rC:\\Projects\\old", "?", "YN", 1},
      {"9c-question-exit.png", "Are you sure you want to exit Paxtrel?", "?", "YN", 2},
      {"9d-question-reminder.png", "Start Paxtrel to receive files?", "?", "YN", 1},
      {"9e-check-version.png",
       "Click OK to check the latest version release of Paxtrel at https://paxtrel.org/releases",
       "i", "OC", 1},
  };
  // The newer-file question as the Receive asks it: sizes and dates in the user's locale.
  QTimer::singleShot(300, [] {
    Shoot("9a-question-newer.png");
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
  gui.computer.ctx.settings.recvWarnNewer = kTrue;
  ConfirmNewerFile(gui.computer.ctx.ui, gui.computer.ctx.settings,
                   "C:\\Documents\\Letters\\To the bank.odt", {1800, {2026, 12, 16, 10, 4, 5}},
                   {1800, {2026, 12, 15, 9, 0, 0}});
  for (const Question& q : questions) {
    QTimer::singleShot(300, [shot = q.shot] {
      Shoot(shot);
      QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    ShowMessage(gui.computer.ctx.ui, Owner::MainWindow, "", q.text, q.icon, q.buttons,
                q.defaultButton);
  }
  gui.window->state().view = {'s', 'd'};
  QTimer::singleShot(300, [] {
    Shoot("9f-question-close.png");
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
  gui.window->close();
  gui.window->state().view = {' ', ' '};

  // The tip, the About box, and the help window beside an open dialog.
  QTimer::singleShot(300, [] {
    Shoot("10-tip.png");
    QApplication::activeModalWidget()->close();
  });
  RunTipDialog(gui.window.get(), ActionItemsTipText(), false);
  QTimer::singleShot(300, [] {
    Shoot("11-about.png");
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
  gui.Menu(kCommandAbout);
  gui.window->dialogs().onShown = [&](QDialog& d) {
    QTimer::singleShot(300, &d, [&gui, &d] {
      gui.window->ShowHelp(102);
      Shoot("12-help-beside-dialog.png");
      gui.window->helpFrame()->close();
      QTest::keyClick(&d, Qt::Key_Escape);
    });
  };
  gui.Menu(kCommandPreferences);
  gui.window->dialogs().onShown = nullptr;
  desktop.Attach(nullptr);
  gui.computer.ctx.ui.desktop = &gui.desktop;
}

// The first start: the greeting, each setup dialog of the wizard, its boxes.
TEST_F(Screenshots, TheWizard) {
  TempDir set;
  GuiComputer gui;
  gui.computer.BindDriveTo('A', 'R', set.path());
  gui.computer.BindDrive('C', 'F');
  gui.computer.ctx.settingsLoadResult = 0;
  int step = 0;
  gui.window->dialogs().onShown = [&](QDialog& d) {
    QTimer::singleShot(300, &d, [&d, &step] {
      const std::string name = "w" + std::to_string(++step) + "-dialog.png";
      Shoot(name.c_str());
      QTest::keyClick(&d, Qt::Key_Escape);
    });
  };
  ShotAnswerer answers;
  answers.boxesOnly = true;
  answers.Expect("w0-greeting.png", "OK");
  answers.Expect("w2a-disk-instructions.png", "OK");
  answers.Expect("w2b-insert-disk.png", "OK");
  answers.Expect("w6-database-question.png", "Cancel");
  answers.Expect("w7-exit-question.png", "Yes");
  gui.window->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return gui.exitCode >= 0; }, 20000));
  EXPECT_TRUE(answers.Done());
}

// The uninstaller's window with its bar.
TEST_F(Screenshots, TheUninstaller) {
  TitleWindow window([](const std::function<void(int)>& showProgress) {
    for (int percent : {10, 35, 60}) {
      showProgress(percent);
      QTest::qWait(100);
    }
    Shoot("u1-uninstaller.png");
  });
  window.showFullScreen();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.progress() == 60; }, 5000));
}

}  // namespace
}  // namespace px
