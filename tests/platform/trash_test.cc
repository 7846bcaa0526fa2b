#include "platform/trash.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/test_computer.h"

namespace px {
namespace {

constexpr long kTmpfsMagic = 0x01021994;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The real Trash of a temporary HOME. GIO finds the home trash once per process, from
// XDG_DATA_HOME, and refuses tmpfs, so the HOME and the file live under /var/tmp.
TEST(Trash, MovesAFileToTheHomeTrashWithItsPercentEncodedPath) {
  char pattern[] = "/var/tmp/px_trash_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string root = pattern;
  struct statfs fs;
  ASSERT_EQ(0, statfs(root.c_str(), &fs));
  if (fs.f_type == kTmpfsMagic) GTEST_SKIP() << "/var/tmp is tmpfs, which GIO does not trash";
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);

  WriteTestFile(root + "/home/.local/share/.keep", "");  // a user's data folder exists
  const std::string file = root + "/drive/Docs/50% off & more.txt";
  WriteTestFile(file, "the old bytes");
  ASSERT_EQ(kIoOk, MoveToTrash(file));
  EXPECT_FALSE(TestFileExists(file));

  const std::string trash = root + "/home/.local/share/Trash";
  EXPECT_EQ("the old bytes", Read(trash + "/files/50% off & more.txt"));
  const std::string info = Read(trash + "/info/50% off & more.txt.trashinfo");
  EXPECT_NE(std::string::npos, info.find("[Trash Info]\n"));
  EXPECT_NE(std::string::npos,
            info.find("\nPath=" + root + "/drive/Docs/50%25%20off%20%26%20more.txt\n"))
      << info;
  EXPECT_NE(std::string::npos, info.find("\nDeletionDate="));

  // Restoring by hand, as a file manager does, gives the old bytes back.
  ASSERT_EQ(0, rename((trash + "/files/50% off & more.txt").c_str(), file.c_str()));
  EXPECT_EQ("the old bytes", Read(file));

  EXPECT_EQ(kIoNotFound, MoveToTrash(root + "/drive/Docs/missing.txt"));
  std::string remove = "rm -rf '" + root + "'";
  EXPECT_EQ(0, system(remove.c_str()));
}

}  // namespace
}  // namespace px
