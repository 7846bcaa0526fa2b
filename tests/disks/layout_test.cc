/*
 * Tests the byte layout of transfer-disk data, from building records to parsing them back.
 * Recipient lists are built from a WorkGroupTable. Control-file records are made by the Append
 * functions and read back by ParseControlRecord. The fixed-size counts block is encoded and
 * decoded, and its fields are updated after a send or a receive. The checks include exact bytes,
 * round trips, strict rejection of truncated or malformed records and saturation or wrapping of
 * counters.
 */
#include "disks/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text.h"

namespace px {
namespace {

// Builds a table in which each listed id has an assigned slot and every other slot is left at its
// default.
WorkGroupTable GroupOf(std::initializer_list<int> members) {
  WorkGroupTable table;
  for (int id : members) table.computerStatus[id] = kSlotAssigned;
  return table;
}

// Builds a list line: a space, a plus sign, the kind mark, a space, then the size, date, time and
// name text.
std::string Item(char kind, std::string_view fileLine) {
  return std::string(" +") + kind + " " + std::string(fileLine);
}

// Slots 1, 2 and 3 in use, computer 1 sends LETTER.DOC (700 bytes, 7 March 2003 9:05:02) from
// C:\LETTERS as data number 42.
TEST(LayoutTest, WorkedExampleByteForByte) {
  const WorkGroupTable group = GroupOf({1, 2, 3});
  const std::string recipients = RecipientList(group, 1);
  // Sender 1 is left out, and the other group members 2 and 3 appear between stars.
  EXPECT_EQ("*23*", recipients);

  std::string folderRecord;
  AppendPlainRecord(folderRecord, " +d C:\\LETTERS", recipients);
  EXPECT_EQ(" +d C:\\LETTERS*23*", folderRecord);

  // The list line carries the scan's values; copying puts the file's current ones in.
  std::string item = Item(kCreatedMark, "        699 12-31-02 11:59:59 LETTER.DOC");
  // SetItemSizeAndTime replaces the scanned 699 bytes and 1 a.m. timestamp fields with the file's
  // current values before the record is built.
  SetItemSizeAndTime(item, 700, LocalTime{2003, 3, 7, 9, 5, 2});
  std::string fileRecord;
  AppendFileRecord(fileRecord, item, 42, recipients);
  // The file record appends the data number as seven digits in angle brackets, then the recipient
  // list.
  EXPECT_EQ(" +\xBB         700  3-07-03  9:05:02 LETTER.DOC <0000042>*23*", fileRecord);
  EXPECT_EQ("DATA\\0000042", DataFilePath('A', 42).substr(3));

  DiskSetCounts before;
  before.lastDataNumber = 41;
  // Computer 1 sends one data file and two records: lastDataNumber goes from 41 to 42, and
  // computers 2 and 3 each get 2 pending records.
  DiskSetCounts after = CountsAfterSend(before, 1, group, 1, 2);
  std::string bytes = EncodeDiskSetCounts(after);
  // The encoded layout puts the kind byte at 0, writerId at 1, lastDataNumber at 5 and each
  // pendingRecords entry i at 9 + 4 * i. Every value has its low byte first, and unused bytes are
  // zero.
  std::string expected(265, '\0');
  expected[0] = 'W';
  expected[1] = 1;      // writerId
  expected[5] = 42;     // lastDataNumber
  expected[9 + 4] = 2;  // computer 2
  expected[9 + 8] = 2;  // computer 3
  EXPECT_EQ(expected, bytes);
}

// Describes one record and the fields ParseControlRecord should return for it. name holds
// folderPath for folder records.
struct RecordCase {
  const char* what;
  std::string record;
  RecordKind kind;
  std::string name;  // or folder path
  int32_t dataNumber;
  bool isPiece;
  int64_t pieceBytes;
  std::string recipients;
};

TEST(LayoutTest, RecordsWrittenAndReadBack) {
  const std::string r = "*23*";
  const std::string file = Item(kCreatedMark, "        700  3-07-03  9:05:02 LETTER.DOC");
  const std::string updated = Item(kUpdatedMark, "          5 12-31-99 23:59:59 a b.txt");
  const std::string empty = Item(kCreatedMark, "          0  1-01-70 12:00:00 EMPTY");
  auto build = [](auto append) {
    std::string out;
    append(out);
    return out;
  };
  const RecordCase cases[] = {
      {"folder", build([&](std::string& o) { AppendPlainRecord(o, " +d C:\\LETTERS  ", r); }),
       RecordKind::Folder, "C:\\LETTERS", -1, false, 0, "23"},
      {"root folder", build([&](std::string& o) { AppendPlainRecord(o, "s+d C:", r); }),
       RecordKind::Folder, "C:", -1, false, 0, "23"},
      {"created", build([&](std::string& o) { AppendFileRecord(o, file, 42, r); }),
       RecordKind::Created, "LETTER.DOC", 42, false, 0, "23"},
      {"updated", build([&](std::string& o) { AppendFileRecord(o, updated, 9999999, r); }),
       RecordKind::Updated, "a b.txt", 9999999, false, 0, "23"},
      {"deletion", build([&](std::string& o) {
         AppendPlainRecord(o, Item(kDeletedMark, "        700  3-07-03  9:05:02 OLD.DOC"), r);
       }),
       RecordKind::Deletion, "OLD.DOC", -1, false, 0, "23"},
      {"folder removal", build([&](std::string& o) {
         AppendPlainRecord(o, Item(kDeletedMark, std::string(30, ' ') + "<delete empty folder>"),
                           r);
       }),
       RecordKind::FolderRemoval, "<delete empty folder>", -1, false, 0, "23"},
      {"placeholder", build([&](std::string& o) { AppendPlaceholderRecord(o, r); }),
       RecordKind::Placeholder, "", -1, false, 0, "23"},
      {"piece", build([&](std::string& o) { AppendPieceRecord(o, file, 42, 16384, r); }),
       RecordKind::Created, "LETTER.DOC", 42, true, 16384, "23"},
      {"zero piece", build([&](std::string& o) { AppendPieceRecord(o, file, 0, 0, r); }),
       RecordKind::Created, "LETTER.DOC", 0, true, 0, "23"},
      {"0-byte file", build([&](std::string& o) { AppendFileRecord(o, empty, 1, "**"); }),
       RecordKind::Created, "EMPTY", 1, false, 0, ""},
      {"received by 2", " +d C:\\LETTERS* 3*", RecordKind::Folder, "C:\\LETTERS", -1, false, 0,
       " 3"},
  };
  EXPECT_EQ(" +\xBB         700  3-07-03  9:05:02 LETTER.DOC <0000042>|000000016384|*23*",
            cases[7].record);
  EXPECT_EQ("XXXXXXXXXX*23*", cases[6].record);
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    ControlRecord rec;
    ASSERT_EQ(nullptr, ParseControlRecord(c.record, &rec)) << c.record;
    EXPECT_EQ(c.kind, rec.kind);
    EXPECT_EQ(c.name, rec.kind == RecordKind::Folder ? rec.folderPath : rec.name);
    EXPECT_EQ(c.dataNumber, rec.dataNumber);
    EXPECT_EQ(c.isPiece, rec.isPiece);
    EXPECT_EQ(c.pieceBytes, rec.pieceBytes);
    EXPECT_EQ(c.recipients, rec.recipients);
    // recipientsOffset points into the record text at the recipient characters, so they can be
    // changed in place in the control file.
    EXPECT_EQ(c.recipients, c.record.substr(rec.recipientsOffset, c.recipients.size()));
    // Every strict prefix of a record is damaged: it can never pass for another record.
    for (size_t n = 0; n < c.record.size(); ++n) {
      ControlRecord cut;
      EXPECT_NE(nullptr, ParseControlRecord(c.record.substr(0, n), &cut)) << n;
    }
  }
  ControlRecord rec;
  ASSERT_EQ(nullptr, ParseControlRecord(cases[2].record, &rec));
  EXPECT_EQ(700, rec.size);
  // splitKey holds the size, date and time fields without the name.
  EXPECT_EQ("        700  3-07-03  9:05:02", rec.splitKey);
  EXPECT_EQ(2003, rec.time.year);
  EXPECT_EQ(5, rec.time.minute);
  EXPECT_EQ(Item(kCreatedMark, "        700  3-07-03  9:05:02 LETTER.DOC"), rec.body);
  ASSERT_EQ(nullptr, ParseControlRecord(cases[3].record, &rec));
  // The two-digit year 99 reads as 1999, while 03 reads as 2003.
  EXPECT_EQ(1999, rec.time.year);
  // RecordNamesRecipient is true for computer 3, which is in the list, and false for computer 1,
  // which is not.
  EXPECT_TRUE(RecordNamesRecipient(rec, 3));
  EXPECT_FALSE(RecordNamesRecipient(rec, 1));
}

TEST(LayoutTest, RecipientsOfEveryIdAndOfALoneComputer) {
  WorkGroupTable all;
  for (int id = 1; id <= kMaxComputers; ++id) all.computerStatus[id] = kSlotOpen;
  // Each id other than the sender gets one character: 2 to 9 as digits, then 10 to 32 as A to W.
  EXPECT_EQ("*23456789ABCDEFGHIJKLMNOPQRSTUVW*", RecipientList(all, 1));
  EXPECT_EQ("*123456789ABCDEFGHIJKLMNOPQRSTUV*", RecipientList(all, 32));
  EXPECT_EQ('a', RecipientChar(36));
  // A computer alone in its group sends to nobody and gets an empty list between the stars.
  EXPECT_EQ("**", RecipientList(GroupOf({4}), 4));
  // Open slots receive; slots not in the group do not.
  WorkGroupTable mixed = GroupOf({1});
  mixed.computerStatus[10] = kSlotOpen;
  EXPECT_EQ("*A*", RecipientList(mixed, 1));
  DiskSetCounts before;
  before.pendingRecords[0] = 5;
  // When computer 4 is alone, no count is raised, and entry 0 (computer 1) is kept as read because
  // that computer is not in the group.
  DiskSetCounts alone = CountsAfterSend(before, 4, GroupOf({4}), 3, 7);
  EXPECT_EQ(5, alone.pendingRecords[0]);
  for (int i = 1; i < kCountsEntries; ++i) EXPECT_EQ(0, alone.pendingRecords[i]) << i;
}

TEST(LayoutTest, RecordLongerThan300CharactersKeepsItsTrailer) {
  WorkGroupTable all;
  for (int id = 1; id <= kMaxComputers; ++id) all.computerStatus[id] = kSlotOpen;
  const std::string name(255, 'n');
  // The eleven-digit size, two-digit year 69, 255-character name, seven-digit data number and
  // twelve-digit piece size are pushed near their field limits.
  std::string item = Item(kUpdatedMark, "99999999999 12-31-69 23:59:59 " + name);
  std::string record;
  // Sender 5 with all 32 slots open leaves 31 recipients.
  AppendPieceRecord(record, item, 1234567, 999999983616, RecipientList(all, 5));
  ASSERT_GT(record.size(), 300u);
  ASSERT_LE(record.size(), kMaxRecordLength);
  ControlRecord rec;
  ASSERT_EQ(nullptr, ParseControlRecord(record, &rec));
  EXPECT_EQ(name, rec.name);
  EXPECT_EQ(1234567, rec.dataNumber);
  EXPECT_EQ(999999983616, rec.pieceBytes);
  EXPECT_EQ(99999999999, rec.size);
  // The two-digit year 69 reads as 2069, which shows where the century switches.
  EXPECT_EQ(2069, rec.time.year);
  EXPECT_EQ(31u, rec.recipients.size());
}

TEST(LayoutTest, DamagedRecordsAreNamed) {
  const char* damaged[] = {
      "",
      "*",
      " +d C:\\X",                                           // no recipients
      " +d *2*",                                             // no path
      " +d C:\\X*2*junk",                                    // text after the recipients
      " +\xBB         700  3-07-03  9:05:02 LETTER.DOC*2*",  // no data number
      " +\xBB         700  3-07-03  9:05:02 LETTER.DOC <42>*2*",
      " +\xBB         7x0  3-07-03  9:05:02 LETTER.DOC <0000042>*2*",
      " +\xBB         700  3-07-03  9:5:02 LETTER.DOC <0000042>*2*",
      " +\xBB         700  3-07-03  9:05:02 LETTER.DOC <0000042>|16384|*2*",
      " +\xBB         700  3-07-03  9:05:02 LETTER.DOC <0000042>|00000001638x|*2*",
      " +\xBB         700  3-07-03  9:05:02  <0000042>*2*",  // no name
      " +\xD7 12                              <delete empty folder>*2*",
  };
  for (const char* line : damaged) {
    ControlRecord rec;
    EXPECT_NE(nullptr, ParseControlRecord(line, &rec)) << line;
  }
  ControlRecord rec;
  // This over-long run of X characters before the recipients is damaged, unlike the ten-X
  // placeholder record.
  EXPECT_NE(nullptr, ParseControlRecord(std::string(601, 'X') + "*1*", &rec));
  // A line of an unknown kind is a record (it counts) with nothing to apply.
  ASSERT_EQ(nullptr, ParseControlRecord(" ?q whatever*2*", &rec));
  EXPECT_EQ(RecordKind::Other, rec.kind);
}

TEST(LayoutTest, CountsFileReadAsFarAsItGoes) {
  DiskSetCounts counts;
  counts.writerKind = 'R';
  counts.writerId = 7;
  counts.lastDataNumber = 9999999;
  // With i from 0 to 31, the values 1000 * i - 3 include a negative entry (-3), which checks that
  // encoding a negative value survives the round trip.
  for (int i = 0; i < 32; ++i) counts.pendingRecords[i] = 1000 * i - 3;
  const std::string bytes = EncodeDiskSetCounts(counts);
  ASSERT_EQ(kCountsFileSize, bytes.size());
  for (size_t n = 0; n <= bytes.size(); ++n) {
    DiskSetCounts cut = DecodeDiskSetCounts(bytes.substr(0, n));
    // Each field is taken only when all of its bytes are present, and otherwise keeps its default
    // of a blank kind or zero.
    EXPECT_EQ(n >= 1 ? 'R' : ' ', cut.writerKind) << n;
    EXPECT_EQ(n >= 5 ? 7 : 0, cut.writerId) << n;
    EXPECT_EQ(n >= 9 ? 9999999 : 0, cut.lastDataNumber) << n;
    for (int i = 0; i < kCountsEntries; ++i) {
      const bool whole = n >= 9 + 4 * size_t(i + 1);
      ASSERT_EQ(whole ? counts.pendingRecords[i] : 0, cut.pendingRecords[i]) << n << " " << i;
    }
  }
  // One corrupt byte changes its own field only, and is written back as it was read.
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string corrupt = bytes;
    corrupt[at] = char(corrupt[at] ^ 0x5A);
    ASSERT_EQ(corrupt, EncodeDiskSetCounts(DecodeDiskSetCounts(corrupt))) << at;
  }
}

