#include "receive/target_folder.h"

#include "core/text.h"
#include "platform/case_fold.h"

namespace px {

// The folder of `target` and every folder above it: each one that exists must be a real
// folder (never a link), and the missing ones are made, one level at a time, by the naming
// thread in the order of the records (commit_queue.h): run.folders.queuedFolder then holds the
// making of the folder itself. False when the user gives up on the file.
bool PrepareTargetFolder(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                         const std::string& target) {
  FolderCache& folders = run.folders;
  size_t last = target.rfind('\\');
  if (last == std::string::npos || last <= 2) return true;  // in the drive's root
  const bool failed = folders.queuedFolder && folders.queuedFolder->failed;
  if (failed) {
    folders.lastCheckedFolder.clear();  // each file of a folder not made asks again
    folders.queuedFolder.reset();
  }
  if (target.size() > last && folders.lastCheckedFolder.size() == last &&
      target.compare(0, last, folders.lastCheckedFolder) == 0) {
    return true;
  }
  // Folders come in tree order: the ancestors shared with the folder checked last were checked
  // (or made) a moment ago and need no second look.
  const std::string& checked = folders.lastCheckedFolder;
  size_t parentEnd = 2;  // "X:", the drive's root
  size_t sep = target.find('\\', 3);
  while (sep != std::string::npos && sep < last && sep <= checked.size() &&
         (sep == checked.size() || checked[sep] == '\\') &&
         target.compare(0, sep, checked, 0, sep) == 0) {
    parentEnd = sep;
    sep = target.find('\\', sep + 1);
  }
  size_t existing =
      parentEnd <= folders.existingLength || parentEnd == 2 ? parentEnd : folders.existingLength;
  std::shared_ptr<QueuedFolder> queued;
  folders.madeFolder.clear();
  std::string host;  // of the level
  for (; sep != std::string::npos && sep <= last; sep = target.find('\\', sep + 1)) {
    const std::string part = target.substr(0, sep);
    // Below a folder queued a moment ago nothing can be there yet.
    bool missing = queued != nullptr;
    if (missing) {
      host += '/';
      host.append(part, part.rfind('\\') + 1);
    } else {
      // What a name waiting to be given decides about this path is seen once it is given.
      if (journal.Queued(part)) journal.InOrder([] {});
      for (;;) {
        EntryInfo info;
        IoStatus s = setup.files.ResolveStat(part, &host, &info);
        if (s == kIoOk && (info.attributes & kAttrFolder) && !(info.attributes & kAttrSystem)) {
          existing = sep;
          break;
        }
        if (s == kIoNotFound) {
          missing = true;
          break;
        }
        if (!RetryFolderBox(setup, part, s, target)) return false;
      }
    }
    if (missing) {
      queued = std::make_shared<QueuedFolder>();
      queued->path = part;
      queued->host = host;
      journal.QueueFolderMaking(queued);
      if (sep == last) folders.madeFolder = part;
    } else {
      queued.reset();
    }
  }
  folders.lastCheckedFolder.assign(target, 0, last);
  folders.existingLength = existing;
  if (!queued) {
    // The folder was just found where `host` says: the files that follow need no other look
    // along its path (ResolveTarget).
    folders.resolvedFolder.assign(target, 0, last + 1);
    folders.resolvedHostFolder = std::move(host);
    folders.resolvedHostFolder += '/';
    folders.foldedLoaded = false;
    folders.foldedNames.clear();
    folders.hostFolder.reset();
    folders.hostFolderTried = false;
  } else {
    // The folder resolves as it was found missing, and holds only what this run puts there:
    // its files need no look along the path (ResolveTarget).
    folders.resolvedFolder.assign(target, 0, last + 1);
    folders.resolvedHostFolder = queued->host + '/';
    folders.foldedLoaded = true;
    folders.foldedNames.clear();
    folders.hostFolder.reset();
    folders.hostFolderTried = false;
  }
  folders.queuedFolder = std::move(queued);
  return true;
}

// The making of the folder of `target` when it is still queued, else null.
std::shared_ptr<QueuedFolder> QueuedFolderOf(const ReceiveRun& run, const std::string& target) {
  const std::string& folder = run.folders.lastCheckedFolder;
  if (!run.folders.queuedFolder || target.size() <= folder.size() ||
      target[folder.size()] != '\\' || target.compare(0, folder.size(), folder) != 0 ||
      target.find('\\', folder.size() + 1) != std::string::npos) {
    return nullptr;
  }
  return run.folders.queuedFolder;
}

// Waits until the folder of `target` is made by the naming thread; where it could not be, asks
// as a Receive on one thread does. False when the user gives up on the file.
bool WaitForFolder(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                   const std::string& target) {
  FolderCache& folders = run.folders;
  std::shared_ptr<QueuedFolder> queued = std::move(folders.queuedFolder);
  journal.InOrder([] {});
  if (queued && queued->failed) {
    bool made = false;
    if (!MakeTargetFolderNow(setup, queued->path, target, &made)) {
      folders.lastCheckedFolder.clear();
      return false;
    }
    queued->failed = false;
    if (!made) folders.madeFolder.clear();
  }
  folders.existingLength = folders.lastCheckedFolder.size();
  return true;
}

// The folder held open where the new files of a folder still to be made are written: the
// deepest one above it that exists. Null where it cannot be opened.
std::shared_ptr<Folder> CreationFolder(const ReceiveSetup& setup, ReceiveRun& run) {
  FolderCache& folders = run.folders;
  const size_t length = folders.existingLength;
  if (!folders.creationTried || folders.creationFolder.size() != length ||
      folders.lastCheckedFolder.compare(0, length, folders.creationFolder) != 0) {
    folders.creationTried = true;
    folders.creationFolder.assign(folders.lastCheckedFolder, 0, length);
    folders.creationHeld.reset();
    std::string host;
    std::unique_ptr<Folder> held;
    if (setup.files.Resolve(folders.creationFolder, &host) == kIoOk &&
        setup.files.OpenFolder(host, &held) == kIoOk) {
      folders.creationHeld = std::move(held);
    }
  }
  return folders.creationHeld;
}

// The host path of `name` in the destination folder `folder` (a drive-letter path ending in
// "\"): the entry of that name; else, for an update (`mayFold`), the one entry whose name
// equals it under a-z/A-Z folding, the file the sender knew under another spelling; else the
// name as spelt. A new file beside one that differs only in case is another file, and Linux
// holds both: it is never written over the other.
IoStatus ResolveTarget(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                       const std::string& folder, std::string_view name, bool mayFold,
                       std::string* host, EntryInfo* info, bool* exists) {
  if (folder != run.folders.resolvedFolder) {
    if (IoStatus s = setup.files.Resolve(folder, &run.folders.resolvedHostFolder)) return s;
    if (run.folders.resolvedHostFolder.empty() || run.folders.resolvedHostFolder.back() != '/') {
      run.folders.resolvedHostFolder += '/';
    }
    run.folders.resolvedFolder = folder;
    // A folder this run has just made holds only what the run puts there: nothing to look up.
    run.folders.foldedLoaded =
        !run.folders.madeFolder.empty() && folder.size() == run.folders.madeFolder.size() + 1 &&
        folder.compare(0, run.folders.madeFolder.size(), run.folders.madeFolder) == 0;
    run.folders.foldedNames.clear();
    run.folders.hostFolder.reset();
    run.folders.hostFolderTried = false;
  }
  *host = run.folders.resolvedHostFolder;
  *host += name;
  *exists = false;
  if (!run.folders.foldedLoaded || run.folders.foldedNames.count(UpperAZ(name))) {
    const auto look = [&] { return setup.files.Stat(*host, info) == kIoOk; };
    // A name this run has given out may belong to a file that is still being named.
    *exists = run.folders.foldedLoaded ? journal.InOrder(look) : look();
    if (*exists) return kIoOk;
  }
  // A new file takes its name as spelt whatever else the folder holds; only an update looks
  // for another spelling. So the folder is listed at the first update not found as spelt, and a
  // folder that only gains files is never listed, nor the files still being named waited for.
  if (!run.folders.foldedLoaded && !mayFold) return kIoOk;
  if (!run.folders.foldedLoaded) {
    run.folders.foldedLoaded = true;
    std::unique_ptr<DirectoryReader> dir;
    // The listing must show every file received here so far.
    if (journal.InOrder([&] {
          return setup.files.OpenDirectory(run.folders.resolvedHostFolder, &dir);
        }) == kIoOk) {
      RawEntry entry;
      while (dir->Next(&entry)) {
        // Several spellings of one name: blank, as no one of them is the file meant.
        auto [at, fresh] = run.folders.foldedNames.emplace(UpperAZ(entry.name), entry.name);
        if (!fresh) at->second.clear();
      }
    }
  }
  std::string folded = UpperAZ(name);
  auto found = run.folders.foldedNames.find(folded);
  if (found == run.folders.foldedNames.end()) {
    run.folders.foldedNames.emplace(std::move(folded),
                                    std::string(name));  // it is about to be made
  } else if (mayFold && !found->second.empty()) {
    host->resize(run.folders.resolvedHostFolder.size());
    *host += found->second;
    *exists = setup.files.Stat(*host, info) == kIoOk;
  } else {
    found->second.clear();  // a second spelling is about to be made
  }
  return kIoOk;
}

// True when every folder above `target` exists as a real folder (a link is not followed). Records
// come in tree order, so the deletions of a folder follow its other files: a folder found real a
// moment ago (or one above it) needs no second walk.
bool TargetFolderIsReal(const ReceiveSetup& setup, ReceiveRun& run, const std::string& target) {
  const size_t last = target.rfind('\\');
  const std::string_view folder = std::string_view(target).substr(0, last);
  const std::string& checked = run.folders.lastCheckedFolder;
  if (checked.size() >= folder.size() && checked.compare(0, folder.size(), folder) == 0 &&
      (checked.size() == folder.size() || checked[folder.size()] == '\\')) {
    return true;
  }
  std::string host;
  for (size_t sep = target.find('\\', 3); sep != std::string::npos && sep <= last;
       sep = target.find('\\', sep + 1)) {
    EntryInfo info;
    if (setup.files.ResolveStat(target.substr(0, sep), &host, &info) != kIoOk ||
        !(info.attributes & kAttrFolder) || (info.attributes & kAttrSystem)) {
      return false;
    }
  }
  if (last != std::string::npos && last > 2) {
    run.folders.lastCheckedFolder.assign(folder);
    run.folders.madeFolder.clear();  // found, not made
  }
  return true;
}

}  // namespace px
