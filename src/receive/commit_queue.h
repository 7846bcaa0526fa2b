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
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "receive/deletion.h"
#include "receive/journal_file.h"
#include "receive/receive_run.h"
#include "receive/receive_setup.h"

namespace px {

struct QueuedCommit {
  TargetWrite write;  // a file written in full, still without a name
  int recordIndex = 0;
  int stepsDone = 0;          // 1: noted as received; 2: named; 3: noted in the journal
  bool replacedGone = false;  // the file an update replaces (or a deletion names) is gone
  // A deletion instead of a file, asked about already: the file goes, then its entry and its
  // journal line.
  bool isDeletion = false;
  DeletionPlan deletion;
};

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
  bool stalled = false;              // the second thread stopped at the front job
  bool draining = false;             // the main thread is finishing jobs itself
  bool quit = false;
  std::thread worker;
  std::string line;  // the second thread's received-changes entry, reused
  std::vector<std::string>* leftOut = nullptr;  // files given up on, noted by the main thread
};

// Whether a received file can be named on the second thread: a file written in one go.
bool CanQueueCommit(const TargetWrite& w);

// Hands the file over; waits while the queue is full.
void QueueCommit(CommitQueue& queue, TargetWrite&& w, int recordIndex);

// Hands over a deletion the user agreed to (or was not asked about); waits while the queue is
// full.
void QueueDeletion(CommitQueue& queue, DeletionPlan&& plan, int recordIndex);

// Whether a queued file or deletion has the drive-letter path `target` (under a-z folding, as a
// lookup of the path would find it).
bool IsQueued(CommitQueue& queue, std::string_view target);

// Returns once every queued file is named and noted, or dropped by the user's Cancel.
void DrainCommits(CommitQueue& queue);

}  // namespace px
