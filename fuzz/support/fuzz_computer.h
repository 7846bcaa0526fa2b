// What a fuzz target needs to run the engine on one input: a computer in a temporary tree (HOME,
// the XDG folders, a program folder, drive C bound to a folder of the tree, the real file layer
// and registry) and a desktop that answers every box as a user who wants out would. The tree is
// made once per process and removed at exit; a target writes its input into it and runs the
// parser. Nothing outside the tree is touched.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/context.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace px {

// Answers Cancel where a box has it, else Yes (so that "Are you sure you want to exit?" ends the
// run with ProgramExit instead of showing the error again), else its first button; the
// four-button question gets No. Shows nothing.
class QuietDesktop : public Desktop {
 public:
  Answer ShowMessageBox(const MessageBox& box) override;
  Answer AskFourButtons(const std::string&, const std::string&) override { return Answer::No; }
  void RepaintStatus(const StatusLine&) override {}
  void RepaintPanes() override {}
  void PumpMessages() override {}
  void Sound(Beep) override {}
  void Sleep(int) override {}
};

struct FuzzComputer {
  std::string tree;
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<Registry> registry;
  QuietDesktop desktop;
  Context ctx;
};

// The computer of this process, made at the first call.
FuzzComputer& TheFuzzComputer();

// Writes `bytes` to the host file (replacing it); aborts when that fails, since the run would
// then test nothing.
void WriteFuzzFile(const std::string& hostPath, std::string_view bytes);

// The input as text.
inline std::string_view FuzzText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Aborts the run (so that libFuzzer keeps the input) when `holds` is false.
void FuzzCheck(bool holds, const char* what);

}  // namespace px
