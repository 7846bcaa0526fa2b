// A computer that sends: Source Drive C bound to a folder of its tree, Transfer Drive A bound to
// "the stick", a link that the desktop points at disk n's folder whenever disk n is asked for
// (as a user swaps sticks). Disks are plain folders, or small tmpfs mounts when the test runs as
// root and asks for them.
#pragma once
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/context.h"
#include "core/messages.h"
#include "scan/drive_scan.h"
#include "scan/lister.h"
#include "support/test_computer.h"
#include "transfer/send.h"

namespace px {

// What a freshly formatted stick shows in its root (the folder of a disk that is not a tmpfs
// mount holds it, as an empty folder bound to a removable letter is no disk).
constexpr char kBlankDiskLabel[] = ".blank";

class StickDesktop : public ScriptedDesktop {
 public:
  Answer ShowMessageBox(const MessageBox& box) override {
    static const std::string kAsk = "Please insert the \"Paxtrel Transfer Disk # ";
    if (beforeAnswer) beforeAnswer(box);
    const size_t at = box.text.find(kAsk);
    if (at == std::string::npos || box.buttons != Buttons::OkCancel) {
      return ScriptedDesktop::ShowMessageBox(box);
    }
    const int disk = std::atoi(box.text.c_str() + at + kAsk.size());
    asked.push_back(disk);
    if (asked.size() > 200) {
      ADD_FAILURE() << "disks asked for without end";
      throw ProgramExit{99};
    }
    Insert(disk);
    return Answer::Ok;
  }
  void Insert(int disk) {
    unlink(stick.c_str());
    EXPECT_EQ(0, symlink(diskFolder(disk).c_str(), stick.c_str()));
  }
  std::string stick;
  std::function<std::string(int)> diskFolder;
  std::function<void(const MessageBox&)> beforeAnswer;  // what the user does before answering
  std::vector<int> asked;
};

class SendingComputer {
 public:
  // `diskSetFolder`: where the folders (or mount points) of disks 1, 2, ... are made; shared by
  // the computers of one set.
  // `tmpfsOptions`: mount every disk as a tmpfs with these options; `tmpfsOfDisk` gives some
  // disks options of their own.
  SendingComputer(const std::string& name, int id, const std::string& diskSetFolder,
                  const char* tmpfsOptions = nullptr, std::map<int, std::string> tmpfsOfDisk = {})
      : pc(name),
        diskSet(diskSetFolder),
        tmpfs(tmpfsOptions ? tmpfsOptions : ""),
        tmpfsOf(std::move(tmpfsOfDisk)) {
    source = pc.BindDrive('C');
    desktop.stick = pc.Path("stick");
    desktop.diskFolder = [this](int n) { return Disk(n); };
    pc.ctx.ui.desktop = &desktop;
    desktop.Insert(1);
    pc.BindDriveTo('A', 'R', desktop.stick);
    Settings& s = pc.ctx.settings;
    s.computerId = id;
    s.transferDrive = 'A';
    std::memset(s.sourceDrives, ' ', sizeof s.sourceDrives);
    s.sourceDrives[0] = 'C';
    s.sendReviewList = kFalse;
    s.sendAllowFileDeletion = kTrue;
    s.sendAllowFolderDeletion = kTrue;
    for (int slot = 1; slot <= 3; ++slot) pc.ctx.workGroup.computerStatus[slot] = kSlotAssigned;
    pc.ctx.workGroup.loaded = true;
    // The first database: a scan of the empty Source Drive.
    ScanSourceDrives(ScanSetupOf(pc.ctx), "C", pc.ctx.programFolder, kListCapBytes);
  }
  ~SendingComputer() {
    for (const std::string& mount : mounts_) umount2(mount.c_str(), MNT_DETACH);
  }

  // The host folder of disk n, made (and mounted) on first use.
  std::string Disk(int n) {
    const std::string folder = diskSet + "/disk" + std::to_string(n);
    if (!TestFileExists(folder)) {
      mkdir(diskSet.c_str(), 0755);
      EXPECT_EQ(0, mkdir(folder.c_str(), 0755)) << folder;
      const std::string options = tmpfsOf.count(n) ? tmpfsOf[n] : tmpfs;
      if (!options.empty()) {
        EXPECT_EQ(0, mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()))
            << folder << ": " << std::strerror(errno);
        mounts_.push_back(folder);
      } else {
        // A blank disk in the drive: an empty folder on the internal disk would be no disk.
        WriteTestFile(folder + "/" + kBlankDiskLabel, "");
      }
    }
    return folder;
  }
  std::vector<std::string> Disks(int count) {
    std::vector<std::string> disks(1);
    for (int n = 1; n <= count; ++n) disks.push_back(Disk(n));
    return disks;
  }

  SendStage Send() { return SendFiles(SendRunOf(pc.ctx)); }

  TestComputer pc;
  StickDesktop desktop;
  std::string source;
  std::string diskSet;
  std::string tmpfs;
  std::map<int, std::string> tmpfsOf;  // other mount options for some disks

 private:
  std::vector<std::string> mounts_;
};

inline bool RunningAsRoot() { return geteuid() == 0; }

// Deterministic bytes that differ from chunk to chunk, so a piece out of place shows.
inline std::string Pattern(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1664525u + 1013904223u;
    bytes[i] = char(x >> 24);
  }
  return bytes;
}

}  // namespace px
