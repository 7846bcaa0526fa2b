/*
 * Writes and reads back the Receive crash journal. Each ReceiveJournal method builds one tagged
 * line of separated fields and hands it to Append, which first drains the commit queue so that a
 * line never lands ahead of files queued before it. ReadJournal replays the lines in order through
 * ApplyLine onto a JournalState; each line is applied to a copy that replaces the state only when
 * the line parses, so a bad line ends the reading with the last good state. FormatSplit and
 * Cursor::Split must list a split's fields in the same order.
 */
#include "receive/receive_journal.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "core/messages.h"
#include "core/text.h"
#include "receive/receive_setup.h"

namespace px {
namespace {

constexpr char kSep = kJournalSeparator;

// Each field is preceded by the separator, so a line is its tag followed by its fields, and an
// empty value still keeps its place.
void Field(std::string& line, std::string_view value) {
  line += kSep;
  line += value;
}
void Field(std::string& line, int64_t value) { Field(line, std::to_string(value)); }

void Fields(std::string& line, const FolderContext& f) {
  Field(line, f.currentFolder);
  Field(line, std::string_view(&f.currentDrive, 1));
  Field(line, f.folderKept ? 1 : 0);
  Field(line, std::string_view(&f.folderAnswer, 1));
}

std::string FormatSplit(const PendingSplit& s) {
  std::string line;
  Field(line, s.dataNumber);
  Field(line, s.key);
  Field(line, s.lastDisk);
  Fields(line, s.folder);
  Field(line, s.write.target);
  Field(line, s.write.hostTarget);
  Field(line, s.write.temp);
  Field(line, s.write.written);
  Field(line, s.write.size);
  const LocalTime& t = s.write.time;
  // Six numeric fields in this order, which Cursor::Split reads back, checking the year against
  // 0..INT16_MAX and the others against 0..INT8_MAX.
  for (int v : {int(t.year), int(t.month), int(t.day), int(t.hour), int(t.minute), int(t.second)}) {
    Field(line, v);
  }
  Field(line, s.write.keepBits);
  return line;
}

// Fields of one line after its tag; parse failures make `ok` false.
struct Cursor {
  std::vector<std::string_view> fields;
  size_t next = 0;
  bool ok = true;

  // Reading past the last field clears ok and yields empty text, so a short line fails without
  // indexing out of range.
  std::string_view Text() {
    if (next >= fields.size()) {
      ok = false;
      return {};
    }
    return fields[next++];
  }
  int64_t Number() {
    std::string_view t = Text();
    int64_t v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // An empty field, trailing text (as in "12x") or a figure beyond int64 clears ok; callers
    // judge by ok, not by the value returned.
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) ok = false;
    return v;
  }
  // A count, a disk number or a record's index: within [lowest, highest], which are inside the
  // int32 range, so that a damaged line cannot wrap into a negative figure.
  int32_t Int(int64_t lowest, int64_t highest = INT32_MAX) {
    const int64_t v = Number();
    if (v < lowest || v > highest) ok = false;
    // An out-of-range value gives 0, and once ok is false every later Int gives 0 as well.
    return ok ? int32_t(v) : 0;
  }
  // A record's index: -1 for "none" only where `none` allows it; the one after it is an int too.
  int32_t Index(bool none = false) { return Int(none ? -1 : 0, INT32_MAX - 1); }
  char Char() {
    std::string_view t = Text();
    if (t.size() != 1) ok = false;
    return t.empty() ? ' ' : t[0];
  }
  FolderContext Folder() {
    FolderContext f;
    f.currentFolder = std::string(Text());
    f.currentDrive = Char();
    f.folderKept = Number() != 0;
    f.folderAnswer = Char();
    return f;
  }
  PendingSplit Split() {
    PendingSplit s;
    s.dataNumber = Int(INT32_MIN);
    s.key = std::string(Text());
    s.lastDisk = Int(0);
    s.folder = Folder();
    s.write.target = std::string(Text());
    s.write.hostTarget = std::string(Text());
    s.write.temp = std::string(Text());
    s.write.written = Number();
    s.write.size = Number();
    LocalTime& t = s.write.time;
    t.year = int16_t(Int(0, INT16_MAX));
    t.month = int8_t(Int(0, INT8_MAX));
    t.day = int8_t(Int(0, INT8_MAX));
    t.hour = int8_t(Int(0, INT8_MAX));
    t.minute = int8_t(Int(0, INT8_MAX));
    t.second = int8_t(Int(0, INT8_MAX));
    s.write.keepBits = Number();
    return s;
  }
};

void EraseSplit(std::vector<PendingSplit>& splits, int32_t dataNumber) {
  std::erase_if(splits, [&](const PendingSplit& s) { return s.dataNumber == dataNumber; });
}

// A split that ended stays known until its disk is done, so that a disk read again after a
// crash finds its continuation and the folder that comes back with it.
void EndSplit(JournalState* st, int32_t dataNumber) {
  for (PendingSplit& s : st->splits) {
    // Only a split not yet ended takes the current disk as its last, so a repeated X line for the
    // same number keeps the first disk.
    if (s.dataNumber == dataNumber && !s.ended) {
      s.ended = true;
      s.lastDisk = st->disk;
    }
  }
}

// Applies one line to the state; false when it does not parse.
bool ApplyLine(std::string_view line, JournalState* st) {
  Cursor c;
  size_t start = 0;
  for (;;) {
    size_t sep = line.find(kSep, start);
    // Two adjacent separators give an empty field, and the text after the last separator is always
    // a field.
    c.fields.push_back(line.substr(start, sep == std::string_view::npos ? sep : sep - start));
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  std::string_view tag = c.Text();
  auto markDone = [&](int64_t index) {
    // done counts records, one past the highest index: index 4 gives done = 5, while the -1 of an
    // X line leaves done alone.
    if (index >= 0) st->done = int(index) + 1;
  };
  if (tag == "B") {
    st->found = true;
    st->count = c.Int(INT32_MIN);
  } else if (tag == "D") {
    st->disk = c.Int(0);
    st->count = c.Int(INT32_MIN);
    st->skipped = c.Int(0);
    st->controlSize = c.Number();
    st->controlTime = c.Number();
    st->folder = c.Folder();
    // The disk's starting count and folder are kept apart so that a disk read again can restore
    // them; done restarts at 0, and splits ended on earlier disks are forgotten.
    st->diskStartCount = st->count;
    st->diskStartFolder = st->folder;
    st->done = 0;
    st->committed = false;
    std::erase_if(st->splits, [](const PendingSplit& s) { return s.ended; });
  } else if (tag == "K") {
    markDone(c.Index());
  } else if (tag == "S") {
    int64_t index = c.Index();
    PendingSplit split = c.Split();
    if (!c.ok) return false;
    markDone(index);
    EraseSplit(st->splits, split.dataNumber);
    st->splits.push_back(std::move(split));
  } else if (tag == "X") {
    int64_t index = c.Index(true);
    int32_t dataNumber = c.Int(INT32_MIN);
    if (!c.ok) return false;
    markDone(index);
    EndSplit(st, dataNumber);
  } else if (tag == "R") {
    int64_t index = c.Index();
    std::string folder(c.Text());
    if (!c.ok) return false;
    markDone(index);
    st->folderRemovals.push_back(std::move(folder));
  } else if (tag == "C") {
    int disk = c.Int(0);
    st->count = c.Int(INT32_MIN);
    st->folder = c.Folder();
    // A C line must name the disk of the latest D line; a C line for any other disk stops the
    // reading.
    if (!c.ok || disk != st->disk) return false;
    st->committed = true;
  } else {
    return false;
  }
  // Any line before the B line fails here, so a journal is read only if it begins with B.
  return c.ok && st->found;
}

}  // namespace

JournalState ReadJournal(const ReceiveSetup& setup) {
  JournalState st;
  std::string data;
  if (ReadWholeFile(setup.files, JoinPath(setup.programFolder, kJournalName), &data) != kIoOk)
    return st;
  std::string_view rest(data);
  // Only LF-terminated lines are applied; text after the last LF, as a killed write leaves it, is
  // ignored.
  for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
    JournalState next = st;
    if (!ApplyLine(rest.substr(0, end), &next)) break;
    st = std::move(next);
  }
  return st;
}

