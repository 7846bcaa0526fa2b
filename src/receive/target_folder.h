// Where a received file goes on this computer: the folders above it found real or made (by the
// naming thread, in the order of the records), and the entry its name resolves to, with the
// a-z folding an update may need. Folders come in tree order, so what was looked at for the last
// file is remembered in ReceiveRun::folders and not looked at again.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/io_status.h"
#include "receive/commit_queue.h"
#include "receive/receive_journal.h"
#include "receive/receive_run.h"
#include "receive/receive_setup.h"

namespace px {

// The folder of `target` and every folder above it: each one that exists must be a real
// folder (never a link), and the missing ones are made, one level at a time, by the naming
// thread in the order of the records (commit_queue.h): run.folders.queuedFolder then holds the
// making of the folder itself. False when the user gives up on the file.
bool PrepareTargetFolder(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                         const std::string& target);

// The making of the folder of `target` when it is still queued, else null.
std::shared_ptr<QueuedFolder> QueuedFolderOf(const ReceiveRun& run, const std::string& target);

// Waits until the folder of `target` is made by the naming thread; where it could not be, asks
// as a Receive on one thread does. False when the user gives up on the file.
bool WaitForFolder(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                   const std::string& target);

// The folder held open where the new files of a folder still to be made are written: the
// deepest one above it that exists. Null where it cannot be opened.
std::shared_ptr<Folder> CreationFolder(const ReceiveSetup& setup, ReceiveRun& run);

// The host path of `name` in the destination folder `folder` (a drive-letter path ending in
// "\"): the entry of that name; else, for an update (`mayFold`), the one entry whose name
// equals it under a-z/A-Z folding, the file the sender knew under another spelling; else the
// name as spelt. A new file beside one that differs only in case is another file, and Linux
// holds both: it is never written over the other.
IoStatus ResolveTarget(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                       const std::string& folder, std::string_view name, bool mayFold,
                       std::string* host, EntryInfo* info, bool* exists);

// True when every folder above `target` exists as a real folder (a link is not followed). Records
// come in tree order, so the deletions of a folder follow its other files: a folder found real a
// moment ago (or one above it) needs no second walk.
bool TargetFolderIsReal(const ReceiveSetup& setup, ReceiveRun& run, const std::string& target);

}  // namespace px
