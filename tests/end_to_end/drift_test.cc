// Three computers whose trees must not drift apart without a word: a received file deleted
// before the next Send, a deletion or an update that meets a version made here, a file beside
// one that differs from it only in letter case.
#include <dirent.h>
#include <stdlib.h>
#include <sys/vfs.h>

#include "core/text.h"
#include "work_group_fixture.h"

namespace px {
namespace {

constexpr char kNoFiles[] = "There are no files to transfer.";

// The bytes of every file in the Trash of the tests' home.
std::vector<std::string> TrashedFiles() {
  std::vector<std::string> bytes;
  const std::string folder = std::string(getenv("XDG_DATA_HOME")) + "/Trash/files";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return bytes;
  while (dirent* d = readdir(dir)) {
    if (d->d_name[0] != '.') bytes.push_back(ReadTestFile(folder + "/" + d->d_name));
  }
  closedir(dir);
  return bytes;
}

bool InTrash(const std::string& bytes) {
  std::vector<std::string> all = TrashedFiles();
  return std::find(all.begin(), all.end(), bytes) != all.end();
}

// GIO has no Trash on tmpfs.
bool TrashUsable(Member& m) {
  struct statfs fs;
  return statfs(m.computer.source.c_str(), &fs) == 0 && fs.f_type != 0x01021994;
}

TEST(Drift, AReceivedFileDeletedBeforeTheNextSendIsDeletedEverywhere) {
  TempDir set;
  Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path()), c("pc-c", 3, set.path());
  WriteTestFile(a.C("Docs/x.txt"), "received, then deleted");
  WriteTestFile(a.C("Docs/y.txt"), "received, then changed");
  WriteTestFile(a.C("Docs/stay.txt"), "stays");
  WriteTestFile(a.C("New/Inner/z.txt"), "its folder goes with it");
  for (const char* f : {"Docs/x.txt", "Docs/y.txt", "Docs/stay.txt", "New/Inner/z.txt"}) {
    SetTime(a.C(f), 1);
  }
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  b.Receive();
  c.Receive();
  ExpectSameTree(a.computer.source, b.computer.source);

  unlink(b.C("Docs/x.txt").c_str());
  unlink(b.C("New/Inner/z.txt").c_str());
  rmdir(b.C("New/Inner").c_str());
  WriteTestFile(b.C("Docs/y.txt"), "changed on B");
  SetTime(b.C("Docs/y.txt"), 2);
  ASSERT_EQ(SendStage::Finished, b.computer.Send());
  a.Receive();
  c.Receive();
  ExpectSameTree(b.computer.source, a.computer.source);
  ExpectSameTree(b.computer.source, c.computer.source);
  EXPECT_FALSE(TestFileExists(a.C("Docs/x.txt")));
  EXPECT_FALSE(TestFileExists(a.C("New/Inner")));
  EXPECT_EQ("changed on B", ReadTestFile(a.C("Docs/y.txt")));

