// Large files go onto the disk in blocks, each read and written in parts and handed to the disk
// as soon as it is written: the data files hold the source's bytes exactly, and the check file
// holds the checksum of exactly the bytes on the disk, at every size around the block and part
// boundaries, on a disk that fills in the middle of a block, after a failed write and when the
// source changes while it is copied.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "disk_set_check.h"
#include "disks/check_file.h"
#include "platform/file_system_wrapper.h"
#include "send_fixture.h"

namespace px {
namespace {

constexpr int64_t kMiB = 1 << 20;
constexpr int64_t kBlock = 4 * kMiB;  // the size the Send copies large files in

Checksum ChecksumOf(const std::string& bytes) {
  DataHasher hasher;
  hasher.Add(bytes.data(), bytes.size());
  return hasher.Digest();
}

// Every file of the set has an entry in the check file of the disk in the drive (its last disk)
// with its size and the checksum of the bytes its pieces join up to.
void ExpectChecksMatchTheDisks(SendingComputer& a, const DiskSetContents& contents) {
  DiskChecks checks;
  ASSERT_EQ(kIoOk, ReadDiskChecks(*a.pc.ctx.files, 'A', &checks));
  ASSERT_TRUE(checks.present);
  EXPECT_EQ(0, checks.damagedLines);
  for (const SetFile& file : contents.files) {
    SCOPED_TRACE(file.name);
    ControlRecord record;
    ASSERT_EQ(nullptr, ParseControlRecord(file.record, &record));
    const FileCheck* entry = FindFileCheck(checks, record);
    ASSERT_NE(nullptr, entry) << "no entry for the file record";
    EXPECT_EQ(int64_t(file.bytes.size()), entry->size);
    EXPECT_EQ(file.size, entry->size);
    EXPECT_TRUE(ChecksumOf(file.bytes) == entry->checksum)
        << "the check file does not describe the bytes on the disk";
  }
}

TEST(BlockCopyTest, SizesAroundTheBlockBoundariesArriveExactWithTheirChecksums) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  // Below, at and above the size copied in blocks (64 KiB), a part of a block (256 KiB), one
  // block, and a tail after the blocks that is copied in chunks (shorter than 64 KiB), or as a
  // block of its own.
  const int64_t sizes[] = {65535,           65536,
                           65537,           262143,
                           262144,          262145,
                           kBlock - 1,      kBlock,
                           kBlock + 1,      kBlock + 65535,
                           kBlock + 65536,  2 * kBlock,
                           3 * kBlock + 77, 2 * kBlock + 262144 + 1};
  std::map<std::string, std::string> sources;
  unsigned seed = 1;
  for (int64_t size : sizes) {
    const std::string name = "F" + std::to_string(size) + ".BIN";
    sources[name] = Pattern(size_t(size), seed++);
    WriteTestFile(a.source + "/" + name, sources[name]);
  }
  ASSERT_EQ(SendStage::Finished, a.Send());
  const DiskSetContents contents = ReadDiskSet(a.Disks(1));
  ASSERT_EQ(std::size(sizes), contents.files.size());
  for (const SetFile& file : contents.files) {
    EXPECT_TRUE(file.bytes == sources[file.name]) << file.name << " arrived changed";
    EXPECT_EQ(int64_t(sources[file.name].size()), file.size) << file.name;
  }
  ExpectChecksMatchTheDisks(a, contents);
}

// Data files whose writes can be watched: `onWrite` sees every write of a data file (after it has
// passed) with the length of the file after it, and `failWriteAt` >= 0 fails
// once the write that would pass that many bytes of one data file.
class WatchedDataFiles : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  IoStatus Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) override {
    IoStatus s = FileSystemWrapper::Open(path, mode, file);
    if (s == kIoOk && mode != OpenMode::Read && path.find("/DATA/0") != std::string::npos) {
      *file = std::make_unique<Watched>(this, std::move(*file));
    }
    return s;
  }
  std::function<void(int64_t length)> onWrite;
  int64_t failWriteAt = -1;
  int failures = 0;

 private:
  class Watched : public FileWrapper {
   public:
    Watched(WatchedDataFiles* owner, std::unique_ptr<File> base)
        : FileWrapper(std::move(base)), owner_(owner) {}
    IoStatus Write(const char* data, size_t size) override {
      if (owner_->failWriteAt >= 0 && pos_ + int64_t(size) > owner_->failWriteAt) {
        owner_->failWriteAt = -1;
        ++owner_->failures;
        return kIoWriteError;
      }
      IoStatus s = FileWrapper::Write(data, size);
      if (s != kIoOk) return s;
      pos_ += int64_t(size);
      if (owner_->onWrite) owner_->onWrite(pos_);
      return kIoOk;
    }
    IoStatus Seek(int64_t offset) override {
      IoStatus s = FileWrapper::Seek(offset);
      if (s == kIoOk) pos_ = offset;
      return s;
    }

   private:
    WatchedDataFiles* owner_;
    int64_t pos_ = 0;
  };
};

// A block whose write fails is written again in chunks from where the disk holds the file, which
// gets past a failure that does not come back without asking the user.
TEST(BlockCopyTest, AFailedBlockWriteIsWrittenAgainInChunks) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  const std::string big = Pattern(size_t(5 * kBlock + 1000), 3);
  WriteTestFile(a.source + "/BIG.BIN", big);
  WatchedDataFiles watched(a.pc.ctx.files);
  a.pc.ctx.files = &watched;
  // In the third block.
  watched.failWriteAt = 2 * kBlock + 300000;
  ASSERT_EQ(SendStage::Finished, a.Send());
  EXPECT_EQ(1, watched.failures);
  const DiskSetContents contents = ReadDiskSet(a.Disks(1));
  ASSERT_EQ(1u, contents.files.size());
  EXPECT_TRUE(contents.files[0].bytes == big);
  ExpectChecksMatchTheDisks(a, contents);
}

