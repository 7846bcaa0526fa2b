// The exclusion list of a run: the items of the Send or Receive list file (lists/exclusions.h
// reads and queries it). It releases itself: its items and a list file opened and not yet read
// go with it (a file is closed by its own destructor, which needs nothing of the file system
// that opened it, so a list may outlive a file system made for a test).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace px {

struct UserInterface;

struct ExclusionItem {
  std::string folder;         // upper case, no trailing "\"; [0] is the drive letter or "*"
  std::string name;           // upper case; "*..." matches any name
  std::string extension;      // upper case, without the "."; empty when none; "*..." any
  int16_t subtreeLength = 0;  // length of `folder` with /S, else 0
  int8_t code = 0;            // 1 /I, -1 /N, 0 plain exclusion
  bool isMapping = false;
  std::string mapTarget;  // as written, ending with "\"; empty without /M
};

struct ExclusionList {
  bool loaded = false;
  std::vector<ExclusionItem> items;
  std::unique_ptr<File> source;  // the list file opened, read by the first query
  std::string sourcePath;        // its path, for error reports and for reading it again
  FileSystem* files = nullptr;   // where it was opened, to read it again after a failure
  UserInterface* ui = nullptr;   // where refused lines and read failures are shown
};

}  // namespace px