  // What A and C deleted or replaced by Receive does not travel back from them. (A sends the
  // removal of the emptied folder again: a folder has no entry in the received-changes list.)
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  const std::string sent = ReadTestFile(a.ctx().programFolder + "/PX_COPYLIST.dat");
  for (const char* name : {"x.txt", "y.txt", "z.txt"}) {
    EXPECT_EQ(std::string::npos, sent.find(name)) << sent;
  }
  c.computer.desktop.Expect(kNoFiles, Answer::Ok);
  EXPECT_EQ(SendStage::NothingToSend, c.computer.Send());
  // A received file that is still there is no deletion either.
  b.computer.desktop.Expect(kNoFiles, Answer::Ok);
  EXPECT_EQ(SendStage::NothingToSend, b.computer.Send());
}

// A deletes F while B edits it; then A edits G and sends while B's edit of G is not sent yet.
// B's versions are the conflicts, asked about whatever the warning settings.
TEST(Drift, AReceivedChangeThatMeetsAnUnsentEditHereAsksFirst) {
  struct Case {
    bool warnings;
    Answer answer;  // Yes keeps B's version, No takes A's, Cancel is no one answering
  };
  const Case cases[] = {{false, Answer::Yes}, {true, Answer::Yes},     {false, Answer::No},
                        {true, Answer::No},   {false, Answer::Cancel}, {true, Answer::Cancel}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.warnings ? "warnings on, " : "warnings off, ") +
                 (k.answer == Answer::Yes  ? "keep mine"
                  : k.answer == Answer::No ? "take theirs"
                                           : "no answer"));
    TempDir set;
    Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path());
    if (!TrashUsable(b)) GTEST_SKIP() << "the test tree is on tmpfs, which GIO refuses";
    const std::string stamp = std::to_string(&k - cases);  // the Trash is shared by the cases
    WriteTestFile(a.C("Docs/f.txt"), "F as sent");
    WriteTestFile(a.C("Docs/g.txt"), "G as sent");
    SetTime(a.C("Docs/f.txt"), 1);
    SetTime(a.C("Docs/g.txt"), 1);
    ASSERT_EQ(SendStage::Finished, a.computer.Send());
    b.Receive();

    Settings& s = b.ctx().settings;
    s.recvWarnFileDeletion = s.recvWarnNewer = k.warnings ? kTrue : kFalse;
    const std::string bF = "F edited on B " + stamp, bG = "G edited on B, a newer time " + stamp;
    WriteTestFile(b.C("Docs/f.txt"), bF);
    SetTime(b.C("Docs/f.txt"), 2);
    WriteTestFile(b.C("Docs/g.txt"), bG);
    SetTime(b.C("Docs/g.txt"), 9);
    unlink(a.C("Docs/f.txt").c_str());
    WriteTestFile(a.C("Docs/g.txt"), "G edited on A");
    SetTime(a.C("Docs/g.txt"), 3);
    ASSERT_EQ(SendStage::Finished, a.computer.Send());

    b.computer.desktop.ExpectContaining("was deleted on another computer", k.answer);
    b.computer.desktop.ExpectContaining("was changed on this computer since your last Send",
                                        k.answer);
    b.Receive();
    const auto& shown = b.computer.desktop.shown();
    ASSERT_EQ(2u, shown.size());
    // Both versions, by size and time; keeping is the default.
    const std::string size = std::to_string(bF.size()) + " bytes\rmodified on  5-06-2010  7:08:02";
    EXPECT_NE(std::string::npos, shown[0].box.text.find("Your version:\r" + size));
    EXPECT_NE(
        std::string::npos,
        shown[0].box.text.find("The deleted version:\r9 bytes\rmodified on  5-06-2010  7:08:01"));
    EXPECT_NE(
        std::string::npos,
        shown[1].box.text.find("The received version:\r13 bytes\rmodified on  5-06-2010  7:08:03"));
    for (const auto& s : shown) {
      EXPECT_EQ(Buttons::YesNoCancel, s.box.buttons);
      EXPECT_EQ(1, s.box.defaultButton);
    }

    if (k.answer == Answer::No) {
      EXPECT_FALSE(TestFileExists(b.C("Docs/f.txt")));
      EXPECT_EQ("G edited on A", ReadTestFile(b.C("Docs/g.txt")));
      // The Trash settings are off: what a conflict replaces goes there all the same.
      EXPECT_TRUE(InTrash(bF));
      EXPECT_TRUE(InTrash(bG));
      b.computer.desktop.Expect(kNoFiles, Answer::Ok);
      EXPECT_EQ(SendStage::NothingToSend, b.computer.Send());
    } else {
      EXPECT_EQ(bF, ReadTestFile(b.C("Docs/f.txt")));
      EXPECT_EQ(bG, ReadTestFile(b.C("Docs/g.txt")));
      // B's next Send brings its versions to A: nothing lost, the trees meet again.
      ASSERT_EQ(SendStage::Finished, b.computer.Send());
      a.Receive();
      EXPECT_EQ(bF, ReadTestFile(a.C("Docs/f.txt")));
      EXPECT_EQ(bG, ReadTestFile(a.C("Docs/g.txt")));
    }
    ExpectSameTree(b.computer.source, a.computer.source);
  }
}

// Without a version made here, a deletion and an update go through as before, unasked.
TEST(Drift, ReceivedChangesOfUnchangedFilesAskNothing) {
  TempDir set;
  Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path());
  WriteTestFile(a.C("Docs/f.txt"), "F");
  WriteTestFile(a.C("Docs/g.txt"), "G");
  SetTime(a.C("Docs/f.txt"), 1);
  SetTime(a.C("Docs/g.txt"), 1);
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  b.Receive();
  b.computer.desktop.Expect(kNoFiles, Answer::Ok);
  ASSERT_EQ(SendStage::NothingToSend, b.computer.Send());  // the files are in B's database now

  unlink(a.C("Docs/f.txt").c_str());
  WriteTestFile(a.C("Docs/g.txt"), "G edited on A");
  SetTime(a.C("Docs/g.txt"), 3);
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  const size_t boxes = b.computer.desktop.shown().size();
  b.Receive();
  EXPECT_EQ(boxes, b.computer.desktop.shown().size());
  ExpectSameTree(a.computer.source, b.computer.source);
}

