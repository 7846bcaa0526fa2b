// Scan and compare speed against the standard tools on the same trees, in the same run.
//
//   scan_bench [--work DIR] [--runs N] [--sizes 10000,100000,300000] [--mktree PATH]
//   scan_bench --compare OLD NEW [--work DIR] [--runs N]
//
// For each size a tree is made once with mktree --size-dist small (kept in DIR between runs;
// the scan reads metadata only, so small files keep the trees quick to make). Then, on a warm
// cache, the median of N runs of
//   - ScanSourceDrives of one drive bound to the tree, against
//     find ROOT -xdev -printf '%s %T@ %p\n' > /dev/null
//   - the compare walk of the tree's file list before and after `mktree --mutate 5`, against
//     LC_ALL=C comm -3 --nocheck-order OLD NEW > /dev/null
// is printed with the ratio ours / theirs, as wall-clock time and as processor time (user +
// system; the fairer figure while other work runs on the machine).
//
// With --compare it times only the compare walk of two given file lists (bench/scale.sh passes
// the lists of a real tree before and after its daily change) against comm, in alternating pairs,
// and prints one line: the medians "compare WALL CPU comm WALL CPU", the action lines written and
// this process's peak resident memory in KiB. Nothing is scanned and nothing copied, so the
// figure is the compare's alone.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/context.h"
#include "bench_support.h"
#include "lists/exclusions.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "scan/compare.h"
#include "scan/drive_scan.h"
#include "scan/lister.h"

namespace {

using bench::Clock;
using bench::Seconds;
using bench::SilentDesktop;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Processor seconds (user + system) of this process and of its finished children.
double CpuSeconds() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage u;
    getrusage(who, &u);
    total +=
        u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
  }
  return total;
}

// Medians of wall-clock and processor seconds over `runs` runs. The processor figure is the
// fairer one on a busy machine; on a quiet one the two agree.
struct Timing {
  double wall;
  double cpu;
};

template <typename F>
Timing Measure(int runs, F&& f) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    double cpuStart = CpuSeconds();
    f();
    cpu.push_back(CpuSeconds() - cpuStart);
    wall.push_back(Seconds(Clock::now() - start));
  }
  return {Median(wall), Median(cpu)};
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
    ctx.ui.desktop = &desktop;
    ctx.files = files.get();
    ctx.env = env;
    ctx.programFolder = programFolder;
    std::filesystem::create_directories(programFolder);
  }
  px::ScanSetup Scan() {
    return px::ScanSetup{*files, ctx.ui, ctx.settings, env, ctx.programFolder};
  }
  px::CompareSetup Compare() {
    return px::CompareSetup{*files, ctx.ui, ctx.exclusions, px::ReceivedChangesOf(ctx)};
  }
  px::Environment env;
  px::DriveMap drives;
  std::unique_ptr<px::FileSystem> files;
  SilentDesktop desktop;
  px::Context ctx;
};

