#include "scan/database_sets.h"

#include <memory>

#include "core/context.h"
#include "core/messages.h"
#include "core/text.h"
#include "core/text_io.h"

namespace px {

namespace {

constexpr char kDatabaseFile[] = "PX_DATABASE.dat";

// Reads up to `count` lines of the stamp file as 19-character texts; a line that cannot be read
// stays blank and ends the reading. With OpenMode::ReadWrite a missing file is created empty and
// a failure to do so ends the program; with OpenMode::Read a file that cannot be opened counts as
// blank lines (the stamp that follows rewrites it whole).
void ReadStampLines(Context& ctx, const std::string& path, OpenMode mode, std::string* lines,
                    int count) {
  for (int i = 0; i < count; ++i) lines[i].assign(kStampLength, ' ');
  std::unique_ptr<File> file;
  IoStatus st = ctx.files->Open(path, mode, &file);
  if (st != kIoOk && mode == OpenMode::Read) return;
  if (st != kIoOk) FatalFileError(ctx.ui, 'W', st, path);
  LineReader reader(*file, 512);
  for (int i = 0; i < count; ++i) {
    std::string_view line;
    if (reader.Next(&line) != kIoOk) break;
    lines[i] = PadRight(line, kStampLength);
  }
  file->Close();
}

bool IsBlank(std::string_view s) { return TrimRight(s).empty(); }

}  // namespace

std::string FormatDatabaseStamp(const LocalTime& t) {
  // The usual 12-hour clock: midnight is 12 AM, noon 12 PM.
  int hour = t.hour % 12;
  if (hour == 0) hour = 12;
  std::string out;
  out.reserve(kStampLength);
  AppendRightAligned(out, t.month, 2);
  out += '/';
  AppendZeroPadded(out, t.day, 2);
  out += '/';
  AppendZeroPadded(out, t.year, 4);
  out += ' ';
  AppendRightAligned(out, hour, 2);
  out += ':';
  AppendZeroPadded(out, t.minute, 2);
  out += ' ';
  out += t.hour < 12 ? 'A' : 'P';
  out += 'M';
  return out;
}

void StampDatabaseSets(Context& ctx, const std::string& programFolder) {
  std::string stamp = FormatDatabaseStamp(CurrentLocalTime());
  std::string path = JoinPath(programFolder, kDatabaseFile);
  std::string old[2];
  ReadStampLines(ctx, path, OpenMode::Read, old, 2);
  std::string text;
  for (const std::string* line : {&stamp, &old[0], &old[1]}) {
    text += *line;
    text += "\r\n";
  }
  // Written whole through a temporary file, so that a crash leaves the old labels or the new.
  IoStatus st = ctx.files->WriteFileAtomically(path, text);
  if (st != kIoOk) FatalFileError(ctx.ui, 'W', st, path);
}

DatabaseSetChoices ReadDatabaseSetChoices(Context& ctx) {
  DatabaseSetChoices choices;
  ReadStampLines(ctx, ProgramFile(ctx, kDatabaseFile), OpenMode::ReadWrite, choices.labels.data(),
                 3);
  for (int n = 0; n < 3; ++n) choices.enabled[n] = !IsBlank(choices.labels[n]);
  choices.selected = ctx.currentDatabaseSet;
  return choices;
}

void ChooseDatabaseSet(Context& ctx, const DatabaseSetChoices& choices, int n) {
  if (n >= 1 && n <= 3 && choices.enabled[n - 1]) ctx.currentDatabaseSet = n;
}

}  // namespace px
