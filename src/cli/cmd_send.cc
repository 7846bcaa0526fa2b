/*
 * Parses the options, then either prints an estimate of the Send (dry run) or runs the Send and
 * stops for review. At review it prints `ctx.actionItems` and the estimate, then asks one Yes/No
 * question. Yes calls `ContinueSend`. No calls `DropSend` and tells the user that nothing was
 * sent. A `ProgramExit` thrown from inside the run becomes the exit status.
 */
#include <cstdio>
#include <string>

#include "app/context.h"
#include "cli/commands.h"
#include "cli/terminal_desktop.h"
#include "core/messages.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "platform/desktop.h"
#include "transfer/send.h"
#include "transfer/send_estimate.h"

namespace px {

namespace {

constexpr char kUsage[] = "usage: paxtrel send [--dry-run] [--database-set 1|2|3]\n";

// The reviewed list as the list window shows it: folders, then their items with a kind mark;
// items that will not be sent are marked "(not sent)".
void PrintActionItems(const ActionItemTable& table) {
  std::string buffer;
  // Rows are numbered from 1, so the loop runs from 1 up to and including `RowCount()`.
  for (size_t r = 1; r <= table.RowCount(); ++r) {
    const ActionItemRow& row = table.rows[r];
    const std::string_view text = table.RowText(r, buffer);
    // Only a `sendMark` of '+' counts as sent; any other mark adds "(not sent)" to the line.
    const char* notSent = row.sendMark == '+' ? "" : "  (not sent)";
    // A folder row (kind 'd') is printed flush left with no kind, size or date columns; its items
    // follow, indented by two blanks.
    if (row.kind == 'd') {
      std::printf("%s%s\n", DisplayText(TrimRight(RowName(row, text))).c_str(), notSent);
      continue;
    }
    const std::string kind = DisplayText(std::string_view(&row.kind, 1));
    std::printf("  %s %s  %s %s %s%s\n", kind.c_str(),
                DisplayText(TrimRight(RowName(row, text))).c_str(),
                std::string(TrimLeft(RowSizeText(row, text))).c_str(),
                std::string(TrimLeft(RowDateText(row, text))).c_str(),
                std::string(TrimLeft(RowTimeText(row, text))).c_str(), notSent);
  }
  // Flushed so that the whole list is on the terminal before the question that follows.
  std::fflush(stdout);
}

SendStage Send(Context& ctx) {
  SendStage stage = SendFiles(SendRunOf(ctx));
  if (stage != SendStage::AwaitingReview) return stage;
  PrintActionItems(ctx.actionItems);
  std::printf("%s\n", SendEstimateText(CountSendEstimate(*ctx.files, ctx.settings.transferDrive,
                                                         ctx.actionItems))
                          .c_str());
  std::fflush(stdout);
  // The choices are "YN", so a return of 1 (the first, Y) goes on with the Send; any other answer
  // drops it.
  if (ShowMessage(ctx.ui, Owner::DataPane, "", "Send the marked items to the Transfer Disks?", "?",
                  "YN", 1) == 1) {
    return ContinueSend(SendRunOf(ctx));
  }
  DropSend(SendRunOf(ctx));
  ShowMessage(ctx.ui, Owner::DataPane, "",
              "Nothing was sent, and no Transfer Disk was touched. Your next Send sends these "
              "changes.",
              "i", "O", 1);
  return SendStage::Stopped;
}

}  // namespace

int RunSendCommand(Context& ctx, const Args& args) {
  bool dryRun = false;
  // "--dry-run" is accepted once, and a second one is a usage error. "--database-set" takes
  // exactly one digit from 1 to 3, which `++i` consumes: "--database-set 2" sets set 2, while
  // "--database-set 4" or a missing value gives the usage text.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--dry-run" && !dryRun) {
      dryRun = true;
    } else if (args[i] == "--database-set" && i + 1 < args.size() && args[i + 1].size() == 1 &&
               args[i + 1][0] >= '1' && args[i + 1][0] <= '3') {
      ctx.currentDatabaseSet = args[++i][0] - '0';
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  StopOnInterrupt();
  try {
    if (dryRun) {
      // A dry run only prints what `EstimateSend` counts and returns Done, with no review and no
      // question.
      std::printf("%s\n", SendEstimateText(EstimateSend(SendRunOf(ctx))).c_str());
      return ExitStatus(RunOutcome::Done);
    }
    return ExitStatus(SendOutcome(Send(ctx)));
  } catch (const ProgramExit& exit) {
    // The user ended the program (or the input ended) before the Send was finished; the next
    // Send repairs what this one left.
    return exit.code != 0 ? exit.code : ExitStatus(RunOutcome::Stopped);
  }
}

}  // namespace px
