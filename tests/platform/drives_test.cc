#include "platform/drives.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "support/unprivileged.h"
#include "temp_tree.h"

namespace px {
namespace {

// A desktop machine: root and /home on disks, an EFI partition, a container-style bind mount
// of one file, the user's stick, a NAS share, a CD, a stick mounted by a system service, a
// mount point with a blank in its name and the usual pseudo filesystems.
constexpr char kMountInfo[] =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
    "23 27 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,size=123k\n"
    "27 1 254:0 / / rw,relatime - ext4 /dev/vda1 rw\n"
    "28 27 254:2 / /home rw,relatime shared:5 - ext4 /dev/vda2 rw\n"
    "29 27 254:3 / /boot/efi rw,relatime - vfat /dev/vda3 rw\n"
    "30 27 0:25 / /run rw,nosuid - tmpfs tmpfs rw\n"
    "31 30 0:26 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "32 27 254:0 /var/lib/containers/hosts /etc/hosts rw - ext4 /dev/vda1 rw\n"
    "33 27 8:17 / /media/ann/STICK rw,nosuid shared:9 - vfat /dev/sdb1 rw\n"
    "34 27 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n"
    "35 27 11:0 / /mnt/cd ro - iso9660 /dev/sr0 ro\n"
    "36 27 8:33 / /media/usb0 rw - exfat /dev/sdc1 rw\n"
    "37 27 254:4 / /data\\040disk rw - xfs /dev/vda4 rw\n"
    "38 27 0:41 / /tmp rw - tmpfs tmpfs rw\n"
    "39 27 0:42 /@home /srv rw - btrfs /dev/vdb rw\n"
    "garbage line\n";

TEST(DrivesTest, MapFromMountsGivesLettersInMountPointOrder) {
  Environment env;
  env.user = "ann";
  env.home = "/home/ann/";
  // /mnt/ro stands for a disk the user may not write to (root's own, or mounted read-only).
  const std::string mounts = std::string(kMountInfo) +
                             "40 27 254:5 / /mnt/ro rw - ext4 /dev/vda5 rw\n"
                             "41 27 0:43 / /mnt/ro-share rw - nfs nas:/ro rw\n"
                             "42 28 254:6 / /home/ann rw - ext4 /dev/vda6 rw\n";
  DriveMap map = MakeDriveMapFromMounts(mounts, env, [](const std::string& folder) {
    return folder != "/mnt/ro" && folder != "/mnt/ro-share";
  });
  struct Expected {
    char letter;
    char type;
    const char* root;
  };
  const Expected expected[] = {
      {'A', 'R', "removable"},  {'B', ' ', ""},         {'C', 'F', "/home/ann"},
      {'D', 'F', "/data disk"}, {'E', 'F', "/home"},    {'F', 'R', "/media/usb0"},
      {'G', 'C', "/mnt/cd"},    {'H', 'N', "/mnt/nas"}, {'I', 'F', "/srv"},
      {'J', ' ', ""},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.letter);
    EXPECT_EQ(map[e.letter].type, e.type);
    EXPECT_EQ(map[e.letter].root, e.root);
  }
  for (char letter = 'J'; letter <= 'Z'; ++letter) EXPECT_EQ(map[letter].type, ' ') << letter;
  EXPECT_EQ(map['h'].root, "/mnt/nas");  // lower-case letters index the same drives
  EXPECT_EQ(map['1'].type, ' ');
}

TEST(DrivesTest, RemovableMediumIsTheUsersFirstMediaMount) {
  Environment env;
  env.user = "ann";
  EXPECT_EQ(RemovableMediumRoot(kMountInfo, env), "/media/ann/STICK");
  env.user = "bob";
  EXPECT_EQ(RemovableMediumRoot(kMountInfo, env), "");
  env.user = "bob";
  EXPECT_EQ(RemovableMediumRoot("1 2 8:1 / /run/media/bob/My\\040Stick rw - vfat /dev/sdb1 rw\n"
                                "1 2 8:1 / /run/media/bob/second rw - vfat /dev/sdc1 rw\n",
                                env),
            "/run/media/bob/My Stick");
  // /media/bob itself is not a medium.
  EXPECT_EQ(RemovableMediumRoot("1 2 0:1 / /media/bob rw - tmpfs tmpfs rw\n", env), "");
}

TEST(DrivesTest, FormatAndParseRoundTrip) {
  DriveMap map;
  map['A'] = Drive{'R', "removable"};
  map['C'] = Drive{'F', "/"};
  map['E'] = Drive{'N', "/mnt/a folder with blanks"};
  map['Z'] = Drive{'O', "/z"};
  DriveMap back = ParseDriveMap(FormatDriveMap(map));
  for (int i = 0; i < 26; ++i) {
    EXPECT_EQ(back.drives[i].type, map.drives[i].type) << char('A' + i);
    EXPECT_EQ(back.drives[i].root, map.drives[i].root) << char('A' + i);
  }
}

// A drives file cut short anywhere: letters on complete lines keep their drive, the cut line
// gives its letter's type with a part of the root at most, and no other letter appears.
TEST(DrivesTest, TruncatedFileKeepsItsCompleteLines) {
  DriveMap map;
  map['A'] = Drive{'R', "removable"};
  map['C'] = Drive{'F', "/"};
  map['E'] = Drive{'N', "/mnt/a folder with blanks"};
  const std::string whole = FormatDriveMap(map);
  for (size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    DriveMap cut = ParseDriveMap(whole.substr(0, length));
    for (int i = 0; i < 26; ++i) {
      const Drive& given = map.drives[i];
      const Drive& got = cut.drives[i];
      const std::string line = std::string(1, char('A' + i)) + " " + given.type + " " + given.root;
      const size_t at = given.type == ' ' ? std::string::npos : whole.find(line + "\n");
      if (at != std::string::npos && length >= at + line.size()) {
        EXPECT_EQ(got.type, given.type) << char('A' + i);
        EXPECT_EQ(got.root, given.root) << char('A' + i);
      } else if (got.type != ' ') {
        EXPECT_EQ(got.type, given.type) << char('A' + i);
        EXPECT_EQ(given.root.substr(0, got.root.size()), got.root) << char('A' + i);
      }
    }
  }
}

TEST(DrivesTest, ParseSkipsLinesThatDoNotParse) {
  DriveMap map = ParseDriveMap(
      "# comment\n"
      "\n"
      "c f /\r\n"            // lower case and CR LF are accepted
      "D: F /data/  \n"      // colon after the letter, trailing slash and blanks dropped
      "E X /bad-type\n"      // unknown type
      "F F relative/path\n"  // not a folder path
      "G F\n"                // no root
      "HF /x\n"              // no blank after the letter
      "1 F /digit\n"         // not a letter
      "C R /second-c\n"      // a letter given twice: the first line holds
      "K R removable\n"
      "L F /mnt/x / \t/ \n"  // slashes and blanks at the end go together
      "\x01\xff garbage \n");
  EXPECT_EQ(map['C'].type, 'F');
  EXPECT_EQ(map['C'].root, "/");
  EXPECT_EQ(map['D'].type, 'F');
  EXPECT_EQ(map['D'].root, "/data");
  for (char letter : {'E', 'F', 'G', 'H'}) EXPECT_EQ(map[letter].type, ' ') << letter;
  EXPECT_EQ(map['K'].root, "removable");
  EXPECT_EQ(map['L'].root, "/mnt/x");
  EXPECT_EQ(ParseDriveMap(FormatDriveMap(map))['L'].root, "/mnt/x");
}

TEST(DrivesTest, LoadCreatesTheFileOnceAndKeepsItsLetters) {
  TempTree tree;
  DriveMap first;
  ASSERT_EQ(kIoOk, LoadDriveMap(tree.env, &first));
  ASSERT_TRUE(tree.Exists("home/.config/paxtrel/drives"));
  // Made from this machine's mounts: C is the home folder, and "/" has no letter.
  EXPECT_EQ(first['C'].type, 'F');
  EXPECT_EQ(first['C'].root, tree.env.home);
  EXPECT_EQ(first['A'].root, "removable");
  for (char letter = 'A'; letter <= 'Z'; ++letter) EXPECT_NE(first[letter].root, "/") << letter;
  EXPECT_EQ(ParseDriveMap(tree.Read("home/.config/paxtrel/drives"))['C'].root, tree.env.home);

  // The user's edit holds from then on; nothing is rebuilt from the mounts.
  tree.Write("home/.config/paxtrel/drives", "Q F /srv/q\nC F /\n");
  DriveMap edited;
  ASSERT_EQ(kIoOk, LoadDriveMap(tree.env, &edited));
  EXPECT_EQ(edited['Q'].root, "/srv/q");
  EXPECT_EQ(edited['C'].root, "/");
  EXPECT_EQ(edited['A'].type, ' ');
  EXPECT_EQ(tree.Read("home/.config/paxtrel/drives"), "Q F /srv/q\nC F /\n");
}

TEST(DrivesTest, AMapFileThatCannotBeReadIsNeverMadeAfresh) {
  TempTree tree;
  // A folder in the file's place: reading it fails even for root.
  std::filesystem::create_directories(tree.Path("home/.config/paxtrel/drives"));
  tree.Write("home/.config/paxtrel/drives/inside", "kept");
  DriveMap map;
  map['Z'] = Drive{'F', "/z"};
  EXPECT_NE(kIoOk, LoadDriveMap(tree.env, &map));
  for (char letter = 'A'; letter <= 'Z'; ++letter) EXPECT_EQ(map[letter].type, ' ') << letter;
  EXPECT_TRUE(std::filesystem::is_directory(tree.Path("home/.config/paxtrel/drives")));
  EXPECT_EQ(tree.Read("home/.config/paxtrel/drives/inside"), "kept");
}

TEST(DrivesTest, AMapFileWithoutReadPermissionIsReportedAndKept) {
  if (!CanRunUnprivileged()) GTEST_SKIP() << "needs root to drop to an unprivileged user";
  TempTree tree;
  tree.Write("home/.config/paxtrel/drives", "Q F /srv/q\n");
  const std::string file = tree.Path("home/.config/paxtrel/drives");
  chmod(file.c_str(), 0);
  OpenTreeToEveryone(tree.Path(""), tree.Path("home/.config/paxtrel"));
  int status = RunUnprivileged([&] {
    DriveMap map;
    IoStatus st = LoadDriveMap(tree.env, &map);
    return st == kIoAccessDenied && map['C'].type == ' ' ? 0 : 1;
  });
  EXPECT_EQ(0, status);
  chmod(file.c_str(), 0644);
  EXPECT_EQ(tree.Read("home/.config/paxtrel/drives"), "Q F /srv/q\n");
}

TEST(DrivesTest, IsDrivePath) {
  EXPECT_TRUE(IsDrivePath("C:"));
  EXPECT_TRUE(IsDrivePath("c:\\"));
  EXPECT_TRUE(IsDrivePath("Z:\\a\\b"));
  EXPECT_FALSE(IsDrivePath("C:a"));
  EXPECT_FALSE(IsDrivePath("C"));
  EXPECT_FALSE(IsDrivePath("/home/ann"));
  EXPECT_FALSE(IsDrivePath("1:\\"));
  EXPECT_FALSE(IsDrivePath(""));
}

class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.MakeFolder("x/Docs/Old");
    tree.Write("x/Docs/Letter.TXT", "a");
    tree.MakeFolder("x/Both/DATA");
    tree.MakeFolder("x/Both/Data");
    map['X'] = Drive{'F', tree.Path("x")};
  }
  std::string Resolve(std::string_view path) {
    std::string host;
    EXPECT_EQ(ResolvePath(map, tree.env, path, &host), kIoOk) << path;
    return host;
  }
  TempTree tree;
  DriveMap map;
};

