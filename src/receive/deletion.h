// Deleting received deletions, queueing emptied folders and removing them at the end of a
// Receive, and the Recycle Bin (the freedesktop.org Trash, platform/trash.h).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/io_status.h"
#include "receive/confirmations.h"
#include "receive/receive_setup.h"

namespace px {

struct Settings;
struct UserInterface;

// Moves the entry at the host path `hostPath`, which `info` describes (looked at a moment ago),
// to the Trash when `toRecycleBin` is set, else deletes it for good. Never follows or removes a
// symbolic link: a link, or anything that is not a regular file, fails with kIoAccessDenied.
// Shows nothing; the caller reports.
IoStatus RemoveLookedAt(FileSystem& files, const std::string& hostPath, const EntryInfo& info,
                        bool toRecycleBin);

// A file deletion record for a target, in steps, so that the removal and its entry can be taken
// on another thread. Nothing happens (and nothing is asked) unless recvAllowFileDeletion is set,
// the folder's answer is not 'N', the target is an existing regular file and none of read-only,
// hidden and system applies; then the deletion question (unless recvWarnFileDeletion is off or
// the answer is 'A'), "DELETING: " on the status line, the Trash (recvDeletedToRecycleBin) or
// deletion for good, a box when that fails, and in both cases a received-changes entry with the
// time the file had.
// A file whose size or time differs from the version the sender deleted is another version: the
// conflict question is asked instead, whatever the warning settings and any Yes to All, and the
// file goes to the Trash only on its No, never deleted for good.
struct DeletionPlan {
  std::string target;     // as noted in the received-changes list
  std::string host;       // where the file is
  EntryInfo info;         // the file as it was looked at
  FileFacts deleted;      // the version the sender deleted
  bool conflict = false;  // not the version deleted there: never deleted for good
  bool toTrash = false;
};
// The file a deletion names, looked at: false when nothing is to be deleted or asked.
bool LookAtDeletedFile(const ReceiveSetup& setup, const std::string& targetPath,
                       const FileFacts& deleted, char folderAnswer, DeletionPlan* plan);
// Whether AskAboutDeletion asks anything.
bool DeletionAsks(const Settings& settings, const DeletionPlan& plan, char folderAnswer);
// The questions due; true to delete, with "DELETING: " on the status line.
bool AskAboutDeletion(const ReceiveSetup& setup, const DeletionPlan& plan, char* folderAnswer);
// Takes the file away: kIoOk or why not; shows nothing.
IoStatus RemoveDeletedFile(const ReceiveSetup& setup, const DeletionPlan& plan);
// After RemoveDeletedFile failed: its box. True when the deletion is noted all the same (a
// version the sender knew, which the user meant to lose).
bool TellDeletionFailed(const ReceiveSetup& setup, const DeletionPlan& plan);
// The received-changes entry of a deletion carried out.
void NoteDeletion(const ReceiveSetup& setup, const DeletionPlan& plan);

// A folder removal record: with recvAllowFolderDeletion and, when recvWarnFolderDeletion is
// set, a Yes to "Delete this folder?", the folder (without its trailing "\") is added to
// `removals`, which grows as needed. True when the folder was queued.
bool QueueFolderRemoval(UserInterface& ui, const Settings& settings,
                        std::string_view destinationFolder, std::vector<std::string>* removals);

// Removes the queued folders that are empty, last queued first, with "REMOVING FOLDER: " on the
// status line for each one removed. A folder that is not empty, is gone, or is a link is left
// without a message.
void RemoveEmptiedFolders(FileSystem& files, UserInterface& ui,
                          const std::vector<std::string>& removals);

}  // namespace px
