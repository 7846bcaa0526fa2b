#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/terminal_desktop.h"
#include "core/context.h"
#include "core/messages.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "platform/desktop.h"
#include "transfer/send.h"

namespace px {

namespace {

constexpr char kUsage[] = "usage: paxtrel send [--database-set 1|2|3]\n";

// The reviewed list as the list window shows it: folders, then their items with a kind mark;
// items that will not be sent are marked "(not sent)".
void PrintActionItems(const ActionItemTable& table) {
  for (size_t r = 1; r <= table.RowCount(); ++r) {
    const ActionItemRow& row = table.rows[r];
    const char* notSent = row.sendMark == '+' ? "" : "  (not sent)";
    if (row.kind == 'd') {
      std::printf("%s%s\n", DisplayText(TrimRight(table.Name(r))).c_str(), notSent);
      continue;
    }
    const std::string kind = DisplayText(std::string_view(&row.kind, 1));
    std::printf("  %s %s  %s %s %s%s\n", kind.c_str(),
                DisplayText(TrimRight(table.Name(r))).c_str(),
                std::string(TrimLeft(table.SizeText(r))).c_str(),
                std::string(TrimLeft(table.DateText(r))).c_str(),
                std::string(TrimLeft(table.TimeText(r))).c_str(), notSent);
  }
  std::fflush(stdout);
}

SendStage Send(Context& ctx) {
  SendStage stage = SendFiles(ctx);
  if (stage != SendStage::AwaitingReview) return stage;
  PrintActionItems(ctx.actionItems);
  if (ShowMessage(ctx.ui, Owner::DataPane, "", "Send the marked items to the Transfer Disks?", "?",
                  "YN", 1) == 1) {
    return ContinueSend(ctx);
  }
  DropSend(ctx);
  ShowMessage(ctx.ui, Owner::DataPane, "",
              "Nothing was sent, and no Transfer Disk was touched. Your next Send sends these "
              "changes.",
              "i", "O", 1);
  return SendStage::Stopped;
}

}  // namespace

int RunSendCommand(Context& ctx, const Args& args) {
  if (!args.empty()) {
    if (args.size() != 2 || args[0] != "--database-set" || args[1].size() != 1 ||
        args[1][0] < '1' || args[1][0] > '3') {
      std::fputs(kUsage, stderr);
      return 2;
    }
    ctx.currentDatabaseSet = args[1][0] - '0';
  }
  StopOnInterrupt();
  try {
    return ExitStatus(SendOutcome(Send(ctx)));
  } catch (const ProgramExit& exit) {
    // The user ended the program (or the input ended) before the Send was finished; the next
    // Send repairs what this one left.
    return exit.code != 0 ? exit.code : ExitStatus(RunOutcome::Stopped);
  }
}

}  // namespace px
