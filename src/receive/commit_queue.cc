#include "receive/commit_queue.h"

#include "core/messages.h"
#include "lists/received_changes.h"
#include "platform/case_fold.h"
#include "receive/receive_setup.h"
#include "receive/target_write.h"

namespace px {
namespace {

// Enough to keep the second thread busy while the main thread copies; each waiting file holds
// one open descriptor.
constexpr size_t kQueueDepth = 32;
// The second thread names files faster than the main thread copies them, so it would go to
// sleep after each one and need waking for the next: it is woken once this many are waiting (or
// when the main thread waits for it), one wake for a batch instead of one for each file.
constexpr size_t kWakeBatch = 8;

// A deletion's steps on the second thread, in their order. False where it has to stop.
bool RunDeletionSteps(CommitQueue& queue, QueuedCommit& job) {
  const DeletionPlan& d = job.deletion;
  if (!job.replacedGone) {
    if (RemoveDeletedFile(queue.setup, d) != kIoOk) return false;
    job.replacedGone = true;
  }
  if (job.stepsDone < 1) {
    if (!TryAppendReceivedChange(queue.setup.receivedChanges, queue.line, d.target,
                                 d.info.lastWriteLocal, d.info.size, ReceivedKind::Deleted)) {
      return false;
    }
    job.stepsDone = 1;
  }
  if (!queue.journal.TryRecordDone(job.recordIndex)) return false;
  job.stepsDone = 3;
  return true;
}

// The steps the second thread may take alone, in their order. False where it has to stop.
bool RunSteps(CommitQueue& queue, QueuedCommit& job) {
  if (job.isDeletion) return RunDeletionSteps(queue, job);
  TargetWrite& w = job.write;
  if (job.stepsDone < 1 && !job.replacedGone) {
    if (!TrashReplacedFile(queue.setup, w)) return false;
    job.replacedGone = true;
  }
  if (job.stepsDone < 1) {
    if (!TryAppendReceivedChange(queue.setup.receivedChanges, queue.line, w.target, w.time,
                                 w.size)) {
      return false;
    }
    job.stepsDone = 1;
  }
  if (job.stepsDone < 2) {
    // An update takes the place of whatever still holds its name.
    if ((w.keepBits >= 0 ? CommitTargetWrite(queue.setup, &w) : NameUnnamedTarget(&w)) != kIoOk) {
      return false;
    }
    job.stepsDone = 2;
  }
  if (!queue.journal.TryRecordDone(job.recordIndex)) return false;
  job.stepsDone = 3;
  return true;
}

void Work(CommitQueue& queue) {
  std::unique_lock lock(queue.mutex);
  for (;;) {
    queue.changed.wait(lock, [&] { return queue.quit || (!queue.stalled && !queue.jobs.empty()); });
    if (queue.stalled || queue.jobs.empty()) return;  // quitting
    // Every job waiting now is taken at once, so the two threads meet at the lock once a batch.
    // The jobs stay put while the main thread adds at the back.
    std::vector<QueuedCommit*>& batch = queue.batch;
    batch.clear();
    for (QueuedCommit& job : queue.jobs) batch.push_back(&job);
    lock.unlock();
    size_t done = 0;
    while (done < batch.size() && RunSteps(queue, *batch[done])) ++done;
    lock.lock();
    for (size_t i = 0; i < done; ++i) queue.jobs.pop_front();
    if (done < batch.size()) queue.stalled = true;
    queue.changed.notify_all();
  }
}

// The rest of a job on the main thread, each step with its Retry box.
void FinishOnMainThread(CommitQueue& queue, QueuedCommit& job) {
  const ReceiveSetup& setup = queue.setup;
  if (job.isDeletion) {
    const DeletionPlan& d = job.deletion;
    if (job.stepsDone < 1 && (job.replacedGone || RemoveDeletedFile(setup, d) == kIoOk ||
                              TellDeletionFailed(setup, d))) {
      NoteDeletion(setup, d);
    }
    if (job.stepsDone < 3) queue.journal.RecordDone(job.recordIndex);
    return;
  }
  TargetWrite& w = job.write;
  if (job.stepsDone < 1 && !job.replacedGone && !ReplacedFileMayGo(setup, w)) {
    DropTargetWrite(setup, &w);  // the user's choice: not a file left out
    queue.journal.RecordDone(job.recordIndex);
    return;
  }
  if (job.stepsDone < 1) AppendReceivedChange(ReceivedChangesOf(setup), w.target, w.time, w.size);
  if (job.stepsDone < 2 && RetryIo(setup.ui, 'W', w.target, kCancelSkipFile,
                                   [&] { return CommitTargetWrite(setup, &w); }) != kIoOk) {
    if (queue.leftOut) queue.leftOut->push_back(w.target);
    DropTargetWrite(setup, &w);
  }
  if (job.stepsDone < 3) queue.journal.RecordDone(job.recordIndex);
}

}  // namespace

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mutex);
    quit = true;
  }
  changed.notify_all();
  if (worker.joinable()) worker.join();
}

bool CanQueueCommit(const TargetWrite& w) { return w.unnamed && w.file; }

namespace {

void Enqueue(CommitQueue& queue, QueuedCommit&& job) {
  std::unique_lock lock(queue.mutex);
  if (!queue.worker.joinable()) queue.worker = std::thread(Work, std::ref(queue));
  if (queue.stalled || queue.jobs.size() >= kQueueDepth) {
    queue.changed.notify_all();
    queue.changed.wait(lock, [&] { return queue.stalled || queue.jobs.size() < kQueueDepth; });
    if (queue.stalled) {
      lock.unlock();
      DrainCommits(queue);
      lock.lock();
    }
  }
  queue.jobs.push_back(std::move(job));
  if (queue.jobs.size() >= kWakeBatch) queue.changed.notify_all();
}

}  // namespace

void QueueCommit(CommitQueue& queue, TargetWrite&& w, int recordIndex) {
  QueuedCommit job;
  job.write = std::move(w);
  job.recordIndex = recordIndex;
  Enqueue(queue, std::move(job));
}

void QueueDeletion(CommitQueue& queue, DeletionPlan&& plan, int recordIndex) {
  QueuedCommit job;
  job.isDeletion = true;
  job.deletion = std::move(plan);
  job.recordIndex = recordIndex;
  Enqueue(queue, std::move(job));
}

bool IsQueued(CommitQueue& queue, std::string_view target) {
  std::lock_guard lock(queue.mutex);
  for (const QueuedCommit& job : queue.jobs) {
    if (EqualUpperAZ(job.isDeletion ? job.deletion.target : job.write.target, target)) return true;
  }
  return false;
}

void DrainCommits(CommitQueue& queue) {
  if (queue.draining) return;
  std::unique_lock lock(queue.mutex);
  if (queue.jobs.empty() && !queue.stalled) return;
  queue.changed.notify_all();  // fewer than a batch may be waiting
  queue.changed.wait(lock, [&] { return queue.stalled || queue.jobs.empty(); });
  if (!queue.stalled) return;
  // The second thread waits while stalled: the jobs are the main thread's alone until it
  // clears the flag.
  lock.unlock();
  queue.draining = true;
  while (!queue.jobs.empty()) {
    FinishOnMainThread(queue, queue.jobs.front());
    queue.jobs.pop_front();
  }
  queue.draining = false;
  lock.lock();
  queue.stalled = false;
}

}  // namespace px
