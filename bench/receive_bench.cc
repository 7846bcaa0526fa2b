// Receive speed and memory against the standard tools on the same files, in the same run.
//
//   receive_bench [--work DIR] [--files N | --tree DIR] [--stick DIR] [--runs N] [--plain]
//                 [--no-peer] [--mktree PATH]
//
// The tree is DIR given with --tree (e.g. the cached /var/tmp/paxtrel-scale/tree-100000), else
// one of N files (default 100000) made once with mktree --size-dist small in the work folder
// (default /var/tmp/px_receive_bench) and kept between runs. The Transfer Disk set of a first
// Send of that tree, addressed to computer 2 only (one disk, with the check file a Send writes
// unless --plain), is built once beside the stick folder (default WORK/stick; give a folder on a
// filesystem of its own, e.g. a tmpfs, for a stick of its own), its data files hard links to the
// tree where they share a filesystem, else copies. Each pair then restores the stick from it
// (hard links again, untimed) and times
//   - `paxtrel receive` of the stick into an empty Source Drive folder in the work folder, in a
//     child process (its peak resident memory is read from wait4), and
//   - cp -r STICK/DATA OUT && sync -f OUT, followed by rm -r STICK/DATA when the stick is on the
//     target's filesystem (a Receive removes the data files it took, and that filesystem's
//     deletion cost is its cost too),
// with the page cache warmed with the data files before each, the two taking turns at going
// first. It prints wall and processor time (user + system) of each, the ratio, peak memory and
// the load average, then the medians. --no-peer times the Receive alone. For a profiler,
// --prepare restores the stick and empties the target, and --receive then only receives it, in
// the process itself. The set stays beside the stick for the next runs: remove it (STICK.set)
// after a change of tree or of --plain.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/context.h"
#include "bench_support.h"
#include "core/text.h"
#include "disks/check_file.h"
#include "disks/layout.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "receive/receive_files.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Seconds;
using bench::SilentDesktop;

// Processor time (user and system) of all waited-for children so far.
double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int Run(const std::string& command) {
  int status = std::system(command.c_str());
  if (status != 0) std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
  return status;
}

// The entry a Send writes for `file` as data file `number` (its bytes read once here).
void AppendCheck(std::string& checks, const fs::path& file, const struct stat& st, int32_t number,
                 std::vector<char>& buffer) {
  px::DataHasher hasher;
  if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) {
      hasher.Add(buffer.data(), n);
    }
    std::fclose(f);
  }
  px::FileCheck check;
  check.dataNumber = number;
  check.size = st.st_size;
  check.checksum = hasher.Digest();
  check.seconds = st.st_mtim.tv_sec;
  check.nanoseconds = int32_t(st.st_mtim.tv_nsec);
  check.mode = st.st_mode & 0777;
  check.stamp = px::ToLocalTime(st.st_mtime);
  px::AppendFileCheckLine(checks, check);
  checks += "\r\n";
}

// The records and data files of a first Send of `tree` to computer 2 only, in `set`; with
// `checked`, the check file too. Returns the number of data files.
int BuildSet(const fs::path& tree, const fs::path& set, bool checked) {
  fs::remove_all(set);
  fs::create_directories(set / "DATA");
  std::ofstream(set / "px_diskID.0001") << "Paxtrel Transfer Disk number 0001\r\n";
  std::vector<fs::path> folders;
  folders.push_back(tree);
  for (auto it = fs::recursive_directory_iterator(tree); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory() && !it->is_symlink()) folders.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end());
  std::string control, checks;
  std::vector<char> buffer(1 << 20);
  int32_t number = 0;
  int32_t records = 0;
  bool linkable = true;
  for (const fs::path& folder : folders) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file() && !entry.is_symlink()) files.push_back(entry.path());
    }
    if (files.empty()) continue;
    std::sort(files.begin(), files.end());
    std::string path = "C:";
    for (const auto& part : fs::relative(folder, tree)) {
      if (part != ".") path += "\\" + part.string();
    }
    if (path == "C:") path = "C:\\";
    px::AppendPlainRecord(control, " +d " + path, "*2*");
    control += "\r\n";
    ++records;
    for (const fs::path& file : files) {
      struct stat st;
      if (lstat(file.c_str(), &st) != 0) continue;
      std::string line = " +";
      line += px::kCreatedMark;
      px::SetItemSizeAndTime(line, st.st_size, px::ToLocalTime(st.st_mtime));
      line += ' ';
      line += file.filename().string();
      ++number;
      px::AppendFileRecord(control, line, number, "*2*");
      control += "\r\n";
      ++records;
      const fs::path data = set / "DATA" / px::DataFileName(number);
      std::error_code error;
      if (linkable) fs::create_hard_link(file, data, error);
      if (!linkable || error) {
        linkable = false;
        fs::copy_file(file, data);
      }
      if (checked) AppendCheck(checks, file, st, number, buffer);
    }
  }
  std::ofstream(set / "CONTROL.0001", std::ios::binary) << control;
  if (checked) {
    std::ofstream(set / "DATA" / std::string(px::kCheckFileName), std::ios::binary) << checks;
  }
  px::DiskSetCounts counts;
  counts.writerKind = 'W';
  counts.writerId = 1;
  counts.lastDataNumber = number;
  counts.pendingRecords[1] = records;
  std::ofstream(set / "px_nfiles.dat", std::ios::binary) << px::EncodeDiskSetCounts(counts);
  return number;
}

