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

// The folder made and held open for the files that follow it. False where it is not made.
bool MakeQueuedFolder(const ReceiveSetup& setup, QueuedFolder& folder) {
  if (setup.files.MakeFolder(folder.host) != kIoOk) return false;
  std::unique_ptr<Folder> held;
  if (setup.files.OpenFolder(folder.host, &held) == kIoOk) folder.held = std::move(held);
  return true;
}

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
  if (job.makesFolder) {
    if (!MakeQueuedFolder(queue.setup, *job.folder)) return false;
    job.stepsDone = 3;
    return true;
  }
  if (job.isDeletion) return RunDeletionSteps(queue, job);
  TargetWrite& w = job.write;
  if (job.folder) {
    if (job.folder->failed) return false;
    w.folder = job.folder->held;  // it was written in a folder above
  }
  if (!job.bytesWritten) {
    if (w.file->Write(job.bytes.data(), job.bytes.size()) != kIoOk) return false;
    job.bytesWritten = true;
  }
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

// The front job is done: its buffer is kept for the next file. Under the lock.
void PopJob(CommitQueue& queue) {
  std::string& bytes = queue.jobs.front().bytes;
  if (bytes.capacity() > 0 && queue.spare.size() < kQueueDepth) {
    queue.spare.push_back(std::move(bytes));
  }
  queue.jobs.pop_front();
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
    for (size_t i = 0; i < done; ++i) PopJob(queue);
    if (done < batch.size()) queue.stalled = true;
    queue.changed.notify_all();
  }
}

// A folder the second thread could not make: made here where nothing is in the way (a folder
// under another spelling may have come meanwhile), else left for each of its files to ask.
void FinishFolderHere(const ReceiveSetup& setup, QueuedFolder& folder) {
  EntryInfo info;
  IoStatus s = setup.files.Stat(folder.path, &info);
  const bool real =
      s == kIoOk && (info.attributes & kAttrFolder) && !(info.attributes & kAttrSystem);
  if (real || (s == kIoNotFound && MakeQueuedFolder(setup, folder))) {
    if (real) {
      std::string host;
      std::unique_ptr<Folder> held;
      if (setup.files.Resolve(folder.path, &host) == kIoOk &&
          setup.files.OpenFolder(host, &held) == kIoOk) {
        folder.held = std::move(held);
      }
    }
    return;
  }
  folder.failed = true;
}

// A file the user gave up on: left out, its record done.
void GiveUpFile(CommitQueue& queue, QueuedCommit& job) {
  if (queue.leftOut) queue.leftOut->push_back(job.write.target);
  DropTargetWrite(queue.setup, &job.write);
  queue.journal.RecordDone(job.recordIndex);
}

// The rest of a job on the main thread, each step with its Retry box.
void FinishOnMainThread(CommitQueue& queue, QueuedCommit& job) {
  const ReceiveSetup& setup = queue.setup;
  if (job.makesFolder) {
    if (job.stepsDone < 3) FinishFolderHere(setup, *job.folder);
    return;
  }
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
  if (job.folder) {
    QueuedFolder& folder = *job.folder;
    // As a Receive on one thread asks for each file of a folder it cannot make.
    if (folder.failed) {
      bool made = false;
      if (!MakeTargetFolderNow(setup, folder.path, w.target, &made)) {
        GiveUpFile(queue, job);
        return;
      }
      folder.failed = false;
      folder.held.reset();
    }
    w.folder = folder.held;
  }
  if (!job.bytesWritten &&
      RetryIo(setup.ui, 'W', w.target, kCancelSkipFile, [&] {
        IoStatus s = w.file->Seek(0);  // a failed write may have left some behind
        return s != kIoOk ? s : w.file->Write(job.bytes.data(), job.bytes.size());
      }) != kIoOk) {
    GiveUpFile(queue, job);
    return;
  }
  if (job.stepsDone < 1 && !job.replacedGone && !ReplacedFileMayGo(setup, w)) {
    DropTargetWrite(setup, &w);  // the user's choice: not a file left out
    queue.journal.RecordDone(job.recordIndex);
    return;
  }
  if (job.stepsDone < 1) AppendReceivedChange(ReceivedChangesOf(setup), w.target, w.time, w.size);
  if (job.stepsDone < 2 && RetryIo(setup.ui, 'W', w.target, kCancelSkipFile,
                                   [&] { return CommitTargetWrite(setup, &w); }) != kIoOk) {
    GiveUpFile(queue, job);
    return;
  }
  if (job.stepsDone < 3) queue.journal.RecordDone(job.recordIndex);
}

