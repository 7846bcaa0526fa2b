// Fails each file operation of a small Send in turn and answers Retry, or Cancel: either way the
// disk set still reads as a consistent set and no source file is changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "disk_set_check.h"
#include "send_fixture.h"
#include "support/faulty_files.h"

namespace px {
namespace {

struct FaultCase {
  const char* what;
  std::function<void(FaultyFileSystem&)> fault;
  const char* box;  // a part of the error box's text
  // What follows Cancel: further boxes and answers, in order ("" ends the list).
  std::vector<std::pair<const char*, Answer>> afterCancel;
  bool cancelEndsProgram = false;
};

// Joins each watched source file's bytes with its modification time in seconds, separated by "|",
// so any change to the content or the time of any of the three files makes the two snapshots
// differ.
std::string Snapshot(const std::string& folder) {
  std::string all;
  for (const char* name : {"BIG.BIN", "A.TXT", "D/B.TXT"}) {
    struct stat st {};
    stat((folder + "/" + name).c_str(), &st);
    all += ReadTestFile(folder + "/" + name) + std::to_string(st.st_mtim.tv_sec) + "|";
  }
  return all;
}

// The parameter picks the answer to the error box: true answers Retry, false answers Cancel.
class FaultInjectionTest : public ::testing::TestWithParam<bool> {};

TEST_P(FaultInjectionTest, EachFileOperationFailsOnceAndTheSetStaysWhole) {
  const bool retry = GetParam();
  const FaultCase cases[] = {
      {"counts file",
       [](FaultyFileSystem& f) { f.FailAtomicWrite(kIoWriteError, "px_nfiles.dat", 1); },
       "px_nfiles.dat",
       {}},
      {"reserve",
       [](FaultyFileSystem& f) {
         f.FailAfterBytes(FileCall::Write, 1000, kIoWriteError, "px_reserve");
       },
       "px_reserve",
       {}},
      {"control file",
       [](FaultyFileSystem& f) {
         f.FailAfterBytes(FileCall::Write, 30, kIoWriteError, "CONTROL.0001");
       },
       "CONTROL.0001",
       {{"Are you sure you want to exit Paxtrel?", Answer::Yes}},
       true},
      {"data file",
       [](FaultyFileSystem& f) {
         // The source is 50000 bytes, so the fault comes partway through copying BIG.BIN's data
         // file.
         f.FailAfterBytes(FileCall::Write, 20000, kIoWriteError, "0000002");  // BIG.BIN
       },
       "DATA\\0000002",
       {}},
      {"source read",
       [](FaultyFileSystem& f) { f.FailAfterBytes(FileCall::Read, 20000, kIoReadError, "BIG"); },
       "BIG.BIN",
       {}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir set;
    SendingComputer a("pc1", 1, set.path());
    WriteTestFile(a.source + "/BIG.BIN", Pattern(50000, 5));
    WriteTestFile(a.source + "/A.TXT", "a");
    WriteTestFile(a.source + "/D/B.TXT", "b");
    const std::string before = Snapshot(a.source);
    FaultyFileSystem faulty(a.pc.ctx.files);
    a.pc.ctx.files = &faulty;
    c.fault(faulty);
    // The first box must contain the case's text; after Cancel, the case's further boxes are
    // expected in order.
    a.desktop.ExpectContaining(c.box, retry ? Answer::Retry : Answer::Cancel);
    if (!retry) {
      for (const auto& [text, answer] : c.afterCancel) a.desktop.ExpectContaining(text, answer);
    }
    bool ended = false;
    // Only a cancelled source read leaves a file out: BIG.BIN ends as a placeholder record, so the
    // Send reports FilesLeftOut, with one placeholder and two files on the set.
    const bool givenUp = !retry && std::string(c.what) == "source read";
    try {
      EXPECT_EQ(givenUp ? SendStage::FilesLeftOut : SendStage::Finished, a.Send());
    } catch (const ProgramExit&) {
      ended = true;
    }
    EXPECT_EQ(!retry && c.cancelEndsProgram, ended);
    // Exactly one failure was injected, so a Retry went through without the fault coming back.
    EXPECT_EQ(1, faulty.injectedFailures());
    EXPECT_EQ(before, Snapshot(a.source));

    // Reads up to the highest disk asked for, or only disk 1 when no disk was asked for.
    const DiskSetContents contents =
        ReadDiskSet(a.Disks(a.desktop.asked.empty() ? 1
                                                    : *std::max_element(a.desktop.asked.begin(),
                                                                        a.desktop.asked.end())));
    EXPECT_EQ(0, contents.unfinishedPieces);
    if (ended) continue;  // the records written so far are whole; the rest never came
    // The placeholder counts as a record too, so a left-out file still gives five records.
    EXPECT_EQ(5, contents.recordsWithoutPiece);  // two folder lines, three files
    for (const SetFile& file : contents.files) {
      if (file.name == "BIG.BIN") {
        // Whenever BIG.BIN is on the set, its joined pieces must equal the whole source, after
        // Retry and after Cancel alike.
        EXPECT_TRUE(file.bytes == Pattern(50000, 5));
      }
    }
    EXPECT_EQ(givenUp ? 1 : 0, contents.placeholders);
    EXPECT_EQ(givenUp ? 2u : 3u, contents.files.size());
  }
}

INSTANTIATE_TEST_SUITE_P(RetryOrCancel, FaultInjectionTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Retry" : "Cancel"; });

}  // namespace
}  // namespace px
