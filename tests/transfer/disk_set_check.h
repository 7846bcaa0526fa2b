// Reads a set of Transfer Disks back as a Receive would, for checking what a Send wrote: the
// records of every disk in order, every line one whole record, and the pieces of every file
// joined in disk order.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "disks/layout.h"
#include "support/test_computer.h"

namespace px {

struct SetFile {
  std::string name;   // file name from the record
  std::string bytes;  // the pieces joined
  int64_t size = 0;   // from the record
  int32_t dataNumber = 0;
  int pieces = 0;      // piece records before the file record
  std::string record;  // the file record itself
};

struct DiskSetContents {
  std::vector<std::string> lines;  // every record line of every disk, in order
  int recordsWithoutPiece = 0;     // the lines that count
  std::vector<SetFile> files;      // in the order their file records come
  std::vector<int64_t> pieceSizes;
  int placeholders = 0;
  int unfinishedPieces = 0;  // pieces whose file record never came
};

// `disks[n]` is the host folder of disk n (index 0 unused). Every line must parse, and every
// control file must end with a whole line.
inline DiskSetContents ReadDiskSet(const std::vector<std::string>& disks) {
  DiskSetContents set;
  std::map<int32_t, SetFile> open;  // data number -> pieces so far
  for (size_t n = 1; n < disks.size(); ++n) {
    const std::string control = disks[n] + "/" + ControlFileName(int(n));
    if (!TestFileExists(control)) continue;
    const std::string text = ReadTestFile(control);
    EXPECT_TRUE(text.empty() || (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n"))
        << control << " ends inside a line";
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 2;
      set.lines.push_back(line);
      ControlRecord rec;
      const char* problem = ParseControlRecord(line, &rec);
      EXPECT_EQ(nullptr, problem) << "disk " << n << ": " << line;
      if (problem) continue;
      if (!rec.isPiece) ++set.recordsWithoutPiece;
      if (rec.kind == RecordKind::Placeholder) ++set.placeholders;
      if (rec.kind != RecordKind::Created && rec.kind != RecordKind::Updated) continue;
      SetFile& file = open[rec.dataNumber];
      file.name = std::string(rec.name);
      file.dataNumber = rec.dataNumber;
      file.size = rec.size;
      const std::string dataPath = disks[n] + "/DATA/" + DataFileName(rec.dataNumber);
      if (rec.isPiece) {
        set.pieceSizes.push_back(rec.pieceBytes);
        EXPECT_EQ(0, rec.pieceBytes % 16384) << line;
        if (rec.pieceBytes > 0) {
          const std::string data = ReadTestFile(dataPath);
          EXPECT_GE(int64_t(data.size()), rec.pieceBytes) << dataPath;
          file.bytes += data.substr(0, size_t(rec.pieceBytes));
        }
        ++file.pieces;
        continue;
      }
      const std::string data = ReadTestFile(dataPath);
      const int64_t rest = rec.size - int64_t(file.bytes.size());
      EXPECT_GE(int64_t(data.size()), rest) << dataPath;
      file.bytes += data.substr(0, size_t(rest));
      file.record = line;
      set.files.push_back(file);
      open.erase(rec.dataNumber);
    }
  }
  set.unfinishedPieces = int(open.size());
  return set;
}

}  // namespace px
