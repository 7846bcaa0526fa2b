#include "transfer/send.h"

#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "disks/run_lock.h"
#include "disks/work_group_names.h"
#include "lists/received_changes.h"
#include "scan/compare.h"
#include "scan/database_sets.h"
#include "scan/lister.h"
#include "transfer/action_items.h"
#include "transfer/copy_to_disks.h"
#include "transfer/send_journal.h"

namespace px {

namespace {

// A computer without an ID has no recipient character and no count of its own on the disks:
// its records would be addressed as if it were one of the others. Nothing is touched then.
bool RefuseUnassignedComputer(Context& ctx) {
  const int id = ctx.settings.computerId;
  if (id >= 1 && id <= kMaxComputers) return false;
  ShowMessage(ctx.ui, Owner::DataPane, "",
              "This computer has no Computer ID # in the Work Group yet, so its changes cannot be "
              "sent. Give it an ID in Setup > Preferences, then send your files again.",
              "X", "O", 1);
  return true;
}

// `heldBack`: the items left out this time only; the newest database takes back their old state
// while the run lock is still held, so no other run reads the list half rewritten.
void FinishSend(Context& ctx, const std::vector<HeldBackItem>& heldBack = {}) {
  SendJournal journal;
  if (ReadSendJournal(ctx, &journal)) EndSendJournal(ctx, journal);
  if (!heldBack.empty()) KeepOldStateOf(ctx, ctx.programFolder, ChosenDatabaseSet(ctx), heldBack);
  ClearReceivedChanges(ReceivedChangesOf(ctx));
  UnlockRun(ctx);
  SetStatus(ctx.ui, 'm', "FINISHED. Please remove your Transfer Disk");
}

// The Send ends without sending: its journal stays, so the next Send sends these changes.
SendStage EndUnsent(Context& ctx, SendStage stage) {
  if (stage == SendStage::Stopped) {
    ShowMessage(ctx.ui, Owner::DataPane, "",
                "The Send was stopped. Nothing of it is on the Transfer Disks; your next Send "
                "Files sends these changes.",
                "i", "O", 1);
  }
  UnlockRun(ctx);
  SetStatus(ctx.ui, 'r', "");
  return stage;
}

}  // namespace

SendStage SendFiles(Context& ctx) {
  if (RefuseUnassignedComputer(ctx)) return SendStage::Refused;
  if (!LockThisComputer(ctx)) return SendStage::Refused;
  SetStatus(ctx.ui, 'm', "Preparing to send files");
  SyncWorkGroupNames(ctx, false);
  SendJournal journal;
  if (ReadSendJournal(ctx, &journal)) {
    RepairSendDisks(ctx, &journal);
    RestoreSendBaselines(ctx, journal);
    ShowMessage(ctx.ui, Owner::DataPane, "", kUnfinishedSendNotice, "i", "O", 1);
  }
  if (StopRequested(ctx.ui)) return EndUnsent(ctx, SendStage::Stopped);
  BeginSendJournal(ctx, &journal, ChosenDatabaseSet(ctx));
  const Settings& s = ctx.settings;
  CompareWithDatabase(ctx, std::string_view(s.sourceDrives, sizeof s.sourceDrives),
                      ctx.programFolder, kListCapBytes, IsSet(s.sendAllowFileDeletion),
                      IsSet(s.sendAllowFolderDeletion));
  ReleaseReceivedChanges(ctx.receivedChanges);
  if (StopRequested(ctx.ui)) return EndUnsent(ctx, SendStage::Stopped);
  if (ctx.actionItemLineCount <= 0) {
    ShowMessage(ctx.ui, Owner::DataPane, "", "There are no files to transfer.", "i", "O", 1);
    FinishSend(ctx);
    return SendStage::NothingToSend;
  }
  if (IsSet(s.sendReviewList)) {
    LoadActionItems(ctx, ProgramFile(ctx, kCopyListFile));
    SetStatus(ctx.ui, 'x', "");
    return SendStage::AwaitingReview;
  }
  ReleaseActionItems(ctx);  // a table left from an earlier review is not this Send's list
  SetStatus(ctx.ui, 'x', "");
  return ContinueSend(ctx);
}

SendStage ContinueSend(Context& ctx) {
  ReviewedList list;
  if (ctx.actionItems.loaded) {
    BeginSendProgress(ctx.ui, ctx.actionItems);  // before the list is released
    list = SaveReviewedList(ctx, ProgramFile(ctx, kCopyListFile));
  } else {
    // Not reviewed: the list is passed on from its file, never held.
    int64_t bytes = 0;
    list = SaveUnreviewedList(ctx, ProgramFile(ctx, kCopyListFile), &bytes);
    BeginProgress(ctx.ui, list.filesToCopy, bytes);
  }
  SendJournal journal;
  ReadSendJournal(ctx, &journal);
  int32_t givenUp = 0;
  const CopyResult result =
      CopyToDisks(ctx, list.filesToCopy, list.linesWritten, &journal, &givenUp);
  if (result != CopyResult::Finished) {
    // Whole records only are on the disks; they are taken back, so the set is as before.
    RepairSendDisks(ctx, &journal);
    EndProgress(ctx.ui, true, true);
    return EndUnsent(ctx, result == CopyResult::Stopped ? SendStage::Stopped : SendStage::SetFull);
  }
  FinishSend(ctx, list.heldBack);
  EndProgress(ctx.ui, true, false);
  return givenUp > 0 ? SendStage::FilesLeftOut : SendStage::Finished;
}

void DropSend(Context& ctx) {
  ReleaseActionItems(ctx);
  UnlockRun(ctx);
  SetStatus(ctx.ui, 'r', "");
}

RunOutcome SendOutcome(SendStage stage) {
  switch (stage) {
    case SendStage::NothingToSend:
    case SendStage::Finished:
      return RunOutcome::Done;
    case SendStage::FilesLeftOut:
      return RunOutcome::LeftOut;
    case SendStage::Stopped:
      return RunOutcome::Stopped;
    case SendStage::Refused:
      return RunOutcome::NothingDone;
    case SendStage::AwaitingReview:
    case SendStage::SetFull:
      break;
  }
  return RunOutcome::Failed;
}

}  // namespace px
