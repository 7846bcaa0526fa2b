#include "receive/commit_queue.h"

#include "core/messages.h"
#include "lists/received_changes.h"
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

// The steps the second thread may take alone, in their order. False where it has to stop.
bool RunSteps(CommitQueue& queue, QueuedCommit& job) {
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

void QueueCommit(CommitQueue& queue, TargetWrite&& w, int recordIndex) {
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
  queue.jobs.push_back(QueuedCommit{std::move(w), recordIndex, 0});
  if (queue.jobs.size() >= kWakeBatch) queue.changed.notify_all();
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
