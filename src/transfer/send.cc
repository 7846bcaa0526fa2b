#include "transfer/send.h"

#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "disks/work_group_names.h"
#include "lists/received_changes.h"
#include "scan/compare.h"
#include "scan/lister.h"
#include "transfer/action_items.h"
#include "transfer/copy_to_disks.h"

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

void FinishSend(Context& ctx) {
  ClearReceivedChanges(ctx);
  SetStatus(ctx.ui, 'm', "FINISHED. Please remove your Transfer Disk");
}

}  // namespace

SendStage SendFiles(Context& ctx) {
  if (RefuseUnassignedComputer(ctx)) return SendStage::Stopped;
  SetStatus(ctx.ui, 'm', "Preparing to send files");
  SyncWorkGroupNames(ctx, false);
  const Settings& s = ctx.settings;
  CompareWithDatabase(ctx, std::string_view(s.sourceDrives, sizeof s.sourceDrives),
                      ctx.programFolder, kListCapBytes, IsSet(s.sendAllowFileDeletion),
                      IsSet(s.sendAllowFolderDeletion));
  ReleaseReceivedChanges(ctx);
  if (ctx.actionItemLineCount <= 0) {
    ShowMessage(ctx.ui, Owner::DataPane, "", "There are no files to transfer.", "i", "O", 1);
    FinishSend(ctx);
    return SendStage::NothingToSend;
  }
  LoadActionItems(ctx, ProgramFile(ctx, kCopyListFile));
  SetStatus(ctx.ui, 'x', "");
  if (IsSet(s.sendReviewList)) return SendStage::AwaitingReview;
  return ContinueSend(ctx);
}

SendStage ContinueSend(Context& ctx) {
  BeginSendProgress(ctx.ui, ctx.actionItems);  // before the list is released
  const ReviewedList list = SaveReviewedList(ctx, ProgramFile(ctx, kCopyListFile));
  if (CopyToDisks(ctx, list.filesToCopy, list.linesWritten) != CopyResult::Finished) {
    EndProgress(ctx.ui, true, true);
    SetStatus(ctx.ui, 'r', "");
    return SendStage::Stopped;
  }
  FinishSend(ctx);
  EndProgress(ctx.ui, true, false);
  return SendStage::Finished;
}

void DropSend(Context& ctx) {
  ReleaseActionItems(ctx);
  SetStatus(ctx.ui, 'r', "");
}

}  // namespace px
