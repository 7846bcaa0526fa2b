// Sizes are 64-bit: a 5 GiB sparse file splits over two disks and its pieces join up. The data
// files go to counting sinks (nothing is stored), so the test writes no 5 GiB anywhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "disk_set_check.h"
#include "platform/file_system_wrapper.h"
#include "send_fixture.h"

namespace px {
namespace {

constexpr int64_t kFileSize = 5LL << 30;
constexpr int64_t kDisk1Room = 3LL << 30;
const int64_t kMarks[] = {0, (4LL << 30) + 7, kFileSize - 1};  // offsets of non-zero bytes

// What reached one data file: its length and the bytes at the marked offsets.
struct Sink {
  int64_t length = 0;
  std::map<int64_t, char> marks;  // offset in the data file -> byte
};

class SinkFile : public File {
 public:
  SinkFile(Sink* sink, int64_t room) : sink_(sink), room_(room) {}
  IoStatus Read(char*, size_t, size_t*) override { return kIoAccessDenied; }
  IoStatus Write(const char* data, size_t size) override {
    if (sink_->length + int64_t(size) > room_) return kIoDiskFull;
    for (size_t i = 0; i < size; ++i) {
      if (data[i] != 0) sink_->marks[sink_->length + int64_t(i)] = data[i];
      if (i + 64 < size && data[i] == 0) {
        // Zero runs are the rule: skip them a word at a time.
        size_t j = i;
        uint64_t word = 0;
        while (j + 8 <= size && (std::memcpy(&word, data + j, 8), word == 0)) j += 8;
        if (j > i + 1) i = j - 1;
      }
    }
    sink_->length += int64_t(size);
    return kIoOk;
  }
  // Back to an offset already written (a block that did not fit is written again in chunks).
  IoStatus Seek(int64_t offset) override {
    if (offset > sink_->length) return kIoSystemError;
    sink_->length = offset;
    sink_->marks.erase(sink_->marks.lower_bound(offset), sink_->marks.end());
    return kIoOk;
  }
  IoStatus Close() override { return kIoOk; }

 private:
  Sink* sink_;
  int64_t room_;
};

// Data files (opened by their host path) of disk n go to sinks[n]; disk 1 holds 3 GiB of data.
class SinkDisks : public FileSystemWrapper {
 public:
  SinkDisks(FileSystem* base, StickDesktop* desktop) : FileSystemWrapper(base), desktop_(desktop) {}
  IoStatus OpenRegular(const std::string& path, OpenMode mode, std::unique_ptr<File>* file,
                       EntryInfo* info) override {
    if (path.find("/DATA/0") == std::string::npos) {
      return FileSystemWrapper::OpenRegular(path, mode, file, info);
    }
    const int disk = desktop_->asked.empty() ? 1 : desktop_->asked.back();
    sinks[disk] = Sink();
    *file = std::make_unique<SinkFile>(&sinks[disk], disk == 1 ? kDisk1Room : kFileSize * 2);
    return kIoOk;
  }
  std::map<int, Sink> sinks;

 private:
  StickDesktop* desktop_;
};

TEST(LargeFileTest, FiveGibibyteSparseFileSplitsAndJoins) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  const std::string path = a.source + "/HUGE.IMG";
  WriteTestFile(path, "");
  const int fd = open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, ftruncate(fd, kFileSize));
  for (int64_t at : kMarks) ASSERT_EQ(1, pwrite(fd, "M", 1, at));
  close(fd);

  SinkDisks disks(a.pc.ctx.files, &a.desktop);
  a.pc.ctx.files = &disks;
  ASSERT_EQ(SendStage::Finished, a.Send());
  EXPECT_EQ((std::vector<int>{1, 2}), a.desktop.asked);

  const std::string first = ReadTestFile(a.Disk(1) + "/CONTROL.0001");
  const std::string piece = "|" + std::string("00") + std::to_string(kDisk1Room) + "|*23*\r\n";
  EXPECT_NE(std::string::npos, first.find(" +\xBB  5368709120 ")) << first;
  EXPECT_NE(std::string::npos, first.find("HUGE.IMG <0000001>" + piece)) << first;
  const std::string last = ReadTestFile(a.Disk(2) + "/CONTROL.0002");
  EXPECT_EQ(0u, last.find(" +\xBB  5368709120 ")) << last;
  EXPECT_NE(std::string::npos, last.find("HUGE.IMG <0000001>*23*\r\n")) << last;

  // The pieces joined: 3 GiB on disk 1, the rest on disk 2, each mark where the source has it.
  ASSERT_EQ(kDisk1Room, disks.sinks[1].length);
  ASSERT_EQ(kFileSize - kDisk1Room, disks.sinks[2].length);
  std::map<int64_t, char> joined = disks.sinks[1].marks;
  for (const auto& [offset, byte] : disks.sinks[2].marks) joined[kDisk1Room + offset] = byte;
  std::map<int64_t, char> expected;
  for (int64_t at : kMarks) expected[at] = 'M';
  EXPECT_EQ(expected, joined);
}

}  // namespace
}  // namespace px