TEST(LayoutTest, CountsOfSendAndReceive) {
  WorkGroupTable group = GroupOf({1, 2, 5});
  group.computerStatus[3] = kSlotOpen;
  DiskSetCounts read;
  read.writerKind = 'R';
  read.lastDataNumber = 9999998;
  read.pendingRecords[1] = INT32_MAX - 1;  // computer 2, damaged or huge
  read.pendingRecords[3] = 4;              // computer 4: not in the group, kept as read
  read.pendingRecords[40] = 9;             // above the group size: dropped
  // Computer 1 sends 3 data files and 10 records to a group of assigned slots 1, 2 and 5 plus open
  // slot 3.
  DiskSetCounts sent = CountsAfterSend(read, 1, group, 3, 10);
  EXPECT_EQ('W', sent.writerKind);
  EXPECT_EQ(1, sent.writerId);
  EXPECT_EQ(1, sent.lastDataNumber);  // 9999998 + 3 wraps past 9,999,999 to 0, then 1
  EXPECT_EQ(0, sent.pendingRecords[0]);
  // The damaged count for computer 2 saturates at INT32_MAX instead of overflowing when 10 is
  // added.
  EXPECT_EQ(INT32_MAX, sent.pendingRecords[1]);
  EXPECT_EQ(10, sent.pendingRecords[2]);
  EXPECT_EQ(4, sent.pendingRecords[3]);
  EXPECT_EQ(10, sent.pendingRecords[4]);
  EXPECT_EQ(0, sent.pendingRecords[40]);
  read.lastDataNumber = -5;  // damaged: brought into range
  // With 2 data files, the damaged -5 ends at 9999997, which is 2 above 9999995.
  EXPECT_EQ(9999997, CountsAfterSend(read, 1, group, 2, 0).lastDataNumber);

  // Receiving clears only computer 5's own pending count, marks the block as written by reader 5,
  // and leaves lastDataNumber and the other entries as sent.
  DiskSetCounts received = CountsAfterReceive(sent, 5);
  EXPECT_EQ('R', received.writerKind);
  EXPECT_EQ(5, received.writerId);
  EXPECT_EQ(0, received.pendingRecords[4]);
  EXPECT_EQ(10, received.pendingRecords[2]);
  EXPECT_EQ(1, received.lastDataNumber);
}

