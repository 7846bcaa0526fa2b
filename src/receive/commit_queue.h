// Received files are named on a second thread while the next one is copied: giving a received
// file its time, its entry in the received-changes list, its name and its journal line (and, for
// an update, putting the file it replaces in the Trash) costs about as much as copying it, and
// the two need not wait for each other.
//
// What a crash or a kill leaves must still be what a Receive on one thread leaves, so every
// step that writes something happens in the order of the records: the second thread works
// through the queue from its front, and the queue is emptied (Drain) before the main thread
// writes anything else. The journal owns the queue (receive_journal.h) and drains it before
// each of its lines and before each step it runs in order. A step the second thread cannot do
// without asking the user (a list or journal not open yet, a failed write, a name taken
// meanwhile) stops it; the main thread then finishes that file and the rest of the queue, with
// its Retry boxes.
//
// A folder the new files need is made on the second thread as well, in its turn: the main thread
// then never waits for the files queued before it. Until it is made, those files are written
// without a name in a folder above it that exists (on the same filesystem, so the link into it
// works); a folder that cannot be made leaves each of its files to the main thread, which asks
// about it file by file as it always did.
#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "receive/deletion.h"
#include "receive/journal_file.h"
#include "receive/receive_run.h"
#include "receive/receive_setup.h"

namespace px {

// A folder this run makes for the files queued after it.
struct QueuedFolder {
  std::string path;  // drive-letter path
  // Where it resolved to when it was found missing: nothing queued since could change that
  // (IsQueued), so it is made there without another look along the path.
  std::string host;
  std::shared_ptr<Folder> held;  // open once made; null: its files are named by their paths
  bool failed = false;           // not made: each of its files asks on the main thread
};

struct QueuedCommit {
  TargetWrite write;  // a file written in full, still without a name
  int recordIndex = 0;
  int stepsDone = 0;  // 1: noted as received; 2: named; 3: noted in the journal
  // The folder the file goes to where this run makes it; with `makesFolder` the job is the
  // making of that folder, and `write` is empty.
  std::shared_ptr<QueuedFolder> folder;
  bool makesFolder = false;
  // The file's bytes when they are still to be written (a small file read whole from the disk):
  // the second thread writes them, so that reading the disk and writing this computer's disk
  // take turns on the two processors.
  std::string bytes;
  bool bytesWritten = true;
  bool replacedGone = false;  // the file an update replaces (or a deletion names) is gone
  // A deletion instead of a file, asked about already: the file goes, then its entry and its
  // journal line.
  bool isDeletion = false;
  DeletionPlan deletion;
};

constexpr int64_t kWritebackBytes = 32 << 20;

// Files up to this size are handed over with their bytes (QueuedCommit::bytes); with the depth
// of the queue it bounds the memory this takes.
constexpr int64_t kHandOverBytes = 64 << 10;

struct CommitQueue {
  CommitQueue(const ReceiveSetup& setup, JournalFile& journal) : setup(setup), journal(journal) {}
  // Lets the second thread finish what it can; files left in the queue are dropped (their data
  // goes with their descriptors, and the journal still calls for them).
  ~CommitQueue();

  ReceiveSetup setup;
  JournalFile& journal;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<QueuedCommit> jobs;     // the front ones are the second thread's
  std::vector<QueuedCommit*> batch;  // the jobs the second thread took, front first
  std::vector<std::string> spare;    // buffers of finished jobs, for the next ones
  bool stalled = false;              // the second thread stopped at the front job
  bool draining = false;             // the main thread is finishing jobs itself
  bool quit = false;
  std::thread worker;
  std::string line;  // the second thread's received-changes entry, reused
  // A third thread asks the target's filesystem to start writing out what the run wrote, each
  // kWritebackBytes, so that the sync before the disk is committed (which this never replaces)
  // finds little left and the writing overlaps the copying.
  std::thread flusher;
  std::mutex flushMutex;
  std::condition_variable flushChanged;
  char flushDrive = 0;  // the drive to write out next; 0: none asked for
  bool flushQuit = false;
  int64_t unflushed = 0;                        // bytes queued since the last ask (main thread)
  std::vector<std::string>* leftOut = nullptr;  // files given up on, noted by the main thread
};

// Whether a received file can be named on the second thread: a file written in one go.
bool CanQueueCommit(const TargetWrite& w);

// Hands the file over; waits while the queue is full. `folder`: the folder it goes to, where a
// job queued before makes it.
// `bytes`: all of the file, not written yet (else empty).
void QueueCommit(CommitQueue& queue, TargetWrite&& w, int recordIndex,
                 std::shared_ptr<QueuedFolder> folder = nullptr, std::string&& bytes = {});

// An empty buffer for the bytes of a file to hand over, with the room a finished job left.
std::string TakeBuffer(CommitQueue& queue);

// Queues the making of a folder that does not exist.
void QueueFolderMaking(CommitQueue& queue, std::shared_ptr<QueuedFolder> folder);

// True when a file, deletion or folder still waiting in the queue would decide what `path` (a
// drive-letter path) resolves to: one whose name folds to `path` (a-z folding, as a lookup of the
// path would find it), or a folder whose name folds to a folder above it under another spelling.
// Such a path is looked at only once the queue is done.
bool IsQueued(CommitQueue& queue, std::string_view path);

// The "Error creating folder" box for `folder`, in the way of `target`: `status` kIoOk when
// something that is not a real folder stands there, else why it could not be looked at or made.
// True for Retry, false when the user skips the file.
bool RetryFolderBox(const ReceiveSetup& setup, const std::string& folder, IoStatus status,
                    const std::string& target);

// Makes the folder `folder` of `target` and every folder above it that is missing, each one
// found to be a real folder (never a link) or made; a Retry box for what is in the way. False
// when the user gives up on the file. `made`: the last one was made here.
bool MakeTargetFolderNow(const ReceiveSetup& setup, const std::string& folder,
                         const std::string& target, bool* made = nullptr);

// Hands over a deletion the user agreed to (or was not asked about); waits while the queue is
// full.
void QueueDeletion(CommitQueue& queue, DeletionPlan&& plan, int recordIndex);

// Returns once every queued file is named and noted, or dropped by the user's Cancel.
void DrainCommits(CommitQueue& queue);

}  // namespace px
