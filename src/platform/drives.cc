/*
 * Maps the drive letters A-Z to host folders and turns drive-letter paths into host paths. On a
 * first load the map is built from /proc/self/mountinfo: mounts are parsed, hidden ones dropped,
 * each classified into a drive type, and the rest given letters from D after A (removable) and C
 * (home). The map is then saved as text, and ParseDriveMap reads it back on later loads. DriveRoot
 * turns a letter into its folder, and ResolvePath spells a path under it, repairing the case of
 * missing components through FindFolded.
 */
#include "platform/drives.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/case_fold.h"
#include "platform/host_files.h"

namespace px {
namespace {

// Written at the head of every saved map; its lines start with '#', so ParseDriveMap skips them
// when the file is read back.
constexpr char kMapHeader[] =
    "# Paxtrel drive letters, one drive a line: LETTER TYPE ROOT\n"
    "# TYPE: R removable, F fixed, N network, C CD-ROM, O other.\n"
    "# ROOT: a folder, or \"removable\" for the removable medium mounted now\n"
    "# (the first mount under /media/USER or /run/media/USER).\n"
    "# Letters never change once given; edit with care.\n";

constexpr char kRemovableLetter = 'A';  // as the floppy drive was

// Both cases give the same slot, so 'c' and 'C' name one drive; any other character gives -1,
// which callers treat as no drive.
int LetterIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// True when `path` is `folder` itself or lies below it.
bool IsAtOrBelow(std::string_view path, std::string_view folder) {
  // The test of the character after the prefix keeps "/runner" from counting as below "/run".
  return StartsWith(path, folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Unlike IsAtOrBelow, neither the folder itself nor the folder with a trailing slash counts:
// "/media/ann/X" is below "/media/ann", "/media/ann/" is not.
bool IsStrictlyBelow(std::string_view path, std::string_view folder) {
  return StartsWith(path, folder) && path.size() > folder.size() + 1 && path[folder.size()] == '/';
}

// mountinfo escapes space, tab, newline and backslash as \ooo.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // Only a backslash followed by three octal digits, the first 0-3 so the value fits a byte, is
    // decoded: "MY\040STICK" gives 4*8+0 = 32, a space, so "MY STICK". Any other backslash is
    // kept.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

struct Mount {
  std::string device;  // major:minor
  std::string root;    // the part of the filesystem that is mounted
  std::string point;
  std::string type;
  std::string source;
};

// Splits on spaces only, with runs of them collapsing; blanks within a field arrive escaped and
// are decoded by Unescape.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// Fields: mount id, parent id, major:minor, root, mount point, options, optional fields, a lone
// "-", then type and source. A line with fewer than six fields before the "-", or without type and
// source after it, is skipped.
std::vector<Mount> ParseMounts(std::string_view mountinfo) {
  std::vector<Mount> mounts;
  while (!mountinfo.empty()) {
    size_t end = mountinfo.find('\n');
    std::string_view line = mountinfo.substr(0, end);
    mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
    std::vector<std::string_view> fields = SplitFields(line);
    auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 6 || dash == fields.end() || dash - fields.begin() < 6 ||
        fields.end() - dash < 3)
      continue;
    Mount m;
    m.device = std::string(fields[2]);
    m.root = Unescape(fields[3]);
    m.point = Unescape(fields[4]);
    m.type = std::string(dash[1]);
    m.source = Unescape(dash[2]);
    mounts.push_back(std::move(m));
  }
  return mounts;
}

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

bool IsNetworkType(std::string_view type) {
  return IsOneOf(type,
                 {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p",
                  "davfs", "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.glusterfs"}) ||
         StartsWith(type, "fuse.sshfs");
}

bool IsDiskType(std::string_view type) {
  return IsOneOf(type, {"ext2",  "ext3", "ext4",    "xfs",     "btrfs",    "vfat", "msdos",
                        "exfat", "ntfs", "ntfs3",   "fuseblk", "f2fs",     "jfs",  "reiserfs",
                        "zfs",   "hfs",  "hfsplus", "nilfs2",  "bcachefs", "ufs",  "minix"});
}

bool IsSystemFolder(std::string_view point) {
  // Tested before the loop, since "/run" would otherwise claim /run/media, where removable media
  // mount.
  if (IsAtOrBelow(point, "/run/media")) return false;
  for (std::string_view folder : {"/proc", "/sys", "/dev", "/run", "/boot", "/efi", "/snap"})
    if (IsAtOrBelow(point, folder)) return true;
  return false;
}

// The user's removable media mount below these folders (udisks and its predecessors).
std::vector<std::string> UserMediaFolders(const Environment& env) {
  // Without a user name no mount counts as the user's medium, and a removable binding resolves to
  // "".
  if (env.user.empty()) return {};
  return {"/media/" + env.user, "/run/media/" + env.user};
}

bool IsUserMedium(std::string_view point, const Environment& env) {
  for (const std::string& folder : UserMediaFolders(env))
    if (IsStrictlyBelow(point, folder)) return true;
  return false;
}

// The drive type a mount gets, or ' ' for none.
char ClassifyMount(const Mount& m) {
  // The tests run in order, so an iso9660 disc under /media gets C rather than R. Example:
  // /dev/sdb1, vfat, at /media/other/STICK gives R; at /mnt/data it gives F; tmpfs at /tmp gets
  // nothing.
  if (IsSystemFolder(m.point)) return ' ';
  // A bind mount of a part of a filesystem (containers bind single files such as /etc/hosts);
  // btrfs subvolumes are mounted this way too and are real drives.
  if (m.root != "/" && m.type != "btrfs") return ' ';
  if (m.type == "iso9660" || m.type == "udf") return 'C';
  if (IsNetworkType(m.type)) return 'N';
  const bool media = IsStrictlyBelow(m.point, "/media") || IsStrictlyBelow(m.point, "/run/media");
  // A source under /dev/ also makes a drive of an unlisted type, except tmpfs.
  if (IsDiskType(m.type) || (StartsWith(m.source, "/dev/") && m.type != "tmpfs"))
    return media ? 'R' : 'F';
  return ' ';
}

std::string ReadMountInfo() {
  std::string text;
  ReadHostFile("/proc/self/mountinfo", &text);
  return text;
}

// Trims blanks and tabs at both ends and a carriage return at the end, so CRLF lines of a
// hand-edited map parse too.
std::string TrimBlanks(std::string_view s) {
  size_t begin = 0, end = s.size();
  while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
  while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
  return std::string(s.substr(begin, end - begin));
}

// The name of an entry of `folder` equal to `name` under a-z/A-Z folding, the first in byte
// order when there are several; "" when there is none.
std::string FindFolded(const std::string& folder, std::string_view name) {
  std::string best;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return best;
  while (dirent* entry = readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    // Keeping the smallest match makes the result independent of readdir's order: of "Docs" and
    // "DOCS", "DOCS" is chosen.
    if (EqualUpperAZ(candidate, name) && (best.empty() || candidate < best))
      best = std::string(candidate);
  }
  closedir(dir);
  return best;
}

void AppendComponent(std::string* path, std::string_view name) {
  // Adds a slash only when the path does not already end in one, so root "/" plus "a" gives "/a",
  // not "//a".
  if (path->empty() || path->back() != '/') *path += '/';
  *path += name;
}

}  // namespace

const Drive& DriveMap::operator[](char letter) const {
  static const Drive kNone;
  int i = LetterIndex(letter);
  return i < 0 ? kNone : drives[size_t(i)];
}

Drive& DriveMap::operator[](char letter) {
  // A write through a non-letter lands in this per-thread drive, reset at each such call, so it
  // never reaches the map.
  static thread_local Drive scratch;
  int i = LetterIndex(letter);
  if (i < 0) {
    scratch = Drive{};
    return scratch;
  }
  return drives[size_t(i)];
}

DriveMap MakeDriveMapFromMounts(std::string_view mountinfo, const Environment& env,
                                const std::function<bool(const std::string&)>& writable) {
  DriveMap map;
  map[kRemovableLetter] = Drive{'R', std::string(kRemovableMedium)};
  // "/home/ann/" becomes "/home/ann", so the home folder compares equal to its mount point below;
  // "/" stays as it is.
  std::string home = env.home;
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // The home folder is C: "C:\Documents" is then the same folder on every computer of a Work
  // Group, whatever each user is called there.
  if (!home.empty() && home[0] == '/') map['C'] = Drive{'F', home};
  std::vector<Mount> mounts = ParseMounts(mountinfo);
  // Later mounts on the same point hide earlier ones.
  std::vector<Mount> visible;
  // Walking backward, the first mount seen on a point is the one on top; the others on that point
  // are dropped.
  for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
    bool hidden = std::any_of(visible.begin(), visible.end(),
                              [&](const Mount& m) { return m.point == it->point; });
    if (!hidden) visible.push_back(*it);
  }
  std::vector<std::pair<std::string, char>> others;
  for (const Mount& m : visible) {
    // The root filesystem holds the system and every other user's files: not something to
    // keep in step between computers unless the user binds it himself.
    if (m.point == "/" || m.point == home) continue;
    if (IsUserMedium(m.point, env)) continue;  // reached through the removable letter
    char type = ClassifyMount(m);
    if (type == ' ') continue;
    // A disk the user cannot write to could never take a received file.
    if ((type == 'F' || type == 'N') && !writable(m.point)) continue;
    others.emplace_back(m.point, type);
  }
  // Pairs sort by mount point, so "/data" takes D before "/mnt/x" takes E, whatever order
  // mountinfo lists them in.
  std::sort(others.begin(), others.end());
  char letter = 'D';
  for (const auto& [point, type] : others) {
    // At most 23 filesystems get letters, D to Z; the rest are dropped.
    if (letter > 'Z') break;
    map[letter++] = Drive{type, point};
  }
  return map;
}

std::string FormatDriveMap(const DriveMap& map) {
  std::string text = kMapHeader;
  for (int i = 0; i < 26; ++i) {
    const Drive& d = map.drives[size_t(i)];
    // A root holding a newline is left out, since it would split its line in two.
    if (d.type == ' ' || d.root.empty() || d.root.find('\n') != std::string::npos) continue;
    text += char('A' + i);
    text += ' ';
    text += d.type;
    text += ' ';
    text += d.root;
    text += '\n';
  }
  return text;
}

DriveMap ParseDriveMap(std::string_view text) {
  DriveMap map;
  // Each line is dropped at the first part that does not fit. Example: "c: f /home/ann " gives C,
  // type F, root "/home/ann".
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::string trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // LETTER[:] TYPE ROOT
    size_t pos = 0;
    const int index = LetterIndex(trimmed[pos++]);
    if (pos < trimmed.size() && trimmed[pos] == ':') ++pos;
    // A blank must follow the letter and its optional colon, so "C:/x" and "CF /x" are dropped.
    if (index < 0 || pos >= trimmed.size() || (trimmed[pos] != ' ' && trimmed[pos] != '\t'))
      continue;
    while (pos < trimmed.size() && (trimmed[pos] == ' ' || trimmed[pos] == '\t')) ++pos;
    if (pos >= trimmed.size()) continue;
    // Upper-cased, so "f" reads as F; a blank must follow it as well.
    const char type = UpperAZ(trimmed[pos++]);
    if (!std::strchr("RFNCO", type) || pos >= trimmed.size() ||
        (trimmed[pos] != ' ' && trimmed[pos] != '\t'))
      continue;
    std::string root = TrimBlanks(std::string_view(trimmed).substr(pos));
    // Only an absolute path or the exact word "removable" is kept as a root.
    if (root != kRemovableMedium && (root.empty() || root[0] != '/')) continue;
    // "/x / " names /x as well: blanks and slashes at the end go together.
    while (root.size() > 1 && (root.back() == '/' || root.back() == ' ' || root.back() == '\t'))
      root.pop_back();
    Drive& drive = map.drives[size_t(index)];
    if (drive.type != ' ') continue;  // the first line for a letter holds
    drive = Drive{type, root};
  }
  return map;
}

