// The generations of every drive and the stamps move as one step, whatever point a scan dies at.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/text.h"
#include "platform/file_system_wrapper.h"
#include "scan/database_sets.h"
#include "scan/drive_scan.h"
#include "scan/list_format.h"
#include "scan/lister.h"
#include "support/scan_setup.h"
#include "support/test_computer.h"

namespace px {
namespace {

namespace fs = std::filesystem;

constexpr int kKilled = 137;

// Ends the process, as a kill would, at the Nth call that changes a file (open for writing, write,
// flush, close, rename, remove, atomic write).
class KillingFileSystem : public FileSystemWrapper {
 public:
  KillingFileSystem(FileSystem* base, int killAt) : FileSystemWrapper(base), killAt_(killAt) {}

  void Tick() {
    if (++calls_ == killAt_) _exit(kKilled);
  }
  IoStatus Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) override {
    if (mode == OpenMode::Read) return FileSystemWrapper::Open(path, mode, file);
    Tick();
    IoStatus st = FileSystemWrapper::Open(path, mode, file);
    if (st == kIoOk) *file = std::make_unique<KillingFile>(this, std::move(*file));
    return st;
  }
  IoStatus Rename(const std::string& from, const std::string& to) override {
    Tick();
    return FileSystemWrapper::Rename(from, to);
  }
  IoStatus Remove(const std::string& path) override {
    Tick();
    return FileSystemWrapper::Remove(path);
  }
  IoStatus WriteFileAtomically(const std::string& path, std::string_view data) override {
    Tick();
    return FileSystemWrapper::WriteFileAtomically(path, data);
  }

 private:
  class KillingFile : public FileWrapper {
   public:
    KillingFile(KillingFileSystem* owner, std::unique_ptr<File> base)
        : FileWrapper(std::move(base)), owner_(owner) {}
    IoStatus Write(const char* data, size_t size) override {
      owner_->Tick();
      return FileWrapper::Write(data, size);
    }
    IoStatus Flush() override {
      owner_->Tick();
      return FileWrapper::Flush();
    }
    IoStatus Close() override {
      owner_->Tick();
      return FileWrapper::Close();
    }

   private:
    KillingFileSystem* owner_;
  };

  int killAt_;
  int calls_ = 0;
};

struct RotationTest : ::testing::Test {
  TestComputer pc;
  std::string c = pc.BindDrive('C');
  std::string d = pc.BindDrive('D');

  std::string Program(std::string_view name) {
    return pc.ctx.programFolder + "/" + std::string(name);
  }
  static std::string Label(int scan) { return PadRight("scan " + std::to_string(scan), 19); }
  static std::string Marker(char drive, int scan) {
    return std::string("list of drive ") + drive + " from scan " + std::to_string(scan) + "\r\n";
  }

  // Four earlier scans: generation g of each drive comes from scan 4 - g, and stamp line n names
  // the scan of generation n - 1.
  void Seed() {
    for (const auto& entry : fs::directory_iterator(pc.ctx.programFolder)) fs::remove(entry);
    for (char drive : {'C', 'D'}) {
      for (int g = 0; g <= 3; ++g)
        WriteTestFile(Program(GenerationName(drive, g)), Marker(drive, 4 - g));
    }
    WriteTestFile(Program("PX_DATABASE.dat"),
                  Label(4) + "\r\n" + Label(3) + "\r\n" + Label(2) + "\r\n");
  }

