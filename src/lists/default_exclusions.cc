#include "lists/exclusions.h"
#include "platform/drives.h"
#include "platform/environment.h"

namespace px {
namespace {

// The operating system's own trees, left out when a letter is bound to "/".
constexpr std::string_view kSystemFolders[] = {"/usr", "/etc"};

// On every drive: the trash folders a file manager makes at the top of a filesystem (the one
// named after the user id is added beside them) and what fsck gathers after a crash.
constexpr std::string_view kFixedLines[] = {
    "*:\\.Trash\\*.* /s /n",
    "*:\\lost+found\\*.* /s /n",
};

constexpr std::string_view kTreeNotListed = "\\*.* /s /n";

// The part of `folder` below `root`, or false when `root` does not hold it.
bool BelowRoot(std::string_view root, std::string_view folder, std::string_view* rest) {
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  if (root == "/") {
    *rest = folder.substr(1);
    return true;
  }
  if (folder.substr(0, root.size()) != root) return false;
  if (folder.size() == root.size()) {
    *rest = {};
    return true;
  }
  if (folder[root.size()] != '/') return false;  // /home/ann does not hold /home/anna
  *rest = folder.substr(root.size() + 1);
  return true;
}

void AddTreeLine(std::vector<std::string>& lines, const FileSystem& files, const Environment& env,
                 std::string_view folder) {
  std::string driveFolder = DriveLetterFolder(files, env, folder);
  if (driveFolder.empty()) return;
  lines.push_back(driveFolder + std::string(kTreeNotListed));
}

}  // namespace

std::string DriveLetterFolder(const FileSystem& files, const Environment& env,
                              std::string_view hostFolder) {
  while (hostFolder.size() > 1 && hostFolder.back() == '/') hostFolder.remove_suffix(1);
  if (hostFolder.empty() || hostFolder[0] != '/') return {};
  const DriveMap& drives = files.Drives();
  char bestLetter = 0;
  size_t bestRootLength = 0;
  std::string_view bestRest;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string root = DriveRoot(drives, letter, env);
    std::string_view rest;
    if (root.empty() || root[0] != '/' || !BelowRoot(root, hostFolder, &rest)) continue;
    if (bestLetter == 0 || root.size() > bestRootLength) {
      bestLetter = letter;
      bestRootLength = root.size();
      bestRest = rest;
    }
  }
  if (bestLetter == 0) return {};
  std::string out{bestLetter, ':'};
  for (char c : bestRest) {
    if (c == '/') {
      if (out.back() != '\\') out += '\\';  // "//" is one separator
      continue;
    }
    if (out.size() == 2) out += '\\';
    out += c;
  }
  return out;
}

std::vector<std::string> FillDefaultExclusions(const FileSystem& files, const Environment& env,
                                               std::string_view programFolder) {
  std::vector<std::string> lines;
  for (std::string_view folder : kSystemFolders) AddTreeLine(lines, files, env, folder);
  // What a home folder holds that belongs to this computer alone: the program's own folder and
  // its drive letters and registry, the Trash, caches (thumbnails among them) and the state of
  // this machine's programs (histories, logs).
  AddTreeLine(lines, files, env, programFolder);
  AddTreeLine(lines, files, env, ConfigFolder(env));
  AddTreeLine(lines, files, env, env.dataHome + "/Trash");
  AddTreeLine(lines, files, env, CacheFolder(env));
  AddTreeLine(lines, files, env, env.home + "/.thumbnails");
  AddTreeLine(lines, files, env, StateFolder(env));
  if (!env.userId.empty())
    lines.push_back("*:\\.Trash-" + env.userId + std::string(kTreeNotListed));
  for (std::string_view line : kFixedLines) lines.emplace_back(line);
  return lines;
}

}  // namespace px
