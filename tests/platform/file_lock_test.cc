#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_tree.h"

namespace px {
namespace {

// One holder at a time, whether the other open is in this process or another one; the lock
// goes with the process that held it, killed or not.
TEST(FileLockTest, OneHolderAtATimeAndTheLockDiesWithItsProcess) {
  TempTree tree;
  tree.MakeFolder("disk");
  const std::string file = tree.Path("px_run.lock");
  FileLock first, second;
  ASSERT_EQ(kIoOk, first.TryLock(file, false));
  EXPECT_EQ(kIoOk, first.TryLock(file, false));  // held already
  EXPECT_EQ(kIoExists, second.TryLock(file, false));
  EXPECT_FALSE(second.held());
  first.Release();
  EXPECT_EQ(kIoOk, second.TryLock(file, false));
  second.Release();

  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  const pid_t child = fork();
  if (child == 0) {
    FileLock held;
    if (held.TryLock(tree.Path("disk"), true) != kIoOk) _exit(1);
    (void)!write(ready[1], "x", 1);
    pause();  // killed here
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  FileLock mine;
  EXPECT_EQ(kIoExists, mine.TryLock(tree.Path("disk"), true));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(kIoOk, mine.TryLock(tree.Path("disk"), true));
  EXPECT_EQ(kIoNotFound, FileLock().TryLock(tree.Path("missing"), true));
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace px