TEST(LayoutTest, NamesAndLastDisk) {
  EXPECT_EQ("px_diskID.0012", DiskMarkerName(12));
  EXPECT_EQ("CONTROL.0001", ControlFileName(1));
  // DiskPath joins the drive letter, a colon, a backslash and the file name.
  EXPECT_EQ("A:\\CONTROL.9999", DiskPath('A', ControlFileName(9999)));
  EXPECT_EQ("   2\r\n", FormatLastDisk(2));
  EXPECT_EQ("9999\r\n", FormatLastDisk(9999));
  const std::pair<const char*, int> lastDisks[] = {
      {"   2\r\n", 2}, {"9999", 9999}, {"12\r\n", 12}, {"  3", 3},   {"", -1},         {"   0", -1},
      {"  -1", -1},    {"  x2", -1},   {"    5", -1},  {"\r\n", -1}, {"123456", 1234},
  };
  // Only the first four characters are read: "123456" gives 1234, and a fifth character after four
  // blanks is ignored, so that case gives -1. Zero, negative numbers and non-digits give -1, while
  // leading blanks and a missing CRLF are accepted.
  for (const auto& [text, disk] : lastDisks) EXPECT_EQ(disk, ParseLastDisk(text)) << text;
}

}  // namespace
}  // namespace px
