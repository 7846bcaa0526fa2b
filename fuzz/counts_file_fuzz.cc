// The counts file px_nfiles.dat: any content reads, whole fields as they are, and what a Send or
// a Receive writes from it is 265 bytes with the entries above the group size 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "disks/layout.h"
#include "support/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const DiskSetCounts counts = DecodeDiskSetCounts(bytes);
  const std::string again = EncodeDiskSetCounts(counts);
  FuzzCheck(again.size() == kCountsFileSize);
  // Every whole field is written back as it was read.
  size_t whole = size >= 9 ? 9 + (size - 9) / 4 * 4 : (size >= 5 ? 5 : (size >= 1 ? 1 : 0));
  if (whole > kCountsFileSize) whole = kCountsFileSize;
  FuzzCheck(again.compare(0, whole, bytes, 0, whole) == 0);

  WorkGroupTable group;
  for (int id = 1; id <= kMaxComputers; ++id) group.computerStatus[id] = size > 0 ? data[0] & 1 : 0;
  const int id = size > 0 ? data[size - 1] % 40 : 1;
  const DiskSetCounts sent = CountsAfterSend(counts, id, group, int32_t(size), int32_t(size * 7));
  FuzzCheck(sent.lastDataNumber >= 0 && sent.lastDataNumber < kDataNumberModulus);
  for (int i = kWorkGroupSize; i < kCountsEntries; ++i) FuzzCheck(sent.pendingRecords[i] == 0);
  const DiskSetCounts received = CountsAfterReceive(counts, id);
  if (id >= 1 && id <= kWorkGroupSize) FuzzCheck(received.pendingRecords[id - 1] == 0);
  return 0;
}
