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

IoStatus MoveToRecycleBin(FileSystem& files, const std::string& path, bool toRecycleBin) {
  std::string host;
  if (IoStatus s = files.Resolve(path, &host)) return s;
  EntryInfo info;
  if (IoStatus s = files.Stat(host, &info)) return s;
  return RemoveLookedAt(files, host, info, toRecycleBin);
}

IoStatus RemoveLookedAt(FileSystem& files, const std::string& hostPath, const EntryInfo& info,
                        bool toRecycleBin) {
  if (info.attributes & (kAttrSystem | kAttrFolder)) return kIoAccessDenied;
  return toRecycleBin ? MoveToTrash(hostPath) : files.Remove(hostPath);
}

void DeleteReceivedFile(const ReceiveSetup& setup, const std::string& targetPath,
                        const FileFacts& deleted, char* folderAnswer) {
  const Settings& s = setup.settings;
  if (!IsSet(s.recvAllowFileDeletion) || *folderAnswer == 'N') return;
  // One look at the file, by its host path: the Trash and the removal need no other.
  std::string host;
  EntryInfo info;
  if (setup.files.Resolve(targetPath, &host) != kIoOk || setup.files.Stat(host, &info) != kIoOk) {
    return;
  }
  if (info.attributes & (kAttrFolder | kAttrReadOnly | kAttrHidden | kAttrSystem)) return;
  const FileFacts mine{info.size, info.lastWriteLocal, info.attributes};
  const bool conflict = mine.size != deleted.size || !SameLocalTime(mine.time, deleted.time);
  if (conflict ? !ConfirmConflict(setup.ui, targetPath, mine, deleted, true)
               : !ConfirmFileDeletion(setup.ui, setup.settings, targetPath, folderAnswer)) {
    return;  // a kept version is sent back by the next Send when it differs from the database
  }
  SetStatus(setup.ui, 'm', "DELETING: " + targetPath);
  // Another version than the one deleted there is nowhere else: it is never deleted for good.
  const bool toBin = conflict || IsSet(s.recvDeletedToRecycleBin);
  if (RemoveLookedAt(setup.files, host, info, toBin) != kIoOk) {
    std::string text = toBin ? "The file below cannot be moved to the Trash. It may be too "
                               "large or may be in use by an application program."
                             : "The file below cannot be deleted. It may be in use by an "
                               "application program.";
    ShowMessage(setup.ui, Owner::MainWindow, "", text + "\r\r" + targetPath, "X", "O", 1);
    if (conflict) return;  // kept: it stays this computer's own version
  }
  AppendReceivedChange(ReceivedChangesOf(setup), targetPath, info.lastWriteLocal, info.size,
                       ReceivedKind::Deleted);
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