ReceiveJournal::ReceiveJournal(const ReceiveSetup& setup, std::vector<std::string>* leftOut)
    : file_(setup.files, setup.ui, JoinPath(setup.programFolder, kJournalName)),
      queue_(setup, file_) {
  queue_.leftOut = leftOut;
}

void ReceiveJournal::Append(const std::string& line) {
  DrainCommits(queue_);
  file_.Append(line);
}

void ReceiveJournal::QueueCommit(TargetWrite&& w, int recordIndex,
                                 std::shared_ptr<QueuedFolder> folder, std::string&& bytes) {
  px::QueueCommit(queue_, std::move(w), recordIndex, std::move(folder), std::move(bytes));
}

void ReceiveJournal::Begin(int32_t count) {
  std::string line = "B";
  Field(line, count);
  Append(line);
}

void ReceiveJournal::DiskBegun(const ReceiveRun& run, int64_t controlSize, int64_t controlTime) {
  std::string line = "D";
  Field(line, run.diskNumber);
  Field(line, run.myFileCount);
  Field(line, run.skippedDisks);
  Field(line, controlSize);
  Field(line, controlTime);
  Fields(line, run.folder);
  Append(line);
}

void ReceiveJournal::RecordDone(int index) {
  // Drains first, as Append does, because file_.RecordDone does not drain on its own.
  DrainCommits(queue_);
  file_.RecordDone(index);
}

void ReceiveJournal::SplitNow(int index, const PendingSplit& split) {
  std::string line = "S";
  Field(line, index);
  // FormatSplit starts with a separator, so the split's fields follow the index directly.
  Append(line + FormatSplit(split));
}

void ReceiveJournal::SplitEnded(int index, int32_t dataNumber) {
  std::string line = "X";
  Field(line, index);
  Field(line, dataNumber);
  Append(line);
}

void ReceiveJournal::FolderQueued(int index, const std::string& folder) {
  std::string line = "R";
  Field(line, index);
  Field(line, folder);
  Append(line);
}

void ReceiveJournal::Committing(const ReceiveRun& run) {
  std::string line = "C";
  Field(line, run.diskNumber);
  Field(line, run.myFileCount);
  Fields(line, run.folder);
  Append(line);
}

void ReceiveJournal::Finish() {
  // Draining first lets the queue's thread finish its writes to the file before the file is
  // removed.
  DrainCommits(queue_);
  file_.Remove();
}

}  // namespace px
