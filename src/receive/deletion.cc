#include "receive/deletion.h"

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "lists/received_changes.h"
#include "platform/files.h"
#include "platform/trash.h"
#include "receive/confirmations.h"
#include "receive/receive_setup.h"
#include "settings/settings_record.h"

namespace px {

IoStatus RemoveLookedAt(FileSystem& files, const std::string& hostPath, const EntryInfo& info,
                        bool toRecycleBin) {
  if (info.attributes & (kAttrSystem | kAttrFolder)) return kIoAccessDenied;
  return toRecycleBin ? MoveToTrash(hostPath) : files.Remove(hostPath);
}

bool LookAtDeletedFile(const ReceiveSetup& setup, const std::string& targetPath,
                       const FileFacts& deleted, char folderAnswer, DeletionPlan* plan) {
  const Settings& s = setup.settings;
  if (!IsSet(s.recvAllowFileDeletion) || folderAnswer == 'N') return false;
  // One look at the file, by its host path: the Trash and the removal need no other.
  if (setup.files.ResolveStat(targetPath, &plan->host, &plan->info) != kIoOk) return false;
  if (plan->info.attributes & (kAttrFolder | kAttrReadOnly | kAttrHidden | kAttrSystem)) {
    return false;
  }
  plan->target = targetPath;
  plan->deleted = deleted;
  plan->conflict =
      plan->info.size != deleted.size || !SameLocalTime(plan->info.lastWriteLocal, deleted.time);
  // Another version than the one deleted there is nowhere else: it is never deleted for good.
  plan->toTrash = plan->conflict || IsSet(s.recvDeletedToRecycleBin);
  return true;
}

bool DeletionAsks(const Settings& settings, const DeletionPlan& plan, char folderAnswer) {
  return plan.conflict || (IsSet(settings.recvWarnFileDeletion) && folderAnswer != 'A');
}

bool AskAboutDeletion(const ReceiveSetup& setup, const DeletionPlan& plan, char* folderAnswer) {
  const FileFacts mine{plan.info.size, plan.info.lastWriteLocal, plan.info.attributes};
  if (plan.conflict ? !ConfirmConflict(setup.ui, plan.target, mine, plan.deleted, true)
                    : !ConfirmFileDeletion(setup.ui, setup.settings, plan.target, folderAnswer)) {
    return false;  // a kept version is sent back by the next Send when it differs from the database
  }
  SetStatus(setup.ui, 'm', "DELETING: " + plan.target);
  return true;
}

IoStatus RemoveDeletedFile(const ReceiveSetup& setup, const DeletionPlan& plan) {
  return RemoveLookedAt(setup.files, plan.host, plan.info, plan.toTrash);
}

bool TellDeletionFailed(const ReceiveSetup& setup, const DeletionPlan& plan) {
  std::string text = plan.toTrash ? "The file below cannot be moved to the Trash. It may be too "
                                    "large or may be in use by an application program."
                                  : "The file below cannot be deleted. It may be in use by an "
                                    "application program.";
  ShowMessage(setup.ui, Owner::MainWindow, "", text + "\r\r" + plan.target, "X", "O", 1);
  return !plan.conflict;  // kept: it stays this computer's own version
}

void NoteDeletion(const ReceiveSetup& setup, const DeletionPlan& plan) {
  AppendReceivedChange(ReceivedChangesOf(setup), plan.target, plan.info.lastWriteLocal,
                       plan.info.size, ReceivedKind::Deleted);
}

bool QueueFolderRemoval(UserInterface& ui, const Settings& settings,
                        std::string_view destinationFolder, std::vector<std::string>* removals) {
  if (!IsSet(settings.recvAllowFolderDeletion)) return false;
  if (!ConfirmFolderRemoval(ui, settings, destinationFolder)) return false;
  if (!destinationFolder.empty() && destinationFolder.back() == '\\') {
    destinationFolder.remove_suffix(1);
  }
  removals->emplace_back(destinationFolder);
  return true;
}

void RemoveEmptiedFolders(FileSystem& files, UserInterface& ui,
                          const std::vector<std::string>& removals) {
  for (auto it = removals.rbegin(); it != removals.rend(); ++it) {
    EntryInfo info;
    // rmdir does not follow a link in the last component, but says so only by failing; a
    // link is simply not a folder of ours.
    if (files.Stat(*it, &info) != kIoOk || !(info.attributes & kAttrFolder)) continue;
    if (files.RemoveFolder(*it) == kIoOk) SetStatus(ui, 'm', "REMOVING FOLDER: " + *it);
  }
}

}  // namespace px
