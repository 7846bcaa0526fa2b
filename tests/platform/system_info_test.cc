#include "platform/system_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

namespace px {
namespace {

TEST(SystemInfoTest, FiguresAreCappedAt2GiB) {
  MemoryStatus s = MemoryStatusFromMeminfo(
      "MemTotal:       32000000 kB\n"
      "MemFree:         1000000 kB\n"
      "MemAvailable:    8000000 kB\n"
      "SwapTotal:        500000 kB\n"
      "SwapFree:         400000 kB\n");
  EXPECT_EQ(s.totalPhysical, 2147483647);
  EXPECT_EQ(s.availablePhysical, 2147483647);
  EXPECT_EQ(s.totalPageFile, 2147483647);
  EXPECT_EQ(s.availablePageFile, 2147483647);
  EXPECT_EQ(s.totalVirtual, 2147483647);
  EXPECT_EQ(s.availableVirtual, 2147483647);
  EXPECT_EQ(s.memoryLoad, 75);
}

TEST(SystemInfoTest, SmallMachineAndOldKernel) {
  // No MemAvailable line: MemFree stands in.
  MemoryStatus s = MemoryStatusFromMeminfo(
      "MemTotal:         400000 kB\n"
      "MemFree:          100000 kB\n"
      "SwapTotal:        200000 kB\n"
      "SwapFree:          50000 kB\n");
  EXPECT_EQ(s.totalPhysical, 409600000);
  EXPECT_EQ(s.availablePhysical, 102400000);
  EXPECT_EQ(s.totalPageFile, 614400000);
  EXPECT_EQ(s.availablePageFile, 153600000);
  EXPECT_EQ(s.memoryLoad, 75);
}

TEST(SystemInfoTest, DamagedTextGivesZerosButNoCrash) {
  MemoryStatus s = MemoryStatusFromMeminfo("MemTotal: lots\nSwapFree:\n\xff\xfe");
  EXPECT_EQ(s.totalPhysical, 0);
  EXPECT_EQ(s.availablePhysical, 0);
  EXPECT_EQ(s.memoryLoad, 0);
}

TEST(SystemInfoTest, ThisMachine) {
  MemoryStatus s = ReadMemoryStatus();
  EXPECT_GT(s.totalPhysical, 0);
  EXPECT_GT(s.availablePhysical, 0);
  EXPECT_LE(s.availablePhysical, s.totalPhysical);
  EXPECT_GE(s.totalPageFile, s.totalPhysical);

  char name[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(name, sizeof name), 0);
  EXPECT_EQ(ReadHostName(255), name);
  EXPECT_EQ(ReadHostName(2), std::string(name).substr(0, 2));
}

}  // namespace
}  // namespace px
