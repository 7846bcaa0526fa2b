// What a user of the desktop meets around the work itself: the default button of every question,
// the help window beside an open dialog, the counter and Cancel of running work, the window's
// place kept from one run to the next.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <functional>

#include "app/help_topics.h"
#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "gui_support.h"
#include "qt/dialogs.h"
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
         return ConfirmProtectedUpdate(ctx, "C:\\A.TXT", FileFacts{1, older, 1});
       },
       false},
      {"the same time or later than the file which will replace it",
       [&] {
         return ConfirmNewerFile(ctx, "C:\\A.TXT", FileFacts{1, newer, 0}, FileFacts{1, older, 0});
       },
       false},
      {"Paxtrel",  // the four-button box's title: "Delete this file?"
       [&] {
         char folderAnswer = ' ';
         return ConfirmFileDeletion(ctx, "C:\\A.TXT", &folderAnswer);
       },
       false},
      {"Delete this folder?", [&] { return ConfirmFolderRemoval(ctx, "C:\\OLD\\"); }, true},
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
