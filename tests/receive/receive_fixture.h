// A hand-made set of Transfer Disks and a receiving computer, for the Receive tests. The disks
// are folders; the one "in the drive" is renamed to the folder that the Transfer Drive letter
// is bound to, so inserting a disk is two renames, as quick as the user is patient.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/context.h"
#include "core/text.h"
#include "disks/layout.h"
#include "settings/settings_record.h"
#include "support/test_computer.h"

namespace px {

class DiskSet {
 public:
  DiskSet() { mkdir((dir_.path() + "/disks").c_str(), 0755); }
  ~DiskSet() {
    if (mounted_) umount2(Stick().c_str(), MNT_DETACH);
  }

  // Disk 1 in the drive on a real small disk: a tmpfs of `bytes` mounted on the stick's folder,
  // empty. False (the test skips) when mounting is not allowed.
  bool MountDiskOne(int64_t bytes) {
    mkdir(Stick().c_str(), 0755);
    const std::string options = "size=" + std::to_string(bytes);
    if (geteuid() != 0 || mount("tmpfs", Stick().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      return false;
    }
    mounted_ = true;
    inserted_ = 1;
    return true;
  }

  std::string Stick() const { return dir_.path() + "/stick"; }
  // The folder of disk n now: the stick when it is in the drive.
  std::string Disk(int n) const {
    return n == inserted_ ? Stick() : dir_.path() + "/disks/" + std::to_string(n);
  }
  std::string Path(int n, std::string_view relative) const {
    return Disk(n) + "/" + std::string(relative);
  }
  int inserted() const { return inserted_; }
  // Back to no disks at all (the stick's folder path stays the same).
  void Clear() {
    std::string command = "rm -rf '" + dir_.path() + "/disks' '" + Stick() + "'";
    EXPECT_EQ(0, system(command.c_str()));
    mkdir((dir_.path() + "/disks").c_str(), 0755);
    inserted_ = count_ = 0;
  }
  int count() const { return count_; }

  // Puts disk n in the drive (a blank disk when it never existed); 0 takes the disk out.
  void Insert(int n) {
    if (n == inserted_) return;
    if (inserted_ > 0) {
      rename(Stick().c_str(), (dir_.path() + "/disks/" + std::to_string(inserted_)).c_str());
    }
    inserted_ = 0;
    if (n > 0) {
      std::string from = Disk(n);
      mkdir(from.c_str(), 0755);
      EXPECT_EQ(0, rename(from.c_str(), Stick().c_str()));
      inserted_ = n;
    }
  }

  // A disk with its marker (as a Send leaves it).
  void MakeDisk(int n) {
    if (n > count_) count_ = n;
    mkdir(Disk(n).c_str(), 0755);
    WriteTestFile(Path(n, DiskMarkerName(n)),
                  "Paxtrel Transfer Disk number 000" + std::to_string(n) + "\r\n");
    mkdir(Path(n, "DATA").c_str(), 0755);
  }
  void AddRecord(int n, std::string_view record) {
    MakeDisk(n);
    std::string control = Path(n, ControlFileName(n));
    std::string text = TestFileExists(control) ? ReadTestFile(control) : "";
    text += record;
    text += "\r\n";
    WriteTestFile(control, text);
  }
  void AddData(int n, int32_t number, std::string_view bytes) {
    MakeDisk(n);
    WriteTestFile(Path(n, "DATA/" + DataFileName(number)), bytes);
  }
  // px_nfiles.dat on disk 1 with these pending counts (ID -> count).
  void SetCounts(const std::map<int, int32_t>& pending) {
    MakeDisk(1);
    DiskSetCounts counts;
    counts.writerKind = 'W';
    counts.writerId = 1;
    counts.lastDataNumber = 99;
    for (auto [id, n] : pending) counts.pendingRecords[size_t(id - 1)] = n;
    WriteTestFile(Path(1, std::string(kCountsFileName)), EncodeDiskSetCounts(counts));
  }
  int32_t Count(int id) const {
    return DecodeDiskSetCounts(ReadTestFile(Path(1, std::string(kCountsFileName))))
        .pendingRecords[size_t(id - 1)];
  }
  std::string Control(int n) const { return ReadTestFile(Path(n, ControlFileName(n))); }
  bool HasData(int n, int32_t number) const {
    return TestFileExists(Path(n, "DATA/" + DataFileName(number)));
  }

 private:
  TempDir dir_;
  int inserted_ = 0;
  int count_ = 0;
  bool mounted_ = false;
};

// The records of a hand-made disk, built with the disk format's own writer.
inline std::string FolderRecord(std::string_view path, std::string_view recipients) {
  std::string out;
  AppendPlainRecord(out, " +d " + std::string(path), recipients);
  return out;
}
inline std::string ItemLine(char kind, std::string_view name, int64_t size, const LocalTime& t) {
  std::string line = " +";
  line += kind;
  SetItemSizeAndTime(line, size, t);
  line += ' ';
  line += name;
  return line;
}
inline std::string FileRecord(std::string_view name, int64_t size, const LocalTime& t,
                              int32_t number, std::string_view recipients,
                              char kind = kCreatedMark) {
  std::string out;
  AppendFileRecord(out, ItemLine(kind, name, size, t), number, recipients);
  return out;
}
inline std::string PieceRecord(std::string_view name, int64_t size, const LocalTime& t,
                               int32_t number, int64_t pieceBytes, std::string_view recipients) {
  std::string out;
  AppendPieceRecord(out, ItemLine(kCreatedMark, name, size, t), number, pieceBytes, recipients);
  return out;
}
inline std::string DeletionRecord(std::string_view name, int64_t size, const LocalTime& t,
                                  std::string_view recipients) {
  std::string out;
  AppendPlainRecord(out, ItemLine(kDeletedMark, name, size, t), recipients);
  return out;
}
inline std::string FolderRemovalRecord(std::string_view recipients) {
  std::string out;
  AppendPlainRecord(
      out, " +" + std::string(1, kDeletedMark) + std::string(31, ' ') + "<delete empty folder>",
      recipients);
  return out;
}

// Answers the disk prompts by inserting the disk asked for (Cancel for a disk the set does not
// have, or one listed in `skip`), and hands every other box to the computer's scripted desktop.
class DiskSwappingDesktop : public Desktop {
 public:
  DiskSwappingDesktop(DiskSet& disks, Desktop& inner) : disks_(disks), inner_(inner) {}
  std::vector<int> prompts;  // the disk numbers asked for, in order
  std::set<int> skip;

