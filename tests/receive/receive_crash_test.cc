// A Receive that dies anywhere and is run again brings in everything, loses nothing for this
// computer or the others, and the disks still end clean. The process is not killed here (the
// terminal edition's test does that); the desktop throws from the message pump, which runs for
// every record and every copied chunk.
#include <gtest/gtest.h>

#include "receive/receive_files.h"
#include "receive/receive_fixture.h"

namespace px {
namespace {

const LocalTime kT = MakeLocalTime(2008, 8, 8, 8, 8, 8);

struct Crash {};

class CrashingDesktop : public DiskSwappingDesktop {
 public:
  using DiskSwappingDesktop::DiskSwappingDesktop;
  int pumpsLeft = -1;
  void PumpMessages() override {
    if (pumpsLeft == 0) throw Crash{};
    if (pumpsLeft > 0) --pumpsLeft;
  }
};

std::string Bytes(size_t n, char seed) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + i % 13);
  return s;
}

// Two disks with records for computers 2 and 3, a split file among them.
void MakeSet(DiskSet& disks) {
  const std::string big = Bytes(300000, 'a');
  disks.AddRecord(1, FolderRecord("C:\\Docs", "*23*"));
  for (int i = 1; i <= 5; ++i) {
    disks.AddRecord(1, FileRecord("f" + std::to_string(i), 2, kT, i, "*23*"));
    disks.AddData(1, i, "f" + std::to_string(i));
  }
  disks.AddRecord(1, DeletionRecord("old", 3, kT, "*23*"));
  disks.AddRecord(1, PieceRecord("big", 300000, kT, 6, 262144, "*23*"));
  disks.AddData(1, 6, big.substr(0, 262144));
  disks.AddRecord(2, FileRecord("big", 300000, kT, 6, "*23*"));
  disks.AddData(2, 6, big.substr(262144));
  disks.AddRecord(2, FileRecord("after", 1, kT, 7, "*23*"));
  disks.AddData(2, 7, "z");
  disks.SetCounts({{2, 9}, {3, 9}});
}

void Check(Receiver& r) {
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ("f" + std::to_string(i), ReadTestFile(r.C("Docs/f" + std::to_string(i))));
  }
  EXPECT_EQ(Bytes(300000, 'a'), ReadTestFile(r.C("Docs/big")));
  EXPECT_EQ("z", ReadTestFile(r.C("Docs/after")));
  EXPECT_FALSE(TestFileExists(r.C("Docs/old")));
  EXPECT_FALSE(TestFileExists(r.C("Docs/.~px0000006.part")));
  EXPECT_FALSE(TestFileExists(r.ctx().programFolder + "/px_receive.jnl"));
}

TEST(ReceiveCrash, RunAgainAfterDyingAtAnyPumpReceivesEverything) {
  for (int crashAt = 0; crashAt < 40; crashAt += 3) {
    SCOPED_TRACE("crash at pump " + std::to_string(crashAt));
    DiskSet disks;
    MakeSet(disks);
    Receiver b(disks, 2);
    Receiver c(disks, 3);
    for (Receiver* r : {&b, &c}) {
      WriteTestFile(r->C("Docs/old"), "old");
      SetTestFileTime(r->C("Docs/old"), 2008, 8, 8, 8, 8, 8);  // the version deleted there
    }
    for (Receiver* r : {&b, &c}) {
      CrashingDesktop crashing(disks, r->computer.desktop);
      crashing.pumpsLeft = crashAt;
      r->ctx().ui.desktop = &crashing;
      bool crashed = false;
      try {
        ReceiveFiles(r->ctx());
      } catch (const Crash&) {
        crashed = true;
      }
      r->ctx().ui.desktop = &r->swapper;
      // What a process that died would have lost with its memory.
      r->ctx().exclusions = ExclusionList();
      r->ctx().receivedChanges = ReceivedChanges();
      if (crashed) ReceiveFiles(r->ctx());
      Check(*r);
    }
    EXPECT_EQ("", disks.Control(1));
    EXPECT_EQ("", disks.Control(2));
    for (int n : {1, 2}) {
      for (int32_t d = 1; d <= 7; ++d) EXPECT_FALSE(disks.HasData(n, d)) << n << " " << d;
    }
    EXPECT_EQ(0, disks.Count(2));
    EXPECT_EQ(0, disks.Count(3));
  }
}

}  // namespace
}  // namespace px
