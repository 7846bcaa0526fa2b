// What the check file adds to a Send: damaged data is refused with the old file kept, times
// arrive to the nanosecond across zones and centuries, permission bits arrive as sent, new empty
// folders arrive; and a set written without it reads as it always did.
#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/run_outcome.h"
#include "disks/check_file.h"
#include "platform/local_time.h"
#include "work_group_fixture.h"

namespace px {
namespace {

// A Send without a check file, as another program writes the set.
void WriteNoChecks(Member& m) {
  TestComputer& pc = m.computer.pc;
  pc.env.noChecksums = true;
  pc.files = MakePosixFileSystem(pc.drives, pc.env);
  pc.ctx.files = pc.files.get();
}

void SetZone(const char* zone) {
  setenv("TZ", zone, 1);
  tzset();
  ResetLocalTimeCache();
}

// Puts the zone of the test program back.
struct ZoneGuard {
  ZoneGuard() {
    if (const char* zone = getenv("TZ")) saved = zone, had = true;
  }
  ~ZoneGuard() {
    if (had) {
      SetZone(saved.c_str());
    } else {
      unsetenv("TZ");
      tzset();
      ResetLocalTimeCache();
    }
  }
  std::string saved;
  bool had = false;
};

void SetExactTime(const std::string& path, int64_t seconds, long nanoseconds) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), nanoseconds}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
  return st;
}

// The seven-digit data files of disk 1.
std::vector<std::string> DataFiles(Member& m) {
  std::vector<std::string> names;
  const std::string folder = m.computer.Disk(1) + "/DATA";
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* d = readdir(dir)) {
      std::string name = d->d_name;
      if (name.size() == 7 && name.find_first_not_of("0123456789") == std::string::npos) {
        names.push_back(folder + "/" + name);
      }
    }
    closedir(dir);
  }
  return names;
}

void ExpectNothingToSend(Member& m) {
  m.computer.desktop.Expect("There are no files to transfer.", Answer::Ok);
  EXPECT_EQ(SendStage::NothingToSend, m.computer.Send());
}

TEST(CheckedTransfer, DamagedDataIsRefusedAndTheOldFileKept) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    const char* why;
  } cases[] = {
      {"a flipped byte",
       [](const std::string& data) {
         std::string bytes = ReadTestFile(data);
         bytes[bytes.size() / 2] ^= 0x20;
         WriteTestFile(data, bytes);
       },
       "its checksum differs from the sender's"},
      {"a truncated data file",
       [](const std::string& data) { ASSERT_EQ(0, truncate(data.c_str(), 1000)); },
       "its data file 0000003 holds 1000 bytes where 70000 were sent"},
      {"an extended data file",
       [](const std::string& data) { WriteTestFile(data, ReadTestFile(data) + "more"); },
       "its data file 0000003 holds 70004 bytes where 70000 were sent"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir set;
    Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path());
    WriteTestFile(a.C("Docs/report.bin"), "the old version");
    WriteTestFile(a.C("Docs/new.bin"), Pattern(5000, 3));
    SetTime(a.C("Docs/report.bin"), 1);
    ASSERT_EQ(SendStage::Finished, a.computer.Send());
    b.Receive();
    unlink(a.C("Docs/new.bin").c_str());

    WriteTestFile(a.C("Docs/report.bin"), Pattern(70000, 9));
    SetTime(a.C("Docs/report.bin"), 2);
    ASSERT_EQ(SendStage::Finished, a.computer.Send());
    // The third computer of the group has still to read the first Send: the last data file is
    // the update's.
    std::vector<std::string> data = DataFiles(a);
    ASSERT_EQ(3u, data.size());
    std::sort(data.begin(), data.end());
    k.damage(data.back());
    const std::string damaged = ReadTestFile(data.back());

    b.computer.desktop.ExpectContaining(
        std::string("The file below was not updated and keeps its old contents: its data on "
                    "Transfer Disk # 1 is not what was sent (") +
            k.why + ")",
        Answer::Ok);
    b.computer.desktop.ExpectContaining("1 item(s) were not received.", Answer::Ok);
    EXPECT_EQ(RunOutcome::Failed, ReceiveFiles(ReceiveSetupOf(b.ctx())));
    EXPECT_EQ(1, ExitStatus(RunOutcome::Failed));
    EXPECT_EQ("the old version", ReadTestFile(b.C("Docs/report.bin")));
    EXPECT_EQ(damaged, ReadTestFile(data.back()));  // left on the disk
    // The deletion in the same Send still arrived.
    EXPECT_FALSE(TestFileExists(b.C("Docs/new.bin")));
  }
}

