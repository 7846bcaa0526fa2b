// The start-up and shut-down reminder's decisions, apart from its window and session: what to
// ask when, and when to start the main program with "/r" or "/s". The desktop program
// (PXL_remind) calls these from its events; tests call them directly.
//
// Whether reminders are on is decided by the registry alone ("PXLPath" of the reminders key),
// read afresh at each question, so switching them off in Preferences silences a running
// reminder at its next question.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "core/user_interface.h"
#include "platform/registry.h"

namespace px {

// The shut-down state: it only moves forward within one log-on session.
constexpr int kShutDownNotAsked = 0;
constexpr int kShutDownRefused = 1;    // "Yes": the end was refused, the main program starts next
constexpr int kShutDownDealtWith = 2;  // later ends of the session pass without a question

// What the reminder needs from around it.
struct ReminderPorts {
  UserInterface* ui = nullptr;   // the questions (caption "Paxtrel", Yes and No)
  Registry* registry = nullptr;  // read afresh at each question
  // True when the session lets the reminder ask now; an end of the session that may not be
  // interrupted passes without a question.
  std::function<bool()> mayAsk;
  // Starts the main program with its switch ("/r" or "/s") as a separate argument.
  std::function<void(const std::string& program, const std::string& switchText)> startProgram;
  // Arranges for OnStartForSending to run once the current event is over.
  std::function<void()> postStartForSending;
};

struct Reminder {
  ReminderPorts ports;
  int shutDownState = kShutDownNotAsked;
};

// False when the command line holds "/n" anywhere: no question at start-up.
bool AsksAtStartUp(std::string_view commandLine);

// The main program's path from the registry, cut at its first NUL and without trailing blanks;
// empty (reminders off) when the key or value is missing or the path is not absolute.
std::string ReadMainProgramPath(Registry& registry);

// The start-up question: "Start Paxtrel to receive files?"; on Yes the main program starts with
// "/r".
void OnStartUp(Reminder& reminder);

// The session asks whether it may end. Returns true to let it end, false to refuse it (the user
// answered Yes to "Start Paxtrel to send files?").
bool OnQueryEndSession(Reminder& reminder);

// The session reports whether it is really ending. After a refusal it is not, and the main
// program is started for sending once this event is over.
void OnEndSession(Reminder& reminder, bool ending);

// Starts the main program with "/s" (no question: it was asked at the end of the session).
void OnStartForSending(Reminder& reminder);

}  // namespace px
