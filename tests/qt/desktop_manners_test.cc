// What a user of the desktop meets around the work itself: the default button of every question,
// the help window beside an open dialog, the counter and Cancel of running work, the window's
// place kept from one run to the next.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <functional>

#include "app/context.h"
#include "app/help_topics.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "gui_support.h"
#include "qt/dialogs.h"
#include "qt/help_window.h"
#include "qt/notification.h"
#include "qt/qt_canvas.h"
#include "qt/qt_desktop.h"
#include "receive/confirmations.h"

namespace px {
namespace {

// Answers the next modal box, once it shows, with its default button (what Enter presses);
// records its text.
void DefaultInNextBox(QString* text) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, text] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      *text = box->text();
    } else {
      *text = modal->windowTitle();
    }
    for (QPushButton* b : modal->findChildren<QPushButton*>()) {
      if (b->isDefault()) return b->click();
    }
    ADD_FAILURE() << "no default button in " << text->toStdString();
    modal->close();
  });
  poll->start();
}

// The default button (Enter) must be the one the question's text names: the cautious
// one wherever something would be lost.
TEST(QuestionDefaults, EnterAnswersWithTheButtonTheQuestionNames) {
  GuiComputer gui;
  gui.Show();
  Context& ctx = gui.computer.ctx;
  ctx.settings.recvWarnNewer = kTrue;
  ctx.settings.recvWarnFileDeletion = kTrue;
  ctx.settings.recvWarnFolderDeletion = kTrue;
  const LocalTime older{2026, 1, 2, 3, 4, 5};
  const LocalTime newer{2026, 6, 2, 3, 4, 5};
  struct Case {
    const char* question;  // a part of its text
    std::function<bool()> ask;
    bool enterGoesOn;
  };
  const Case cases[] = {
      {"read-only file. Are you sure you want to update it?",
       [&] {
         return ConfirmProtectedUpdate(ctx.ui, "C:\\A.TXT", FileFacts{1, older, 1});
       },
       false},
      {"the same time or later than the file which will replace it",
       [&] {
         return ConfirmNewerFile(ctx.ui, ctx.settings, "C:\\A.TXT", FileFacts{1, newer, 0},
                                 FileFacts{1, older, 0});
       },
       false},
      {"Paxtrel",  // the four-button box's title: "Delete this file?"
       [&] {
         char folderAnswer = ' ';
         return ConfirmFileDeletion(ctx.ui, ctx.settings, "C:\\A.TXT", &folderAnswer);
       },
       false},
      {"Delete this folder?",
       [&] { return ConfirmFolderRemoval(ctx.ui, ctx.settings, "C:\\OLD\\"); }, true},
      {"Are you sure you want to exit Paxtrel?",
       [&] {
         return ShowMessage(ctx.ui, Owner::MainWindow, "", "Are you sure you want to exit Paxtrel?",
                            "?", "YN", 2) == 1;
       },
       false},
  };
  for (const Case& c : cases) {
    QString shown;
    DefaultInNextBox(&shown);
    EXPECT_EQ(c.ask(), c.enterGoesOn) << c.question;
    EXPECT_TRUE(shown.contains(c.question, Qt::CaseInsensitive)) << shown.toStdString();
  }
}

// The four-button box itself: No has the focus and is the default; Escape answers No too.
TEST(QuestionDefaults, FourButtonBoxDefaultsToNo) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape}) {
    QTimer::singleShot(50, [key] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      auto* no = modal->findChild<QPushButton*>("control1003");
      ASSERT_NE(no, nullptr);
      EXPECT_TRUE(no->isDefault());
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, key);
    });
    EXPECT_EQ(RunFourButtonDialog(nullptr, "Paxtrel", "Delete this file?"), Answer::No) << key;
  }
}

// Closing the window while a list waits for review asks first; the default keeps the window.
TEST(QuestionDefaults, ClosingDuringAReviewAsksAndEnterKeepsTheWindow) {
  GuiComputer gui;
  gui.computer.ctx.settings.hideActionItemsTip = kTrue;
  gui.Show();
  gui.window->state().view = {'s', 'd'};
  QString shown;
  DefaultInNextBox(&shown);
  QCloseEvent close;
  QApplication::sendEvent(gui.window.get(), &close);
  EXPECT_FALSE(close.isAccepted());
  EXPECT_EQ(shown, "Stop sending? What was not copied yet is sent next time.");
  EXPECT_TRUE(gui.window->isVisible());
  EXPECT_EQ(gui.exitCode, -1);
  gui.window->state().view = {' ', ' '};
}

