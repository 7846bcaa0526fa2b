#include "support/test_computer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/host_files.h"
#include "support/test_home.h"

namespace px {

namespace {

const bool kTestHomeRegistered = RegisterTestHome();

}  // namespace

TestComputer::TestComputer(std::string_view name) {
  (void)kTestHomeRegistered;
  env.home = tree.path() + "/home";
  env.configHome = tree.path() + "/config";
  env.dataHome = tree.path() + "/data";
  env.user = std::string(name);
  for (const std::string& folder : {env.home, env.configHome, env.dataHome}) {
    EXPECT_EQ(kIoOk, MakeHostFolders(folder));
  }
  // An empty drive map on disk, so that whatever reads the map file finds this computer's
  // letters and never the mounts of the machine the tests run on.
  SaveDriveMap(env, drives);
  files = MakePosixFileSystem(drives, env);
  registry = MakeFileRegistry(env);

  ctx.ui.desktop = &desktop;
  ctx.files = files.get();
  ctx.registry = registry.get();
  ctx.env = env;
  ctx.programFolder = Path("program");
  EXPECT_EQ(kIoOk, MakeHostFolders(ctx.programFolder));
}

std::string TestComputer::BindDrive(char letter, char type) {
  std::string folder = Path(std::string("drives/") + letter);
  EXPECT_EQ(kIoOk, MakeHostFolders(folder));
  // A removable letter's folder holds a blank disk: an empty one would be an unmounted mount
  // point, which is no disk.
  if (type == 'R') WriteTestFile(folder + "/.blank", "");
  BindDriveTo(letter, type, folder);
  return folder;
}

void TestComputer::BindDriveTo(char letter, char type, const std::string& hostFolder) {
  drives[letter].type = type;
  drives[letter].root = hostFolder;
  EXPECT_EQ(kIoOk, SaveDriveMap(env, drives)) << "saving the drive map of " << env.user;
  files = MakePosixFileSystem(drives, env);
  ctx.files = files.get();
}

std::string TestComputer::Path(std::string_view relative) const {
  return tree.path() + "/" + std::string(relative);
}

void WriteTestFile(const std::string& hostPath, std::string_view content) {
  size_t slash = hostPath.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeHostFolders(hostPath.substr(0, slash));
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) ADD_FAILURE() << "cannot write test file " << hostPath;
}

std::string ReadTestFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read test file " << hostPath;
    return "";
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TestFileExists(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

void SetTestFileTime(const std::string& hostPath, int year, int month, int day, int hour,
                     int minute, int second) {
  std::tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mktime(&local);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, hostPath.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    ADD_FAILURE() << "cannot set the time of " << hostPath << ": " << strerror(errno);
  }
}

LocalTime MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
  LocalTime t;
  t.year = int16_t(year);
  t.month = int8_t(month);
  t.day = int8_t(day);
  t.hour = int8_t(hour);
  t.minute = int8_t(minute);
  t.second = int8_t(second);
  return t;
}

}  // namespace px
