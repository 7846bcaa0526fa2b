#include "support/faulty_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "temp_tree.h"

namespace px {
namespace {

class FaultyFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.MakeFolder("x");
    drives['X'] = Drive{'F', tree.Path("x")};
    real = MakePosixFileSystem(drives, tree.env);
  }
  TempTree tree;
  DriveMap drives;
  std::unique_ptr<FileSystem> real;
};

TEST_F(FaultyFilesTest, QuotaWritesWhatFitsThenReportsDiskFull) {
  FaultyFileSystem faulty(real.get());
  faulty.SetWriteQuota(10);
  int64_t free = 0;
  ASSERT_EQ(faulty.FreeBytes("X:\\", &free), kIoOk);
  EXPECT_EQ(free, 10);
  std::unique_ptr<File> file;
  ASSERT_EQ(faulty.Open("X:\\out.dat", OpenMode::CreateTruncate, &file), kIoOk);
  EXPECT_EQ(file->Write("123456", 6), kIoOk);
  EXPECT_EQ(file->Write("789ABC", 6), kIoDiskFull);
  EXPECT_EQ(file->Close(), kIoOk);
  EXPECT_EQ(tree.Read("x/out.dat"), "123456789A");
  EXPECT_EQ(faulty.WriteFileAtomically("X:\\whole.dat", "x"), kIoDiskFull);
  EXPECT_FALSE(tree.Exists("x/whole.dat"));
  EXPECT_EQ(faulty.injectedFailures(), 2);

  faulty.ClearFaults();
  EXPECT_EQ(faulty.WriteFileAtomically("X:\\whole.dat", "x"), kIoOk);
  EXPECT_EQ(tree.Read("x/whole.dat"), "x");
}

TEST_F(FaultyFilesTest, NamedCallsFail) {
  tree.Write("x/CONTROL.0001", "c");
  tree.Write("x/other.txt", "o");
  FaultyFileSystem faulty(real.get());
  faulty.FailOpen("CONTROL", kIoAccessDenied);
  std::unique_ptr<File> file;
  EXPECT_EQ(faulty.Open("X:\\CONTROL.0001", OpenMode::Read, &file), kIoAccessDenied);
  EXPECT_EQ(faulty.Open("X:\\other.txt", OpenMode::Read, &file), kIoOk);
  // The resolved host path counts too, so a differently spelled drive path is caught.
  faulty.FailOpenExactly(tree.Path("x/CONTROL.0001"), kIoReadOnly);
  EXPECT_EQ(faulty.Open("X:\\control.0001", OpenMode::Read, &file), kIoReadOnly);

  faulty.FailRename(kIoAccessDenied, "other");
  EXPECT_EQ(faulty.Rename("X:\\other.txt", "X:\\moved.txt"), kIoAccessDenied);
  EXPECT_TRUE(tree.Exists("x/other.txt"));
  faulty.FailRemove(kIoReadOnly);
  EXPECT_EQ(faulty.Remove("X:\\other.txt"), kIoReadOnly);
  EXPECT_TRUE(tree.Exists("x/other.txt"));

  faulty.ClearFaults();
  EXPECT_EQ(faulty.Rename("X:\\other.txt", "X:\\moved.txt"), kIoOk);
  EXPECT_EQ(faulty.Remove("X:\\moved.txt"), kIoOk);
  EXPECT_EQ(faulty.Open("X:\\CONTROL.0001", OpenMode::Read, &file), kIoOk);
}

// Opens `path` of drive X through `fs`, or fails the test.
std::unique_ptr<File> OpenX(FileSystem& fs, const std::string& path, OpenMode mode) {
  std::unique_ptr<File> file;
  EXPECT_EQ(fs.Open(path, mode, &file), kIoOk) << path;
  return file;
}

std::string ReadChunk(File& file, size_t size, IoStatus expected) {
  std::string chunk(size, '\0');
  size_t got = 99;
  EXPECT_EQ(file.Read(chunk.data(), size, &got), expected);
  chunk.resize(got);
  return chunk;
}

TEST_F(FaultyFilesTest, WriteFailsAtAByteMarkAfterWritingWhatLiesBelowIt) {
  FaultyFileSystem faulty(real.get());
  faulty.FailAfterBytes(FileCall::Write, 7, kIoWriteError, "DATA");
  auto data = OpenX(faulty, "X:\\DATA.001", OpenMode::CreateTruncate);
  auto other = OpenX(faulty, "X:\\other.txt", OpenMode::CreateTruncate);
  EXPECT_EQ(data->Write("abcd", 4), kIoOk);
  EXPECT_EQ(other->Write("0123456789", 10), kIoOk);  // another file is not counted
  EXPECT_EQ(data->Write("efgh", 4), kIoWriteError);
  EXPECT_EQ(data->Write("XY", 2), kIoOk);  // fails once, so a Retry goes through
  EXPECT_EQ(data->Close(), kIoOk);
  EXPECT_EQ(other->Close(), kIoOk);
  EXPECT_EQ(tree.Read("x/DATA.001"), "abcdefgXY");
  EXPECT_EQ(tree.Read("x/other.txt"), "0123456789");
  EXPECT_EQ(faulty.injectedFailures(), 1);
}