TEST_F(ResolveTest, FoldsCaseOfExistingComponents) {
  const std::string x = tree.Path("x");
  EXPECT_EQ(Resolve("X:"), x);
  EXPECT_EQ(Resolve("x:\\"), x);
  EXPECT_EQ(Resolve("X:\\Docs\\Letter.TXT"), x + "/Docs/Letter.TXT");
  EXPECT_EQ(Resolve("X:\\DOCS\\letter.txt"), x + "/Docs/Letter.TXT");
  EXPECT_EQ(Resolve("X:\\docs\\old"), x + "/Docs/Old");
  // Exact spelling wins; without one, the first equal name in byte order.
  EXPECT_EQ(Resolve("X:\\both\\Data"), x + "/Both/Data");
  EXPECT_EQ(Resolve("X:\\both\\DATA"), x + "/Both/DATA");
  EXPECT_EQ(Resolve("X:\\both\\data"), x + "/Both/DATA");
  // The same with every folder above spelt as it is.
  EXPECT_EQ(Resolve("X:\\Docs\\LETTER.txt"), x + "/Docs/Letter.TXT");
  EXPECT_EQ(Resolve("X:\\Docs\\OLD"), x + "/Docs/Old");
  EXPECT_EQ(Resolve("X:\\Both\\data"), x + "/Both/DATA");
  EXPECT_EQ(Resolve("X:\\Both\\..\\docs\\Old\\..\\letter.txt"), x + "/Docs/Letter.TXT");
  EXPECT_EQ(Resolve("X:\\DOCS"), x + "/Docs");
}

