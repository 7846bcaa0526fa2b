// The received-changes list: every file that Receive wrote or deleted, with its date and time,
// so that the next Send does not send the change back. Two files in the program folder:
//
// "XinList.dat": one line per entry, CR LF, in the order of the changes:
//     SSMMHHDDMMYYYY + full path, a-z upper-cased, trailing blanks removed, at most 256 bytes.
//     (17 February 2003 21:56:03, C:\Docs\a.txt -> "03562117022003C:\DOCS\A.TXT")
// "XinList.num": one line, the number of entries counted while appending, right-aligned in 7.
//
// Lookups read "XinList.num" entries of "XinList.dat" into a hash of their 270-byte keys (14
// digits and the blank-padded path), answering exactly as a linear search would, in constant
// time per query.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/files.h"
#include "platform/local_time.h"

namespace px {

struct Context;

constexpr size_t kReceivedKeyLength = 270;

struct ReceivedChanges {
  bool appendOpen = false;   // "XinList.dat" is open for appending in this run
  int32_t entryCount = 0;    // for "XinList.num"
  std::unique_ptr<File> appendFile;
  bool tableLoaded = false;
  int32_t tableCount = 0;
  std::unordered_set<std::string> table;  // 270-byte keys
};

void AppendReceivedChange(Context& ctx, std::string_view path, const LocalTime& time);
void CloseReceivedChanges(Context& ctx);
bool IsReceivedChange(Context& ctx, std::string_view path, const LocalTime& time);
void ReleaseReceivedChanges(Context& ctx);
void ClearReceivedChanges(Context& ctx);

}  // namespace px
