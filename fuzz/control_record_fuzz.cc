// One control record of a Transfer Disk: any line parses or is named damaged, and the fields of
// a whole record lie inside the line and in their ranges.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "disks/layout.h"
#include "support/fuzz_check.h"

namespace {

bool Inside(std::string_view part, std::string_view line) {
  return part.empty() ||
         (part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  ControlRecord rec;
  if (ParseControlRecord(line, &rec) != nullptr) return 0;
  FuzzCheck(line.size() <= kMaxRecordLength);
  for (std::string_view part : {rec.body, rec.folderPath, rec.name, rec.splitKey, rec.recipients}) {
    FuzzCheck(Inside(part, line));
  }
  FuzzCheck(rec.recipientsOffset + rec.recipients.size() < line.size());
  FuzzCheck(line[rec.recipientsOffset - 1] == '*' &&
            line[rec.recipientsOffset + rec.recipients.size()] == '*');
  if (rec.kind == RecordKind::Created || rec.kind == RecordKind::Updated) {
    FuzzCheck(rec.dataNumber >= 0 && rec.dataNumber < kDataNumberModulus);
    FuzzCheck(rec.pieceBytes >= 0 && rec.pieceBytes <= 999999999999);
    FuzzCheck(!rec.name.empty() && rec.size >= 0);
  }
  if (rec.kind == RecordKind::Folder) FuzzCheck(!rec.folderPath.empty());
  return 0;
}
