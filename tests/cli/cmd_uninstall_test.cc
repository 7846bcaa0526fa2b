/*
 * Installs the terminal edition from a dist folder into a test user's home and XDG folders. It
 * then checks that uninstall removes what the install added, keeps the data files the user made,
 * and tells a running main window to close. HomeListing records the tree before and after.
 * MakeDistribution puts the program beside an executable script for each installed name.
 * RunningMainWindow listens on the socket path the uninstaller looks for and keeps the first bytes
 * sent to it. A second test covers uninstall with nothing installed, a cancel, and no answer at
 * all.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "app/install_plan.h"
#include "cli/cli_run.h"
#include "platform/registry.h"
#include "platform/window_message.h"
#include "settings/registry_settings.h"

namespace px {
namespace {

namespace fs = std::filesystem;

// Every path under the user's home and XDG folders, relative to the tree.
std::set<std::string> HomeListing(const CliUser& user) {
  std::set<std::string> paths;
  for (const std::string& top : {user.env.home, user.env.configHome, user.env.dataHome}) {
    // A missing top folder is skipped, because recursive_directory_iterator throws on a root that
    // does not exist.
    if (!fs::exists(top)) continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top))
      paths.insert(fs::relative(e.path(), user.tree.path()).string());
  }
  return paths;
}

// A distribution as the build leaves it: the terminal edition with the other programs and the
// help files beside it.
std::string MakeDistribution(const CliUser& user) {
  const std::string dist = user.Path("dist");
  fs::create_directories(dist);
  fs::copy_file(CliUser::Program(), dist + "/paxtrel");
  for (const std::string& name : InstalledFileNames()) {
    // Each other installed name gets an executable (0755) shell script.
    WriteTestFile(dist + "/" + name, "#!/bin/sh\n");
    chmod((dist + "/" + name).c_str(), 0755);
  }
  // Returns the copied program, which the test runs to install.
  return dist + "/paxtrel";
}

// The socket of the main window in the user's environment (no runtime folder: TMPDIR, the tree).
std::string MainWindowSocket(const CliUser& user) {
  const char* vars[] = {"HOME", "TMPDIR", "XDG_RUNTIME_DIR"};
  std::string saved[3];
  bool had[3];
  // Saves HOME, TMPDIR and XDG_RUNTIME_DIR, notes whether each was set, and points them at the
  // test user before asking WindowSocketPath.
  for (int i = 0; i < 3; ++i) {
    const char* value = std::getenv(vars[i]);
    had[i] = value != nullptr;
    saved[i] = value ? value : "";
  }
  setenv("HOME", user.env.home.c_str(), 1);
  setenv("TMPDIR", user.tree.path().c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  std::string path = WindowSocketPath("TitleBarWindow", "Paxtrel");
  // Each variable gets back its old value, or is unset if it had none, so the rest of the process
  // sees its own environment.
  for (int i = 0; i < 3; ++i) {
    if (had[i]) setenv(vars[i], saved[i].c_str(), 1);
    if (!had[i]) unsetenv(vars[i]);
  }
  return path;
}

// The main window of a running PXL010, as the uninstaller finds it: a local socket named after
// its class and caption that takes "close" and goes away.
struct RunningMainWindow {
  explicit RunningMainWindow(const CliUser& user) : path(MainWindowSocket(user)) {
    // With no runtime folder, the path must lie in TMPDIR, here the tree, with the window class
    // and caption in its name.
    EXPECT_EQ(0u, path.rfind(user.tree.path() + "/paxtrel-TitleBarWindow-Paxtrel-", 0)) << path;
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address is zeroed and strncpy copies at most size-1 bytes, so the last byte stays as
    // terminator and a longer path is cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    EXPECT_EQ(0, listen(fd, 4));
    // The thread accepts connections until one delivers bytes, keeps them, and then unlinks the
    // path, the way a closing window's socket goes away.
    thread = std::thread([this] {
      while (received.empty()) {
        int client = accept(fd, nullptr, nullptr);
        // accept fails once the destructor shuts the socket down, which ends the thread if nothing
        // was received.
        if (client < 0) return;
        char buffer[64];
        // A single read of at most 64 bytes per connection.
        ssize_t n = read(client, buffer, sizeof buffer);
        if (n > 0) received.assign(buffer, size_t(n));
        close(client);
      }
      unlink(path.c_str());
    });
  }
  ~RunningMainWindow() {
    // shutdown makes a blocked accept return so join can finish; the final unlink covers a thread
    // that ended without removing the path.
    shutdown(fd, SHUT_RDWR);
    thread.join();
    close(fd);
    unlink(path.c_str());
  }
  std::string path;
  int fd = -1;
  std::string received;
  std::thread thread;
};

TEST(UninstallCommand, InstallThenUninstallLeavesOnlyTheUserData) {
  CliUser user;
  // A Desktop folder and another program's autostart entry exist before install, so the final
  // listing shows uninstall left them alone.
  fs::create_directories(user.env.home + "/Desktop");
  WriteTestFile(user.env.configHome + "/autostart/other-program.desktop", "[Desktop Entry]\n");
  const std::set<std::string> before = HomeListing(user);

  const std::string dist = MakeDistribution(user);
  CliResult install = user.Run(dist, {"install"});
  ASSERT_EQ(0, install.exitCode) << install.err;
  const std::string folder = user.env.dataHome + "/paxtrel";
  EXPECT_TRUE(TestFileExists(DesktopShortcutPath(user.env)));
  EXPECT_TRUE(TestFileExists(MenuShortcutPath(user.env)));
  std::string run;
  // The install registers the reminder program, quoted, under the run key of the file-backed
  // registry.
  EXPECT_EQ(kIoOk, MakeFileRegistry(user.env)->ReadString(kRunKey, kReminderRunValue, &run));
  EXPECT_EQ("\"" + folder + "/PXL_remind\"", run);
  // The user works with it: data files appear in the program folder.
  WriteTestFile(folder + "/setup.dat", std::string(256, ' '));
  WriteTestFile(folder + "/PX_SEND.lst", "rules");

  // The window listens before uninstall starts, so the close request finds it.
  RunningMainWindow window(user);
  // The answer o goes to the uninstall prompt.
  CliResult r = user.Run(folder + "/paxtrel", {"uninstall"}, "o\n");
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("This will remove Paxtrel version 1.0")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("Program was successfully removed!")) << r.err;
  EXPECT_EQ("close", window.received);

  // Expected: the tree from before, plus the program folder holding only the two data files;
  // everything else the install added is gone.
  std::set<std::string> expected = before;
  for (const char* data : {"data/paxtrel", "data/paxtrel/setup.dat", "data/paxtrel/PX_SEND.lst"})
    expected.insert(data);
  EXPECT_EQ(expected, HomeListing(user));
}

TEST(UninstallCommand, SaysSoWhenNothingIsInstalledAndCancelKeepsEverything) {
  CliUser user;
  CliResult none = user.Run(CliUser::Program(), {"uninstall"});
  // With nothing installed there is no uninstall data, giving status 5 and the message below.
  EXPECT_EQ(5, none.exitCode);
  EXPECT_NE(std::string::npos,
            none.err.find("Cannot find uninstall data. Paxtrel version 1.0 may have already been "
                          "removed from your computer."))
      << none.err;

  const std::string program = user.Install();
  // c cancels with status 4, and the program and its registry key stay.
  CliResult cancelled = user.Run(program, {"uninstall"}, "c\n");
  EXPECT_EQ(4, cancelled.exitCode);
  EXPECT_TRUE(TestFileExists(program));
  EXPECT_TRUE(MakeFileRegistry(user.env)->KeyExists(ProgramKeyName()));
  // No answer at all is no confirmation either.
  CliResult unanswered = user.Run(program, {"uninstall"}, "");
  EXPECT_NE(0, unanswered.exitCode);
  EXPECT_TRUE(TestFileExists(program));
}

}  // namespace
}  // namespace px