TEST(CheckedTransfer, ADamagedNewFileIsNotCreated) {
  TempDir set;
  Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path());
  WriteTestFile(a.C("Docs/fresh.txt"), "fresh bytes");
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  const std::vector<std::string> data = DataFiles(a);
  ASSERT_EQ(1u, data.size());
  WriteTestFile(data[0], "fresh bytez");
  b.computer.desktop.ExpectContaining(
      "The file below was not created: its data on Transfer Disk # 1 is not what was sent (its "
      "checksum differs from the sender's)",
      Answer::Ok);
  b.computer.desktop.ExpectContaining("1 item(s) were not received.", Answer::Ok);
  EXPECT_EQ(RunOutcome::Failed, ReceiveFiles(ReceiveSetupOf(b.ctx())));
  EXPECT_FALSE(TestFileExists(b.C("Docs/fresh.txt")));
  std::map<std::string, Entry> left;
  List(b.C("Docs"), "", &left);
  EXPECT_TRUE(left.empty());  // no temporary file either
}

// The record's time holds the local time to the second with a two-digit year; the check file
// holds the UTC time to the nanosecond.
TEST(CheckedTransfer, TimesArriveExactWithTheCheckFileAndAsBeforeWithout) {
  ZoneGuard guard;
  struct Case {
    const char* name;
    const char* senderZone;
    const char* receiverZone;
    int64_t seconds;
  } cases[] = {
      {"1969", "UTC", "UTC", -15000000},
      {"after 2038", "UTC", "UTC", 2147483647LL + 86400},
      {"2070", "UTC", "UTC", 3155760000LL + 3600},
      {"2100", "UTC", "UTC", 4107542400LL},
      // 02:30 on 25 October 2026 happens twice in Berlin: this is the second time.
      {"daylight-saving change", "Europe/Berlin", "Europe/Berlin", 1792891800},
      {"zones apart", "America/New_York", "Asia/Tokyo", 1781000000},
  };
  for (bool checks : {true, false}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (checks ? " with the check file" : " without"));
      TempDir set;
      Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path());
      if (!checks) WriteNoChecks(a);
      SetZone(k.senderZone);
      WriteTestFile(a.C("t.txt"), "time");
      SetExactTime(a.C("t.txt"), k.seconds, 123456789);
      const LocalTime sent = ToLocalTime(k.seconds);
      ASSERT_EQ(SendStage::Finished, a.computer.Send());
      SetZone(k.receiverZone);
      b.Receive();
      const struct stat st = StatOf(b.C("t.txt"));
      if (checks) {
        EXPECT_EQ(k.seconds, int64_t(st.st_mtim.tv_sec));
        EXPECT_EQ(123456789, st.st_mtim.tv_nsec);
        // The received-changes entry is the time the next scan lists: it is not sent back.
        ExpectNothingToSend(b);
      } else {
        // As the record reads: the sender's wall clock in the receiver's zone, and the year
        // from its last two digits.
        LocalTime read = sent;
        read.year = int16_t(sent.year % 100 + (sent.year % 100 >= 70 ? 1900 : 2000));
        EXPECT_EQ(FromLocalTime(read), int64_t(st.st_mtim.tv_sec));
        EXPECT_EQ(0, st.st_mtim.tv_nsec);
      }
    }
  }
}

