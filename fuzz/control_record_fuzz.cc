// One control record of a Transfer Disk: any line parses or is named damaged, and the fields of
// a whole record lie inside the line and in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "disks/layout.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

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
  Check(line.size() <= kMaxRecordLength);
  for (std::string_view part : {rec.body, rec.folderPath, rec.name, rec.splitKey, rec.recipients}) {
    Check(Inside(part, line));
  }
  Check(rec.recipientsOffset + rec.recipients.size() < line.size());
  Check(line[rec.recipientsOffset - 1] == '*' &&
        line[rec.recipientsOffset + rec.recipients.size()] == '*');
  if (rec.kind == RecordKind::Created || rec.kind == RecordKind::Updated) {
    Check(rec.dataNumber >= 0 && rec.dataNumber < kDataNumberModulus);
    Check(rec.pieceBytes >= 0 && rec.pieceBytes <= 999999999999);
    Check(!rec.name.empty() && rec.size >= 0);
  }
  if (rec.kind == RecordKind::Folder) Check(!rec.folderPath.empty());
  return 0;
}
