// Receive speed and memory against the standard tools on the same tree, in the same run.
//
//   receive_bench [--work DIR] [--files N] [--runs N] [--mktree PATH]
//
// A tree of N files (default 100000) is made once with mktree --size-dist small in DIR (default
// /var/tmp/px_receive_bench) and kept between runs. Each run builds the Transfer Disk set of a
// first Send of that tree, addressed to computer 2 only (one disk, the "stick" a folder on the
// same filesystem, data files hard links to the tree so that building it is quick), then times
//   - `paxtrel receive` of that set into an empty Source Drive folder, in a child process (its
//     peak resident memory is read from wait4), against
//   - cp -r TREE OUT && sync -f OUT
// on the same filesystem, and prints the ratio receive / cp. Receive makes its own writes
// durable (syncfs) before it rewrites the disk, so the two do the same work.
//
// Each run then builds the same set once more with the check file a Send writes (checksums,
// exact times, permission bits) and times the Receive of that too: the column "checked" and its
// cost against the Receive without it.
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

// The records and data files of a first Send of `tree` to computer 2 only; with `checked`, the
// check file too.
int BuildSet(const fs::path& tree, const fs::path& stick, bool checked) {
  fs::remove_all(stick);
  fs::create_directories(stick / "DATA");
  std::ofstream(stick / "px_diskID.0001") << "Paxtrel Transfer Disk number 0001\r\n";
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
      fs::create_hard_link(file, stick / "DATA" / px::DataFileName(number));
      if (checked) AppendCheck(checks, file, st, number, buffer);
    }
  }
  std::ofstream(stick / "CONTROL.0001", std::ios::binary) << control;
  if (checked) {
    std::ofstream(stick / "DATA" / std::string(px::kCheckFileName), std::ios::binary) << checks;
  }
  px::DiskSetCounts counts;
  counts.writerKind = 'W';
  counts.writerId = 1;
  counts.lastDataNumber = number;
  counts.pendingRecords[1] = records;
  std::ofstream(stick / "px_nfiles.dat", std::ios::binary) << px::EncodeDiskSetCounts(counts);
  return number;
}

// Receives the set in a child process; the child's peak resident memory comes back in `rss`.
double TimeReceive(const fs::path& work, const fs::path& out, long* rssKb) {
  fs::remove_all(out);
  fs::create_directories(out);
  fs::remove_all(work / "program");
  fs::create_directories(work / "program");
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    px::Environment env = px::ReadEnvironment();
    px::DriveMap map;
    map['A'] = px::Drive{'R', (work / "stick").string()};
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

// Reads every file of the tree, so that both timed runs start with its data in the page cache
// (the data files of the set are hard links to the same files). This machine's cache gives pages
// back within seconds, so without it whichever tool runs first reads from the disk.
void WarmTree(const fs::path& tree) {
  std::vector<char> buffer(1 << 20);
  for (auto it = fs::recursive_directory_iterator(tree); it != fs::recursive_directory_iterator();
       ++it) {
    if (!it->is_regular_file() || it->is_symlink()) continue;
    std::FILE* f = std::fopen(it->path().c_str(), "rb");
    if (f == nullptr) continue;
    while (std::fread(buffer.data(), 1, buffer.size(), f) == buffer.size()) {
    }
    std::fclose(f);
  }
}

double TimeCopy(const fs::path& tree, const fs::path& out) {
  fs::remove_all(out);
  auto start = Clock::now();
  Run("cp -r '" + tree.string() + "' '" + out.string() + "' && sync -f '" + out.string() + "'");
  return Seconds(Clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path work = "/var/tmp/px_receive_bench";
  // shared/ lies beside the repository.
  std::string mktree = PAXTREL_SOURCE_DIR "/../shared/tools/mktree";
  int files = 100000, runs = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--work") work = argv[i + 1];
    if (flag == "--files") files = std::atoi(argv[i + 1]);
    if (flag == "--runs") runs = std::atoi(argv[i + 1]);
    if (flag == "--mktree") mktree = argv[i + 1];
  }
  const fs::path tree = work / ("tree" + std::to_string(files));
  if (!fs::exists(tree)) {
    fs::create_directories(work);
    if (Run(mktree + " --size-dist small '" + tree.string() + "' " + std::to_string(files) +
            " 1") != 0) {
      return 1;
    }
  }
  std::printf(
      "files   receive      cp -r+sync   ratio   peak memory   cpu receive   cpu cp   first"
      "   checked      cost    cpu checked  cpu cost\n");
  for (int run = 0; run < runs; ++run) {
    int sent = BuildSet(tree, work / "stick", false);
    Run("sync -f '" + work.string() + "'");
    long rssKb = 0;
    double receive = 0, copy = 0, receiveCpu = 0, copyCpu = 0;
    auto timeReceive = [&] {
      WarmTree(tree);
      double cpu = ChildrenCpuSeconds();
      receive = TimeReceive(work, work / "out", &rssKb);
      receiveCpu = ChildrenCpuSeconds() - cpu;
    };
    auto timeCopy = [&] {
      WarmTree(tree);
      double cpu = ChildrenCpuSeconds();
      copy = TimeCopy(tree, work / "cpout");
      copyCpu = ChildrenCpuSeconds() - cpu;
    };
    // Whichever runs first allocates among the inodes the last run freed a moment ago, which
    // ext4 looks at one by one: the two take turns at that.
    const bool copyFirst = run % 2 == 1;
    if (copyFirst) timeCopy();
    timeReceive();
    if (!copyFirst) timeCopy();
    // The same set with its check file: what checking every byte and setting exact times and
    // bits adds to the Receive.
    fs::remove_all(work / "out");
    BuildSet(tree, work / "stick", true);
    Run("sync -f '" + work.string() + "'");
    const double plain = receive;
    long checkedRss = 0;
    WarmTree(tree);
    const double cpuBefore = ChildrenCpuSeconds();
    const double checked = TimeReceive(work, work / "out", &checkedRss);
    const double checkedCpu = ChildrenCpuSeconds() - cpuBefore;
    std::printf(
        "%-7d %8.3f s   %8.3f s    %5.2f   %6.1f MB   %6.2f s   %6.2f s   %-7s %8.3f s  %+5.1f "
        "%%   %6.2f s  %+5.1f %%\n",
        sent, plain, copy, plain / copy, rssKb / 1024.0, receiveCpu, copyCpu,
        copyFirst ? "cp" : "receive", checked, (checked / plain - 1) * 100, checkedCpu,
        (checkedCpu / receiveCpu - 1) * 100);
    std::fflush(stdout);
    fs::remove_all(work / "out");
    fs::remove_all(work / "cpout");
  }
  return 0;
}