IoStatus SaveDriveMap(const Environment& env, const DriveMap& map) {
  const std::string folder = ConfigFolder(env);
  if (IoStatus s = MakeHostFolders(folder)) return s;
  return WriteHostFileAtomically(folder + "/drives", FormatDriveMap(map));
}

std::string DriveMapPath(const Environment& env) { return ConfigFolder(env) + "/drives"; }

IoStatus LoadDriveMap(const Environment& env, DriveMap* map) {
  *map = DriveMap{};
  std::string text;
  IoStatus status = ReadHostFile(DriveMapPath(env), &text);
  // A missing file means a first start: the map is built from the current mounts, a folder
  // counting as writable when access(2) grants W_OK, and then saved.
  if (status == kIoNotFound) {
    *map = MakeDriveMapFromMounts(ReadMountInfo(), env, [](const std::string& folder) {
      return access(folder.c_str(), W_OK) == 0;
    });
    SaveDriveMap(env, *map);
    return kIoOk;
  }
  if (status != kIoOk) return status;
  *map = ParseDriveMap(text);
  return kIoOk;
}

std::string RemovableMediumRoot(std::string_view mountinfo, const Environment& env) {
  for (const Mount& m : ParseMounts(mountinfo))
    if (IsUserMedium(m.point, env)) return m.point;
  return std::string();
}