// Runs `change` on the source once, when the first block of its data file has been written.
void ChangeAfterTheFirstBlock(WatchedDataFiles& watched, std::function<void()> change) {
  watched.onWrite = [done = std::make_shared<bool>(false), change](int64_t length) {
    if (length < kBlock || *done) return;
    *done = true;
    change();
  };
}

TEST(BlockCopyTest, ASourceThatShrinksWhileCopiedIsCopiedAgainWhole) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  const std::string path = a.source + "/BIG.BIN";
  const std::string big = Pattern(size_t(3 * kBlock + 4321), 6);
  WriteTestFile(path, big);
  WatchedDataFiles watched(a.pc.ctx.files);
  a.pc.ctx.files = &watched;
  const int64_t shrunk = kBlock + kMiB + 3;
  ChangeAfterTheFirstBlock(watched, [&] { ASSERT_EQ(0, truncate(path.c_str(), shrunk)); });
  a.desktop.ExpectContaining("BIG.BIN", Answer::Retry);  // it ended before its size
  ASSERT_EQ(SendStage::Finished, a.Send());
  const DiskSetContents contents = ReadDiskSet(a.Disks(1));
  ASSERT_EQ(1u, contents.files.size());
  EXPECT_EQ(shrunk, contents.files[0].size);
  EXPECT_TRUE(contents.files[0].bytes == big.substr(0, size_t(shrunk)));
  ExpectChecksMatchTheDisks(a, contents);
}

TEST(BlockCopyTest, ASourceThatGrowsWhileCopiedSendsTheSizeItWasOpenedWith) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  const std::string path = a.source + "/BIG.BIN";
  const std::string big = Pattern(size_t(3 * kBlock + 4321), 7);
  WriteTestFile(path, big);
  WatchedDataFiles watched(a.pc.ctx.files);
  a.pc.ctx.files = &watched;
  ChangeAfterTheFirstBlock(watched, [&] {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    const std::string more = Pattern(size_t(2 * kBlock), 8);
    ASSERT_EQ(ssize_t(more.size()), write(fd, more.data(), more.size()));
    close(fd);
  });
  ASSERT_EQ(SendStage::Finished, a.Send());
  const DiskSetContents contents = ReadDiskSet(a.Disks(1));
  ASSERT_EQ(1u, contents.files.size());
  EXPECT_EQ(int64_t(big.size()), contents.files[0].size);
  EXPECT_TRUE(contents.files[0].bytes == big);
  ExpectChecksMatchTheDisks(a, contents);
}

TEST(BlockCopyTest, ASourceRewrittenWhileCopiedHasTheChecksumOfTheBytesOnTheDisk) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  const std::string path = a.source + "/BIG.BIN";
  const std::string before = Pattern(size_t(4 * kBlock), 9);
  const std::string after = Pattern(size_t(4 * kBlock), 10);
  WriteTestFile(path, before);
  WatchedDataFiles watched(a.pc.ctx.files);
  a.pc.ctx.files = &watched;
  // Rewritten in place, so the copy is a mix of the two versions.
  ChangeAfterTheFirstBlock(watched, [&] {
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ssize_t(after.size()), pwrite(fd, after.data(), after.size(), 0));
    close(fd);
  });
  ASSERT_EQ(SendStage::Finished, a.Send());
  const DiskSetContents contents = ReadDiskSet(a.Disks(1));
  ASSERT_EQ(1u, contents.files.size());
  const std::string& sent = contents.files[0].bytes;
  ASSERT_EQ(before.size(), sent.size());
  EXPECT_TRUE(sent.compare(0, size_t(kBlock), before, 0, size_t(kBlock)) == 0);
  EXPECT_TRUE(sent.compare(size_t(3 * kBlock), size_t(kBlock), after, size_t(3 * kBlock),
                           size_t(kBlock)) == 0);
  ExpectChecksMatchTheDisks(a, contents);
}

// Disks that fill in the middle of a block: the piece ends in chunks, and the next disk goes on
// from where this one ends.
TEST(BlockCopyTest, AFileFillingDisksMidBlockJoinsUpWithItsChecksum) {
  if (!RunningAsRoot()) GTEST_SKIP() << "tmpfs disks need root";
  TempDir set;
  SendingComputer a("pc1", 1, set.path(), "size=10m");
  const std::string big = Pattern(size_t(5 * kBlock + 12345), 11);
  WriteTestFile(a.source + "/BIG.BIN", big);
  WriteTestFile(a.source + "/SMALL.TXT", "after the big one");
  ASSERT_EQ(SendStage::Finished, a.Send());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), a.desktop.asked);
  const DiskSetContents contents = ReadDiskSet(a.Disks(3));
  ASSERT_EQ(2u, contents.files.size());
  EXPECT_EQ(2, contents.files[0].pieces);
  EXPECT_TRUE(contents.files[0].bytes == big) << "the pieces do not join up to the source";
  for (int64_t piece : contents.pieceSizes) EXPECT_GT(piece, 2 * kBlock);
  ExpectChecksMatchTheDisks(a, contents);
}

}  // namespace
}  // namespace px
