// The state of one Receive run, shared by the disk sequence (receive_files.cc) and the applying
// of records (apply_record.cc): the run's own figures, the disk being read, the folder cache and
// the split table. Nothing of it outlives the run except through the journal
// (receive_journal.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "disks/check_file.h"
#include "disks/disk_files.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "scan/database_sets.h"

namespace px {

struct QueuedFolder;  // receive/commit_queue.h

// Where the file records that follow a folder record go.
struct FolderContext {
  std::string currentFolder;  // with a trailing "\"; empty when the folder record was not ours
  char currentDrive = ' ';    // ' ' blocks the file records that follow
  bool folderKept = false;    // no longer used; a field of the journal's lines all the same
  char folderAnswer = ' ';    // the standing deletion answer: ' ', 'Y', 'A' or 'N'
};

// A received file being written: a temporary file beside its target, renamed over the target
// only when every byte is in. `temp` empty: nothing open.
struct TargetWrite {
  std::string target;          // drive-letter path, as shown and noted in the received-changes list
  std::string hostTarget;      // where it is on this computer
  std::string temp;            // host path of the temporary file
  std::shared_ptr<File> file;  // open while a piece is copied
  int64_t written = 0;         // bytes in the temporary file
  int64_t size = 0;            // bytes the file will have
  LocalTime time;              // its last-write time
  int64_t keepBits = -1;       // permission bits of the file it replaces, -1 for a new file
  bool resumed = false;        // opened again after a disk change or a crash
  bool unnamed = false;        // `file` has no name yet (`temp` is only the fallback name)
  // The entry of the disk's check file for the file (receive/checked_file.h): with it the file is
  // checked before it is linked in, and gets the sender's exact time and permission bits.
  bool checked = false;
  FileCheck check;
  std::shared_ptr<DataHasher> hasher;  // the checksum of the bytes as they are written
  std::shared_ptr<Folder> folder;      // the target's folder held open, where it could be
  int64_t hashed = 0;                  // it covers the first `hashed` bytes
  bool oldToTrash = false;  // the file it replaces was changed here: to the Trash, always
};

// A file whose next piece lies on the next disk, with the folder context of the Send that
// wrote it, so that records after its continuation land in their own folder.
struct PendingSplit {
  int32_t dataNumber = 0;
  std::string key;     // columns 5 to 33 of its records: size, date and time
  int lastDisk = 0;    // the disk of the piece read last
  bool ended = false;  // whole or dropped on this disk (kept only to replay the disk)
  FolderContext folder;
  TargetWrite write;
};

// The disk being read: where the reading stands, what its check file says, and what of it was
// not used. Begins anew with every disk.
struct DiskState {
  int recordIndex = 0;         // of the record being applied, from 0
  int replayUntil = 0;         // records before this index were applied before a crash
  bool checkInFlight = false;  // the first file from replayUntil on may have arrived too
  int64_t lineOffset = 0;      // where the record being applied starts in the control file
  // Where this computer's character stands in each record of the disk that names it (offsets
  // in the control file), blanked in place once the whole disk is applied (receive_files.cc).
  std::vector<int64_t> blanks;
  bool fallback = false;               // the disk changed since the crash: every record may be done
  bool dataFolderChecked = false;      // DATA of this disk is a real folder (not a link)
  std::string dataFolderHost;          // and its host path
  std::shared_ptr<Folder> dataFolder;  // and the folder held open, where it could be
  std::string dataFileHost;            // the data file being opened
  EntryInfo dataFileInfo;              // and what its open found
  int damagedRecords = 0;              // records of this disk that do not parse
  const char* firstDamage = nullptr;
  DiskChecks checks;              // the check file of this disk (disks/check_file.h)
  std::vector<int32_t> keptData;  // data files of this disk whose check failed: left on it
  int refusedRecords = 0;         // records of this disk naming what must not be written here
  std::string firstRefused;
};

// What the run knows of the folders it writes to, so that a folder is checked, made and listed
// once, not once per file.
struct FolderCache {
  std::string lastCheckedFolder;  // folder last found free of links, with its drive letter
  std::string madeFolder;         // that folder when this run made it, else empty
  // The destination folder last resolved to a host folder, and its names folded to upper case
  // (read once, when a name is first not found as spelt), so that finding an existing file
  // under another case costs one listing per folder, not one per file.
  std::string resolvedFolder;
  std::string resolvedHostFolder;
  bool foldedLoaded = false;
  std::unordered_map<std::string, std::string> foldedNames;
  // That host folder held open for the new files made there (null where it could not be);
  // opened when first needed.
  std::shared_ptr<Folder> hostFolder;
  bool hostFolderTried = false;
  // Where lastCheckedFolder is still to be made by the naming thread: its making, and how much
  // of lastCheckedFolder is known to exist. Its new files are written in that part, held open,
  // until they are linked in.
  std::shared_ptr<QueuedFolder> queuedFolder;
  size_t existingLength = 0;
  std::string creationFolder;  // drive-letter path of the folder held for that
  std::shared_ptr<Folder> creationHeld;
  bool creationTried = false;
};

// The split files waiting for their next piece, in the order they began.
using SplitTable = std::vector<PendingSplit>;

struct ReceiveRun {
  int diskNumber = 1;
  int skippedDisks = 0;
  int32_t myFileCount = 0;
  char myIdChar = ' ';
  FolderContext folder;
  SplitTable splits;
  std::vector<std::string> folderRemovals;  // grows as needed
  DiskState disk;
  FolderCache folders;

  // The whole run.
  std::vector<char> buffer;  // the one copy buffer of the run
  // The checksum state of the file being received, kept for the next one (receive/checked_file.h).
  std::shared_ptr<DataHasher> spareHasher;
  int failedChecks = 0;              // files of the run whose check failed
  bool diskGone = false;             // the disk was taken out and not put back: the rest waits
  bool stopped = false;              // the user asked the run to stop
  bool nothingDone = false;          // this computer has no ID in the Work Group
  std::vector<std::string> leftOut;  // files not brought in, for the list at the end
  uint32_t touchedDrives = 0;        // bit per drive letter written to, synced before a commit
  DatabaseLookup database;           // what the last Send knew of the files being replaced
  std::string baselineLists[26];     // per drive letter: the list `database` reads, once found
};

}  // namespace px