void WriteOut(CommitQueue& queue) {
  std::unique_lock lock(queue.flushMutex);
  for (;;) {
    queue.flushChanged.wait(lock, [&] { return queue.flushQuit || queue.flushDrive != 0; });
    if (queue.flushQuit) return;
    const std::string root = std::string(1, queue.flushDrive) + ":\\";
    queue.flushDrive = 0;
    lock.unlock();
    // Only a head start: a failure here meets the sync before the commit again.
    queue.setup.files.SyncFileSystem(root);
    lock.lock();
  }
}

// Counts the bytes of a queued file towards the next write-out of its drive.
void CountForWriteOut(CommitQueue& queue, const TargetWrite& w) {
  queue.unflushed += w.size;
  if (queue.unflushed < kWritebackBytes || w.target.empty()) return;
  queue.unflushed = 0;
  std::lock_guard lock(queue.flushMutex);
  if (!queue.flusher.joinable()) queue.flusher = std::thread(WriteOut, std::ref(queue));
  queue.flushDrive = w.target[0];
  queue.flushChanged.notify_all();
}

}  // namespace

CommitQueue::~CommitQueue() {
  {
    std::lock_guard lock(mutex);
    quit = true;
  }
  changed.notify_all();
  if (worker.joinable()) worker.join();
  {
    std::lock_guard lock(flushMutex);
    flushQuit = true;
  }
  flushChanged.notify_all();
  if (flusher.joinable()) flusher.join();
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

void QueueCommit(CommitQueue& queue, TargetWrite&& w, int recordIndex,
                 std::shared_ptr<QueuedFolder> folder, std::string&& bytes) {
  CountForWriteOut(queue, w);
  QueuedCommit job;
  job.write = std::move(w);
  job.recordIndex = recordIndex;
  job.folder = std::move(folder);
  job.bytesWritten = bytes.empty();
  job.bytes = std::move(bytes);
  Enqueue(queue, std::move(job));
}

std::string TakeBuffer(CommitQueue& queue) {
  std::lock_guard lock(queue.mutex);
  if (queue.spare.empty()) return std::string();
  std::string bytes = std::move(queue.spare.back());
  queue.spare.pop_back();
  bytes.clear();
  return bytes;
}

void QueueFolderMaking(CommitQueue& queue, std::shared_ptr<QueuedFolder> folder) {
  QueuedCommit job;
  job.recordIndex = -1;
  job.folder = std::move(folder);
  job.makesFolder = true;
  Enqueue(queue, std::move(job));
}

void QueueDeletion(CommitQueue& queue, DeletionPlan&& plan, int recordIndex) {
  QueuedCommit job;
  job.isDeletion = true;
  job.deletion = std::move(plan);
  job.recordIndex = recordIndex;
  Enqueue(queue, std::move(job));
}

bool IsQueued(CommitQueue& queue, std::string_view path) {
  std::lock_guard lock(queue.mutex);
  for (const QueuedCommit& job : queue.jobs) {
    if (!job.makesFolder) {
      if (EqualUpperAZ(job.isDeletion ? job.deletion.target : job.write.target, path)) return true;
      continue;
    }
    const std::string& made = job.folder->path;
    if (made.size() > path.size() || (made.size() < path.size() && path[made.size()] != '\\')) {
      continue;
    }
    // Above the path and spelt as in it, the folder resolves as it will once made.
    const std::string_view above = path.substr(0, made.size());
    if (EqualUpperAZ(made, above) && (made.size() == path.size() || made != above)) return true;
  }
  return false;
}

bool RetryFolderBox(const ReceiveSetup& setup, const std::string& folder, IoStatus status,
                    const std::string& target) {
  // Retry only helps when the user can see what is in the way.
  const std::string reason =
      status == kIoOk ? "A file, symbolic link or special file stands where this folder belongs."
                      : IoStatusReason(status);
  std::string text = "Error creating folder: \r" + folder + "\r" + reason +
                     "\r\rRetry or click Cancel to skip this file:\r" + target;
  return ShowMessage(setup.ui, Owner::MainWindow, "", text, "X", "RC", 1) == 1;
}

bool MakeTargetFolderNow(const ReceiveSetup& setup, const std::string& folder,
                         const std::string& target, bool* made) {
  if (made) *made = false;
  for (size_t sep = folder.find('\\', 3);; sep = folder.find('\\', sep + 1)) {
    const std::string part = folder.substr(0, sep);
    for (;;) {
      EntryInfo info;
      IoStatus s = setup.files.Stat(part, &info);
      if (s == kIoOk && (info.attributes & kAttrFolder) && !(info.attributes & kAttrSystem)) break;
      if (s == kIoNotFound && (s = setup.files.MakeFolder(part)) == kIoOk) {
        if (made) *made = sep == std::string::npos;
        break;
      }
      if (!RetryFolderBox(setup, part, s, target)) return false;
    }
    if (sep == std::string::npos) return true;
  }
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
    lock.lock();
    PopJob(queue);
    lock.unlock();
  }
  queue.draining = false;
  lock.lock();
  queue.stalled = false;
}

}  // namespace px