// The stick as the set left it: its data files hard links to the set's (a Receive only removes
// them), the files it rewrites in place copies.
void RestoreStick(const fs::path& set, const fs::path& stick) {
  fs::remove_all(stick);
  fs::create_directories(stick);
  for (const auto& entry : fs::directory_iterator(set)) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), stick / entry.path().filename());
  }
  Run("cp -al '" + (set / "DATA").string() + "' '" + (stick / "DATA").string() + "'");
}

// Receives `stick` into `out` in this process, with `work`/program as the program folder.
void ReceiveHere(const fs::path& work, const fs::path& stick, const fs::path& out) {
  px::Environment env = px::ReadEnvironment();
  px::DriveMap map;
  map['A'] = px::Drive{'R', stick.string()};
  map['C'] = px::Drive{'F', out.string()};
  auto files = px::MakePosixFileSystem(map, env);
  SilentDesktop desktop;
  px::Context ctx;
  ctx.ui.desktop = &desktop;
  ctx.files = files.get();
  ctx.env = env;
  ctx.programFolder = (work / "program").string();
  ctx.settings.computerId = 2;
  ctx.settings.transferDrive = 'A';
  px::ReceiveFiles(ReceiveSetupOf(ctx));
}

// Receives `stick` into `out` in a child process; the child's peak resident memory comes back
// in `rssKb`.
double TimeReceive(const fs::path& work, const fs::path& stick, const fs::path& out, long* rssKb) {
  fs::remove_all(work / "program");
  fs::create_directories(work / "program");
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    ReceiveHere(work, stick, out);
    std::_Exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = Seconds(Clock::now() - start);
  *rssKb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "receive failed\n");
  return seconds;
}

// Reads every data file of the stick, so that both timed runs start with its bytes in the page
// cache. This machine's cache gives pages back within seconds, so without it whichever tool runs
// first reads from the disk.
void WarmFiles(const fs::path& folder) {
  std::vector<char> buffer(1 << 20);
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::FILE* f = std::fopen(entry.path().c_str(), "rb");
    if (f == nullptr) continue;
    while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
    }
    std::fclose(f);
  }
}

