// rules test send|receive FOLDER NAME: how the send or receive list treats one file, as the
// compare and the Receive ask it. Prints "include", "exclude" or "no-list", and when a mapping
// applies a tab and the folder the file would go to. A hidden name (the file's or one of its
// folders', beginning with ".") is never listed by a Send while sendHiddenFiles is off: for
// such a file the send side answers "hidden: not sent" before any list is asked.
#include <iostream>

#include "app/context.h"
#include "cli/commands.h"
#include "core/messages.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "lists/exclusions.h"

namespace px {
namespace {

constexpr char kRulesUsage[] = "usage: paxtrel rules test send|receive FOLDER NAME\n";

// A drive-letter folder such as C: or C:\Docs.
bool IsDriveLetterFolder(const std::string& s) {
  char letter = UpperAZ(s.empty() ? ' ' : s[0]);
  return s.size() >= 2 && letter >= 'A' && letter <= 'Z' && s[1] == ':' &&
         (s.size() == 2 || s[2] == '\\');
}

// True when the file or one of the folders above it has a name beginning with ".".
bool HasHiddenPart(const std::string& folder, const std::string& name) {
  if (name[0] == '.') return true;
  for (size_t i = 2; i + 1 < folder.size(); ++i)
    if (folder[i] == '\\' && folder[i + 1] == '.') return true;
  return false;
}

const char* ResultWord(int result) {
  if (result == MatchInclude) return "include";
  if (result == MatchExclude) return "exclude";
  return "no-list";
}

}  // namespace

int RunRulesCommand(Context& ctx, const Args& args) {
  if (args.size() != 4 || args[0] != "test" || (args[1] != "send" && args[1] != "receive") ||
      args[3].empty()) {
    std::cerr << kRulesUsage;
    return kExitUsage;
  }
  const std::string& folder = args[2];
  if (!IsDriveLetterFolder(folder)) {
    std::cerr << "paxtrel: FOLDER must be a drive-letter path such as C:\\Docs\n" << kRulesUsage;
    return kExitUsage;
  }
  if (args[1] == "send" && !IsSet(ctx.settings.sendHiddenFiles) && HasHiddenPart(folder, args[3])) {
    std::cout << "hidden: not sent\n";
    return kExitDone;
  }
  std::string path = ProgramFile(ctx, args[1] == "send" ? kSendListFile : kReceiveListFile);
  ExclusionList rules;
  if (RetryIo(ctx.ui, 'R', path, kCancelNone,
              [&] { return OpenExclusionList(rules, *ctx.files, ctx.ui, path); }) != kIoOk) {
    return kExitFailed;
  }
  std::string mappedFolder;
  int result = QueryExclusions(rules, folder, args[3], &mappedFolder);
  std::cout << ResultWord(result);
  if (!mappedFolder.empty()) std::cout << '\t' << mappedFolder;
  std::cout << '\n';
  return kExitDone;
}

}  // namespace px
