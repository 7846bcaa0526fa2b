#include "platform/host_files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace px