// B has its own README.txt; A makes readme.TXT. Linux holds both, and B keeps both. A file the
// sender updates under another spelling of the one B has is still that file.
TEST(Drift, ACaseTwinIsAFileOfItsOwn) {
  TempDir set;
  Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path());
  WriteTestFile(a.C("Docs/Notes.txt"), "notes");
  SetTime(a.C("Docs/Notes.txt"), 1);
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  b.Receive();

  WriteTestFile(b.C("Docs/README.txt"), "B's own readme");
  SetTime(b.C("Docs/README.txt"), 1);
  WriteTestFile(a.C("Docs/readme.TXT"), "A's readme, another file");
  SetTime(a.C("Docs/readme.TXT"), 2);
  rename(a.C("Docs/Notes.txt").c_str(), a.C("Docs/NOTES.TXT").c_str());
  WriteTestFile(a.C("Docs/NOTES.TXT"), "notes, updated");
  SetTime(a.C("Docs/NOTES.TXT"), 3);
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  b.Receive();

  EXPECT_EQ("B's own readme", ReadTestFile(b.C("Docs/README.txt")));
  EXPECT_EQ("A's readme, another file", ReadTestFile(b.C("Docs/readme.TXT")));
  EXPECT_EQ("notes, updated", ReadTestFile(b.C("Docs/Notes.txt")));
  EXPECT_FALSE(TestFileExists(b.C("Docs/NOTES.TXT")));
}

}  // namespace
}  // namespace px

namespace px {
namespace {

// "Exclude Now" in the review: not this time. The next Send offers the items again.
TEST(Drift, ItemsExcludedNowAreOfferedAgainByTheNextSend) {
  TempDir set;
  Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path());
  for (const char* f : {"Docs/changed.txt", "Docs/deleted.txt", "Docs/sent.txt"}) {
    WriteTestFile(a.C(f), f);
    SetTime(a.C(f), 1);
  }
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  b.Receive();

  WriteTestFile(a.C("Docs/changed.txt"), "changed on A");
  SetTime(a.C("Docs/changed.txt"), 2);
  WriteTestFile(a.C("Docs/created.txt"), "created on A");
  WriteTestFile(a.C("New/created.txt"), "in a new folder");
  unlink(a.C("Docs/deleted.txt").c_str());
  WriteTestFile(a.C("Docs/sent.txt"), "sent this time");
  SetTime(a.C("Docs/sent.txt"), 3);
  a.ctx().settings.sendReviewList = kTrue;
  ASSERT_EQ(SendStage::AwaitingReview, a.computer.Send());
  ActionItemTable& table = a.ctx().actionItems;
  int excluded = 0;
  std::string text;
  for (size_t r = 1; r <= table.RowCount(); ++r) {
    if (table.rows[r].kind != 'd' &&
        TrimRight(RowName(table.rows[r], table.RowText(r, text))) != "sent.txt") {
      table.rows[r].sendMark = ' ';
      ++excluded;
    }
  }
  EXPECT_EQ(4, excluded);
  ASSERT_EQ(SendStage::Finished, ContinueSend(SendRunOf(a.ctx())));
  b.Receive();
  EXPECT_EQ("sent this time", ReadTestFile(b.C("Docs/sent.txt")));
  EXPECT_EQ("Docs/changed.txt", ReadTestFile(b.C("Docs/changed.txt")));
  EXPECT_TRUE(TestFileExists(b.C("Docs/deleted.txt")));
  EXPECT_FALSE(TestFileExists(b.C("Docs/created.txt")));

  a.ctx().settings.sendReviewList = kFalse;
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  b.Receive();
  ExpectSameTree(a.computer.source, b.computer.source);
  // Sent now: no longer offered.
  a.computer.desktop.Expect(kNoFiles, Answer::Ok);
  EXPECT_EQ(SendStage::NothingToSend, a.computer.Send());
}

}  // namespace
}  // namespace px
