// Scan and compare speed against the standard tools on the same trees, in the same run.
//
//   scan_bench [--work DIR] [--runs N] [--sizes 10000,100000,300000] [--mktree PATH]
//
// For each size a tree is made once with mktree (kept in DIR between runs). Then, on a warm
// cache, the median of N runs of
//   - ScanSourceDrives of one drive bound to the tree, against
//     find ROOT -xdev -printf '%s %T@ %p\n' > /dev/null
//   - the compare walk of the tree's file list before and after `mktree --mutate 5`, against
//     LC_ALL=C comm -3 --nocheck-order OLD NEW > /dev/null
// is printed with the ratio ours / theirs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/context.h"
#include "lists/exclusions.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "scan/compare.h"
#include "scan/drive_scan.h"
#include "scan/lister.h"

namespace {

using Clock = std::chrono::steady_clock;

// A desktop nobody watches: every box is answered OK, nothing is drawn.
class SilentDesktop : public px::Desktop {
 public:
  px::Answer ShowMessageBox(const px::MessageBox& box) override {
    std::fprintf(stderr, "[message] %s\n", px::DisplayText(box.text).c_str());
    return px::Answer::Ok;
  }
  px::Answer AskFourButtons(const std::string&, const std::string&) override {
    return px::Answer::No;
  }
  void RepaintStatus(const px::StatusLine&) override {}
  void RepaintPanes() override {}
  void PumpMessages() override {}
  void Sound(px::Beep) override {}
  void Sleep(int) override {}
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename F>
double MedianSeconds(int runs, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    f();
    t.push_back(Seconds(Clock::now() - start));
  }
  return Median(t);
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

struct Computer {
  explicit Computer(const std::string& programFolder, const std::string& driveRoot) {
    env = px::ReadEnvironment();
    drives['C'] = px::Drive{'F', driveRoot};
    files = px::MakePosixFileSystem(drives, env);
    ctx.desktop = &desktop;
    ctx.files = files.get();
    ctx.env = env;
    ctx.programFolder = programFolder;
    std::filesystem::create_directories(programFolder);
  }
  px::Environment env;
  px::DriveMap drives;
  std::unique_ptr<px::FileSystem> files;
  SilentDesktop desktop;
  px::Context ctx;
};

}  // namespace

int main(int argc, char** argv) {
  std::string work = "/tmp/paxtrel-bench";
  std::string mktree = "../shared/tools/mktree";
  int runs = 5;
  std::vector<long> sizes = {10000, 100000, 300000};
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--work") work = value;
    else if (flag == "--runs") runs = std::atoi(value.c_str());
    else if (flag == "--mktree") mktree = value;
    else if (flag == "--sizes") {
      sizes.clear();
      for (size_t p = 0; p < value.size();) {
        size_t q = value.find(',', p);
        if (q == std::string::npos) q = value.size();
        sizes.push_back(std::atol(value.substr(p, q - p).c_str()));
        p = q + 1;
      }
    }
  }

  std::printf("%-8s %10s %10s %7s   %10s %10s %7s\n", "files", "scan s", "find s", "ratio",
              "compare s", "comm s", "ratio");
  for (long size : sizes) {
    std::string base = work + "/" + std::to_string(size);
    std::string tree = base + "/tree";
    std::string program = base + "/program";
    if (!std::filesystem::exists(tree + ".done")) {
      std::filesystem::remove_all(base);
      std::filesystem::create_directories(base);
      Run(mktree + " " + tree + " " + std::to_string(size) + " 1 > /dev/null");
      Run("touch " + tree + ".done");
    }
    Computer pc(program, tree);

    // Warm the cache, then time both.
    Run("find " + tree + " -xdev -printf '%s %T@ %p\\n' > /dev/null");
    px::ScanSourceDrives(pc.ctx, "C", program, px::kListCapBytes);
    double scan = MedianSeconds(
        runs, [&] { px::ScanSourceDrives(pc.ctx, "C", program, px::kListCapBytes); });
    double find = MedianSeconds(
        runs, [&] { Run("find " + tree + " -xdev -printf '%s %T@ %p\\n' > /dev/null"); });

    // Two lists of the same tree, before and after a mutation of 5% of its files.
    std::string oldList = base + "/old.list", newList = base + "/new.list";
    if (!std::filesystem::exists(newList)) {
      Run("cp " + program + "/FILELIST.C " + oldList);
      Run(mktree + " --mutate 5 " + tree + " 2 > /dev/null");
      px::ScanSourceDrives(pc.ctx, "C", program, px::kListCapBytes);
      Run("cp " + program + "/FILELIST.C " + newList);
    }
    std::string copyList = program + "/PX_COPYLIST.dat";
    std::string rules = program + "/TXexcl.dat";
    int32_t lines = 0;
    double compare = MedianSeconds(runs, [&] {
      px::OpenExclusionList(pc.ctx, rules);
      lines = px::CompareListFiles(pc.ctx, oldList, newList, copyList, true, true);
      px::ReleaseExclusions(pc.ctx);
    });
    double comm = MedianSeconds(runs, [&] {
      Run("LC_ALL=C comm -3 --nocheck-order " + oldList + " " + newList + " > /dev/null");
    });
    std::printf("%-8ld %10.3f %10.3f %7.2f   %10.3f %10.3f %7.2f   (%d action lines)\n", size,
                scan, find, scan / find, compare, comm, compare / comm, lines);
    std::fflush(stdout);
  }
  return 0;
}