bool SameFilesystem(const fs::path& a, const fs::path& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path work = "/var/tmp/px_receive_bench";
  fs::path tree, stick;
  // shared/ lies beside the repository.
  std::string mktree = PAXTREL_SOURCE_DIR "/../shared/tools/mktree";
  int files = 100000, runs = 1;
  bool checked = true, withPeer = true, prepare = false, receiveOnly = false;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--plain" || flag == "--no-peer" || flag == "--prepare" || flag == "--receive") {
      if (flag == "--plain") checked = false;
      if (flag == "--no-peer") withPeer = false;
      if (flag == "--prepare") prepare = true;
      if (flag == "--receive") receiveOnly = true;
      continue;
    }
    if (i + 1 >= argc) break;
    std::string value = argv[++i];
    if (flag == "--work") work = value;
    if (flag == "--files") files = std::atoi(value.c_str());
    if (flag == "--tree") tree = value;
    if (flag == "--stick") stick = value;
    if (flag == "--runs") runs = std::atoi(value.c_str());
    if (flag == "--mktree") mktree = value;
  }
  fs::create_directories(work);
  if (tree.empty()) {
    tree = work / ("tree" + std::to_string(files));
    if (!fs::exists(tree) && Run(mktree + " --size-dist small '" + tree.string() + "' " +
                                 std::to_string(files) + " 1") != 0) {
      return 1;
    }
  }
  if (stick.empty()) stick = work / "stick";
  const fs::path set = stick.string() + ".set";
  const fs::path out = work / "out", cpout = work / "cpout";
  fs::create_directories(stick.parent_path());
  if (receiveOnly) {
    ReceiveHere(work, stick, out);
    return 0;
  }
  // Building the set reads and hashes every file: it is kept for the next runs.
  const bool built = fs::exists(set / "CONTROL.0001");
  const int sent =
      built ? int(std::distance(fs::directory_iterator(set / "DATA"), fs::directory_iterator{})) -
                  int(checked)
            : BuildSet(tree, set, checked);
  if (prepare) {
    RestoreStick(set, stick);
    fs::remove_all(out);
    fs::create_directories(out);
    fs::remove_all(work / "program");
    fs::create_directories(work / "program");
    WarmFiles(stick / "DATA");
    return 0;
  }
  const bool sameFs = SameFilesystem(stick.parent_path(), work);
  std::string peer = "cp -r '" + (stick / "DATA").string() + "' '" + cpout.string() +
                     "' && sync -f '" + cpout.string() + "'";
  if (sameFs) peer += " && rm -r '" + (stick / "DATA").string() + "'";
  std::printf("%d data files%s; stick %s (%s the target's filesystem); peer: cp -r + sync -f%s\n",
              sent, checked ? " with their check file" : "", stick.c_str(),
              sameFs ? "on" : "not on", sameFs ? " + rm -r" : "");
  std::printf(
      "pair  first    load   receive   (user+sys)   peer      (user+sys)   ratio  peak memory\n");
  std::vector<double> receives, peers, ratios;
  for (int run = 0; run < runs; ++run) {
    long rssKb = 0;
    double receive = 0, copy = 0, receiveCpu = 0, copyCpu = 0;
    auto timeReceive = [&] {
      RestoreStick(set, stick);
      fs::remove_all(out);
      fs::create_directories(out);
      Run("sync");
      WarmFiles(stick / "DATA");
      double cpu = ChildrenCpuSeconds();
      receive = TimeReceive(work, stick, out, &rssKb);
      receiveCpu = ChildrenCpuSeconds() - cpu;
    };
    auto timeCopy = [&] {
      if (!withPeer) return;
      RestoreStick(set, stick);
      fs::remove_all(cpout);
      Run("sync");
      WarmFiles(stick / "DATA");
      double cpu = ChildrenCpuSeconds();
      auto start = Clock::now();
      Run(peer);
      copy = Seconds(Clock::now() - start);
      copyCpu = ChildrenCpuSeconds() - cpu;
    };
    // Whichever runs first allocates among the inodes the last run freed a moment ago, which
    // ext4 looks at one by one: the two take turns at that.
    const bool copyFirst = run % 2 == 1;
    const std::string load = LoadAverage();
    if (copyFirst) timeCopy();
    timeReceive();
    if (!copyFirst) timeCopy();
    std::printf("%-5d %-8s %-6s %7.2f s  (%6.2f s)  %7.2f s  (%6.2f s)  %5.2f  %6.1f MB\n", run + 1,
                copyFirst ? "peer" : "receive", load.c_str(), receive, receiveCpu, copy, copyCpu,
                receive / copy, rssKb / 1024.0);
    std::fflush(stdout);
    receives.push_back(receive);
    peers.push_back(copy);
    ratios.push_back(receive / copy);
    fs::remove_all(out);
    fs::remove_all(cpout);
  }
  std::printf("median: receive %.2f s, peer %.2f s, ratio of pairs %.2f\n", Median(receives),
              Median(peers), Median(ratios));
  fs::remove_all(stick);
  return 0;
}