TEST(CheckedTransfer, PermissionBitsArriveAsSent) {
  const mode_t mask = umask(022);
  umask(mask);
  struct Case {
    const char* name;
    mode_t sent;
    mode_t arrived;
  } cases[] = {
      {"private.txt", 0600, 0600},
      {"script.sh", 0755, 0755},
      {"plain.txt", 0644, 0644},
      {"setuid.sh", 04755, 0755},  // never more than read, write and execute
  };
  for (bool checks : {true, false}) {
    SCOPED_TRACE(checks ? "with the check file" : "without");
    TempDir set;
    Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path());
    if (!checks) WriteNoChecks(a);
    // An update takes the sender's bits too: b's copy starts out as 0666.
    WriteTestFile(b.C("plain.txt"), "b's version");
    chmod(b.C("plain.txt").c_str(), 0666);
    SetTime(b.C("plain.txt"), 1);
    for (const Case& k : cases) {
      WriteTestFile(a.C(k.name), k.name);
      SetTime(a.C(k.name), 2);
      ASSERT_EQ(0, chmod(a.C(k.name).c_str(), k.sent));
    }
    ASSERT_EQ(SendStage::Finished, a.computer.Send());
    // b's copy was made after b's last scan, so the Receive asks; b takes the sender's version.
    b.computer.desktop.ExpectContaining("was changed on this computer since your last Send",
                                        Answer::No);
    b.Receive();
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      const mode_t expected = checks ? k.arrived
                              : std::string(k.name) == "plain.txt"
                                  ? 0666  // as before: an updated file keeps its own bits
                                  : 0666 & ~mask;
      EXPECT_EQ(expected, StatOf(b.C(k.name)).st_mode & 07777);
      EXPECT_EQ(k.name, ReadTestFile(b.C(k.name)));
    }
  }
}

TEST(CheckedTransfer, NewEmptyFoldersArriveAndStay) {
  TempDir set;
  Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path()), c("pc-c", 3, set.path());
  ASSERT_EQ(0, mkdir(a.C("Empty").c_str(), 0755));
  ASSERT_EQ(0, mkdir(a.C("Empty/Inner").c_str(), 0755));
  ASSERT_EQ(0, mkdir(a.C("Docs").c_str(), 0755));
  ASSERT_EQ(0, mkdir(a.C("Docs/Drafts").c_str(), 0755));
  WriteTestFile(a.C("Docs/letter.txt"), "a letter");
  SetTime(a.C("Docs/letter.txt"), 1);
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  b.Receive();
  ExpectSameTree(a.computer.source, b.computer.source);
  // The folder made by the Receive is not sent back.
  ExpectNothingToSend(b);
  c.Receive();
  ExpectSameTree(a.computer.source, c.computer.source);
  // Everybody has read the set: its check file went with its data files.
  EXPECT_FALSE(TestFileExists(a.computer.Disk(1) + "/DATA/" + std::string(kCheckFileName)));
}

TEST(CheckedTransfer, ASetWithoutTheCheckFileReadsAsBefore) {
  TempDir set;
  Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path());
  WriteNoChecks(a);
  WriteTestFile(a.C("Docs/one.txt"), "one");
  WriteTestFile(a.C("Big/big.bin"), Pattern(300000, 5));
  ASSERT_EQ(0, mkdir(a.C("Empty").c_str(), 0755));
  for (const char* f : {"Docs/one.txt", "Big/big.bin"}) SetTime(a.C(f), 3);
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  EXPECT_FALSE(TestFileExists(a.computer.Disk(1) + "/DATA/" + std::string(kCheckFileName)));
  EXPECT_EQ(RunOutcome::Done, ReceiveFiles(ReceiveSetupOf(b.ctx())));
  EXPECT_EQ("one", ReadTestFile(b.C("Docs/one.txt")));
  EXPECT_EQ(Pattern(300000, 5), ReadTestFile(b.C("Big/big.bin")));
  EXPECT_EQ(StatOf(a.C("Big/big.bin")).st_mtime, StatOf(b.C("Big/big.bin")).st_mtime);
  // Without the check file nothing can say the folder is new: no record makes it.
  EXPECT_FALSE(TestFileExists(b.C("Empty")));
  ExpectNothingToSend(b);
}

}  // namespace
}  // namespace px
