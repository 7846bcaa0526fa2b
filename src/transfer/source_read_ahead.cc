#include "transfer/source_read_ahead.h"

#include <chrono>
#include <memory>

#include "core/text.h"
#include "core/text_io.h"
#include "lists/item_line.h"
#include "platform/files.h"
#include "platform/host_files.h"

namespace px {

namespace {

// How far the hints run ahead of the copying: enough reads in flight to keep a disk busy, few
// enough that what they bring in is still in the cache when the copying gets there.
constexpr int64_t kFilesAhead = 64;
// Larger files are read in large blocks, which the kernel reads ahead of by itself.
constexpr int64_t kLargestHinted = 1 << 20;
// While the files are found in the cache, only one in this many is looked at: a tree read
// shortly before (the usual case of a small Send) costs the thread few calls.
constexpr int64_t kCachedSample = 16;
// Found in the cache this many times in a row: a read that must not wait may still find a file
// that the disk returned at once, so one such find does not yet say the tree is cached.
constexpr int kCachedInRow = 4;

}  // namespace

SourceReadAhead::SourceReadAhead(const std::string& listPath, const DriveMap& drives,
                                 const Environment& env)
    : thread_([this, listPath, drives, env] { Run(listPath, drives, env); }) {}

SourceReadAhead::~SourceReadAhead() {
  stop_.store(true, std::memory_order_relaxed);
  thread_.join();
}

void SourceReadAhead::Run(const std::string& listPath, const DriveMap& drives,
                          const Environment& env) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(drives, env);
  std::unique_ptr<File> list;
  if (files->Open(listPath, OpenMode::Read, &list) != kIoOk) return;
  LineReader reader(*list);
  // The folder of the last folder line, held open from its first hinted file on, so that a hint
  // costs a lookup of the name alone.
  HeldFolder folder;
  std::string path;
  int64_t fileLines = 0;  // the file lines to be sent, counted as the copying counts them
  int cachedInRow = 0;    // the last files looked at were in the cache
  std::string_view line;
  while (!stop_.load(std::memory_order_relaxed) && reader.Next(&line) == kIoOk) {
    if (TrimRight(line).empty()) continue;
    const ItemLine item = ParseItemLine(line);
    if (UpperAZ(item.kind) == UpperAZ(kFolderKind)) {
      folder = HeldFolder();
      if (files->Resolve(std::string(TrimRight(item.text)), &folder.host) != kIoOk) {
        folder.host.clear();
      }
      continue;
    }
    if (item.sendMark != kSendMark || (item.kind != kCreatedMark && item.kind != kUpdatedMark)) {
      continue;
    }
    const int64_t index = fileLines++;
    int64_t size = 0;
    const std::string_view name = TrimRight(item.Name());
    if (folder.host.empty() || !ParseItemSize(line, &size) || size > kLargestHinted ||
        name.empty() || name.find('/') != std::string_view::npos ||
        (cachedInRow >= kCachedInRow && index % kCachedSample != 0)) {
      continue;
    }
    while (index >= done_.load(std::memory_order_relaxed) + kFilesAhead) {
      if (stop_.load(std::memory_order_relaxed)) return;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    Folder* held = FileOfHeldFolder(*files, folder, name, &path);
    const bool cached = held ? held->ReadAhead(path.c_str()) : ReadAheadHostFile(path);
    cachedInRow = cached ? cachedInRow + 1 : 0;
  }
}

}  // namespace px
