// A fresh temporary tree for the platform tests, with an Environment pointing into it (HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME), removed with everything in it at the end. Nothing outside
// the tree is touched.
#pragma once
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace px {

class TempTree {
 public:
  TempTree() {
    char name[] = "/tmp/px_platform_XXXXXX";
    const char* made = mkdtemp(name);
    path_ = made ? made : "";
    env.home = path_ + "/home";
    env.configHome = env.home + "/.config";
    env.dataHome = env.home + "/.local/share";
    env.user = "ann";
    mkdir(env.home.c_str(), 0777);
  }
  ~TempTree() {
    if (path_.empty()) return;
    // Folders made read-only by a test must be opened again before they can be emptied.
    nftw(
        path_.c_str(),
        [](const char* p, const struct stat* st, int type, FTW*) {
          if (type == FTW_D || type == FTW_DNR) chmod(p, st->st_mode | 0700);
          return 0;
        },
        16, FTW_PHYS);
    nftw(
        path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(std::string_view relative) const { return path_ + "/" + std::string(relative); }

  // Creates the file with its parent folders.
  void Write(std::string_view relative, std::string_view content) const {
    std::string full = Path(relative);
    for (size_t i = path_.size() + 1; i < full.size(); ++i)
      if (full[i] == '/') mkdir(full.substr(0, i).c_str(), 0777);
    int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return;
    [[maybe_unused]] ssize_t put = write(fd, content.data(), content.size());
    close(fd);
  }
  std::string Read(std::string_view relative) const {
    std::string text;
    int fd = open(Path(relative).c_str(), O_RDONLY);
    if (fd < 0) return "<missing>";
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    close(fd);
    return text;
  }
  bool Exists(std::string_view relative) const {
    struct stat st;
    return lstat(Path(relative).c_str(), &st) == 0;
  }
  void MakeFolder(std::string_view relative) const {
    std::string full = Path(relative);
    for (size_t i = path_.size() + 1; i <= full.size(); ++i)
      if (i == full.size() || full[i] == '/') mkdir(full.substr(0, i).c_str(), 0777);
  }

  Environment env;

 private:
  std::string path_;
};

}  // namespace px
