/*
 * Runs the POSIX file system from MakePosixFileSystem against a real temporary tree, with drive
 * letter X mapped onto the tree's folder "x", so that backslash paths such as "X:\\SUB" are
 * matched without case onto the names stored on disk. Each test builds entries with plain POSIX
 * calls (symlink, mkfifo, chmod, truncate, utimensat) and then checks what FileSystem,
 * DirectoryReader, File and Folder report or change against stat or lstat of the same host path.
 * Several calls also take host paths directly. The fixture's List walks a folder through
 * OpenDirectory, Next and Stat, and ReadAll goes through ReadWholeFile; both record failures as
 * non-fatal expectations and still return what they gathered.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <set>

#include "platform/file_system_wrapper.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "temp_tree.h"

namespace px {
namespace {

class PosixFilesTest : public ::testing::Test {
 protected:
  // The folder is made and the drive map filled before MakePosixFileSystem receives the map.
  void SetUp() override {
    tree.MakeFolder("x");
    drives['X'] = Drive{'F', tree.Path("x")};
    fs = MakePosixFileSystem(drives, tree.env);
  }
  // Every entry of a folder with its kind hint and attributes.
  struct Listed {
    // May be EntryKind::Unknown, which the kind check below tolerates.
    EntryKind kind;
    EntryInfo info;
    // Taken from the raw entry, not from Stat, and compared with lstat's st_ino of the same name.
    uint64_t inode;
  };
  // Returns an empty map, after recording the failure, when no reader comes back. Because emplace
  // fails on a repeated name, a reader that yields an entry twice is reported. Since every name
  // becomes a key, "." and ".." would count toward the sizes the tests expect.
  std::map<std::string, Listed> List(const std::string& path) {
    std::map<std::string, Listed> listed;
    std::unique_ptr<DirectoryReader> reader;
    EXPECT_EQ(fs->OpenDirectory(path, &reader), kIoOk);
    if (!reader) return listed;
    RawEntry entry;
    while (reader->Next(&entry)) {
      Listed item{entry.kind, {}, entry.inode};
      EXPECT_EQ(reader->Stat(entry, &item.info), kIoOk) << entry.name;
      EXPECT_TRUE(listed.emplace(std::string(entry.name), item).second) << "twice: " << entry.name;
    }
    return listed;
  }
  // On failure the path goes into the message, and whatever was read, possibly nothing, is still
  // returned.
  std::string ReadAll(const std::string& path) {
    std::string data;
    EXPECT_EQ(ReadWholeFile(*fs, path, &data), kIoOk) << path;
    return data;
  }

  // fs is declared last, so it is destroyed before drives and tree.
  TempTree tree;
  DriveMap drives;
  std::unique_ptr<FileSystem> fs;
};

TEST_F(PosixFilesTest, DirectoryReaderGivesKindsAndAttributes) {
  tree.Write("x/plain.txt", "12345");
  tree.Write("x/.hidden", "");
  tree.Write("x/readonly.txt", "r");
  // Mode 0444 removes every write bit, which is expected to show as kAttrReadOnly.
  chmod(tree.Path("x/readonly.txt").c_str(), 0444);
  tree.MakeFolder("x/sub");
  ASSERT_EQ(symlink("sub", tree.Path("x/link").c_str()), 0);
  ASSERT_EQ(symlink("plain.txt", tree.Path("x/filelink").c_str()), 0);
  ASSERT_EQ(mkfifo(tree.Path("x/pipe").c_str(), 0666), 0);
  tree.Write("x/big.bin", "");
  // 5 * 1024^3 + 3 = 5368709123 bytes, which a 32-bit size would cut short.
  const int64_t big = 5LL * 1024 * 1024 * 1024 + 3;  // sparse, beyond 32 bits
  ASSERT_EQ(truncate(tree.Path("x/big.bin").c_str(), big), 0);
  // UTIME_OMIT leaves the access time alone. Only the modification time is set, to 1700000000
  // seconds.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.Path("x/plain.txt").c_str(), times, 0), 0);
  struct stat folder;
  // The folder's st_dev is the device every listed entry must report.
  ASSERT_EQ(stat(tree.Path("x").c_str(), &folder), 0);

  auto listed = List("X:\\");
  // Exactly the eight entries made above, so the reader must not return "." or "..".
  ASSERT_EQ(listed.size(), 8u);
  struct Expected {
    const char* name;
    EntryKind kind;
    uint16_t attributes;
  };
  const Expected expected[] = {
      {"plain.txt", EntryKind::File, kAttrArchive},
      {".hidden", EntryKind::File, kAttrArchive | kAttrHidden},
      {"readonly.txt", EntryKind::File, kAttrArchive | kAttrReadOnly},
      {"sub", EntryKind::Folder, kAttrFolder},
      {"link", EntryKind::Other, kAttrSystem},
      {"filelink", EntryKind::Other, kAttrSystem},
      {"pipe", EntryKind::Other, kAttrSystem},
      {"big.bin", EntryKind::File, kAttrArchive},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(listed.count(e.name));
    const Listed& item = listed[e.name];
    // The raw kind is only a hint. When it is Unknown it is not checked, but the attributes from
    // Stat still are.
    if (item.kind != EntryKind::Unknown) {
      EXPECT_EQ(item.kind, e.kind);
    }
    EXPECT_EQ(item.info.attributes, e.attributes);
    EXPECT_EQ(item.info.device, uint64_t(folder.st_dev));
    struct stat own;
    // lstat, so that a link's own inode is compared and not that of its target.
    ASSERT_EQ(lstat(tree.Path(std::string("x/") + e.name).c_str(), &own), 0);
    EXPECT_EQ(item.inode, uint64_t(own.st_ino));
  }
  EXPECT_EQ(listed["big.bin"].info.size, big);
  EXPECT_EQ(listed["plain.txt"].info.size, 5);
  // For a symlink, lstat reports the length of the target text: "sub" is 3 bytes.
  EXPECT_EQ(listed["link"].info.size, 3);  // the link itself, not the folder it points to
  EXPECT_EQ(listed["plain.txt"].info.lastWrite, 1700000000);
  const LocalTime local = listed["plain.txt"].info.lastWriteLocal;
  const time_t seconds = 1700000000;
  struct tm expectedLocal;
  // The local fields are compared with localtime_r in the process's own time zone. Only year, hour
  // and minute are checked.
  localtime_r(&seconds, &expectedLocal);
  EXPECT_EQ(local.year, expectedLocal.tm_year + 1900);
  EXPECT_EQ(local.hour, expectedLocal.tm_hour);
  EXPECT_EQ(local.minute, expectedLocal.tm_min);
}

TEST_F(PosixFilesTest, DirectoryReaderReturnsEveryEntryOfALargeFolderOnce) {
  // Far more than one block of entries: the reader must refill across block boundaries.
  std::set<std::string> made;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "entry_with_a_rather_long_name_to_fill_blocks_" + std::to_string(i);
    tree.Write("x/many/" + name, "");
    made.insert(name);
  }
  // "MANY" reaches the folder "many" through the case-folded lookup.
  auto listed = List("X:\\MANY");
  std::set<std::string> names;
  // List has already flagged duplicates, so equal sets mean every name came back exactly once.
  for (const auto& [name, item] : listed) names.insert(name);
  EXPECT_EQ(names, made);
}

TEST_F(PosixFilesTest, StatOfAPathDoesNotFollowLinks) {
  tree.MakeFolder("x/Sub");
  ASSERT_EQ(symlink("Sub", tree.Path("x/link").c_str()), 0);
  EntryInfo info;
  // "SUB" finds "Sub", which reports kAttrFolder.
  ASSERT_EQ(fs->Stat("X:\\SUB", &info), kIoOk);
  EXPECT_EQ(info.attributes, kAttrFolder);
  ASSERT_EQ(fs->Stat("X:\\link", &info), kIoOk);
  // The link is stat'ed itself and reports only kAttrSystem, not its folder's attributes.
  EXPECT_EQ(info.attributes, kAttrSystem);
  EXPECT_EQ(fs->Stat("X:\\nothing", &info), kIoNotFound);
  // A path that goes through the link and back up with ".." still ends in not found.
  EXPECT_EQ(fs->Stat("X:\\link\\..\\..\\nothing", &info), kIoNotFound);
  // FileExists holds for the link but not for a folder or a missing name.
  EXPECT_TRUE(FileExists(*fs, "X:\\LINK"));
  EXPECT_FALSE(FileExists(*fs, "X:\\sub"));
  EXPECT_FALSE(FileExists(*fs, "X:\\nothing"));
}

// One look where the path is spelt as on the disk, the folded lookup where it is not: the same
// answer as Resolve and then Stat, whatever stands there.
TEST_F(PosixFilesTest, ResolveStatAnswersAsResolveThenStat) {
  tree.MakeFolder("x/Sub/Deep");
  tree.Write("x/Sub/file.txt", "12345");
  ASSERT_EQ(symlink("Sub", tree.Path("x/link").c_str()), 0);
  for (const char* path :
       {"X:\\Sub", "X:\\SUB\\deep", "X:\\Sub\\file.txt", "X:\\sub\\FILE.TXT", "X:\\link",
        "X:\\LINK", "X:\\nothing", "X:\\SUB\\nothing\\more", "X:\\link\\file.txt"}) {
    SCOPED_TRACE(path);
    std::string expectedHost, host;
    EntryInfo expected, info;
    // Resolve followed by Stat of the host path is the reference. The statuses must match, and on
    // failure nothing more is compared.
    IoStatus s = fs->Resolve(path, &expectedHost);
    if (s == kIoOk) s = fs->Stat(expectedHost, &expected);
    EXPECT_EQ(s, fs->ResolveStat(path, &host, &info));
    if (s != kIoOk) continue;
    EXPECT_EQ(expectedHost, host);
    EXPECT_EQ(expected.attributes, info.attributes);
    EXPECT_EQ(expected.size, info.size);
    EXPECT_EQ(expected.inode, info.inode);
  }
  std::string host;
  EntryInfo info;
  // A mixed-case path comes back spelt as on disk, "Sub/file.txt".
  ASSERT_EQ(kIoOk, fs->ResolveStat("X:\\sub\\FILE.TXT", &host, &info));
  EXPECT_EQ(tree.Path("x/Sub/file.txt"), host);
  EXPECT_EQ(5, info.size);
}

TEST_F(PosixFilesTest, OpenModes) {
  std::unique_ptr<File> file;
  // Read does not create a missing file.
  ASSERT_EQ(fs->Open("X:\\Docs.txt", OpenMode::Read, &file), kIoNotFound);

  ASSERT_EQ(fs->Open("X:\\Docs.txt", OpenMode::CreateTruncate, &file), kIoOk);
  ASSERT_EQ(file->Write("hello world", 11), kIoOk);
  ASSERT_EQ(file->Close(), kIoOk);
  struct stat st;
  ASSERT_EQ(stat(tree.Path("x/Docs.txt").c_str(), &st), 0);
  // umask can only be read by setting it, so it is set and put straight back. With a mask of 022,
  // the expected mode is 0666 & ~022 = 0644.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  ASSERT_EQ(fs->Open("X:\\DOCS.TXT", OpenMode::Append, &file), kIoOk);  // the same file
  ASSERT_EQ(file->Write("!", 1), kIoOk);
  ASSERT_EQ(file->Close(), kIoOk);
  EXPECT_EQ(ReadAll("X:\\docs.txt"), "hello world!");

  ASSERT_EQ(fs->Open("X:\\Docs.txt", OpenMode::ReadWrite, &file), kIoOk);
  // Offset 6 of "hello world!" is the start of "world".
  ASSERT_EQ(file->Seek(6), kIoOk);
  char buffer[16];
  size_t got = 0;
  ASSERT_EQ(file->Read(buffer, 5, &got), kIoOk);
  EXPECT_EQ(std::string(buffer, got), "world");
  ASSERT_EQ(file->Seek(0), kIoOk);
  // Writing at offset 0 overwrites one byte without truncating: "hello" becomes "Jello".
  ASSERT_EQ(file->Write("J", 1), kIoOk);
  ASSERT_EQ(file->Close(), kIoOk);
  EXPECT_EQ(tree.Read("x/Docs.txt"), "Jello world!");

  // CreateTruncate on an existing file empties it.
  ASSERT_EQ(fs->Open("X:\\Docs.txt", OpenMode::CreateTruncate, &file), kIoOk);
  ASSERT_EQ(file->Close(), kIoOk);
  EXPECT_EQ(tree.Read("x/Docs.txt"), "");

  // ReadWrite creates a missing file. Its first Read succeeds with zero bytes.
  ASSERT_EQ(fs->Open("X:\\New.txt", OpenMode::ReadWrite, &file), kIoOk);  // created
  ASSERT_EQ(file->Read(buffer, sizeof buffer, &got), kIoOk);
  EXPECT_EQ(got, 0u);  // end of file
  // Dropped without Close, the file still exists.
  file.reset();
  EXPECT_TRUE(tree.Exists("x/New.txt"));
}

TEST_F(PosixFilesTest, OpenRegularMakesEmptiesMeasuresAndRefusesLinks) {
  tree.Write("x/target.txt", "keep me");
  ASSERT_EQ(symlink("target.txt", tree.Path("x/link.txt").c_str()), 0);
  tree.Write("x/old.dat", "old bytes");
  std::unique_ptr<File> file;
  EntryInfo info;
  // New, existing (emptied), and a link (refused, its target untouched).
  ASSERT_EQ(fs->OpenRegular("X:\\new.dat", OpenMode::CreateTruncate, &file, &info), kIoOk);
  EXPECT_EQ(info.size, 0);
  ASSERT_EQ(file->Write("n", 1), kIoOk);
  ASSERT_EQ(file->Close(), kIoOk);
  EXPECT_EQ(tree.Read("x/new.dat"), "n");
  ASSERT_EQ(fs->OpenRegular("X:\\old.dat", OpenMode::CreateTruncate, &file), kIoOk);
  ASSERT_EQ(file->Close(), kIoOk);
  EXPECT_EQ(tree.Read("x/old.dat"), "");
  // A link is refused whether the mode would create or only read, and its target keeps "keep me".
  EXPECT_EQ(fs->OpenRegular("X:\\link.txt", OpenMode::CreateTruncate, &file), kIoAccessDenied);
  EXPECT_EQ(fs->OpenRegular("X:\\link.txt", OpenMode::Read, &file), kIoAccessDenied);
  EXPECT_EQ(tree.Read("x/target.txt"), "keep me");
  // Reading measures the file through the open descriptor.
  ASSERT_EQ(fs->OpenRegular(tree.Path("x/target.txt"), OpenMode::Read, &file, &info), kIoOk);
  EXPECT_EQ(info.size, 7);
  EXPECT_TRUE(info.attributes & kAttrArchive);
  char buffer[16];
  size_t got = 0;
  ASSERT_EQ(file->Read(buffer, sizeof buffer, &got), kIoOk);
  EXPECT_EQ(std::string(buffer, got), "keep me");
}

TEST_F(PosixFilesTest, UnnamedFileAppearsWholeWithItsTimeOnlyWhenLinked) {
  std::unique_ptr<File> file;
  // The unnamed file lives in the host folder x.
  ASSERT_EQ(fs->CreateUnnamed(tree.Path("x"), &file), kIoOk);
  ASSERT_EQ(file->Write("content", 7), kIoOk);
  EXPECT_TRUE(List("X:\\").empty()) << "the file has a name before it is linked";
  const LocalTime time{2004, 5, 6, 7, 8, 9};
  // The time is set before linking and is still there after the link.
  ASSERT_EQ(file->SetLastWriteTime(time), kIoOk);
  tree.Write("x/taken.txt", "someone else's");
  // An existing name gets kIoExists and is not overwritten.
  EXPECT_EQ(file->LinkAs(tree.Path("x/taken.txt")), kIoExists);
  EXPECT_EQ(tree.Read("x/taken.txt"), "someone else's");
  ASSERT_EQ(file->LinkAs(tree.Path("x/done.txt")), kIoOk);
  ASSERT_EQ(file->Close(), kIoOk);
  EXPECT_EQ(tree.Read("x/done.txt"), "content");
  EntryInfo info;
  ASSERT_EQ(fs->Stat("X:\\done.txt", &info), kIoOk);
  EXPECT_EQ(info.lastWrite, FromLocalTime(time));

  // Dropped before it was linked: nothing is left.
  ASSERT_EQ(fs->CreateUnnamed(tree.Path("x"), &file), kIoOk);
  ASSERT_EQ(file->Write("gone", 4), kIoOk);
  file.reset();
  EXPECT_EQ(List("X:\\").size(), 2u);
}

// A folder held open: its files are read, made, emptied, named and removed by their names alone,
// where links and other kinds of entry are refused as by the calls that take paths, and the folder
// itself must be no link.
TEST_F(PosixFilesTest, HeldFolderWorksByNamesAndRefusesLinks) {
  tree.Write("x/data/0000001", "one");
  tree.MakeFolder("x/data/sub");
  ASSERT_EQ(symlink("0000001", tree.Path("x/data/link").c_str()), 0);
  ASSERT_EQ(mkfifo(tree.Path("x/data/fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("data", tree.Path("x/datalink").c_str()), 0);
  std::unique_ptr<Folder> folder;
  // A link to a folder and a regular file are both refused with kIoAccessDenied. A missing path
  // gives kIoNotFound.
  EXPECT_EQ(fs->OpenFolder(tree.Path("x/datalink"), &folder), kIoAccessDenied);
  EXPECT_EQ(fs->OpenFolder(tree.Path("x/data/0000001"), &folder), kIoAccessDenied);
  EXPECT_EQ(fs->OpenFolder(tree.Path("x/none"), &folder), kIoNotFound);
  ASSERT_EQ(fs->OpenFolder(tree.Path("x/data"), &folder), kIoOk);

  std::unique_ptr<File> file;
  EntryInfo info;
  // The name is taken relative to the held folder. info reports the 3 bytes of "one".
  ASSERT_EQ(folder->OpenRegular("0000001", &file, &info), kIoOk);
  EXPECT_EQ(info.size, 3);
  char buffer[8];
  size_t got = 0;
  ASSERT_EQ(file->Read(buffer, sizeof buffer, &got), kIoOk);
  EXPECT_EQ(std::string(buffer, got), "one");
  // A link, a fifo and a folder are each refused, as with the path-based calls.
  for (const char* refused : {"link", "fifo", "sub"}) {
    EXPECT_EQ(folder->OpenRegular(refused, &file, &info), kIoAccessDenied) << refused;
  }
  EXPECT_EQ(folder->OpenRegular("0000002", &file, &info), kIoNotFound);

  ASSERT_EQ(folder->CreateUnnamed(&file), kIoOk);
  ASSERT_EQ(file->Write("new", 3), kIoOk);
  // Linking onto an existing name fails with kIoExists, and "0000001" keeps "one".
  EXPECT_EQ(file->LinkInto(*folder, "0000001"), kIoExists);
  ASSERT_EQ(file->LinkInto(*folder, "made.txt"), kIoOk);
  ASSERT_EQ(file->Close(), kIoOk);
  EXPECT_EQ(tree.Read("x/data/made.txt"), "new");
  EXPECT_EQ(tree.Read("x/data/0000001"), "one");

  // Made for writing: a new name, or an old file emptied; a link, a folder or a fifo in the place
  // is refused, and what the link points at stays as it was.
  ASSERT_EQ(folder->CreateRegular("0000002", &file), kIoOk);
  ASSERT_EQ(file->Write("two", 3), kIoOk);
  ASSERT_EQ(file->Close(), kIoOk);
  EXPECT_EQ(tree.Read("x/data/0000002"), "two");
  // An existing file is emptied before "x" is written.
  ASSERT_EQ(folder->CreateRegular("made.txt", &file), kIoOk);
  ASSERT_EQ(file->Write("x", 1), kIoOk);
  ASSERT_EQ(file->Close(), kIoOk);
  EXPECT_EQ(tree.Read("x/data/made.txt"), "x");
  for (const char* refused : {"link", "sub"}) {
    EXPECT_EQ(folder->CreateRegular(refused, &file), kIoAccessDenied) << refused;
  }
  // Only some failure is required. The call must return rather than block on the fifo.
  EXPECT_NE(folder->CreateRegular("fifo", &file), kIoOk);  // without waiting for a reader
  EXPECT_EQ(tree.Read("x/data/0000001"), "one");

  // The first Remove deletes the name and the second finds nothing. access confirms that the file
  // is gone on disk.
  ASSERT_EQ(folder->Remove("0000001"), kIoOk);
  EXPECT_EQ(folder->Remove("0000001"), kIoNotFound);
  EXPECT_NE(access(tree.Path("x/data/0000001").c_str(), F_OK), 0);
}

// Files made one after another in a folder, and then in another, each get exactly the bits asked
// for: those they were made with as well as others.
TEST_F(PosixFilesTest, UnnamedFilesGetTheBitsAskedFor) {
  // With mask 022, 0644 is what plain creation would give, but 0600, 0755 and 0640 are not. Each
  // mode must therefore be set exactly.
  const mode_t oldMask = umask(022);
  // Writing a file into "y" creates that folder.
  tree.Write("y/keep", "");
  const struct {
    const char* folder;
    int bits;
  } cases[] = {{"x", 0644}, {"x", 0600}, {"x", 0644}, {"x", 0755}, {"y", 0640}, {"y", 0644}};
  int n = 0;
  for (const auto& c : cases) {
    std::unique_ptr<File> file;
    ASSERT_EQ(fs->CreateUnnamed(tree.Path(c.folder), &file), kIoOk);
    ASSERT_EQ(file->SetExactTimeAndMode(1000000000, 5, c.bits), kIoOk);
    const std::string name = std::string(c.folder) + "/f" + std::to_string(n++);
    ASSERT_EQ(file->LinkAs(tree.Path(name)), kIoOk);
    ASSERT_EQ(file->Close(), kIoOk);
    struct stat st;
    ASSERT_EQ(stat(tree.Path(name).c_str(), &st), 0);
    // Masking with 07777 keeps the setuid, setgid and sticky bits too, so any extra bit fails.
    EXPECT_EQ(int(st.st_mode & 07777), c.bits) << name;
  }
  umask(oldMask);
}

TEST_F(PosixFilesTest, CopyFromMovesBytesAndBothPositions) {
  std::string bytes(300000, '\0');
  // The byte depends on both i and i / 300, so a copy from a wrong offset shows up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 300);
  tree.Write("x/from.bin", bytes);
  std::unique_ptr<File> from, to;
  ASSERT_EQ(fs->OpenRegular("X:\\from.bin", OpenMode::Read, &from), kIoOk);
  ASSERT_EQ(fs->OpenRegular("X:\\to.bin", OpenMode::CreateTruncate, &to), kIoOk);
  // The source is at offset 1000 and the target at 4, after "head".
  ASSERT_EQ(from->Seek(1000), kIoOk);
  ASSERT_EQ(to->Write("head", 4), kIoOk);
  int64_t copied = 0;
  IoStatus status = kIoOk;
  // A false return means the copy path is not available here, and the test is skipped.
  if (!to->CopyFrom(*from, 200000, &copied, &status)) GTEST_SKIP() << "no copy_file_range here";
  EXPECT_EQ(status, kIoOk);
  EXPECT_EQ(copied, 200000);
  ASSERT_EQ(to->Write("tail", 4), kIoOk);
  char next = 0;
  size_t got = 0;
  ASSERT_EQ(from->Read(&next, 1, &got), kIoOk);
  // The source has moved on by 200000 to 201000. Reading one byte leaves it at 201001.
  EXPECT_EQ(next, bytes[201000]);
  // Past the end of the source: what there was arrives, and the end is said.
  EXPECT_TRUE(to->CopyFrom(*from, 200000, &copied, &status));
  // Only 300000 - 201001 = 98999 bytes remain. They are copied, the call still returns true, and
  // the status is kIoEndOfFile.
  EXPECT_EQ(status, kIoEndOfFile);
  EXPECT_EQ(copied, int64_t(bytes.size()) - 201001);
  ASSERT_EQ(to->Close(), kIoOk);
  // The target position advanced as well, so "tail" follows the first copied block.
  EXPECT_TRUE(tree.Read("x/to.bin") ==
              "head" + bytes.substr(1000, 200000) + "tail" + bytes.substr(201001));
}

TEST_F(PosixFilesTest, OpenFailures) {
  tree.MakeFolder("x/folder");
  std::unique_ptr<File> file;
  // A folder cannot be opened as a file, in any mode.
  EXPECT_EQ(fs->Open("X:\\folder", OpenMode::Read, &file), kIoAccessDenied);
  EXPECT_EQ(fs->Open("X:\\folder", OpenMode::CreateTruncate, &file), kIoAccessDenied);
  // A missing parent folder gives kIoNotFound, and so does an unmapped drive letter.
  EXPECT_EQ(fs->Open("X:\\missing\\file.txt", OpenMode::CreateTruncate, &file), kIoNotFound);
  EXPECT_EQ(fs->Open("Q:\\file.txt", OpenMode::Read, &file), kIoNotFound);
  std::unique_ptr<DirectoryReader> reader;
  EXPECT_EQ(fs->OpenDirectory("X:\\missing", &reader), kIoNotFound);
}

TEST_F(PosixFilesTest, WriteOnAFullDeviceReportsDiskFull) {
  std::unique_ptr<File> file;
  // A host path is given directly. Writes to /dev/full fail with ENOSPC, which must surface as
  // kIoDiskFull.
  ASSERT_EQ(fs->Open("/dev/full", OpenMode::Append, &file), kIoOk);
  EXPECT_EQ(file->Write("x", 1), kIoDiskFull);
}

// Bytes put in place wherever the position stands: through the POSIX file and through a file
// that has only Seek and Write (the fallback every other kind of file gets).
TEST_F(PosixFilesTest, WriteAtReplacesBytesInPlace) {
  // The same steps run on the POSIX file and on a FileWrapper around it.
  for (bool wrapped : {false, true}) {
    SCOPED_TRACE(wrapped ? "wrapped" : "posix");
    tree.Write("x/blanks.txt", "a*b*c");
    std::unique_ptr<File> file;
    ASSERT_EQ(fs->OpenRegular("X:\\blanks.txt", OpenMode::ReadWrite, &file), kIoOk);
    if (wrapped) file = std::make_unique<FileWrapper>(std::move(file));
    // The position is moved away first. WriteAt replaces the "*" at 3 and at 1 wherever the
    // position stands.
    ASSERT_EQ(file->Seek(4), kIoOk);
    ASSERT_EQ(file->WriteAt(3, " ", 1), kIoOk);
    ASSERT_EQ(file->WriteAt(1, " ", 1), kIoOk);
    ASSERT_EQ(file->Close(), kIoOk);
    EXPECT_EQ(tree.Read("x/blanks.txt"), "a b c");
  }
  std::unique_ptr<File> full;
  ASSERT_EQ(fs->Open("/dev/full", OpenMode::ReadWrite, &full), kIoOk);
  // WriteAt reports a full device as well.
  EXPECT_EQ(full->WriteAt(0, "x", 1), kIoDiskFull);
}

TEST_F(PosixFilesTest, WriteFileAtomicallyReplacesContentAndKeepsMode) {
  EXPECT_EQ(fs->WriteFileAtomically("X:\\Settings.dat", "first"), kIoOk);
  EXPECT_EQ(tree.Read("x/Settings.dat"), "first");
  // The mode is changed between the writes, and the replaced file must keep 0640.
  chmod(tree.Path("x/Settings.dat").c_str(), 0640);
  // The upper-case name replaces "Settings.dat" and does not make a second file.
  EXPECT_EQ(fs->WriteFileAtomically("X:\\SETTINGS.DAT", std::string(100000, 'z')), kIoOk);
  EXPECT_EQ(tree.Read("x/Settings.dat"), std::string(100000, 'z'));
  struct stat st;
  ASSERT_EQ(stat(tree.Path("x/Settings.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(List("X:\\").size(), 1u);  // no temporary file left
}

TEST_F(PosixFilesTest, WriteFileAtomicallyTakesTheLongestName) {
  // 255 bytes is the per-name limit of common Linux file systems. The write must succeed at that
  // length.
  const std::string name(255, 'n');
  EXPECT_EQ(fs->WriteFileAtomically("X:\\" + name, "data"), kIoOk);
  EXPECT_EQ(tree.Read("x/" + name), "data");
}

TEST_F(PosixFilesTest, FailedAtomicWriteLeavesTheOldStateAndNoTemporaryFile) {
  tree.Write("x/readonly.dat", "old");
  chmod(tree.Path("x/readonly.dat").c_str(), 0444);
  // A read-only target is refused, and its old content stays.
  EXPECT_EQ(fs->WriteFileAtomically("X:\\readonly.dat", "new"), kIoAccessDenied);
  EXPECT_EQ(tree.Read("x/readonly.dat"), "old");

  // The rename fails when the target is a folder.
  tree.Write("x/target/inside.txt", "kept");
  // Only a failure is required when a folder stands at the name. The folder's contents stay.
  EXPECT_NE(fs->WriteFileAtomically("X:\\target", "new"), kIoOk);
  EXPECT_EQ(tree.Read("x/target/inside.txt"), "kept");

  EXPECT_EQ(fs->WriteFileAtomically("X:\\no folder\\file", "new"), kIoNotFound);
  auto listed = List("X:\\");
  // Only the two entries made by the test remain after these failures.
  EXPECT_EQ(listed.size(), 2u);  // readonly.dat and target only

  if (geteuid() != 0) {  // root writes into read-only folders
    tree.Write("x/locked/file.dat", "old");
    // A 0555 folder takes no new entries, so writing into it is refused and file.dat keeps "old".
    chmod(tree.Path("x/locked").c_str(), 0555);
    EXPECT_EQ(fs->WriteFileAtomically("X:\\locked\\file.dat", "new"), kIoAccessDenied);
    EXPECT_EQ(tree.Read("x/locked/file.dat"), "old");
  }
}

TEST_F(PosixFilesTest, FolderAndFileOperations) {
  EXPECT_EQ(fs->MakeFolder("X:\\Data"), kIoOk);
  // "DATA" folds onto the folder just made and reports kIoExists.
  EXPECT_EQ(fs->MakeFolder("X:\\DATA"), kIoExists);  // folds onto the existing one
  tree.Write("x/Data/a.txt", "a");
  tree.Write("x/Data/b.txt", "b");
  EXPECT_NE(fs->RemoveFolder("X:\\data"), kIoOk);                      // not empty
  // Both names are case-folded, and an existing target is replaced.
  EXPECT_EQ(fs->Rename("X:\\data\\A.TXT", "X:\\data\\b.txt"), kIoOk);  // replaces
  EXPECT_EQ(tree.Read("x/Data/b.txt"), "a");
  EXPECT_FALSE(tree.Exists("x/Data/a.txt"));
  EXPECT_EQ(fs->Rename("X:\\data\\gone.txt", "X:\\data\\c.txt"), kIoNotFound);
  EXPECT_EQ(fs->Remove("X:\\data\\B.txt"), kIoOk);
  // A second Remove of the same name finds nothing.
  EXPECT_EQ(fs->Remove("X:\\data\\B.txt"), kIoNotFound);
  EXPECT_EQ(fs->RemoveFolder("X:\\data"), kIoOk);
  EXPECT_FALSE(tree.Exists("x/Data"));
}

TEST_F(PosixFilesTest, SetLastWriteTimeAndReadOnly) {
  tree.Write("x/file.txt", "x");
  const LocalTime when{2021, 3, 4, 5, 6, 7};
  // The case-folded name reaches file.txt. Stat must give back FromLocalTime of the value set and
  // the same local fields.
  ASSERT_EQ(fs->SetLastWriteTime("X:\\FILE.TXT", when), kIoOk);
  EntryInfo info;
  ASSERT_EQ(fs->Stat("X:\\file.txt", &info), kIoOk);
  EXPECT_EQ(info.lastWrite, FromLocalTime(when));
  EXPECT_EQ(info.lastWriteLocal.year, 2021);
  EXPECT_EQ(info.lastWriteLocal.day, 4);
  EXPECT_EQ(info.lastWriteLocal.second, 7);

  chmod(tree.Path("x/file.txt").c_str(), 0664);
  // From 0664, setting read-only clears every write bit and leaves 0444.
  ASSERT_EQ(fs->SetReadOnly("X:\\file.txt", true), kIoOk);
  struct stat st;
  stat(tree.Path("x/file.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  ASSERT_EQ(fs->Stat("X:\\file.txt", &info), kIoOk);
  EXPECT_TRUE(info.attributes & kAttrReadOnly);
  // Clearing read-only gives 0644: only the owner's write bit comes back, not the group's earlier
  // one.
  ASSERT_EQ(fs->SetReadOnly("X:\\file.txt", false), kIoOk);
  stat(tree.Path("x/file.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // A link is left alone, and so is what it points to.
  ASSERT_EQ(symlink("file.txt", tree.Path("x/link").c_str()), 0);
  // A link is refused, and its target keeps 0644.
  EXPECT_NE(fs->SetReadOnly("X:\\link", true), kIoOk);
  stat(tree.Path("x/file.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(PosixFilesTest, FreeBytesComeFromStatvfs) {
  int64_t bytes = -1;
  ASSERT_EQ(fs->FreeBytes("X:\\", &bytes), kIoOk);
  struct statvfs vfs;
  ASSERT_EQ(statvfs(tree.Path("x").c_str(), &vfs), 0);
  // Blocks available to unprivileged users times the fragment size.
  const int64_t expected = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
  EXPECT_GT(bytes, 0);
  // A 64 MiB tolerance, because other processes may use the disk between the two reads.
  EXPECT_LT(std::llabs(bytes - expected), 64LL * 1024 * 1024);  // others write meanwhile
  EXPECT_EQ(fs->FreeBytes("Q:\\", &bytes), kIoNotFound);
}

TEST_F(PosixFilesTest, ReadWholeFileReadsBeyondOneBlock) {
  std::string content;
  // 100000 bytes cycling through a to z, more than one read block.
  for (int i = 0; i < 100000; ++i) content += char('a' + i % 26);
  tree.Write("x/long.txt", content);
  EXPECT_EQ(ReadAll("X:\\LONG.txt"), content);
  std::string data = "stale";
  // A missing file gives kIoNotFound. The content of data after the failure is not checked.
  EXPECT_EQ(ReadWholeFile(*fs, "X:\\none.txt", &data), kIoNotFound);
}

}  // namespace
}  // namespace px
