// The questions of a Receive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "receive/receive_files.h"
#include "receive/receive_fixture.h"

namespace px {

// The questions Receive asks before it overwrites or deletes, with their exact texts, as one
// table of small sets.
namespace questions {
namespace {

// kT and kTPlus1 are one second apart, and the cases rely on that gap: an existing file at kTPlus1
// facing a record at kT counts as newer and asks, while the reverse asks nothing.
const LocalTime kT = MakeLocalTime(2003, 2, 17, 9, 5, 3);
const LocalTime kTPlus1 = MakeLocalTime(2003, 2, 17, 9, 5, 4);

// The text is matched as a part of the box shown, so a question may give the whole text or only a
// distinctive piece of it.
struct Question {
  std::string text;
  Answer answer;
};

// arrange runs on the fresh Receiver before any record is added, and check runs after ReceiveFiles
// has returned.
struct Case {
  const char* name;
  std::function<void(Receiver&)> arrange;  // files on C: and settings
  std::vector<std::string> records;        // disk 1, data numbers 1.. hold "NEW"
  std::vector<Question> questions;
  std::function<void(Receiver&)> check;
};

// The time is set after the write, since the write itself would move the modification time. The
// host path is returned so a caller can go on to chmod it.
std::string Existing(Receiver& r, const char* relative, const char* bytes, const LocalTime& t) {
  WriteTestFile(r.C(relative), bytes);
  SetTestFileTime(r.C(relative), t.year, t.month, t.day, t.hour, t.minute, t.second);
  return r.C(relative);
}

std::string Folder(const char* path) { return FolderRecord(path, "*2*"); }
// The size 3 matches the "NEW" bytes that the loop below stores as the data for each file record.
std::string Update(const char* name, int32_t n, const LocalTime& t = kT) {
  return FileRecord(name, 3, t, n, "*2*", kUpdatedMark);
}
std::string Delete(const char* name) { return DeletionRecord(name, 3, kT, "*2*"); }

// The existing file's time (9:05:04, from kTPlus1) comes first and the incoming file's time
// (9:05:03, from kT) comes second.
const char kNewerText[] =
    "The file below was last modified at the same time or later than the file which will "
    "replace it:\r\rC:\\D\\a.txt\r\rWould you like to replace the existing file\r3 bytes\r"
    "modified on  2-17-2003  9:05:04\r\rwith this one?\r3 bytes\rmodified on  2-17-2003  "
    "9:05:03";

TEST(Questions, AskAndHonourTheAnswers) {
  const std::vector<Case> cases = {
      {"existing newer, recvWarnNewer, No keeps it",
       [](Receiver& r) { Existing(r, "D/a.txt", "OLD", kTPlus1); },
       {Folder("C:\\D"), Update("a.txt", 1)},
       {{kNewerText, Answer::No}},
       [](Receiver& r) { EXPECT_EQ("OLD", ReadTestFile(r.C("D/a.txt"))); }},
      {"same time, recvWarnNewer, Yes replaces",
       [](Receiver& r) { Existing(r, "D/a.txt", "OLD", kT); },
       {Folder("C:\\D"), Update("a.txt", 1)},
       {{"later than the file which will replace it", Answer::Yes}},
       [](Receiver& r) { EXPECT_EQ("NEW", ReadTestFile(r.C("D/a.txt"))); }},
      {"existing newer without recvWarnNewer: replaced silently",
       [](Receiver& r) {
         Existing(r, "D/a.txt", "OLD", kTPlus1);
         // The file is newer here too, so only this setting keeps the question from being asked.
         r.ctx().settings.recvWarnNewer = kFalse;
       },
       {Folder("C:\\D"), Update("a.txt", 1)},
       {},
       [](Receiver& r) { EXPECT_EQ("NEW", ReadTestFile(r.C("D/a.txt"))); }},
      {"existing a second older: no question",
       [](Receiver& r) { Existing(r, "D/a.txt", "OLD", kT); },
       {Folder("C:\\D"), Update("a.txt", 1, kTPlus1)},
       {},
       [](Receiver& r) { EXPECT_EQ("NEW", ReadTestFile(r.C("D/a.txt"))); }},
      {"read-only: Yes, and it is read-only again with its other bits",
       [](Receiver& r) { chmod(Existing(r, "D/ro.txt", "OLD", kT).c_str(), 0444); },
       {Folder("C:\\D"), Update("ro.txt", 1, kTPlus1)},
       {{"The file below is a read-only file. Are you sure you want to update it?\r\r"
         "C:\\D\\ro.txt",
         Answer::Yes}},
       [](Receiver& r) {
         EXPECT_EQ("NEW", ReadTestFile(r.C("D/ro.txt")));
         struct stat st;
         ASSERT_EQ(0, stat(r.C("D/ro.txt").c_str(), &st));
         // Only the permission bits are compared, to show that 0444 is restored after the new
         // bytes are written.
         EXPECT_EQ(0444u, st.st_mode & 07777);
       }},
      {"hidden: No keeps it",
       [](Receiver& r) { Existing(r, "D/.h", "OLD", kT); },
       {Folder("C:\\D"), Update(".h", 1, kTPlus1)},
       {{"The file below is a hidden file. Are you sure you want to update it?\r\rC:\\D\\.h",
         Answer::No}},
       [](Receiver& r) { EXPECT_EQ("OLD", ReadTestFile(r.C("D/.h"))); }},
      {"Yes to All and No to All hold within a folder, reset by the next folder record",
       [](Receiver& r) {
         // A1 is answered Yes to All, so A2 goes without a box. The repeated C:\A record resets
         // that answer, so A3 asks; No to All then keeps A4. The folder record for B resets again,
         // so B5 asks.
         r.ctx().settings.recvWarnFileDeletion = kTrue;
         for (const char* f : {"A/1", "A/2", "A/3", "A/4", "B/5"}) Existing(r, f, "OLD", kT);
       },
       {Folder("C:\\A"), Delete("1"), Delete("2"), Folder("C:\\A"), Delete("3"), Delete("4"),
        Folder("C:\\B"), Delete("5")},
       {{"Delete this file?\r\rC:\\A\\1", Answer::YesToAll},
        {"Delete this file?\r\rC:\\A\\3", Answer::NoToAll},
        {"Delete this file?\r\rC:\\B\\5", Answer::No}},
       [](Receiver& r) {
         EXPECT_FALSE(TestFileExists(r.C("A/1")));
         EXPECT_FALSE(TestFileExists(r.C("A/2")));
         EXPECT_TRUE(TestFileExists(r.C("A/3")));
         EXPECT_TRUE(TestFileExists(r.C("A/4")));
         EXPECT_TRUE(TestFileExists(r.C("B/5")));
       }},
      {"folder removal: Yes removes, No keeps",
       [](Receiver& r) {
         r.ctx().settings.recvWarnFolderDeletion = kTrue;
         mkdir(r.C("Yes").c_str(), 0755);
         mkdir(r.C("No").c_str(), 0755);
       },
       {Folder("C:\\Yes"), FolderRemovalRecord("*2*"), Folder("C:\\No"),
        FolderRemovalRecord("*2*")},
       {{"Delete this folder?\r\rC:\\Yes", Answer::Yes},
        {"Delete this folder?\r\rC:\\No", Answer::No}},
       [](Receiver& r) {
         EXPECT_FALSE(TestFileExists(r.C("Yes")));
         EXPECT_TRUE(TestFileExists(r.C("No")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSet disks;
    Receiver b(disks, 2);
    c.arrange(b);
    // records counts every record for SetCounts, while number counts only the data items.
    int32_t records = 0, number = 0;
    for (const std::string& record : c.records) {
      disks.AddRecord(1, record);
      ++records;
      // A record that has '<' but no "<delete" gets the next data number. The nth such record must
      // therefore name data number n, as each Update(..., 1) here does.
      if (record.find('<') != std::string::npos && record.find("<delete") == std::string::npos) {
        disks.AddData(1, ++number, "NEW");
      }
    }
    disks.SetCounts({{2, records}});
    // The expectations are registered before the run, in the order the boxes are due.
    for (const Question& q : c.questions) b.desktop().ExpectContaining(q.text, q.answer);
    ReceiveFiles(ReceiveSetupOf(b.ctx()));
    c.check(b);
    // Every file-deletion box, whichever case showed it, must have offered the four buttons that
    // carry Yes to All and No to All.
    for (const auto& shown : b.desktop().shown()) {
      if (shown.box.text.find("Delete this file?") != std::string::npos) {
        EXPECT_TRUE(shown.fourButton);
      }
    }
  }
}

}  // namespace
}  // namespace questions

}  // namespace px
