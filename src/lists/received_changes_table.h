// The received-changes list of a run (lists/received_changes.h reads and writes it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/files.h"

namespace px {

constexpr size_t kReceivedKeyLength = 270;

struct ReceivedChanges {
  bool appendOpen = false;  // "XinList.dat" is open for appending in this run
  int32_t entryCount = 0;   // for "XinList.num"
  std::unique_ptr<File> appendFile;
  int64_t appendOffset = 0;         // where the next entry goes (a failed write is redone there)
  bool appendPositioned = false;    // the file's position is appendOffset: no seek needed
  std::unique_ptr<File> kindsFile;  // "PX_RECEIVED.dat", open for appending with the list
  bool tableLoaded = false;         // once loaded, each entry appended is added too
  int32_t tableCount = 0;
  std::unordered_set<std::string> table;  // 270-byte keys
  std::string scratch;                    // the entry or key being built, reused
};

}  // namespace px
