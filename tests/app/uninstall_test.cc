/*
 * Tests the uninstaller against an installation built the way the install plan lays it out, on a
 * TestComputer with a file-backed registry and desktop folders. The Installed fixture writes the
 * program files, registry values, autostart value, shortcuts and some user data; Run wires the
 * closing and progress hooks into UninstallSteps and calls RunUninstall. Other tests call the
 * pieces directly: DeleteInstalledFiles, RemoveRegistryEntries and CloseRunningPrograms.
 * FakeWindow stands in for a running program, a local socket under TMPDIR that leaves after it
 * gets "close", so closing can be watched.
 */
#include "app/uninstall.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/install_plan.h"
#include "platform/registry.h"
#include "platform/window_message.h"
#include "settings/registry_settings.h"
#include "support/test_computer.h"

namespace px {
namespace {

// A computer with an installation as `paxtrel install` makes it, some user data in the program
// folder and a desktop folder.
struct Installed : TestComputer {
  Installed() {
    // Local sockets of this test only, never those of programs running on the machine.
    setenv("TMPDIR", Path("").c_str(), 1);
    folder = ctx.programFolder;
    WriteTestFile(env.home + "/Desktop/.keep", "");
    // Every installed file, the terminal program included, gets content, so each one's removal can
    // be checked by name.
    for (const std::string& name : AllFiles()) WriteTestFile(folder + "/" + name, "program");
    for (const InstallRegistryValue& v : InstallRegistryValues(folder))
      EXPECT_EQ(kIoOk, registry->WriteString(v.key, v.value, v.data));
    const InstallRegistryValue run = ReminderAutostartValue(folder);
    EXPECT_EQ(kIoOk, registry->WriteString(run.key, run.value, run.data));
    WriteTestFile(MenuShortcutPath(env), ShortcutText(folder));
    WriteTestFile(DesktopShortcutPath(env), ShortcutText(folder));
    // setup.dat and PX_SEND.lst are user data that the uninstaller must leave, which also keeps
    // the program folder in place.
    WriteTestFile(folder + "/setup.dat", std::string(256, 'x'));
    WriteTestFile(folder + "/PX_SEND.lst", "user's list");
  }

  static std::vector<std::string> AllFiles() {
    std::vector<std::string> names = InstalledFileNames();
    names.push_back(kTerminalProgramFileName);
    return names;
  }

  UninstallResult Run() {
    // The hooks only record calls: a "close" event for the programs and each percent the progress
    // bar is given.
    steps.closeRunningPrograms = [this] { events.push_back("close"); };
    steps.showProgress = [this](int percent) { progress.push_back(percent); };
    return RunUninstall(ctx, steps);
  }

