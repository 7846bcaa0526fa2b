/*
 * Decides the reminder's questions and program starts, reaching the desktop only through the ports
 * in Reminder. Each decision rereads the main program's path, and an empty path means reminders
 * are off. Shut-down is a sequence: OnQueryEndSession asks and refuses the end on Yes,
 * OnEndSession then posts the start, and OnStartForSending starts with "/s"; shutDownState limits
 * each log-on session to one shut-down question.
 */
#include "app/reminder.h"

#include "core/messages.h"
#include "core/text.h"
#include "platform/registry.h"
#include "settings/registry_settings.h"

namespace px {
namespace {

constexpr char kReceiveQuestion[] = "Start Paxtrel to receive files?";
constexpr char kSendQuestion[] = "Start Paxtrel to send files?";
constexpr char kReceiveSwitch[] = "/r";
constexpr char kSendSwitch[] = "/s";

bool AskYes(Reminder& reminder, const char* question) {
  return ShowMessage(*reminder.ports.ui, Owner::None, "", question, "?", "YN", 1) == 1;
}

void Start(Reminder& reminder, const std::string& program, const char* switchText) {
  if (reminder.ports.startProgram) reminder.ports.startProgram(program, switchText);
}

}  // namespace

bool AsksAtStartUp(std::string_view commandLine) {
  return commandLine.find("/n") == std::string_view::npos;
}

std::string ReadMainProgramPath(Registry& registry) {
  std::string path;
  if (registry.ReadString(kRemindersKey, kPxlPathValue, &path) != kIoOk) return "";
  // A value read with its terminating NUL, or with anything after one, is cut there before
  // trimming.
  size_t nul = path.find('\0');
  if (nul != std::string::npos) path.resize(nul);
  path.resize(TrimRight(path).size());
  // A relative path would start whatever lies there in the folder the session started us in.
  if (path.empty() || path[0] != '/') return "";
  return path;
}

void OnStartUp(Reminder& reminder) {
  const std::string program = ReadMainProgramPath(*reminder.ports.registry);
  if (program.empty()) return;
  if (AskYes(reminder, kReceiveQuestion)) Start(reminder, program, kReceiveSwitch);
}

bool OnQueryEndSession(Reminder& reminder) {
  if (reminder.shutDownState != kShutDownNotAsked) return true;
  if (ReadMainProgramPath(*reminder.ports.registry).empty()) return true;
  if (reminder.ports.mayAsk && !reminder.ports.mayAsk()) return true;
  // Set before asking, so a further query arriving while the question is open passes without a
  // second question.
  reminder.shutDownState = kShutDownRefused;
  // Yes keeps the refused state, which OnEndSession then turns into a start for sending.
  if (AskYes(reminder, kSendQuestion)) return false;
  reminder.shutDownState = kShutDownDealtWith;
  return true;
}

void OnEndSession(Reminder& reminder, bool ending) {
  if (ending || reminder.shutDownState != kShutDownRefused) return;
  reminder.shutDownState = kShutDownDealtWith;
  if (reminder.ports.postStartForSending) reminder.ports.postStartForSending();
}

void OnStartForSending(Reminder& reminder) {
  // Reminders switched off since the question leave nothing to start.
  const std::string program = ReadMainProgramPath(*reminder.ports.registry);
  if (!program.empty()) Start(reminder, program, kSendSwitch);
}

}  // namespace px