// The help window's frame (500 wide) beside the main window's on common screens: right where
// there is room, else left, else at the edge of the wider margin, narrower where that keeps an
// open dialog clear; never off the screen.
TEST(HelpWindow, PlacedBesideTheMainWindowAndTheDialog) {
  struct Case {
    QRect screen, main, dialog;
    QRect at;
  };
  const QSize help(510, 600);
  const Case cases[] = {
      // 1920 wide: room on the right.
      {{0, 0, 1920, 1080}, {100, 50, 853, 560}, {}, {961, 50, 510, 600}},
      // The main window at the right: room on the left only.
      {{0, 0, 1920, 1080}, {1000, 50, 853, 560}, {}, {482, 50, 510, 600}},
      // 1280x1024 and 1024x768 with the window centred: no room; the right edge (the margins
      // are equal), covering as little as can be.
      {{0, 0, 1280, 1024}, {213, 230, 853, 560}, {}, {770, 230, 510, 600}},
      {{0, 0, 1024, 768}, {50, 100, 853, 560}, {}, {514, 100, 510, 600}},
      // More room on the left: its edge.
      {{0, 0, 1024, 768}, {160, 100, 853, 560}, {}, {0, 100, 510, 600}},
      // A dialog open in the middle: a little narrower, so that the dialog stays in view.
      {{0, 0, 1280, 1024}, {213, 114, 853, 550}, {385, 230, 400, 275}, {793, 114, 487, 600}},
      // ... but not narrower than 400: a wide dialog is partly covered.
      {{0, 0, 1024, 768}, {50, 100, 853, 560}, {300, 200, 600, 300}, {514, 100, 510, 600}},
      // A main window low on the screen: the help window's top moves up to stay on it.
      {{0, 0, 1280, 1024}, {0, 700, 700, 300}, {}, {708, 424, 510, 600}},
      // A second screen to the right of the first.
      {{1920, 0, 1280, 1024}, {2000, 40, 600, 500}, {}, {2608, 40, 510, 600}},
  };
  for (const Case& c : cases) {
    const QRect at = HelpWindowPlace(c.main, c.dialog, c.screen, help);
    EXPECT_EQ(c.at, at) << c.main.x() << "," << c.main.y() << " on " << c.screen.width();
    EXPECT_TRUE(c.screen.contains(at)) << c.main.x();
    if (!c.dialog.isEmpty() && at.width() < help.width()) {
      EXPECT_FALSE(at.intersects(c.dialog));
    }
  }
}

// Help asked for from a modal dialog: the help window beside the main window takes a click on a
// link and a scroll while the dialog stays open, and Escape closes it.
TEST(HelpWindow, UsableWhileADialogIsOpen) {
  GuiComputer gui;
  gui.Show();
  std::string page =
      "<html><body><h1><a name=\"contents\"></a>Contents</h1>"
      "<p><a href=\"#topic108\">The Action Items list</a></p>";
  for (int i = 0; i < 200; ++i) page += "<p>Line " + std::to_string(i) + "</p>";
  page += "<h2><a name=\"topic108\"></a>The list</h2><p>Rows.</p>";
  for (int i = 0; i < 200; ++i) page += "<p>More " + std::to_string(i) + "</p>";
  WriteTestFile(HelpFilePath(gui.computer.ctx), page + "</body></html>");

  QDialog dialog(gui.window.get());
  SetModalToItsWindow(dialog);
  bool checked = false;
  QTimer::singleShot(50, [&] {
    gui.window->ShowHelp(0);
    HelpWindow* help = gui.window->helpFrame();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_EQ(help->width(), kHelpWindowWidth);
    // Beside the main window where the screen has room for both.
    const QRect screen = gui.window->screen()->availableGeometry();
    if (screen.width() >= gui.window->frameGeometry().width() + kHelpWindowWidth + 16) {
      EXPECT_FALSE(help->frameGeometry().intersects(gui.window->frameGeometry()));
    }
    QTextBrowser* browser = gui.window->helpWindow();
    // A scroll: a click on the bar below its handle pages down.
    QScrollBar* bar = browser->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int before = bar->value();
    // Clicks go through the window system, where a dialog modal to the program would block
    // them.
    const auto click = [help](QWidget* on, QPoint at) {
      QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, on->mapTo(help, at));
    };
    click(bar, QPoint(bar->width() / 2, bar->height() - 20));
    EXPECT_GT(bar->value(), before);
    // A click on the link goes to its topic.
    bar->setValue(0);
    QTextCursor link = browser->document()->find("The Action Items list");
    ASSERT_FALSE(link.isNull());
    QRect at = browser->cursorRect(link);
    click(browser->viewport(), at.center() - QPoint(20, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->source().fragment() == "topic108"; }, 2000));
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    checked = true;
    dialog.reject();
  });
  dialog.exec();
  EXPECT_TRUE(checked);
}

