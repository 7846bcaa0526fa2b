/*
 * Tests the reminder that asks at log-on whether to start receiving and, at session end, whether
 * to start sending. Session connects the reminder's ports to a test computer: its questions go to
 * the scripted desktop, started programs are recorded as "program|switch", and events it posts are
 * counted. Start-up goes through AsksAtStartUp on the command line and then OnStartUp. Session end
 * goes through OnQueryEndSession and OnEndSession, and only then are the posted events run through
 * OnStartForSending. shutDownState records whether the end-of-session question was dealt with.
 */
#include "app/reminder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "settings/registry_settings.h"
#include "support/test_computer.h"

namespace px {
namespace {

// ExpectContaining matches these as parts of the question text.
constexpr char kReceive[] = "Start Paxtrel to receive files?";
constexpr char kSend[] = "Start Paxtrel to send files?";

// A reminder in a log-on session: its questions go to the scripted desktop, the programs it
// starts and the events it posts are recorded.
struct Session : TestComputer {
  // An empty path writes nothing, so the reminders key stays absent.
  explicit Session(const std::string& pxlPath = "/opt/px/PXL010") {
    if (!pxlPath.empty()) {
      EXPECT_EQ(kIoOk, registry->WriteString(kRemindersKey, kPxlPathValue, pxlPath));
    }
    reminder.ports.ui = &ctx.ui;
    reminder.ports.registry = registry.get();
    // Joining program and switch lets one string check both, e.g. "/opt/px/PXL010|/s".
    reminder.ports.startProgram = [this](const std::string& program, const std::string& sw) {
      started.push_back(program + "|" + sw);
    };
    // Posted events are only counted here so that EndSession can run them after OnEndSession, in
    // the order a queued event would run.
    reminder.ports.postStartForSending = [this] { ++posted; };
  }
  // The session ends as the desktop's session manager ends it: it asks, and when refused it
  // reports that it goes on; a posted event runs afterwards.
  bool EndSession() {
    bool mayEnd = OnQueryEndSession(reminder);
    OnEndSession(reminder, mayEnd);
    for (; posted > 0; --posted) OnStartForSending(reminder);
    return mayEnd;
  }
  Reminder reminder;
  std::vector<std::string> started;
  int posted = 0;
};

TEST(Reminder, StartUpQuestion) {
  struct Case {
    const char* name;
    std::string pxlPath;
    std::string commandLine;
    const char* expected;  // question asked (nullptr: none)
    Answer answer;
    std::vector<std::string> started;
  };
  // The stored path is trimmed of trailing blanks and cut at a NUL; the 19-byte string holds the
  // NUL and junk after it. A blank or relative path gives no question. "/n" anywhere in the
  // command line, as inside "-x/nothing", skips the start-up question.
  const std::vector<Case> cases = {
      {"yes starts receiving", "/opt/px/PXL010", "", kReceive, Answer::Yes, {"/opt/px/PXL010|/r"}},
      {"no starts nothing", "/opt/px/PXL010", "", kReceive, Answer::No, {}},
      {"/n anywhere", "/opt/px/PXL010", "-x/nothing", nullptr, Answer::No, {}},
      {"trailing blanks trimmed",
       "/opt/px/PXL010   ",
       "",
       kReceive,
       Answer::Yes,
       {"/opt/px/PXL010|/r"}},
      {"cut at NUL",
       std::string("/opt/px/PXL010\0junk", 19),
       "",
       kReceive,
       Answer::Yes,
       {"/opt/px/PXL010|/r"}},
      {"blank path: reminders off", "    ", "", nullptr, Answer::No, {}},
      {"key absent", "", "", nullptr, Answer::No, {}},
      {"relative path is no program", "PXL010", "", nullptr, Answer::No, {}},
      {"a long program folder still reminds",
       "/" + std::string(300, 'p') + "/PXL010",
       "",
       kReceive,
       Answer::No,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Session per case, so the desktop's boxes and the started list start empty.
    Session s(c.pxlPath);
    if (c.expected) s.desktop.ExpectContaining(c.expected, c.answer);
    if (AsksAtStartUp(c.commandLine)) OnStartUp(s.reminder);
    EXPECT_EQ(c.expected ? 1u : 0u, s.desktop.shown().size());
    EXPECT_EQ(c.started, s.started);
  }
  // The question is Yes/No with the question icon, captioned with the program's name.
  Session s;
  s.desktop.ExpectContaining(kReceive, Answer::No);
  OnStartUp(s.reminder);
  ASSERT_EQ(1u, s.desktop.shown().size());
  EXPECT_EQ("Paxtrel", s.desktop.shown()[0].box.title);
  EXPECT_EQ(Buttons::YesNo, s.desktop.shown()[0].box.buttons);
  EXPECT_EQ(Icon::Question, s.desktop.shown()[0].box.icon);
}

// Yes refuses the end; the posted event then starts the program with /s. The second end is not
// asked again.
TEST(Reminder, YesAtShutDownRefusesItOnceThenStartsSending) {
  Session s("/opt/px/PXL010  ");
  s.desktop.ExpectContaining(kSend, Answer::Yes);
  EXPECT_FALSE(s.EndSession());
  EXPECT_EQ(std::vector<std::string>{"/opt/px/PXL010|/s"}, s.started);
  EXPECT_EQ(kShutDownDealtWith, s.reminder.shutDownState);
  // The second end passes without a question and starts nothing.
  EXPECT_TRUE(s.EndSession());
  EXPECT_EQ(1u, s.desktop.shown().size());
  EXPECT_EQ(1u, s.started.size());
}

// No lets the end pass, and nothing is started or posted.
TEST(Reminder, NoAtShutDownLetsTheSessionEnd) {
  Session s;
  s.desktop.ExpectContaining(kSend, Answer::No);
  EXPECT_TRUE(OnQueryEndSession(s.reminder));
  OnEndSession(s.reminder, true);
  EXPECT_EQ(kShutDownDealtWith, s.reminder.shutDownState);
  EXPECT_TRUE(s.started.empty());
  EXPECT_EQ(0, s.posted);
  EXPECT_TRUE(s.EndSession());  // not asked again
  EXPECT_EQ(1u, s.desktop.shown().size());
}

// Without the key no question is asked, so the state stays kShutDownNotAsked and both ends pass.
TEST(Reminder, WithoutTheRemindersKeyNothingIsAskedAndNothingRefused) {
  Session s("");
  OnStartUp(s.reminder);
  EXPECT_TRUE(s.EndSession());
  EXPECT_TRUE(s.EndSession());
  EXPECT_TRUE(s.desktop.shown().empty());
  EXPECT_TRUE(s.started.empty());
  EXPECT_EQ(kShutDownNotAsked, s.reminder.shutDownState);
}

TEST(Reminder, StartedWithNoStartUpQuestionStillAsksAtShutDown) {
  Session s;
  // "/n" only stops the start-up question; the end-of-session question is still asked.
  EXPECT_FALSE(AsksAtStartUp("/n"));
  s.desktop.ExpectContaining(kSend, Answer::No);
  EXPECT_TRUE(s.EndSession());
  EXPECT_EQ(1u, s.desktop.shown().size());
}

TEST(Reminder, SwitchedOffWhileRunningItFallsSilent) {
  Session s;
  s.desktop.ExpectContaining(kReceive, Answer::No);
  OnStartUp(s.reminder);
  // Switching reminders off while running silences the end-of-session question and leaves the
  // state at kShutDownNotAsked.
  ApplyReminderSetting(*s.ctx.registry, s.ctx.programFolder, false);  // Preferences: reminders off
  EXPECT_TRUE(s.EndSession());
  EXPECT_EQ(1u, s.desktop.shown().size());
  EXPECT_EQ(kShutDownNotAsked, s.reminder.shutDownState);

  // Switched off between the Yes and the start: nothing is started.
  Session t;
  t.desktop.ExpectContaining(kSend, Answer::Yes);
  // The Yes refuses the end, but the setting is switched off before the posted start runs, so the
  // start does nothing.
  EXPECT_FALSE(OnQueryEndSession(t.reminder));
  ApplyReminderSetting(*t.ctx.registry, t.ctx.programFolder, false);
  OnEndSession(t.reminder, false);
  OnStartForSending(t.reminder);
  EXPECT_TRUE(t.started.empty());
}

// While mayAsk is false the end passes without a question and is not marked as dealt with, so the
// next end, with mayAsk true, asks.
TEST(Reminder, AnEndThatMayNotBeInterruptedPassesAndTheNextOneAsks) {
  Session s;
  bool mayAsk = false;
  s.reminder.ports.mayAsk = [&] { return mayAsk; };
  EXPECT_TRUE(s.EndSession());
  EXPECT_TRUE(s.desktop.shown().empty());
  mayAsk = true;
  s.desktop.ExpectContaining(kSend, Answer::No);
  EXPECT_TRUE(s.EndSession());
  EXPECT_EQ(1u, s.desktop.shown().size());
}

// OnEndSession without an earlier refused query posts nothing and leaves the state unchanged,
// whichever flag it gets.
TEST(Reminder, AnEndSessionReportWithoutARefusalDoesNothing) {
  Session s;
  OnEndSession(s.reminder, false);
  OnEndSession(s.reminder, true);
  EXPECT_EQ(0, s.posted);
  EXPECT_EQ(kShutDownNotAsked, s.reminder.shutDownState);
}

}  // namespace
}  // namespace px