TEST_F(ResolveTest, MissingComponentsAreKeptAsWritten) {
  const std::string x = tree.Path("x");
  EXPECT_EQ(Resolve("X:\\DOCS\\New Folder\\old\\File.txt"), x + "/Docs/New Folder/old/File.txt");
  EXPECT_EQ(Resolve("X:\\docs\\letter.txt\\below"), x + "/Docs/Letter.TXT/below");
  EXPECT_EQ(Resolve("X:\\Docs\\new.txt"), x + "/Docs/new.txt");
  EXPECT_EQ(Resolve("X:\\Docs\\Letter.TXT\\below"), x + "/Docs/Letter.TXT/below");
  EXPECT_EQ(Resolve("X:\\Docs\\New\\old"), x + "/Docs/New/old");
  EXPECT_EQ(Resolve("X:\\Docs/Old\\x"), x + "/Docs/Old/x");
  // Only a-z/A-Z fold: "É" and "é" are different names.
  tree.MakeFolder("x/\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(Resolve("X:\\\xc3\x89T\xc3\x89"), x + "/\xc3\x89T\xc3\x89");
  EXPECT_EQ(Resolve("X:\\\xc3\xa9T\xc3\xa9"), x + "/\xc3\xa9t\xc3\xa9");
}

TEST_F(ResolveTest, PathsStayOnTheirDrive) {
  const std::string x = tree.Path("x");
  EXPECT_EQ(Resolve("X:\\..\\..\\etc\\passwd"), x + "/etc/passwd");
  EXPECT_EQ(Resolve("X:\\Docs\\..\\..\\Docs\\.\\Old"), x + "/Docs/Old");
  EXPECT_EQ(Resolve("X:\\\\Docs\\\\Old\\"), x + "/Docs/Old");
}

TEST_F(ResolveTest, HostPathsPassAndUnknownLettersFail) {
  EXPECT_EQ(Resolve("/some/Host/PATH"), "/some/Host/PATH");
  std::string host;
  EXPECT_EQ(ResolvePath(map, tree.env, "Q:\\x", &host), kIoNotFound);
  map['R'] = Drive{'R', "removable"};
  tree.env.user = "nobody-with-such-name";
  EXPECT_EQ(ResolvePath(map, tree.env, "R:\\x", &host), kIoNotFound);
}

TEST_F(ResolveTest, RootDriveResolvesWithoutDoubleSlash) {
  map['C'] = Drive{'F', "/"};
  EXPECT_EQ(Resolve("C:\\"), "/");
  EXPECT_EQ(Resolve("C:\\TMP"), "/tmp");
}

TEST_F(ResolveTest, DriveReadyWhenRootIsAFolder) {
  map['M'] = Drive{'R', tree.Path("missing")};
  tree.Write("file", "x");
  map['F'] = Drive{'R', tree.Path("file")};
  EXPECT_TRUE(DriveReady(map, tree.env, 'X'));
  EXPECT_TRUE(DriveReady(map, tree.env, 'x'));
  EXPECT_FALSE(DriveReady(map, tree.env, 'M'));
  EXPECT_FALSE(DriveReady(map, tree.env, 'F'));
  EXPECT_FALSE(DriveReady(map, tree.env, 'Q'));
}

// A removable letter whose folder is an unmounted mount point (an empty folder of the internal
// disk) holds no disk: a Send must not write a set into it. A folder with entries, or anything
// mounted on it, is a disk; a fixed letter's empty folder stays ready.
TEST_F(ResolveTest, AnEmptyFolderOfARemovableLetterIsNoDisk) {
  tree.MakeFolder("media/STICK");
  map['E'] = Drive{'R', tree.Path("media/STICK")};
  map['G'] = Drive{'F', tree.Path("media/STICK")};
  EXPECT_FALSE(DriveReady(map, tree.env, 'E'));
  EXPECT_TRUE(DriveReady(map, tree.env, 'G'));
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(map, tree.env);
  int64_t free = 0;
  EXPECT_EQ(kIoNotFound, files->FreeBytes("E:\\", &free));
  EXPECT_EQ(kIoOk, files->FreeBytes("G:\\", &free));
  tree.Write("media/STICK/px_diskID.0001", "");
  EXPECT_TRUE(DriveReady(map, tree.env, 'E'));
  EXPECT_EQ(kIoOk, files->FreeBytes("E:\\", &free));
  if (geteuid() == 0) {
    tree.MakeFolder("media/EMPTY");
    ASSERT_EQ(0, mount("tmpfs", tree.Path("media/EMPTY").c_str(), "tmpfs", 0, "size=64k"));
    map['E'] = Drive{'R', tree.Path("media/EMPTY")};
    EXPECT_TRUE(DriveReady(map, tree.env, 'E'));  // a blank stick, mounted
    umount2(tree.Path("media/EMPTY").c_str(), MNT_DETACH);
  }
}

}  // namespace
}  // namespace px