// Medians of `runs` alternating pairs, comm first in odd pairs.
int CompareOnly(const std::string& work, const std::string& oldList, const std::string& newList,
                int runs) {
  std::string program = work + "/compare-program";
  Computer pc(program, work);
  std::string copyList = program + "/PX_COPYLIST.dat";
  std::string rules = program + "/TXexcl.dat";
  int32_t lines = 0;
  auto compareOnce = [&] {
    px::OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, rules);
    lines = px::CompareListFiles(pc.Compare(), oldList, newList, copyList, true, true);
    px::ReleaseExclusions(pc.ctx.exclusions);
  };
  auto commOnce = [&] {
    Run("LC_ALL=C comm -3 --nocheck-order " + oldList + " " + newList + " > /dev/null");
  };
  std::vector<double> oursWall, oursCpu, commWall, commCpu;
  for (int i = 0; i < runs; ++i) {
    if (i % 2 == 0) {
      Timing t = Measure(1, commOnce);
      commWall.push_back(t.wall);
      commCpu.push_back(t.cpu);
    }
    Timing t = Measure(1, compareOnce);
    oursWall.push_back(t.wall);
    oursCpu.push_back(t.cpu);
    if (i % 2 == 1) {
      Timing c = Measure(1, commOnce);
      commWall.push_back(c.wall);
      commCpu.push_back(c.cpu);
    }
  }
  rusage self;
  getrusage(RUSAGE_SELF, &self);
  std::printf("compare %.4f %.4f comm %.4f %.4f lines %d peak_kib %ld\n", Median(oursWall),
              Median(oursCpu), Median(commWall), Median(commCpu), lines, self.ru_maxrss);
  std::filesystem::remove_all(program);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string work = "/tmp/paxtrel-bench";
  std::string mktree = PAXTREL_SOURCE_DIR "/../shared/tools/mktree";  // beside the repository
  int runs = 5;
  std::vector<long> sizes = {10000, 100000, 300000};
  bool scanOnly = false;  // for profiling: only the scans of the first size
  std::string compareOld, compareNew;
  if (argc > 1 && std::string(argv[argc - 1]) == "--scan-only") {
    scanOnly = true;
    --argc;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--compare" && i + 2 < argc) {
      compareOld = value;
      compareNew = argv[++i + 1];
    } else if (flag == "--work") {
      work = value;
    } else if (flag == "--runs") {
      runs = std::atoi(value.c_str());
    } else if (flag == "--mktree") {
      mktree = value;
    } else if (flag == "--sizes") {
      sizes.clear();
      for (size_t p = 0; p < value.size();) {
        size_t q = value.find(',', p);
        if (q == std::string::npos) q = value.size();
        sizes.push_back(std::atol(value.substr(p, q - p).c_str()));
        p = q + 1;
      }
    } else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  if (!compareOld.empty()) {
    std::filesystem::create_directories(work);
    return CompareOnly(work, compareOld, compareNew, runs);
  }

  std::printf("%-8s %-6s %10s %10s %7s   %10s %10s %7s\n", "files", "time", "scan s", "find s",
              "ratio", "compare s", "comm s", "ratio");
  for (long size : sizes) {
    std::string base = work + "/" + std::to_string(size);
    std::string tree = base + "/tree";
    std::string program = base + "/program";
    if (!std::filesystem::exists(tree + ".done")) {
      std::filesystem::remove_all(base);
      std::filesystem::create_directories(base);
      Run(mktree + " --size-dist small " + tree + " " + std::to_string(size) + " 1 > /dev/null");
      Run("touch " + tree + ".done");
    }
    Computer pc(program, tree);
    if (scanOnly) {
      for (int i = 0; i < runs; ++i)
        px::ScanSourceDrives(pc.Scan(), "C", program, px::kListCapBytes);
      return 0;
    }

    // Warm the cache, then time both.
    Run("find " + tree + " -xdev -printf '%s %T@ %p\\n' > /dev/null");
    px::ScanSourceDrives(pc.Scan(), "C", program, px::kListCapBytes);
    Timing scan =
        Measure(runs, [&] { px::ScanSourceDrives(pc.Scan(), "C", program, px::kListCapBytes); });
    Timing find =
        Measure(runs, [&] { Run("find " + tree + " -xdev -printf '%s %T@ %p\\n' > /dev/null"); });

    // Two lists of the same tree, before and after a mutation of 5% of its files.
    std::string oldList = base + "/old.list", newList = base + "/new.list";
    if (!std::filesystem::exists(newList)) {
      Run("cp " + program + "/FILELIST.C " + oldList);
      Run(mktree + " --mutate 5 " + tree + " 2 > /dev/null");
      px::ScanSourceDrives(pc.Scan(), "C", program, px::kListCapBytes);
      Run("cp " + program + "/FILELIST.C " + newList);
    }
    std::string copyList = program + "/PX_COPYLIST.dat";
    std::string rules = program + "/TXexcl.dat";
    int32_t lines = 0;
    Timing compare = Measure(runs, [&] {
      px::OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, rules);
      lines = px::CompareListFiles(pc.Compare(), oldList, newList, copyList, true, true);
      px::ReleaseExclusions(pc.ctx.exclusions);
    });
    Timing comm = Measure(runs, [&] {
      Run("LC_ALL=C comm -3 --nocheck-order " + oldList + " " + newList + " > /dev/null");
    });
    std::printf("%-8ld %-6s %10.3f %10.3f %7.2f   %10.3f %10.3f %7.2f   (%d action lines)\n", size,
                "wall", scan.wall, find.wall, scan.wall / find.wall, compare.wall, comm.wall,
                compare.wall / comm.wall, lines);
    std::printf("%-8s %-6s %10.3f %10.3f %7.2f   %10.3f %10.3f %7.2f\n", "", "cpu", scan.cpu,
                find.cpu, scan.cpu / find.cpu, compare.cpu, comm.cpu, compare.cpu / comm.cpu);
    std::fflush(stdout);
  }
  return 0;
}
