#include "transfer/send.h"

#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "disks/run_lock.h"
#include "disks/work_group_names.h"
#include "lists/received_changes.h"
#include "scan/compare.h"
#include "scan/database_sets.h"
#include "scan/drive_scan.h"
#include "scan/lister.h"
#include "transfer/action_items.h"
#include "transfer/copy_to_disks.h"
#include "transfer/send_journal.h"
#include "transfer/send_setup.h"

namespace px {

namespace {

SendSetup SendSetupOf(Context& ctx) {
  return SendSetup{*ctx.files, ctx.ui, ctx.locks, ctx.settings, ctx.programFolder};
}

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
  const SendSetup setup = SendSetupOf(ctx);
  SendJournal journal;
  if (ReadSendJournal(setup, &journal)) EndSendJournal(setup, journal);
  if (!heldBack.empty())
    KeepOldStateOf(*ctx.files, ctx.programFolder, ChosenDatabaseSet(ctx.currentDatabaseSet),
                   heldBack);
  ClearReceivedChanges(ReceivedChangesOf(ctx));
  UnlockRun(ctx.locks);
  SetStatus(ctx.ui, 'm', "FINISHED. Please remove your Transfer Disk");
}

// What a Send that did not finish left on the disks is taken back, and its database baselines
// restored, so that this Send lists its changes again.
void TakeBackUnfinishedSend(const SendSetup& setup) {
  SendJournal journal;
  if (!ReadSendJournal(setup, &journal)) return;
  RepairSendDisks(setup, &journal);
  RestoreSendBaselines(setup, journal);
  ShowMessage(setup.ui, Owner::DataPane, "", kUnfinishedSendNotice, "i", "O", 1);
}

// The Send ends without sending: its journal stays, so the next Send sends these changes.
SendStage EndUnsent(Context& ctx, SendStage stage) {
  if (stage == SendStage::Stopped) {
    ShowMessage(ctx.ui, Owner::DataPane, "",
                "The Send was stopped. Nothing of it is on the Transfer Disks; your next Send "
                "Files sends these changes.",
                "i", "O", 1);
  }
  UnlockRun(ctx.locks);
  SetStatus(ctx.ui, 'r', "");
  return stage;
}

}  // namespace

ScanSetup ScanSetupOf(Context& ctx) {
  return ScanSetup{*ctx.files,
                   ctx.ui,
                   ctx.settings,
                   ctx.env,
                   ctx.programFolder,
                   ctx.queryMemory,
                   ChosenDatabaseSet(ctx.currentDatabaseSet),
                   &ctx.scanInProgress};
}

int32_t ListChanges(Context& ctx, std::string folder, int databaseSet) {
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  const Settings& s = ctx.settings;
  const std::string_view drives(s.sourceDrives, sizeof s.sourceDrives);
  const ScanResult scan = ScanSourceDrives(ScanSetupOf(ctx), drives, folder, kListCapBytes);
  if (scan.stopped) return 0;
  return CompareWithDatabase(
      CompareSetup{*ctx.files, ctx.ui, ctx.exclusions, ReceivedChangesOf(ctx)}, scan, drives,
      folder, databaseSet, IsSet(s.sendAllowFileDeletion), IsSet(s.sendAllowFolderDeletion));
}

SendStage SendFiles(Context& ctx) {
  if (RefuseUnassignedComputer(ctx)) return SendStage::Refused;
  if (!LockThisComputer(ctx.ui, ctx.locks, ctx.programFolder)) return SendStage::Refused;
  SetStatus(ctx.ui, 'm', "Preparing to send files");
  SyncWorkGroupNames(*ctx.files, ctx.ui, ctx.locks, ctx.settings, ctx.programFolder, ctx.workGroup,
                     false);
  const SendSetup setup = SendSetupOf(ctx);
  TakeBackUnfinishedSend(setup);
  if (StopRequested(ctx.ui)) return EndUnsent(ctx, SendStage::Stopped);
  const int set = ChosenDatabaseSet(ctx.currentDatabaseSet);
  SendJournal journal;
  BeginSendJournal(setup, &journal, set);
  const int32_t listed = ListChanges(ctx, ctx.programFolder, set);  // the scan, then the compare
  ReleaseReceivedChanges(ctx.receivedChanges);
  if (StopRequested(ctx.ui)) return EndUnsent(ctx, SendStage::Stopped);
  if (listed <= 0) {
    ShowMessage(ctx.ui, Owner::DataPane, "", "There are no files to transfer.", "i", "O", 1);
    FinishSend(ctx);
    return SendStage::NothingToSend;
  }
  if (IsSet(ctx.settings.sendReviewList)) {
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
  const SendSetup setup = SendSetupOf(ctx);
  SendJournal journal;
  ReadSendJournal(setup, &journal);
  int32_t givenUp = 0;
  const CopyResult result =
      CopyToDisks(setup, ctx.workGroup, list.filesToCopy, list.linesWritten, &journal, &givenUp);
  if (result != CopyResult::Finished) {
    // Whole records only are on the disks; they are taken back, so the set is as before.
    RepairSendDisks(setup, &journal);
    EndProgress(ctx.ui, true, true);
    return EndUnsent(ctx, result == CopyResult::Stopped ? SendStage::Stopped : SendStage::SetFull);
  }
  FinishSend(ctx, list.heldBack);
  EndProgress(ctx.ui, true, false);
  return givenUp > 0 ? SendStage::FilesLeftOut : SendStage::Finished;
}

void DropSend(Context& ctx) {
  ReleaseActionItems(ctx);
  UnlockRun(ctx.locks);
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
