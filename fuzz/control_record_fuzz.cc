// One control record of a Transfer Disk: any line parses or is named damaged, and the fields of
// a whole record lie inside the line and in their ranges. The same input as an item line: it
// cuts into columns that build the line again, and a size and time read from it are read back
// the same after they are written into it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"
#include "disks/layout.h"
#include "support/fuzz_check.h"

namespace {

bool Inside(std::string_view part, std::string_view line) {
  return part.empty() ||
         (part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size());
}

void CheckItemLine(std::string_view line) {
  using namespace px;
  const ItemLine item = ParseItemLine(line);
  FuzzCheck(Inside(item.text, line) && Inside(item.Name(), line));
  if (line.size() > kItemTextColumn && line[kItemTextColumn - 1] == ' ') {
    std::string built;
    AppendItemLine(built, item);
    // The blank after the kind is written even when the text is empty, as the review always
    // wrote it, so the two lines agree up to their trailing blanks.
    FuzzCheck(TrimRight(built) == TrimRight(line));
  }
  int64_t size = 0;
  LocalTime time;
  if (!ParseItemSize(line, &size) || !ParseItemTime(line, &time)) return;
  std::string again(line);
  SetItemSizeAndTime(again, size, time);
  int64_t size2 = -1;
  LocalTime time2;
  FuzzCheck(ParseItemSize(again, &size2) && ParseItemTime(again, &time2));
  FuzzCheck(size2 == size && time2.year == time.year && time2.month == time.month &&
            time2.day == time.day && time2.hour == time.hour && time2.minute == time.minute &&
            time2.second == time.second);
  FuzzCheck(again.substr(kItemNameColumn - 1) == line.substr(kItemNameColumn - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  CheckItemLine(line);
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