TEST_F(FaultyFilesTest, ReadHandsOutTheBytesBelowTheMarkThenFails) {
  tree.Write("x/list.dat", "0123456789");
  FaultyFileSystem faulty(real.get());
  faulty.FailAfterBytes(FileCall::Read, 6, kIoReadError);
  auto file = OpenX(faulty, "X:\\list.dat", OpenMode::Read);
  EXPECT_EQ(ReadChunk(*file, 4, kIoOk), "0123");
  EXPECT_EQ(ReadChunk(*file, 4, kIoOk), "45");
  EXPECT_EQ(ReadChunk(*file, 4, kIoReadError), "");
  EXPECT_EQ(ReadChunk(*file, 8, kIoOk), "6789");
  EXPECT_EQ(ReadChunk(*file, 8, kIoOk), "");
}

TEST_F(FaultyFilesTest, NthCallFailsForTheGivenNumberOfCalls) {
  struct Case {
    FileCall call;
    int onCall;
    int times;
    std::vector<IoStatus> results;  // of consecutive calls
  };
  const Case cases[] = {
      {FileCall::Write, 2, 1, {kIoOk, kIoDiskFull, kIoOk, kIoOk}},
      {FileCall::Write, 1, 2, {kIoDiskFull, kIoDiskFull, kIoOk, kIoOk}},
      {FileCall::Flush, 3, -1, {kIoOk, kIoOk, kIoDiskFull, kIoDiskFull}},
      {FileCall::Read, 2, -1, {kIoOk, kIoDiskFull, kIoDiskFull, kIoDiskFull}},
  };
  tree.Write("x/in.dat", "abcdef");
  for (const Case& c : cases) {
    FaultyFileSystem faulty(real.get());
    faulty.FailOnCall(c.call, c.onCall, kIoDiskFull, "", c.times);
    auto file = OpenX(faulty, c.call == FileCall::Read ? "X:\\in.dat" : "X:\\out.dat",
                      c.call == FileCall::Read ? OpenMode::Read : OpenMode::CreateTruncate);
    for (size_t i = 0; i < c.results.size(); ++i) {
      size_t got = 0;
      char byte = 0;
      IoStatus result = c.call == FileCall::Write   ? file->Write("w", 1)
                        : c.call == FileCall::Flush ? file->Flush()
                                                    : file->Read(&byte, 1, &got);
      EXPECT_EQ(result, c.results[i]) << "case " << int(c.call) << " call " << i + 1;
    }
    EXPECT_EQ(file->Close(), kIoOk);
  }
}

TEST_F(FaultyFilesTest, FailedCloseStillClosesAndKeepsTheData) {
  FaultyFileSystem faulty(real.get());
  faulty.FailOnCall(FileCall::Close, 1, kIoWriteError);
  auto file = OpenX(faulty, "X:\\out.dat", OpenMode::CreateTruncate);
  EXPECT_EQ(file->Write("kept", 4), kIoOk);
  EXPECT_EQ(file->Flush(), kIoOk);
  EXPECT_EQ(file->Close(), kIoWriteError);
  EXPECT_EQ(file->Close(), kIoOk);  // closed already; the fault is spent
  EXPECT_EQ(tree.Read("x/out.dat"), "kept");
}

TEST_F(FaultyFilesTest, AtomicWriteFailsTheGivenNumberOfTimes) {
  FaultyFileSystem faulty(real.get());
  faulty.FailAtomicWrite(kIoAccessDenied, "setup", 2);
  EXPECT_EQ(faulty.WriteFileAtomically("X:\\other.dat", "o"), kIoOk);
  EXPECT_EQ(faulty.WriteFileAtomically("X:\\setup.dat", "1"), kIoAccessDenied);
  EXPECT_EQ(faulty.WriteFileAtomically("X:\\setup.dat", "2"), kIoAccessDenied);
  EXPECT_FALSE(tree.Exists("x/setup.dat"));
  EXPECT_EQ(faulty.WriteFileAtomically("X:\\setup.dat", "3"), kIoOk);
  EXPECT_EQ(tree.Read("x/setup.dat"), "3");
  EXPECT_EQ(faulty.injectedFailures(), 2);
}

}  // namespace
}  // namespace px