// Running work shows its counter and a Cancel button; Cancel and Escape ask the engine to stop;
// each command starts without a stop request, and greys the menus that cannot act meanwhile.
TEST(ProgressGui, CancelEscapeAndGreyedMenus) {
  GuiComputer gui;
  gui.Show();
  Context& ctx = gui.computer.ctx;
  MainWindow& w = *gui.window;
  w.state().view = {'s', ' '};
  BeginProgress(ctx.ui, 2, 2000);
  ProgressFile(ctx.ui, "C:\\A.BIN");
  EXPECT_TRUE(w.cancelButton()->isVisible());
  EXPECT_FALSE(gui.desktop.StopRequested());
  QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
  EXPECT_TRUE(gui.desktop.StopRequested());
  EXPECT_FALSE(w.cancelButton()->isEnabled());
  EndProgress(ctx.ui, true, true);
  EXPECT_FALSE(w.cancelButton()->isVisible());
  EXPECT_EQ(ctx.ui.status.progress.report.rfind("Stopped after 0 of 2 files sent", 0), 0u);
  w.state().view = {' ', ' '};

  const auto action = [&](const char* column, const char* text) -> QAction* {
    for (QAction* bar : w.menuBar()->actions()) {
      if (bar->text() != column) continue;
      if (bar->menu() == nullptr) return bar;
      for (QAction* a : bar->menu()->actions()) {
        if (a->text() == text) return a;
      }
    }
    return nullptr;
  };
  bool looked = false;
  w.dialogs().onShown = [&](QDialog& d) {
    EXPECT_FALSE(action("&Setup", "Transfer &Drive")->isEnabled());
    EXPECT_FALSE(action("&Actions", "&Send Files")->isEnabled());
    EXPECT_FALSE(action("&Database", "")->isEnabled());
    EXPECT_TRUE(action("&Help", "&Contents")->isEnabled());
    EXPECT_TRUE(action("&File", "&Exit")->isEnabled());
    looked = true;
    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
  };
  gui.Menu(kCommandTransferDrive);
  EXPECT_TRUE(looked);
  EXPECT_TRUE(action("&Setup", "Transfer &Drive")->isEnabled());
  EXPECT_FALSE(gui.desktop.StopRequested());  // the new command asked anew

  BeginProgress(ctx.ui, 3, 0);
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_TRUE(gui.desktop.StopRequested());
  EndProgress(ctx.ui, false, true);
}

// Dates and sizes in the texts of boxes (the newer-file question, the database sets) as the
// user's locale writes them, whatever the engine's own form.
TEST(LocaleTexts, DatesAndSizesFollowTheLocale) {
  const QLocale before;
  QtDesktop desktop;
  LocalTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 17;
  t.hour = 15;
  t.minute = 4;
  t.second = 5;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ("17.12.26 15:04:05", desktop.LocaleDateTime(t));
  EXPECT_EQ("1.234.567 bytes", desktop.LocaleByteCount(1234567));
  // The review list's columns as its lines hold them (blank-padded month and hour).
  const std::pair<const char*, const char*> listDates[] = {
      {"12-17-26", "17.12.26"}, {" 1-05-26", "05.01.26"}, {"12/28/88", "28.12.88"},
      {"13-01-26", "13-01-26"}, {"12-17", "12-17"},       {"", ""}};
  for (const auto& [line, shown] : listDates) EXPECT_EQ(shown, LocaleDate(line)) << line;
  EXPECT_EQ("04:24:43", LocaleTime(" 4:24:43"));
  EXPECT_EQ("23:59:59", LocaleTime("23:59:59"));
  EXPECT_EQ("24:00:00", LocaleTime("24:00:00"));  // no time: as it stands
  EXPECT_EQ("1 byte", desktop.LocaleByteCount(1));
  t.month = 13;  // no date: the engine's form stands
  EXPECT_EQ("", desktop.LocaleDateTime(t));
  QLocale::setDefault(before);
}

