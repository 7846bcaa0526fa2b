#include "platform/host_files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/drives.h"
#include "platform/registry.h"
#include "temp_tree.h"

namespace px {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

int EntriesIn(const std::string& folder) {
  int count = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) count += e->d_name[0] != '.' || e->d_name[1] > '.';
    closedir(dir);
  }
  return count;
}

TEST(HostFilesTest, MakeHostFoldersMakesEveryLevelAndStopsAtAFile) {
  TempTree tree;
  EXPECT_EQ(MakeHostFolders(tree.Path("a/b/c")), kIoOk);
  EXPECT_EQ(MakeHostFolders(tree.Path("a/b/c")), kIoOk);  // present already
  EXPECT_EQ(MakeHostFolders(tree.Path("a/b/c/")), kIoOk);
  tree.Write("a/file", "x");
  EXPECT_EQ(MakeHostFolders(tree.Path("a/file")), kIoNotFound);
  EXPECT_EQ(MakeHostFolders(tree.Path("a/file/d")), kIoNotFound);
  EXPECT_EQ(tree.Read("a/file"), "x");
}

// The registry and the drive map are written by the one atomic writer: the file keeps its
// permissions, a read-only file is refused with the reason, and no temporary file is left.
TEST(HostFilesTest, PlatformFilesAreReplacedAtomicallyWithTheirModeKept) {
  TempTree tree;
  const std::string folder = tree.Path("home/.config/paxtrel");
  auto registry = MakeFileRegistry(tree.env);
  ASSERT_EQ(registry->WriteString("K", "v", "1"), kIoOk);
  DriveMap map;
  map['Q'] = Drive{'F', "/srv/q"};
  ASSERT_EQ(SaveDriveMap(tree.env, map), kIoOk);

  chmod((folder + "/registry").c_str(), 0600);
  ASSERT_EQ(registry->WriteString("K", "v", "2"), kIoOk);
  EXPECT_EQ(ModeOf(folder + "/registry"), 0600u);

  chmod((folder + "/drives").c_str(), 0444);
  map['R'] = Drive{'F', "/srv/r"};
  EXPECT_EQ(SaveDriveMap(tree.env, map), kIoAccessDenied);
  EXPECT_EQ(ParseDriveMap(tree.Read("home/.config/paxtrel/drives"))['R'].type, ' ');

  EXPECT_EQ(EntriesIn(folder), 3);  // registry, registry.lock, drives
}

TEST(HostFilesTest, WritesIntoAMissingPlaceReportTheReason) {
  TempTree tree;
  tree.Write("home/.config", "a file where the folder belongs");
  EXPECT_EQ(SaveDriveMap(tree.env, DriveMap{}), kIoNotFound);
  EXPECT_EQ(MakeFileRegistry(tree.env)->WriteString("K", "v", "1"), kIoNotFound);
  EXPECT_EQ(WriteHostFileAtomically(tree.Path("missing/file"), "x"), kIoNotFound);
}

// A disk that fills up in the middle of the write: the old file stays whole and no temporary
// file is left behind. Needs a real small filesystem, so it runs as root only.
TEST(HostFilesTest, FullDiskLeavesTheOldFile) {
  TempTree tree;
  const std::string disk = tree.Path("disk");
  MakeHostFolders(disk);
  if (geteuid() != 0 || mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root";
  ASSERT_EQ(WriteHostFileAtomically(disk + "/registry", "old"), kIoOk);
  WriteHostFileAtomically(disk + "/filler", std::string(40 * 1024, 'f'));
  EXPECT_EQ(WriteHostFileAtomically(disk + "/registry", std::string(40 * 1024, 'n')), kIoDiskFull);
  EXPECT_EQ(tree.Read("disk/registry"), "old");
  EXPECT_EQ(EntriesIn(disk), 2);
  umount(disk.c_str());
}

}  // namespace
}  // namespace px

namespace px {
namespace {

TEST(HostFilesTest, StaleTemporaryFilesOfDeadProcessesAreRemoved) {
  TempTree tree;
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string deadTemp = ".px" + std::to_string(dead) + "_3.tmp";
  const std::string kept[] = {
      ".px" + std::to_string(getpid()) + "_1.tmp",  // this very process
      ".px1_2.tmp",                                 // a process that runs
      "other.tmp",
      ".pxabc_1.tmp",
      ".px_1.tmp",
      ".px" + std::to_string(dead) + "_x.tmp",
      "setup.dat",
  };
  tree.Write(deadTemp, "half");
  for (const std::string& name : kept) tree.Write(name, "x");
  EXPECT_EQ(1, RemoveStaleTemporaryFiles(tree.Path("")));
  EXPECT_FALSE(tree.Exists(deadTemp));
  for (const std::string& name : kept) EXPECT_TRUE(tree.Exists(name)) << name;
  EXPECT_EQ(0, RemoveStaleTemporaryFiles(tree.Path("missing")));
}

}  // namespace
}  // namespace px