  // Runs a scan of C and D in a child process that dies at the killAt-th change (never when 0).
  int ScanInChild(int killAt) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      KillingFileSystem killer(pc.files.get(), killAt);
      pc.ctx.files = &killer;
      ScanSourceDrives(ScanSetupOf(pc.ctx), "CD", pc.ctx.programFolder, kListCapBytes);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // After the next start: either nothing moved or everything did, and each generation of each
  // drive comes from the scan its stamp names. Returns true when the scan's step was made.
  bool CheckInStep(bool dSkipped) {
    std::string stamps = ReadTestFile(Program("PX_DATABASE.dat"));
    EXPECT_EQ(stamps.size(), 3 * 21u);
    std::string line1 = stamps.substr(0, 19);
    bool moved = line1 != Label(4);
    for (char drive : {'C', 'D'}) {
      SCOPED_TRACE(std::string("drive ") + drive);
      if (!moved) {
        for (int g = 0; g <= 3; ++g)
          EXPECT_EQ(ReadTestFile(Program(GenerationName(drive, g))), Marker(drive, 4 - g)) << g;
        continue;
      }
      EXPECT_EQ(stamps.substr(21), Label(4) + "\r\n" + Label(3) + "\r\n");
      std::string newest = ReadTestFile(Program(GenerationName(drive, 0)));
      if (drive == 'D' && dSkipped) {
        EXPECT_EQ(newest, Marker(drive, 4));  // its previous list stands in for its scan
      } else {
        EXPECT_EQ(newest.rfind(std::string(":      1 ") + drive + ":", 0), 0u) << newest;
      }
      for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(ReadTestFile(Program(GenerationName(drive, g))), Marker(drive, 5 - g)) << g;
    }
    for (const auto& entry : fs::directory_iterator(pc.ctx.programFolder)) {
      std::string name = entry.path().filename().string();
      EXPECT_TRUE(name.rfind("TEMPLIST.", 0) == std::string::npos &&
                  name != std::string(kRotationJournal) &&
                  name.rfind(".px", 0) == std::string::npos)
          << name << " left behind";
    }
    return moved;
  }
};

TEST_F(RotationTest, AScanKilledAtAnyPointLeavesTheSetsInStepWithTheirStamps) {
  WriteTestFile(c + "/c.txt", "c");
  WriteTestFile(d + "/d.txt", "d");
  for (bool dSkipped : {false, true}) {
    SCOPED_TRACE(dSkipped ? "drive D skipped" : "both drives read");
    if (dSkipped) {
      pc.BindDriveTo('D', 'R', pc.Path("stick-not-inserted"));
      pc.desktop.ExpectContaining("Drive D cannot be read.",
                                  Answer::Ok);  // in the parent's final scan
    }
    int kills = 0, before = 0, after = 0;
    for (int killAt = 1;; ++killAt) {
      Seed();
      int status = ScanInChild(killAt);
      ASSERT_TRUE(status == kKilled || status == 0) << status;
      if (status == 0) break;  // the scan ended before its killAt-th change
      ++kills;
      FinishDatabaseRotation(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder);  // the next start
      SCOPED_TRACE("killed at change " + std::to_string(killAt));
      (CheckInStep(dSkipped) ? after : before)++;
      if (HasFailure()) return;
    }
    // Killed before its step and during it (each of the renames of both drives), and once
    // after it is made (before the journal went).
    EXPECT_GT(before, 5);
    EXPECT_GT(after, 8);
    Seed();
    ScanSourceDrives(ScanSetupOf(pc.ctx), "CD", pc.ctx.programFolder, kListCapBytes);
    EXPECT_TRUE(CheckInStep(dSkipped));
    std::printf("%d kill points, %d left the old sets, %d the new\n", kills, before, after);
  }
}

TEST_F(RotationTest, ADamagedJournalIsReportedAndNothingHalfMadeIsUsed) {
  Seed();
  WriteTestFile(Program("TEMPLIST.C"), "half\r\n");
  WriteTestFile(Program(std::string(kRotationJournal)), "C 111\r\nend\r\n");
  pc.desktop.Expect("The file " + Program(std::string(kRotationJournal)) +
                        " is damaged, so the last scan could not be completed. Its new file "
                        "lists are removed. The older database sets may not match their dates "
                        "until three more scans have been made.",
                    Answer::Ok);
  FinishDatabaseRotation(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder);
  EXPECT_EQ(pc.desktop.shown().size(), 1u);
  EXPECT_FALSE(TestFileExists(Program("TEMPLIST.C")));
  EXPECT_FALSE(TestFileExists(Program(std::string(kRotationJournal))));
  EXPECT_FALSE(CheckInStep(false));
}

}  // namespace
}  // namespace px
