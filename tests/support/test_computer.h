// One computer of a Work Group for a test: its own fresh temporary tree with HOME and the XDG
// folders, a program folder, drive letters bound to folders of the tree, the real POSIX file
// layer and a scripted desktop, all wired into `ctx`. Several may live in one test. The tree is
// removed when the object goes away. Nothing outside the tree is touched.
//
// The drive map is also saved to the computer's own $XDG_CONFIG_HOME/paxtrel/drives (empty until
// a letter is bound), so code that loads the map from its file sees the same letters and never
// the mounts of the machine running the tests.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "app/context.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "support/scripted_desktop.h"

namespace px {

// A fresh temporary folder under /tmp, removed with everything in it at destruction (read-only
// files and folders included; links are removed, never followed).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class TestComputer {
 public:
  explicit TestComputer(std::string_view name = "pc1");

  // Binds `letter` to a new folder <tree>/drives/<letter> with the drive type; returns that
  // host folder. The file layer is remade so that the letter resolves at once. The folder of a
  // removable letter (type R) holds ".blank", a blank disk in the drive.
  std::string BindDrive(char letter, char type = 'F');
  // Binds `letter` to an existing host folder (or one that does not exist: a drive not ready).
  void BindDriveTo(char letter, char type, const std::string& hostFolder);

  std::string Path(std::string_view relative) const;  // <tree>/<relative>

  TempDir tree;
  // home <tree>/home, configHome <tree>/config, dataHome <tree>/data, user the computer's name
  Environment env;
  DriveMap drives;
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<Registry> registry;  // the file registry of this computer's config folder
  ScriptedDesktop desktop;
  Context ctx;  // programFolder = <tree>/program (created), desktop, files and registry wired
};

// A local time for arranging and checking records.
LocalTime MakeLocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Small file helpers on host paths, for arranging and checking test trees.
void WriteTestFile(const std::string& hostPath, std::string_view content);  // makes parents
std::string ReadTestFile(const std::string& hostPath);  // "" when missing (test fails)
bool TestFileExists(const std::string& hostPath);
// Sets a file's last-write time (local time) for arranging list contents.
void SetTestFileTime(const std::string& hostPath, int year, int month, int day, int hour,
                     int minute, int second);

}  // namespace px
