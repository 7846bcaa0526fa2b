// The check file DATA\px_check.dat of a Transfer Disk: any content reads without harm, every
// line is an entry or named damaged, and an entry written back reads as the same entry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "disks/check_file.h"
#include "support/fuzz_computer.h"

namespace {

// True when two entries agree in data number, size, checksum, seconds, nanoseconds, mode and each
// stamp field from year to second.
bool SameCheck(const px::FileCheck& a, const px::FileCheck& b) {
  return a.dataNumber == b.dataNumber && a.size == b.size && a.checksum == b.checksum &&
         a.seconds == b.seconds && a.nanoseconds == b.nanoseconds && a.mode == b.mode &&
         a.stamp.year == b.stamp.year && a.stamp.month == b.stamp.month &&
         a.stamp.day == b.stamp.day && a.stamp.hour == b.stamp.hour &&
         a.stamp.minute == b.stamp.minute && a.stamp.second == b.stamp.second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace px;
  const std::string_view text = FuzzText(data, size);
  // Runs while start is at most the text's size, so text ending in a newline also yields a final
  // empty line: "a\n" parses "a" and then "".
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    FileCheck file;
    std::string_view folder;
    const char* damage = nullptr;
    const char kind = ParseCheckLine(line, &file, &folder, &damage);
    // Kind 0 marks a line that is not an entry, and exactly then must the parser name a damage.
    FuzzCheck((kind == 0) == (damage != nullptr), "a line is an entry or damaged");
    if (kind == 'F') {
      FuzzCheck(file.dataNumber >= 0 && file.dataNumber < kDataNumberModulus, "data number");
      FuzzCheck(file.size >= 0 && file.mode <= 0777u, "size and bits");
      FuzzCheck(file.nanoseconds >= 0 && file.nanoseconds <= 999999999, "nanoseconds");
      std::string again;
      AppendFileCheckLine(again, file);
      FileCheck reread;
      // The same folder and damage outputs are reused, since only the file entry of the rewritten
      // line is compared.
      FuzzCheck(ParseCheckLine(again, &reread, &folder, &damage) == 'F' && SameCheck(file, reread),
                "an entry written back reads the same");
    } else if (kind == 'D') {
      // The folder must be a view into the line itself, not into a copy.
      FuzzCheck(folder.data() >= line.data() &&
                    folder.data() + folder.size() <= line.data() + line.size(),
                "the folder lies in the line");
    }
  }

  // The whole file as a Receive reads it from the disk in the drive.
  FuzzComputer& pc = TheFuzzComputer();
  std::string host;
  // The fuzz text is written as a host file under drive C's folder, so ReadDiskChecks reads it by
  // drive letter as it would from a real disk.
  FuzzCheck(pc.files->Resolve("C:\\", &host) == kIoOk, "drive C resolves");
  pc.files->MakeFolder("C:\\DATA");
  WriteFuzzFile(host + "/DATA/" + std::string(kCheckFileName), text);
  DiskChecks checks;
  if (ReadDiskChecks(*pc.files, 'C', &checks) == kIoOk && checks.present) {
    for (size_t i = 1; i < checks.fileLines.size(); ++i) {
      // Each packed entry keeps its data number above bit 40; strict increase means no number
      // appears twice, so an entry for number 3 starts at 3 << 40.
      FuzzCheck((checks.fileLines[i - 1] >> 40) < (checks.fileLines[i] >> 40),
                "one entry a data number, in order");
    }
    for (uint64_t at : checks.fileLines) {
      ControlRecord r;
      r.dataNumber = int32_t(at >> 40);
      r.size = -1;  // matches no entry: only the reading back is exercised
      FuzzCheck(FindFileCheck(checks, r) == nullptr, "a record of another size finds nothing");
      // After a lookup either nothing was read back, or what was read belongs to the number asked
      // for.
      FuzzCheck(checks.foundOffset == -1 || checks.found.dataNumber == r.dataNumber,
                "an entry read back is the one its number points to");
    }
    FuzzCheck((checks.damagedLines > 0) == (checks.firstDamage != nullptr), "damage counted");
  }
  return 0;
}