  std::string folder;
  UninstallSteps steps;
  std::vector<std::string> events;
  std::vector<int> progress;
};

// An autostart entry of another program is written first to show that only this program's own
// entries go.
TEST(Uninstall, RemovesTheInstallationAndLeavesTheUserData) {
  Installed pc;
  WriteTestFile(pc.env.configHome + "/autostart/other.desktop", "[Desktop Entry]\n");
  pc.desktop.ExpectContaining("This will remove Paxtrel version 1.0 from your computer.",
                              Answer::Ok);
  pc.desktop.ExpectContaining("Program was successfully removed!", Answer::Ok);
  ASSERT_EQ(UninstallResult::Removed, pc.Run());

  for (const std::string& name : Installed::AllFiles())
    EXPECT_FALSE(TestFileExists(pc.folder + "/" + name)) << name;
  EXPECT_TRUE(TestFileExists(pc.folder + "/setup.dat"));
  EXPECT_EQ("user's list", ReadTestFile(pc.folder + "/PX_SEND.lst"));
  EXPECT_FALSE(TestFileExists(DesktopShortcutPath(pc.env)));
  EXPECT_FALSE(TestFileExists(MenuShortcutPath(pc.env)));
  struct stat st;
  // The menu folder is removed with its shortcut, while the desktop folder itself is kept.
  EXPECT_NE(0, stat(MenuFolder(pc.env).c_str(), &st));
  EXPECT_EQ(0, stat((pc.env.home + "/Desktop").c_str(), &st)) << "the user's desktop stays";
  EXPECT_FALSE(pc.registry->KeyExists(ProgramKeyName()));
  EXPECT_FALSE(pc.registry->KeyExists(UninstallKeyName()));
  std::string run;
  EXPECT_EQ(kIoNotFound, pc.registry->ReadString(kRunKey, kReminderRunValue, &run));
  EXPECT_TRUE(TestFileExists(pc.env.configHome + "/autostart/other.desktop"));
  // The file-backed registry and its lock go once the program's keys are gone and no other
  // version's remain.
  EXPECT_FALSE(TestFileExists(pc.env.configHome + "/paxtrel/registry"));
  EXPECT_FALSE(TestFileExists(pc.env.configHome + "/paxtrel/registry.lock"));

  // The programs were closed before the question; the bar moved with every file up to 100.
  EXPECT_EQ(std::vector<std::string>{"close"}, pc.events);
  // One progress step per deleted file, never going back and ending at 100.
  ASSERT_EQ(Installed::AllFiles().size(), pc.progress.size());
  EXPECT_TRUE(std::is_sorted(pc.progress.begin(), pc.progress.end()));
  EXPECT_EQ(100, pc.progress.back());

  const std::string& confirmation = pc.desktop.shown()[0].box.text;
  EXPECT_EQ(UninstallConfirmationText(pc.folder), confirmation);
  EXPECT_NE(std::string::npos, confirmation.find("computer.\r\rAny other versions of Paxtrel"));
  EXPECT_NE(std::string::npos, confirmation.find("remaining files in folder " + pc.folder));
  EXPECT_EQ(Icon::Exclamation, pc.desktop.shown()[0].box.icon);
  EXPECT_EQ(Buttons::OkCancel, pc.desktop.shown()[0].box.buttons);
  EXPECT_EQ(Icon::Information, pc.desktop.shown()[1].box.icon);
}

// With both user files removed the program folder is left empty, and then it is removed too.
TEST(Uninstall, AnEmptyProgramFolderGoesToo) {
  Installed pc;
  unlink((pc.folder + "/setup.dat").c_str());
  unlink((pc.folder + "/PX_SEND.lst").c_str());
  pc.desktop.ExpectContaining("This will remove", Answer::Ok);
  pc.desktop.ExpectContaining("successfully removed", Answer::Ok);
  ASSERT_EQ(UninstallResult::Removed, pc.Run());
  struct stat st;
  EXPECT_NE(0, stat(pc.folder.c_str(), &st));
}

// Without the program key the uninstaller shows a stop message and returns before closing any
// program, so no "close" event is recorded and all files, shortcuts and the uninstall key stay.
TEST(Uninstall, WithoutTheProgramKeyItSaysSoAndTouchesNothing) {
  Installed pc;
  ASSERT_EQ(kIoOk, pc.registry->DeleteKey(ProgramKeyName()));
  pc.desktop.ExpectContaining("Cannot find uninstall data. ", Answer::Ok);
  EXPECT_EQ(UninstallResult::NotInstalled, pc.Run());
  ASSERT_EQ(1u, pc.desktop.shown().size());
  EXPECT_EQ(
      "Cannot find uninstall data. Paxtrel version 1.0 may have already been removed from your "
      "computer.",
      pc.desktop.shown()[0].box.text);
  EXPECT_EQ(Icon::Stop, pc.desktop.shown()[0].box.icon);
  EXPECT_TRUE(pc.events.empty());
  for (const std::string& name : Installed::AllFiles())
    EXPECT_TRUE(TestFileExists(pc.folder + "/" + name)) << name;
  EXPECT_TRUE(TestFileExists(MenuShortcutPath(pc.env)));
  EXPECT_TRUE(pc.registry->KeyExists(UninstallKeyName()));
}

// The programs are closed before the question, so Cancel still leaves the "close" event, but no
// progress is shown and nothing is deleted.
TEST(Uninstall, CancelDeletesNothingAfterTheProgramsWereClosed) {
  Installed pc;
  pc.desktop.ExpectContaining("This will remove", Answer::Cancel);
  EXPECT_EQ(UninstallResult::Cancelled, pc.Run());
  EXPECT_EQ(std::vector<std::string>{"close"}, pc.events);
  EXPECT_TRUE(pc.progress.empty());
  for (const std::string& name : Installed::AllFiles())
    EXPECT_TRUE(TestFileExists(pc.folder + "/" + name)) << name;
  EXPECT_TRUE(TestFileExists(DesktopShortcutPath(pc.env)));
  EXPECT_TRUE(pc.registry->KeyExists(ProgramKeyName()));
  std::string run;
  EXPECT_EQ(kIoOk, pc.registry->ReadString(kRunKey, kReminderRunValue, &run));
}

// A read-only main program, a folder in the help file's place and a link in the reminder's place
// must all stay; the link's target stays too, while ordinary files like the uninstaller go and
// progress still reaches 100.
TEST(Uninstall, FilesThatAreNotPlainWritableFilesStay) {
  Installed pc;
  const std::string main = pc.folder + "/" + MainProgramFileName();
  const std::string help = pc.folder + "/PXL010.hlp";
  const std::string reminder = pc.folder + "/" + ReminderFileName();
  ASSERT_EQ(0, chmod(main.c_str(), 0555));  // read-only
  ASSERT_EQ(0, unlink(help.c_str()));
  ASSERT_EQ(0, mkdir(help.c_str(), 0755));  // a folder
  ASSERT_EQ(0, unlink(reminder.c_str()));
  ASSERT_EQ(0, symlink((pc.folder + "/setup.dat").c_str(), reminder.c_str()));  // a link
  std::vector<int> progress;
  DeleteInstalledFiles(*pc.files, pc.folder, [&](int p) { progress.push_back(p); });
  struct stat st;
  EXPECT_EQ(0, stat(main.c_str(), &st));
  EXPECT_EQ(0, stat(help.c_str(), &st));
  EXPECT_EQ(0, lstat(reminder.c_str(), &st));
  EXPECT_TRUE(TestFileExists(pc.folder + "/setup.dat"));
  EXPECT_FALSE(TestFileExists(pc.folder + "/" + UninstallerFileName()));
  EXPECT_EQ(100, progress.back());
}

// A run command that starts pxl_REMIND is removed even from another folder, while an unrelated
// command under the same value name stays.
TEST(Uninstall, RunValueAndRemindersKeyGoOnlyWhenTheyAreOurs) {
  struct Case {
    std::string runCommand;
    bool runDeleted;
  };
  for (const Case& c : std::vector<Case>{
           {"\"/opt/other/pxl_REMIND\" --quiet", true},
           {"/usr/bin/backup-reminder", false},
       }) {
    Installed pc;
    ASSERT_EQ(kIoOk, pc.registry->WriteString(kRunKey, kReminderRunValue, c.runCommand));
    RemoveRegistryEntries(*pc.registry, pc.folder);
    std::string run;
    EXPECT_EQ(c.runDeleted ? kIoNotFound : kIoOk,
              pc.registry->ReadString(kRunKey, kReminderRunValue, &run))
        << c.runCommand;
  }

  Installed ours;
  // Turning reminders on writes the reminders key for this folder, which removal then deletes
  // together with the registry file.
  ApplyReminderSetting(*ours.ctx.registry, ours.ctx.programFolder, true);
  RemoveRegistryEntries(*ours.registry, ours.folder);
  EXPECT_FALSE(ours.registry->KeyExists(kRemindersKey));
  EXPECT_FALSE(TestFileExists(ours.env.configHome + "/paxtrel/registry"));

  // Reminders of another version, installed elsewhere, stay on, and so does its registry.
  Installed other;
  // The reminders key points to another folder, so it is kept, while this installation's program
  // key still goes.
  ASSERT_EQ(kIoOk, other.registry->WriteString(kRemindersKey, kPxlPathValue, "/opt/px2/PXL020"));
  RemoveRegistryEntries(*other.registry, other.folder);
  EXPECT_TRUE(other.registry->KeyExists(kRemindersKey));
  EXPECT_FALSE(other.registry->KeyExists(ProgramKeyName()));
}

// A running program's window as the desktop programs make it: a local socket that takes
// "close" and goes away.
class FakeWindow {
 public:
  // Binds a listening socket at the path WindowSocketPath gives for the class and caption, which
  // is how WindowIsOpen finds the window.
  FakeWindow(const char* windowClass, const char* caption)
      : path_(WindowSocketPath(windowClass, caption)) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address was zeroed and at most size minus one bytes are copied, so sun_path stays
    // terminated.
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(0, bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address)) << path_;
    EXPECT_EQ(0, listen(fd_, 4));
    // The thread takes connections until one brings data; a connection with no data leaves the
    // window open and the loop waits for the next.
    thread_ = std::thread([this] {
      for (;;) {
        int client = accept(fd_, nullptr, nullptr);
        // accept fails once the destructor shuts the socket down, which ends the thread.
        if (client < 0) return;
        char buffer[64];
        ssize_t n = read(client, buffer, sizeof buffer);
        close(client);
        if (n > 0) {
          received_.assign(buffer, size_t(n));
          // Closing takes the program a moment.
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          // Removing the socket path only after the pause makes the window look open for a while,
          // so the closing code must wait for it.
          unlink(path_.c_str());
          return;
        }
      }
    });
  }
  // shutdown wakes a thread still blocked in accept so join can return; the path is unlinked again
  // in case no message came.
  ~FakeWindow() {
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
    unlink(path_.c_str());
  }
  // True only if the exact text "close" arrived.
  bool closed() const { return received_ == "close"; }

