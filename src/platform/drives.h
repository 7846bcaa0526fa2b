// Drive letters on Linux. A drive map assigns the letters A-Z to roots, each with a type:
// R removable, F fixed, N network, C CD-ROM, O other. It is kept in
// $XDG_CONFIG_HOME/paxtrel/drives, a text file the user may edit, one drive per line:
//
//     LETTER TYPE ROOT          for example   C F /home/ann
//                                             E R /media/ann/STICK
//     LETTER TYPE removable                   E R removable
//
// "removable" binds the letter to whatever removable medium is mounted now (the first mount
// under /media/$USER or /run/media/$USER), so sticks that mount at different paths share one
// letter. Lines starting with "#" and blank lines are ignored; a line that does not parse is
// ignored too (the letter then has no drive). Letters never change once given.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/io_status.h"

namespace px {

constexpr std::string_view kRemovableMedium = "removable";

struct Drive {
  char type = ' ';   // ' ' when the letter has no drive
  std::string root;  // host folder, or kRemovableMedium
};

struct DriveMap {
  std::array<Drive, 26> drives;                // index 0 is A
  const Drive& operator[](char letter) const;  // letter a-z or A-Z; anything else: an empty drive
  Drive& operator[](char letter);
};

// Builds the map of a first start from /proc/self/mountinfo text. A is "R removable", the
// user's removable medium (as the floppy drive was, so the default Transfer Drive A finds the
// stick mounted now); C is the user's home folder (type F). Further filesystems follow in
// mount-point order (D, E, ...): local disk filesystems that `writable` accepts type F, network
// filesystems that it accepts N, iso9660/udf C, other mounts under /media or /run/media R. The
// root filesystem, a mount on the home folder itself, the user's own media mounts (reached
// through A), pseudo filesystems, tmpfs, mounts under /proc, /sys, /dev, /run, /boot, /efi,
// /snap and bind mounts of a part of a filesystem get no letter. A later mount on the same
// point hides an earlier one.
DriveMap MakeDriveMapFromMounts(std::string_view mountinfo, const Environment& env,
                                const std::function<bool(const std::string&)>& writable);

// The drive map file, $XDG_CONFIG_HOME/paxtrel/drives.
std::string DriveMapPath(const Environment& env);

// Reads the drive map file into `map`. Only when the file is missing is the map made from the
// mounted filesystems and saved, so the letters stay fixed from then on. Any other failure to
// read it (a folder in its place, no permission, an I/O error) returns that status, leaves `map`
// empty and the file untouched: a map made afresh would drop the letters the user bound himself,
// and the files behind them would look deleted to the next Send.
IoStatus LoadDriveMap(const Environment& env, DriveMap* map);
IoStatus SaveDriveMap(const Environment& env, const DriveMap& map);  // atomic
std::string FormatDriveMap(const DriveMap& map);
DriveMap ParseDriveMap(std::string_view text);

// The host folder of a letter now ("" when the letter has none or its removable medium is
// absent). Resolves the "removable" binding.
std::string DriveRoot(const DriveMap& map, char letter, const Environment& env);

// The removable medium mounted now according to `mountinfo`: the first mount strictly below
// /media/$USER or /run/media/$USER; "" when there is none.
std::string RemovableMediumRoot(std::string_view mountinfo, const Environment& env);

// True for "X:" followed by nothing or by "\".
bool IsDrivePath(std::string_view path);

// "X:\A\B" -> root(X) + "/A/B". A component that does not exist in exactly that case resolves to
// an existing entry whose name is equal under a-z/A-Z folding (as on FAT); components that do
// not exist at all are kept as written, so a path to be created resolves too. A host path
// (starting with "/") is returned unchanged. Empty components and "." are dropped and ".."
// takes back one component, never above the root, so a path cannot leave its drive.
// kIoNotFound when the letter has no drive.
IoStatus ResolvePath(const DriveMap& map, const Environment& env, std::string_view path,
                     std::string* hostPath);
// ResolvePath of a drive-letter path whose exact spelling `exact` (SpellHostPath) was just looked
// at and not found, `error` the errno of that look: the rest of the resolving, without that look
// again.
IoStatus ResolveAfterMiss(const DriveMap& map, const Environment& env, std::string_view path,
                          std::string exact, int error, std::string* hostPath);

// The host path a drive-letter path names when every component exists in exactly that case,
// without looking at the disk (ResolvePath minus the case-folded lookup).
IoStatus SpellHostPath(const DriveMap& map, const Environment& env, std::string_view path,
                       std::string* hostPath);

// The filesystem a walk of drive `letter` stays on: the device of what its root resolves to, so
// that a root bound to a link to another disk walks that disk. A root that cannot be resolved
// (no drive, a dangling link, no permission) returns the failure.
IoStatus DriveRootDevice(const DriveMap& map, const Environment& env, char letter,
                         uint64_t* device);

// A drive "holds a readable disk" when its root is present and statvfs succeeds on it, and for a
// removable letter (type R) when RemovableRootHoldsDisk.
bool DriveReady(const DriveMap& map, const Environment& env, char letter);

// The root of a removable letter holds a disk only when something is mounted on it (its device
// differs from its parent folder's) or it holds entries. An unmounted mount point, or any empty
// folder of the internal disk, is no disk: a Send must not take it for a blank disk and write a
// set into the internal disk.
bool RemovableRootHoldsDisk(const std::string& root);

}  // namespace px
