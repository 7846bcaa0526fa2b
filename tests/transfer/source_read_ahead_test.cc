// The read ahead of a Send brings the next files of its copy list into the cache, and only a
// bounded number of them ahead of the copying.
#include "transfer/source_read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "scan/compare.h"
#include "send_fixture.h"

namespace px {
namespace {

// Written to the disk, then dropped from the cache.
void MakeUncached(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(0, fdatasync(fd));
  ASSERT_EQ(0, posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED));
  close(fd);
}

bool Cached(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const size_t size = size_t(lseek(fd, 0, SEEK_END));
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return false;
  std::vector<unsigned char> pages((size + 4095) / 4096);
  const bool resident = mincore(map, size, pages.data()) == 0 && (pages[0] & 1);
  munmap(map, size);
  return resident;
}

TEST(SourceReadAheadTest, HintsTheNextFilesOfTheListAndNoFurther) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  a.pc.ctx.settings.sendReviewList = kTrue;  // the Send stops with its copy list written
  std::vector<std::string> paths;
  for (int i = 0; i < 150; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "D%d/F%03d.TXT", i / 50, i);
    paths.push_back(a.source + "/" + name);
    WriteTestFile(paths.back(), Pattern(6000, unsigned(i)));
  }
  ASSERT_EQ(SendStage::AwaitingReview, a.Send());
  // A file the kernel keeps cached after all makes the read ahead sample the ones after it, so
  // every file must have left the cache before the read ahead starts.
  bool anyCached = true;
  for (int round = 0; round < 5 && anyCached; ++round) {
    anyCached = false;
    for (const std::string& path : paths) {
      if (Cached(path)) {
        MakeUncached(path);
        anyCached = true;
      }
    }
    if (anyCached) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (const std::string& path : paths) {
    if (Cached(path)) GTEST_SKIP() << "this filesystem keeps files in the cache: " << path;
  }

  const std::string list = a.pc.ctx.programFolder + "/" + std::string(kCopyListFile);
  SourceReadAhead readAhead(list, a.pc.drives, a.pc.ctx.files->Env());
  // The first 64 files come in, in every folder of the list; the copying has done none.
  // Generous: a disk busy with other work may take seconds over a few reads.
  auto waitFor = [](const std::string& path) {
    for (int i = 0; i < 3000 && !Cached(path); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Cached(path);
  };
  EXPECT_TRUE(waitFor(paths[0]));
  EXPECT_TRUE(waitFor(paths[63]));
  EXPECT_FALSE(Cached(paths[64]));
  EXPECT_FALSE(Cached(paths[149]));
  // As the copying goes on, so does the read ahead.
  for (int i = 0; i < 100; ++i) readAhead.FileDone();
  EXPECT_TRUE(waitFor(paths[149]));
}

}  // namespace
}  // namespace px
