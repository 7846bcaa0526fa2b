// The computers of a Work Group for end-to-end tests: each with its own tree, Source Drive C
// and the shared set of Transfer Disks; trees compared entry by entry.
#pragma once
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "disks/layout.h"
#include "receive/receive_files.h"
#include "transfer/send_fixture.h"

namespace px {

struct Entry {
  std::string bytes;  // "<folder>" for a folder
  int64_t mtime = 0;
};

// Every entry below `root`: names, bytes and last-write times to the second.
inline void List(const std::string& root, const std::string& relative,
                 std::map<std::string, Entry>* out) {
  DIR* dir = opendir((root + relative).c_str());
  if (!dir) return;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    std::string path = relative + "/" + name;
    struct stat st;
    lstat((root + path).c_str(), &st);
    if (S_ISDIR(st.st_mode)) {
      (*out)[path] = Entry{"<folder>", 0};
      List(root, path, out);
    } else {
      (*out)[path] = Entry{ReadTestFile(root + path), int64_t(st.st_mtime)};
    }
  }
  closedir(dir);
}

inline void ExpectSameTree(const std::string& expected, const std::string& actual) {
  std::map<std::string, Entry> a, b;
  List(expected, "", &a);
  List(actual, "", &b);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [path, entry] : a) {
    auto found = b.find(path);
    ASSERT_NE(found, b.end()) << path;
    EXPECT_EQ(entry.bytes, found->second.bytes) << path;
    EXPECT_EQ(entry.mtime, found->second.mtime) << path;
  }
}

inline void SetTime(const std::string& path, int second) {
  SetTestFileTime(path, 2010, 5, 6, 7, 8, second);
}

struct Member {
  Member(const char* name, int id, const std::string& disks, const char* tmpfs = nullptr)
      : computer(name, id, disks, tmpfs) {
    Settings& s = computer.pc.ctx.settings;
    s.recvWarnNewer = kFalse;
    s.recvWarnFileDeletion = kFalse;
    s.recvWarnFolderDeletion = kFalse;
    s.recvAllowFileDeletion = kTrue;
    s.recvAllowFolderDeletion = kTrue;
  }
  Context& ctx() { return computer.pc.ctx; }
  std::string C(const std::string& relative) { return computer.source + "/" + relative; }
  void Receive() {
    ReceiveFiles(ReceiveSetupOf(ctx()));
    ctx().exclusions = ExclusionList();
  }
  SendingComputer computer;
};

}  // namespace px