std::string DriveRoot(const DriveMap& map, char letter, const Environment& env) {
  const Drive& drive = map[letter];
  if (drive.type == ' ') return std::string();
  // Resolved against the mounts at this call, so the result can change from call to call as media
  // come and go.
  if (drive.root == kRemovableMedium) return RemovableMediumRoot(ReadMountInfo(), env);
  return drive.root;
}

bool IsDrivePath(std::string_view path) {
  // "C:" and "c:\x" qualify; "C:x" and "C:/x" do not.
  return path.size() >= 2 && LetterIndex(path[0]) >= 0 && path[1] == ':' &&
         (path.size() == 2 || path[2] == '\\');
}

namespace {

// The components of a drive-letter path after "X:", with "." and ".." settled in the text.
std::vector<std::string_view> PathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  // Splits on backslashes only, so a '/' stays inside its component.
  std::string_view rest = path.substr(2);
  while (!rest.empty()) {
    size_t end = rest.find('\\');
    std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (part.empty() || part == ".") continue;
    // ".." drops the last kept component and is ignored at the top: "C:\a\..\..\b" gives just "b".
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

}  // namespace

IoStatus SpellHostPath(const DriveMap& map, const Environment& env, std::string_view path,
                       std::string* hostPath) {
  if (!IsDrivePath(path)) {
    hostPath->assign(path);
    return kIoOk;
  }
  // With C bound to "/home/ann", "C:\Docs\.\a.txt" spells "/home/ann/Docs/a.txt" without looking
  // at the disk.
  std::string root = DriveRoot(map, path[0], env);
  if (root.empty()) return kIoNotFound;
  hostPath->assign(root);
  for (std::string_view part : PathParts(path)) AppendComponent(hostPath, part);
  return kIoOk;
}

IoStatus ResolvePath(const DriveMap& map, const Environment& env, std::string_view path,
                     std::string* hostPath) {
  std::string exact;
  if (IoStatus s = SpellHostPath(map, env, path, &exact)) return s;
  struct stat st;
  // lstat, so a link counts as found even when its target is gone; a drive path that misses goes
  // on with this lstat's errno.
  if (!IsDrivePath(path) || lstat(exact.c_str(), &st) == 0) {
    *hostPath = std::move(exact);
    return kIoOk;
  }
  return ResolveAfterMiss(map, env, path, std::move(exact), errno, hostPath);
}

IoStatus ResolveAfterMiss(const DriveMap& map, const Environment& env, std::string_view path,
                          std::string exact, int error, std::string* hostPath) {
  struct stat st;
  const bool missing = error == ENOENT;
  const std::vector<std::string_view> parts = PathParts(path);
  // The usual miss is a new name in a folder that exists as spelt (a file or folder about to be
  // made): then only that name is looked for under another spelling, which is what the walk
  // below comes to, without a look at every folder above it.
  const size_t parentEnd = parts.empty() ? 0 : exact.size() - parts.back().size() - 1;
  // Example: exact "/home/ann/Docs/new.txt" and last part "new.txt" give 22 - 7 - 1 = 14, the
  // slash before the name. Another error than ENOENT, or a last part holding '/', takes the full
  // walk.
  if (missing && parentEnd > 0 && parentEnd < exact.size() && exact[parentEnd] == '/' &&
      parts.back().find('/') == std::string_view::npos) {
    // A NUL at the slash ends c_str() at the parent, so the parent is looked at without a copy;
    // the slash is restored at once.
    exact[parentEnd] = '\0';
    const bool parentThere = lstat(exact.c_str(), &st) == 0;
    exact[parentEnd] = '/';
    if (parentThere) {
      // With no other spelling found, the exact path is kept as a name to be created.
      std::string found = FindFolded(exact.substr(0, parentEnd), parts.back());
      if (!found.empty()) {
        exact.resize(parentEnd + 1);
        exact += found;
      }
      *hostPath = std::move(exact);
      return kIoOk;
    }
  }

  // Each component is looked up as spelt, then folded; once one is missing, the rest are appended
  // as written. Example: with /home/ann/Docs present, "C:\docs\New.txt" finds "Docs" by folding,
  // keeps "New.txt", and gives "/home/ann/Docs/New.txt".
  std::string host = DriveRoot(map, path[0], env);
  bool existing = true;  // every component so far exists
  for (std::string_view part : parts) {
    if (existing) {
      const size_t before = host.size();
      AppendComponent(&host, part);
      if (lstat(host.c_str(), &st) == 0) continue;
      std::string parent = host.substr(0, before);
      // Folding is tried only when the entry is absent; a permission or other error keeps this and
      // later components as written.
      std::string found =
          errno == ENOENT ? FindFolded(parent.empty() ? "/" : parent, part) : std::string();
      host.resize(before);
      if (!found.empty()) {
        AppendComponent(&host, found);
        continue;
      }
      existing = false;
    }
    AppendComponent(&host, part);
  }
  *hostPath = std::move(host);
  return kIoOk;
}

IoStatus DriveRootDevice(const DriveMap& map, const Environment& env, char letter,
                         uint64_t* device) {
  const std::string root = DriveRoot(map, letter, env);
  if (root.empty()) return kIoNotFound;
  struct stat st;  // stat, not lstat: the root itself may be a link
  if (stat(root.c_str(), &st) != 0) return IoStatusFromErrno(errno, false);
  if (!S_ISDIR(st.st_mode)) return kIoNotFound;
  *device = uint64_t(st.st_dev);
  return kIoOk;
}

bool RemovableRootHoldsDisk(const std::string& root) {
  struct stat here, parent;
  if (stat(root.c_str(), &here) != 0 || !S_ISDIR(here.st_mode)) return false;
  if (stat((root + "/..").c_str(), &parent) != 0) return false;
  // Another device means something is mounted on the root; the same inode as the parent happens at
  // "/", whose ".." is itself.
  if (here.st_dev != parent.st_dev || here.st_ino == parent.st_ino) return true;  // mounted
  DIR* dir = opendir(root.c_str());
  if (dir == nullptr) return false;
  bool holds = false;
  while (dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      holds = true;
      break;
    }
  }
  closedir(dir);
  return holds;
}

bool DriveReady(const DriveMap& map, const Environment& env, char letter) {
  const std::string root = DriveRoot(map, letter, env);
  if (root.empty()) return false;
  // Removable letters also need RemovableRootHoldsDisk; every letter must resolve, through links,
  // to a folder that statvfs accepts.
  if (map[letter].type == 'R' && !RemovableRootHoldsDisk(root)) return false;
  struct stat st;
  struct statvfs vfs;
  return stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && statvfs(root.c_str(), &vfs) == 0;
}

}  // namespace px