 private:
  std::string path_;
  int fd_ = -1;
  std::string received_;
  std::thread thread_;
};

// TMPDIR points into the test folder before the windows are made, so their sockets and the ones
// looked for are in the same place.
TEST(Uninstall, RunningProgramsAreClosedAndAwaited) {
  TestComputer pc;
  setenv("TMPDIR", pc.Path("").c_str(), 1);
  FakeWindow main("TitleBarWindow", "Paxtrel");
  FakeWindow reminder("PXLremind", "PXLremind");
  ASSERT_TRUE(WindowIsOpen("TitleBarWindow", "Paxtrel"));
  // The wait between looks is the desktop's: the uninstaller keeps its window painted.
  struct WaitingDesktop : ScriptedDesktop {
    // Really sleeping lets the fake windows' 200 ms pause pass while the uninstaller waits between
    // looks.
    void Sleep(int milliseconds) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
  } desktop;
  pc.ctx.ui.desktop = &desktop;
  CloseRunningPrograms(pc.ctx.ui);
  EXPECT_FALSE(WindowIsOpen("TitleBarWindow", "Paxtrel"));
  EXPECT_FALSE(WindowIsOpen("PXLremind", "PXLremind"));
  // A window that was never opened must also read as closed afterwards.
  EXPECT_FALSE(WindowIsOpen("PXL_MainWindow", "Paxtrel"));
  EXPECT_TRUE(main.closed());
  EXPECT_TRUE(reminder.closed());
}

}  // namespace
}  // namespace px
