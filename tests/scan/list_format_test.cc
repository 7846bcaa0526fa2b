// The file-list format: written and read back, a corrupt byte, every truncation, a failing writer.
#include "scan/list_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "scan/database_sets.h"
#include "scan/drive_scan.h"
#include "scan/lister.h"
#include "support/faulty_files.h"
#include "support/scan_setup.h"
#include "support/test_computer.h"

namespace px {
namespace {

struct Entry {
  std::string folder;
  std::string line;  // "" for a folder's header
  bool operator==(const Entry&) const = default;
};

struct Read {
  std::vector<Entry> entries;
  ListDamage damage = ListDamage::None;
  int64_t damageLine = 0;
};

struct ListFormatTest : ::testing::Test {
  TestComputer pc;
  std::string path = pc.Path("FILELIST.C");

  Read ReadBack(const std::string& text) {
    WriteTestFile(path, text);
    FileListReader reader;
    Read r;
    EXPECT_EQ(kIoOk, reader.Open(*pc.ctx.files, path));
    while (reader.NextFolder()) {
      r.entries.push_back({std::string(reader.folder()), ""});
      while (reader.NextFile())
        r.entries.push_back({std::string(reader.folder()), std::string(reader.line())});
    }
    EXPECT_EQ(kIoOk, reader.status());
    r.damage = reader.damage();
    r.damageLine = reader.lineNumber();
    return r;
  }
};

// Three folders, files with every column exercised.
std::string SampleList(std::vector<Entry>* entries) {
  struct File {
    int64_t size;
    LocalTime time;
    const char* name;
  };
  struct Folder {
    const char* path;
    std::vector<File> files;
  } folders[] = {
      {"C:", {{700, MakeLocalTime(2003, 3, 7, 9, 5, 2), "LETTER.DOC"}}},
      {"C:\\A",
       {{0, MakeLocalTime(1999, 12, 31, 23, 59, 59), "a b.txt"},
        {kMaxListedSize, MakeLocalTime(2070, 1, 1, 0, 0, 0), "Big"}}},
      {"C:\\A\\Empty", {}},
  };
  std::string text, line;
  for (const Folder& f : folders) {
    line.clear();
    AppendFolderHeader(line, int64_t(f.files.size()), f.path);
    text += line + "\r\n";
    entries->push_back({f.path, ""});
    for (const File& file : f.files) {
      line.clear();
      AppendFileLine(line, file.size, file.time, file.name);
      text += line + "\r\n";
      entries->push_back({f.path, line});
    }
  }
  return text;
}

TEST_F(ListFormatTest, WrittenListsReadBackWithTheirNamesAndTimes) {
  std::vector<Entry> written;
  std::string text = SampleList(&written);
  EXPECT_EQ(text.substr(0, 55), ":      1 C:\r\n        700  3-07-03  9:05:02 LETTER.DOC\r\n");
  Read r = ReadBack(text);
  EXPECT_EQ(r.damage, ListDamage::None);
  EXPECT_EQ(r.entries, written);
  EXPECT_EQ(FileLineName(written[3].line), "a b.txt");
  LocalTime t = FileLineTime(written[3].line);
  EXPECT_EQ(t.year, 1999);
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(FileLineTime(written[4].line).year, 2070);  // 70 is still this century
  EXPECT_EQ(written[4].line.substr(0, 11), "99999999999");
  // A lone LF ends a line as well (a list edited elsewhere).
  std::string lf = text;
  for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  EXPECT_EQ(ReadBack(lf).entries, written);
}

TEST_F(ListFormatTest, DamageIsFoundWhereItIs) {
  const struct Case {
    const char* text;
    ListDamage damage;
    int64_t line;
  } cases[] = {
      {"", ListDamage::EndsEarly, 1},
      {":      2 C:\r\n          1  1-01-20  0:00:00 a\r\n", ListDamage::EndsEarly, 3},
      {":      1 C:\r\n:      0 C:\\A\r\n", ListDamage::BadLine, 2},
      {":      0 C:\r\nnot a header\r\n", ListDamage::BadLine, 2},
      {":      x C:\r\n", ListDamage::BadLine, 1},
      {":      0 C:\\B\r\n:      0 C:\\A\r\n", ListDamage::OutOfOrder, 2},
      {":      0 C:\r\n:      0 C:\r\n", ListDamage::OutOfOrder, 2},
      {":      0 C:\r\n:      0 C:\\A", ListDamage::EndsEarly, 2},  // no line end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Read r = ReadBack(c.text);
    EXPECT_EQ(r.damage, c.damage);
    EXPECT_EQ(r.damageLine, c.line);
  }
}

// What a damaged list gives is a prefix of what it held, or damage is reported: never an entry
// that was not written, never a file line of the wrong shape.
TEST_F(ListFormatTest, EveryTruncationReadsAPrefixAndOnlyAFolderBoundaryReadsClean) {
  std::vector<Entry> written;
  std::string text = SampleList(&written);
  std::vector<size_t> boundaries = {0};  // ends of complete folders
  for (size_t p = 0, q; (q = text.find("\r\n", p)) != std::string::npos; p = q + 2) {
    bool nextIsHeader = q + 2 == text.size() || text[q + 2] == ':';
    if (nextIsHeader) boundaries.push_back(q + 2);
  }
  for (size_t length = 0; length <= text.size(); ++length) {
    SCOPED_TRACE(length);
    Read r = ReadBack(text.substr(0, length));
    ASSERT_LE(r.entries.size(), written.size());
    for (size_t i = 0; i < r.entries.size(); ++i) EXPECT_EQ(r.entries[i], written[i]);
    bool boundary =
        length > 0 && std::find(boundaries.begin(), boundaries.end(), length) != boundaries.end();
    EXPECT_EQ(r.damage == ListDamage::None, boundary);
  }
}

TEST_F(ListFormatTest, OneCorruptByteIsReadAsItStandsOrReportedAsDamage) {
  std::vector<Entry> written;
  const std::string text = SampleList(&written);
  for (size_t at = 0; at < text.size(); ++at) {
    for (char bad : {'x', ':', '\n', ' ', '0'}) {
      if (text[at] == bad) continue;
      std::string corrupt = text;
      corrupt[at] = bad;
      SCOPED_TRACE(std::to_string(at) + " -> " + std::string(1, bad));
      Read r = ReadBack(corrupt);
      for (const Entry& e : r.entries) EXPECT_TRUE(e.line.empty() || IsFileLine(e.line)) << e.line;
      if (r.damage != ListDamage::None) continue;
      // Read clean: the same entries, one byte of a path, name, size or time different.
      ASSERT_EQ(r.entries.size(), written.size());
      size_t differences = 0;
      for (size_t i = 0; i < written.size(); ++i) differences += r.entries[i] != written[i];
      EXPECT_LE(differences, 3u);  // a folder path shows in its header and its files
    }
  }
}

// The scan's writer failing after any number of bytes: the program ends with the fatal message,
// and nothing of the half-made scan is ever used.
TEST(ListWriter, AWriteFailingAfterAnyNumberOfBytesMovesNoGeneration) {
  TestComputer pc;
  std::string c = pc.BindDrive('C');
  for (int i = 0; i < 40; ++i)
    WriteTestFile(c + "/Folder" + std::to_string(i % 4) + "/f" + std::to_string(i), "x");
  ScanSourceDrives(ScanSetupOf(pc.ctx), "C", pc.ctx.programFolder, kListCapBytes);
  const std::string list = ReadTestFile(pc.ctx.programFolder + "/FILELIST.C");
  const std::string stamps = ReadTestFile(pc.ctx.programFolder + "/PX_DATABASE.dat");
  for (int64_t bytes :
       {int64_t(0), int64_t(1), int64_t(13), int64_t(list.size() / 2), int64_t(list.size() - 1)}) {
    SCOPED_TRACE(bytes);
    FaultyFileSystem faulty(pc.files.get());
    faulty.FailAfterBytes(FileCall::Write, bytes, kIoDiskFull, "TEMPLIST.C");
    pc.ctx.files = &faulty;
    pc.desktop.ExpectContaining("The error below occurred while writing to file:", Answer::Ok);
    EXPECT_THROW(ScanSourceDrives(ScanSetupOf(pc.ctx), "C", pc.ctx.programFolder, kListCapBytes),
                 ProgramExit);
    pc.ctx.files = pc.files.get();
    FinishDatabaseRotation(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder);  // the next start
    EXPECT_EQ(ReadTestFile(pc.ctx.programFolder + "/FILELIST.C"), list);
    EXPECT_FALSE(TestFileExists(pc.ctx.programFolder + "/FILELIST.C-1"));
    EXPECT_FALSE(TestFileExists(pc.ctx.programFolder + "/TEMPLIST.C"));
    EXPECT_EQ(ReadTestFile(pc.ctx.programFolder + "/PX_DATABASE.dat"), stamps);
  }
}

}  // namespace
}  // namespace px