  Answer ShowMessageBox(const MessageBox& box) override {
    constexpr std::string_view kAsk = "Please insert the \"Paxtrel Transfer Disk # ";
    size_t at = box.text.find(kAsk);
    if (at == std::string::npos) return inner_.ShowMessageBox(box);
    int n = std::stoi(box.text.substr(at + kAsk.size()));
    prompts.push_back(n);
    if (n > disks_.count() || skip.count(n)) return Answer::Cancel;
    disks_.Insert(n);
    return Answer::Ok;
  }
  Answer AskFourButtons(const std::string& title, const std::string& text) override {
    return inner_.AskFourButtons(title, text);
  }
  void RepaintStatus(const StatusLine& status) override { inner_.RepaintStatus(status); }
  void RepaintPanes() override { inner_.RepaintPanes(); }
  void PumpMessages() override { inner_.PumpMessages(); }
  void Sound(Beep beep) override { inner_.Sound(beep); }
  void Sleep(int milliseconds) override { inner_.Sleep(milliseconds); }

 private:
  DiskSet& disks_;
  Desktop& inner_;
};

// A computer of the Work Group that receives from `disks`: ID `id`, Source Drive C, Transfer
// Drive A bound to the stick, deletions allowed and the questions on (as a new setup has them).
struct Receiver {
  Receiver(DiskSet& disks, int id, std::string_view name = "pc")
      : computer(name), swapper(disks, computer.desktop) {
    c = computer.BindDrive('C');
    computer.BindDriveTo('A', 'R', disks.Stick());
    Context& ctx = computer.ctx;
    ctx.ui.desktop = &swapper;
    ctx.settings.computerId = id;
    ctx.settings.transferDrive = 'A';
    ctx.settings.recvWarnNewer = kTrue;
    ctx.settings.recvWarnFileDeletion = kFalse;
    ctx.settings.recvWarnFolderDeletion = kFalse;
    ctx.settings.recvAllowFileDeletion = kTrue;
    ctx.settings.recvAllowFolderDeletion = kTrue;
  }
  Context& ctx() { return computer.ctx; }
  ScriptedDesktop& desktop() { return computer.desktop; }
  std::string C(std::string_view relative) const { return c + "/" + std::string(relative); }

  TestComputer computer;
  DiskSwappingDesktop swapper;
  std::string c;  // host folder of drive C
};

// Two times of the sets of several tests, a year and more apart.
inline const LocalTime kMarch = MakeLocalTime(2003, 3, 7, 9, 5, 2);
inline const LocalTime kApril = MakeLocalTime(2004, 4, 1, 12, 0, 0);

// One new file "C:\Seq\<name>" of one byte ("x") on `disk`, after its folder record.
inline void OneFile(DiskSet& disks, int disk, const char* name, int32_t number,
                    const char* to = "*2*") {
  disks.AddRecord(disk, FolderRecord("C:\\Seq", to));
  disks.AddRecord(disk, FileRecord(name, 1, MakeLocalTime(2007, 7, 7, 7, 7, 7), number, to));
  disks.AddData(disk, number, "x");
}

inline EntryInfo StatOf(Receiver& r, const std::string& host) {
  EntryInfo info;
  EXPECT_EQ(kIoOk, r.ctx().files->Stat(host, &info)) << host;
  return info;
}

inline bool SameSecond(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

}  // namespace px
