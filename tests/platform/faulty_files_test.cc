#include "support/faulty_files.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace px
