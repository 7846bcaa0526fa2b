// The exclusion table of a run: the items of the Send or Receive list file (lists/exclusions.h
// reads and queries it), held in the Context.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace px {

struct ExclusionItem {
  std::string folder;         // upper case, no trailing "\"; [0] is the drive letter or "*"
  std::string name;           // upper case; "*..." matches any name
  std::string extension;      // upper case, without the "."; empty when none; "*..." any
  int16_t subtreeLength = 0;  // length of `folder` with /S, else 0
  int8_t code = 0;            // 1 /I, -1 /N, 0 plain exclusion
  bool isMapping = false;
  std::string mapTarget;  // as written, ending with "\"; empty without /M
};

struct ExclusionTable {
  bool loaded = false;
  std::vector<ExclusionItem> items;
  std::unique_ptr<File> source;  // the list file opened by the caller, read by the first query
  std::string sourcePath;        // its path, for error reports and for reading it again
};

}  // namespace px
