// Pictures of every window for a person to look at: run by scripts/screenshots.sh under Xvfb,
// which sets PAXTREL_SCREENSHOTS to the folder the PNGs go to. Skipped otherwise.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "app/help_topics.h"
#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "gui_support.h"

namespace px {
namespace {

QString ShotFolder() { return qEnvironmentVariable("PAXTREL_SCREENSHOTS"); }

void Shoot(const char* name) {
  QTest::qWait(150);  // let the windows settle
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  EXPECT_TRUE(screen.save(QDir(ShotFolder()).filePath(name)));
}

// A desktop that takes the picture of the status line once the scan's counter has passed
// `threshold`, while the count is on screen.
class CounterShotDesktop : public QtDesktop {
 public:
  void RepaintStatus(const StatusLine& status) override {
    QtDesktop::RepaintStatus(status);
    if (shot || std::atoi(status.counterText.c_str()) < threshold) return;
    shot = true;
    Shoot("3-status-counter.png");
  }
  int threshold = 1000;
  bool shot = false;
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

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == last_ || expected_.empty()) return;
    last_ = modal;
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
  QWidget* last_ = nullptr;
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
  std::string path = source + std::string(TrimRight(t.Name(f))).substr(2) + "\\" +
                     std::string(TrimRight(t.Name(r)));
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

  // A file that went away after the compare: the copying reports it, and Cancel skips it.
  const ActionItemTable& t = gui.computer.ctx.actionItems;
  ASSERT_GT(t.RowCount(), 2u);
  ASSERT_EQ(0, unlink(HostPathOfRow(t, 2, source).c_str()));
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
  desktop.Attach(nullptr);
  gui.computer.ctx.ui.desktop = &gui.desktop;
}

}  // namespace
}  // namespace px
