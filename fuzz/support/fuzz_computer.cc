/*
 * Builds the single test computer of the process: a temporary tree under /tmp with home, config,
 * data, program and drive-C folders, a POSIX file layer with C bound to its own folder, and a file
 * registry, all wired into one Context. The tree's path is kept so that an exit handler can delete
 * it. QuietDesktop picks an answer from a box's buttons without showing anything, and the file
 * writer and check helper abort when anything fails.
 */
#include "support/fuzz_computer.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/host_files.h"

namespace px {
namespace {

// Empty until MakeComputer has made a tree, so RemoveTree at exit does nothing before then.
std::string treeToRemove;

void RemoveTree() {
  if (treeToRemove.empty()) return;
  // FTW_DEPTH visits a folder's entries before the folder itself, so each folder is already empty
  // when removed; FTW_PHYS keeps the walk from following symbolic links out of the tree.
  nftw(
      treeToRemove.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); },
      16, FTW_DEPTH | FTW_PHYS);
}

FuzzComputer* MakeComputer() {
  char name[] = "/tmp/px_fuzz_XXXXXX";
  if (!mkdtemp(name)) FuzzCheck(false, "a temporary folder");
  // Never deleted: the reference TheFuzzComputer returns must stay valid for the whole process.
  auto* pc = new FuzzComputer;
  pc->tree = name;
  treeToRemove = pc->tree;
  std::atexit(RemoveTree);
  Environment env;
  env.home = pc->tree + "/home";
  env.configHome = pc->tree + "/config";
  env.dataHome = pc->tree + "/data";
  env.user = "fuzz";
  for (const std::string& folder :
       {env.home, ConfigFolder(env), env.dataHome, pc->tree + "/program", pc->tree + "/c"})
    FuzzCheck(MakeHostFolders(folder) == kIoOk, "the folders of the tree");
  DriveMap drives;
  drives['C'] = Drive{'F', pc->tree + "/c"};
  pc->files = MakePosixFileSystem(drives, env);
  pc->registry = MakeFileRegistry(env);
  pc->ctx.ui.desktop = &pc->desktop;
  pc->ctx.files = pc->files.get();
  pc->ctx.registry = pc->registry.get();
  pc->ctx.env = env;
  pc->ctx.programFolder = pc->tree + "/program";
  return pc;
}

}  // namespace

Answer QuietDesktop::ShowMessageBox(const MessageBox& box) {
  std::span<const Answer> answers = ButtonAnswers(box.buttons);
  // Cancel is tried before Yes, so a box offering both gets Cancel.
  for (Answer wanted : {Answer::Cancel, Answer::Yes})
    for (Answer offered : answers)
      if (offered == wanted) return offered;
  return answers[0];
}

FuzzComputer& TheFuzzComputer() {
  // A function-local static, so the tree is built only on the first call.
  static FuzzComputer* computer = MakeComputer();
  return *computer;
}

// A plain write: the input need not survive a crash, and fsync would cost most of the run.
void WriteFuzzFile(const std::string& hostPath, std::string_view bytes) {
  std::FILE* file = std::fopen(hostPath.c_str(), "wb");
  FuzzCheck(file != nullptr, "opening the input file");
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The short-write result is taken before closing, so either failure aborts.
  FuzzCheck(std::fclose(file) == 0 && written, "writing the input file");
}

void FuzzCheck(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace px
