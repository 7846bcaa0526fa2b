// Reading ahead of the copying of a Send: a second thread goes through the copy list a few files
// ahead of the copying and asks the kernel to read each small source file into its cache, so the
// disk has many reads in flight while the copying waits for one file at a time. A source tree
// that is not in the cache (after the scan has read its folders, not its files) is read several
// times faster so. Only a hint: a file the thread cannot find or open is passed over, and what
// the copying reads and sends is not changed by it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/drives.h"
#include "platform/environment.h"

namespace px {

class SourceReadAhead {
 public:
  // `listPath`: the copy list as a host path, read afresh by the thread on its own file system
  // over `drives`, so it shares nothing with the copying.
  SourceReadAhead(const std::string& listPath, const DriveMap& drives, const Environment& env);
  SourceReadAhead(const SourceReadAhead&) = delete;
  SourceReadAhead& operator=(const SourceReadAhead&) = delete;
  ~SourceReadAhead();  // stops the thread

  // The copying is done with one more file line of the list (created or updated, to be sent).
  void FileDone() { done_.fetch_add(1, std::memory_order_relaxed); }

 private:
  void Run(const std::string& listPath, const DriveMap& drives, const Environment& env);

  std::atomic<int64_t> done_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace px