// A notification server on a bus of the test's own (dbus-daemon): it records the Notify calls.
struct NotificationServer : QDBusVirtualObject {
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != "Notify") return false;
    calls.push_back(message.arguments());
    connection.send(message.createReply(QVariant::fromValue(uint(calls.size()))));
    return true;
  }
  std::vector<QList<QVariant>> calls;
};

TEST(Notification, ReachesTheServerWithNameIconAndText) {
  // A bus without the system's service files, so that no installed server is started.
  TempDir folder;
  const std::string config = folder.path() + "/bus.conf";
  WriteTestFile(config, "<busconfig><type>session</type><listen>unix:tmpdir=" + folder.path() +
                            "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                            "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                            "<allow own=\"*\"/></policy></busconfig>");
  QProcess daemon;
  daemon.start("dbus-daemon", {QString::fromStdString("--config-file=" + config), "--nofork",
                               "--print-address=1"});
  if (!daemon.waitForStarted(5000)) GTEST_SKIP() << "dbus-daemon is not installed";
  ASSERT_TRUE(daemon.waitForReadyRead(5000));
  const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
  {
    QDBusConnection server = QDBusConnection::connectToBus(address, "notification-server");
    QDBusConnection client = QDBusConnection::connectToBus(address, "notification-client");
    ASSERT_TRUE(server.isConnected());
    // No server yet: nothing is sent.
    EXPECT_FALSE(NotifyDesktop("Paxtrel has finished", "Sent 1 file", client));
    NotificationServer notifications;
    ASSERT_TRUE(server.registerVirtualObject("/org/freedesktop/Notifications", &notifications));
    ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));
    EXPECT_TRUE(NotifyDesktop("Paxtrel has finished",
                              "Sent 12 files (45.2 MB) on 2 disks in 1 min 3 s", client));
    QElapsedTimer waited;
    waited.start();
    while (notifications.calls.empty() && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(1u, notifications.calls.size());
    const QList<QVariant>& args = notifications.calls[0];
    ASSERT_EQ(8, args.size());
    EXPECT_EQ("Paxtrel", args[0].toString());
    EXPECT_FALSE(args[2].toString().isEmpty());  // the program's icon
    EXPECT_EQ("Paxtrel has finished", args[3].toString());
    EXPECT_EQ("Sent 12 files (45.2 MB) on 2 disks in 1 min 3 s", args[4].toString());
    EXPECT_EQ(-1, args[7].toInt());
    server.unregisterObject("/org/freedesktop/Notifications");
  }
  QDBusConnection::disconnectFromBus("notification-server");
  QDBusConnection::disconnectFromBus("notification-client");
  daemon.kill();
  daemon.waitForFinished(2000);
}

// The window opens where and as large as the user left it, and never smaller than its minimum.
TEST(WindowPlace, RememberedFromOneRunToTheNext) {
  QRect placed;
  {
    GuiComputer gui;
    gui.Show();
    gui.window->setGeometry(40, 50, 700, 420);
    QTest::qWait(50);
    placed = gui.window->geometry();
    gui.window->close();
    EXPECT_EQ(gui.exitCode, 0);
  }
  GuiComputer again;
  EXPECT_EQ(again.window->geometry().size(), placed.size());
  EXPECT_EQ(again.window->geometry().topLeft(), placed.topLeft());
  again.window->resize(50, 50);
  EXPECT_GE(again.window->width(), kSendPictureRect.x + kSendPictureRect.width);
  EXPECT_GE(again.window->height(), 5 * again.window->state().display.lineHeight);
}

}  // namespace
}  // namespace px
