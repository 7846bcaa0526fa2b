#include "transfer/send.h"

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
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

ReceivedChangesFiles ReceivedChangesOf(const SendRun& run) {
  return ReceivedChangesFiles{run.setup.files, run.setup.ui, run.receivedChanges,
                              run.setup.programFolder};
}

// A computer without an ID has no recipient character and no count of its own on the disks:
// its records would be addressed as if it were one of the others. Nothing is touched then.
bool RefuseUnassignedComputer(const SendSetup& setup) {
  const int id = setup.settings.computerId;
  if (id >= 1 && id <= kMaxComputers) return false;
  ShowMessage(setup.ui, Owner::DataPane, "",
              "This computer has no Computer ID # in the Work Group yet, so its changes cannot be "
              "sent. Give it an ID in Setup > Preferences, then send your files again.",
              "X", "O", 1);
  return true;
}

// `heldBack`: the items left out this time only; the newest database takes back their old state
// while the run lock is still held, so no other run reads the list half rewritten.
void FinishSend(const SendRun& run, const std::vector<HeldBackItem>& heldBack = {}) {
  const SendSetup& setup = run.setup;
  SendJournal journal;
  if (ReadSendJournal(setup, &journal)) EndSendJournal(setup, journal);
  if (!heldBack.empty())
    KeepOldStateOf(setup.files, setup.programFolder, run.scan.databaseSet, heldBack);
  ClearReceivedChanges(ReceivedChangesOf(run));
  UnlockRun(setup.locks);
  SetStatus(setup.ui, 'm', "FINISHED. Please remove your Transfer Disk");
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
SendStage EndUnsent(const SendSetup& setup, SendStage stage) {
  if (stage == SendStage::Stopped) {
    ShowMessage(setup.ui, Owner::DataPane, "",
                "The Send was stopped. Nothing of it is on the Transfer Disks; your next Send "
                "Files sends these changes.",
                "i", "O", 1);
  }
  UnlockRun(setup.locks);
  SetStatus(setup.ui, 'r', "");
  return stage;
}

}  // namespace

int32_t ListChanges(const SendRun& run, std::string folder, int databaseSet) {
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  const Settings& s = run.setup.settings;
  const std::string_view drives(s.sourceDrives, sizeof s.sourceDrives);
  const ScanResult scan = ScanSourceDrives(run.scan, drives, folder, kListCapBytes);
  if (scan.stopped) return 0;
  const CompareSetup compare{run.setup.files, run.setup.ui, run.exclusions, ReceivedChangesOf(run)};
  return CompareWithDatabase(compare, scan, drives, folder, databaseSet,
                             IsSet(s.sendAllowFileDeletion), IsSet(s.sendAllowFolderDeletion));
}

SendStage SendFiles(const SendRun& run) {
  const SendSetup& setup = run.setup;
  if (RefuseUnassignedComputer(setup)) return SendStage::Refused;
  if (!LockThisComputer(setup.ui, setup.locks, setup.programFolder)) return SendStage::Refused;
  SetStatus(setup.ui, 'm', "Preparing to send files");
  SyncWorkGroupNames(setup.files, setup.ui, setup.locks, run.settings, setup.programFolder,
                     run.workGroup, false);
  TakeBackUnfinishedSend(setup);
  if (StopRequested(setup.ui)) return EndUnsent(setup, SendStage::Stopped);
  const int set = run.scan.databaseSet;
  SendJournal journal;
  BeginSendJournal(setup, &journal, set);
  // A table left from an earlier review is not this Send's list, and its texts are read from the
  // list file the compare writes anew.
  ReleaseActionItems(run.actionItems);
  const int32_t listed = ListChanges(run, setup.programFolder, set);  // the scan, then the compare
  ReleaseReceivedChanges(run.receivedChanges);
  if (StopRequested(setup.ui)) return EndUnsent(setup, SendStage::Stopped);
  if (listed <= 0) {
    ShowMessage(setup.ui, Owner::DataPane, "", "There are no files to transfer.", "i", "O", 1);
    FinishSend(run);
    return SendStage::NothingToSend;
  }
  if (IsSet(setup.settings.sendReviewList)) {
    LoadActionItems(setup.files, setup.ui, run.actionItems,
                    JoinPath(setup.programFolder, kCopyListFile));
    SetStatus(setup.ui, 'x', "");
    return SendStage::AwaitingReview;
  }
  SetStatus(setup.ui, 'x', "");
  return ContinueSend(run);
}

SendStage ContinueSend(const SendRun& run) {
  const SendSetup& setup = run.setup;
  const std::string copyList = JoinPath(setup.programFolder, kCopyListFile);
  ReviewedList list;
  if (run.actionItems.loaded) {
    BeginSendProgress(setup.ui, run.actionItems);  // before the list is released
    list = SaveReviewedList(setup, run.actionItems, copyList);
  } else {
    // Not reviewed: the list is passed on from its file, never held.
    int64_t bytes = 0;
    list = SaveUnreviewedList(setup, copyList, &bytes);
    BeginProgress(setup.ui, list.filesToCopy, bytes);
  }
  SendJournal journal;
  ReadSendJournal(setup, &journal);
  int32_t givenUp = 0;
  const CopyResult result =
      CopyToDisks(setup, run.workGroup, list.filesToCopy, list.linesWritten, &journal, &givenUp);
  if (result != CopyResult::Finished) {
    // Whole records only are on the disks; they are taken back, so the set is as before.
    RepairSendDisks(setup, &journal);
    EndProgress(setup.ui, true, true);
    return EndUnsent(setup,
                     result == CopyResult::Stopped ? SendStage::Stopped : SendStage::SetFull);
  }
  FinishSend(run, list.heldBack);
  EndProgress(setup.ui, true, false);
  return givenUp > 0 ? SendStage::FilesLeftOut : SendStage::Finished;
}

void DropSend(const SendRun& run) {
  ReleaseActionItems(run.actionItems);
  UnlockRun(run.setup.locks);
  SetStatus(run.setup.ui, 'r', "");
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
