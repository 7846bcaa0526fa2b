/*
 * Tests the folder lister against a TestComputer whose drive C is bound to a real temporary
 * folder. The lister is exercised through single listings with attribute filters, capacities and
 * omissions, the two limit messages, ComputeListCapacity with a faked memory query, and
 * ListFolderTree's walk of a whole drive. ListerTest lists into a fixed 64-entry DirEntry array
 * and returns the names sorted, so host directory order never matters. TreeTest reuses that
 * fixture and reads paths back from a FolderList. Message tests queue each expected box on
 * pc.desktop before the call that shows it, and the count of shown boxes confirms that nothing
 * else appeared.
 */
#include "scan/lister.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/test_computer.h"

namespace px {
namespace {

// The file-limit text for any capacity below kMaxListCapacity, such as 1000 below. The folder part
// is the listing pattern exactly as passed, for example "C:\\D\\*.*", not the bare folder.
std::string FileLimitLowMemoryText(const std::string& folder) {
  return "Some files were ignored in folder " + folder +
         " because memory is low. To avoid this error in the future, delete unneeded files, or "
         "close other programs to free memory, or delete unneeded files from disk to allow more "
         "virtual memory. See the help of your system to configure swap space";
}

// The folder-limit counterpart names no folder, since that limit covers the whole tree.
constexpr char kFolderLimitLowMemoryText[] =
    "Some folders were ignored because memory is low. To avoid this error in the future, delete "
    "unneeded folders, or close other programs to free memory, or delete unneeded files from "
    "disk to allow more virtual memory. See the help of your system to configure swap space";

namespace fs = std::filesystem;

// Only the first count entries are read. The rest of the array still holds whatever an earlier
// listing left in it.
std::vector<std::string> Names(const std::vector<DirEntry>& entries, int32_t count) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) names.emplace_back(entries[i].Name());
  return names;
}

// The 64 entries match List's default capacity, so any capacity passed must stay at or below 64.
struct ListerTest : ::testing::Test {
  TestComputer pc;
  std::string c = pc.BindDrive('C');
  std::vector<DirEntry> entries = std::vector<DirEntry>(64);

  std::vector<std::string> List(std::string_view pattern, const EntryFilter& filter,
                                int32_t capacity = 64, ListOmissions* omissions = nullptr) {
    ListOptions options;
    options.filter = filter;
    options.capacity = capacity;
    options.omissions = omissions;
    // A missing folder still comes back readable with a count of 0, which the test of a missing
    // folder relies on.
    ListResult result = ListFolder(*pc.ctx.files, pc.ctx.ui, pattern, entries.data(), options);
    EXPECT_TRUE(result.readable);
    std::vector<std::string> names = Names(entries, result.count);
    // Sorted because entries arrive in the host's directory order.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Plain, archive and read-only files only. Hidden and system entries and folders stay out unless a
// test switches them on.
EntryFilter ScanFilter() {
  EntryFilter f;
  f.includePlain = f.includeArchive = f.includeReadOnly = true;
  return f;
}

TEST_F(ListerTest, FilterDecidesByAttributes) {
  WriteTestFile(c + "/D/plain.txt", "x");
  WriteTestFile(c + "/D/locked.txt", "x");
  // Mode 0444 is what makes this file read-only for the filter.
  chmod((c + "/D/locked.txt").c_str(), 0444);
  WriteTestFile(c + "/D/.hidden", "x");
  fs::create_directory(c + "/D/Sub");
  fs::create_directory(c + "/D/.git");
  fs::create_symlink("plain.txt", c + "/D/link");
  mkfifo((c + "/D/fifo").c_str(), 0644);

  EXPECT_EQ(List("C:\\D\\*.*", ScanFilter()),
            (std::vector<std::string>{"locked.txt", "plain.txt"}));

  EntryFilter noReadOnly = ScanFilter();
  noReadOnly.includeReadOnly = false;
  EXPECT_EQ(List("C:\\D\\*.*", noReadOnly), (std::vector<std::string>{"plain.txt"}));

  EntryFilter hiddenToo = ScanFilter();
  hiddenToo.includeHidden = true;
  EXPECT_EQ(List("C:\\D\\*.*", hiddenToo),
            (std::vector<std::string>{".hidden", "locked.txt", "plain.txt"}));

  EntryFilter systemToo = ScanFilter();
  // With includeSystem, the symlink and the fifo appear, so non-regular entries count as system.
  // Sub and .git stay out as folders, and .hidden stays out as hidden.
  systemToo.includeSystem = true;
  EXPECT_EQ(List("C:\\D\\*.*", systemToo),
            (std::vector<std::string>{"fifo", "link", "locked.txt", "plain.txt"}));

  // Folders only: hidden folders are not, and a link to a folder is no folder.
  fs::create_symlink("Sub", c + "/D/SubLink");
  // Nothing but foldersOnly is set, so .git is dropped as hidden and SubLink as a link, leaving
  // Sub alone.
  EntryFilter folders;
  folders.foldersOnly = true;
  EXPECT_EQ(List("C:\\D\\*.*", folders), (std::vector<std::string>{"Sub"}));
}

// A freshly written 700-byte file carries only the archive attribute. Its time comes back as the
// local fields SetTestFileTime set.
TEST_F(ListerTest, EntryFieldsCarrySizeTimeAndAttributes) {
  WriteTestFile(c + "/LETTER.DOC", std::string(700, 'x'));
  SetTestFileTime(c + "/LETTER.DOC", 2003, 3, 7, 9, 5, 2);
  List("C:\\*.*", ScanFilter());
  const DirEntry& e = entries[0];
  EXPECT_EQ(e.Name(), "LETTER.DOC");
  EXPECT_EQ(e.size, 700);
  EXPECT_EQ(e.attributes, kAttrArchive);
  EXPECT_EQ(e.lastWrite.year, 2003);
  EXPECT_EQ(e.lastWrite.month, 3);
  EXPECT_EQ(e.lastWrite.day, 7);
  EXPECT_EQ(e.lastWrite.hour, 9);
  EXPECT_EQ(e.lastWrite.minute, 5);
  EXPECT_EQ(e.lastWrite.second, 2);
}

TEST_F(ListerTest, MissingOrEmptyFolderGivesNothingAndNoMessage) {
  fs::create_directory(c + "/Empty");
  EXPECT_TRUE(List("C:\\Empty\\*.*", ScanFilter()).empty());
  EXPECT_TRUE(List("C:\\Missing\\*.*", ScanFilter()).empty());
  EXPECT_TRUE(pc.desktop.shown().empty());
}

// With capacity 1 and a literal name, both the folder and the file name match regardless of case.
// The *.TXT wildcard also matches the upper-case extension.
TEST_F(ListerTest, PatternOfOneEntryFindsItInAnyCase) {
  WriteTestFile(c + "/Docs/Report.TXT", "abc");
  EXPECT_EQ(List("C:\\DOCS\\report.txt", ScanFilter(), 1),
            (std::vector<std::string>{"Report.TXT"}));
  EXPECT_TRUE(List("C:\\Docs\\other.txt", ScanFilter(), 1).empty());
  EXPECT_EQ(List("C:\\Docs\\*.TXT", ScanFilter()), (std::vector<std::string>{"Report.TXT"}));
  EXPECT_TRUE(List("C:\\Docs\\*.doc", ScanFilter()).empty());
}

// Three files and room for three fills the array, so the limit is reported even though no fourth
// entry exists. A full array cannot be told apart from one that was cut short.
TEST_F(ListerTest, FullArrayReportsFileLimitEvenWithNothingLeft) {
  for (int i = 0; i < 3; ++i) WriteTestFile(c + "/D/f" + std::to_string(i), "x");
  pc.desktop.Expect(FileLimitLowMemoryText("C:\\D\\*.*"), Answer::Ok);
  EXPECT_EQ(List("C:\\D\\*.*", ScanFilter(), 3).size(), 3u);
  ASSERT_EQ(pc.desktop.shown().size(), 1u);
  EXPECT_EQ(pc.desktop.shown()[0].box.title, "Paxtrel: Error");
  EXPECT_EQ(pc.desktop.shown()[0].box.icon, Icon::Stop);

  // Two of three: cut short, reported again.
  pc.desktop.Expect(FileLimitLowMemoryText("C:\\D\\*.*"), Answer::Ok);
  // This run shows the second box, which keeps the shown total at 2 after the capacity-1 listing.
  EXPECT_EQ(List("C:\\D\\*.*", ScanFilter(), 2).size(), 2u);
  // A capacity of 1 is an existence test and never reports.
  EXPECT_EQ(List("C:\\D\\*.*", ScanFilter(), 1).size(), 1u);
  EXPECT_EQ(pc.desktop.shown().size(), 2u);
}

// A bar, star, backslash, trailing space or tab makes a name unfit for the lists. Each such entry
// is skipped and counted, and the first one is kept as a full path under the folder.
TEST_F(ListerTest, NamesTheListsCannotHoldAreLeftOutAndNoted) {
  for (const char* name : {"good.txt", "a|b", "star*", "back\\slash", "trail ", "tab\tname"})
    WriteTestFile(c + "/D/" + name, "x");
  ListOmissions omissions;
  EXPECT_EQ(List("C:\\D\\*.*", ScanFilter(), 64, &omissions),
            (std::vector<std::string>{"good.txt"}));
  EXPECT_EQ(omissions.count, 5);
  EXPECT_EQ(omissions.first.rfind("C:\\D\\", 0), 0u);
}

// ExpectContaining("") accepts any text, and the exact wording is checked afterwards. A capacity
// equal to kMaxListCapacity selects the "more than the maximum allowed 181702" wording.
TEST(ListerMessages, LimitTextsAtTheMaximum) {
  TestComputer pc;
  pc.desktop.ExpectContaining("", Answer::Ok);  // the texts are checked whole below
  pc.desktop.ExpectContaining("", Answer::Ok);
  ReportFileLimit(pc.ctx.ui, kMaxListCapacity, "C:\\DATA\\*.*");
  ReportFolderLimit(pc.ctx.ui, kMaxListCapacity);
  ASSERT_EQ(pc.desktop.shown().size(), 2u);
  EXPECT_EQ(pc.desktop.shown()[0].box.text,
            "There are more than the maximum allowed 181702 files in folder C:\\DATA\\*.* . Some "
            "files were ignored. To avoid this error in the future, delete unneeded files from "
            "the folder.");
  EXPECT_EQ(pc.desktop.shown()[1].box.text,
            "There are more than the maximum allowed 181702 folders on the disk. Some folders "
            "were ignored. To avoid this error in the future, delete unneeded folders from the "
            "disk.");
}

TEST(ListerMessages, LimitTextsWhenMemoryIsLow) {
  TestComputer pc;
  pc.desktop.Expect(FileLimitLowMemoryText("C:\\DATA\\*.*"), Answer::Ok);
  pc.desktop.Expect(kFolderLimitLowMemoryText, Answer::Ok);
  ReportFileLimit(pc.ctx.ui, 1000, "C:\\DATA\\*.*");
  // 181701, one below the maximum, already selects the low-memory wording.
  ReportFolderLimit(pc.ctx.ui, 181701);
  ASSERT_EQ(pc.desktop.shown().size(), 2u);
  EXPECT_EQ(pc.desktop.shown()[0].box.text,
            "Some files were ignored in folder C:\\DATA\\*.* because memory is low. To avoid this "
            "error in the future, delete unneeded files, or close other programs to free memory, "
            "or delete unneeded files from disk to allow more virtual memory. See the help of your "
            "system to configure swap space");
  EXPECT_EQ(
      pc.desktop.shown()[1].box.text,
      "Some folders were ignored because memory is low. To avoid this error in the future, "
      "delete unneeded folders, or close other programs to free memory, or delete unneeded "
      "files from disk to allow more virtual memory. See the help of your system to configure "
      "swap space");
}

// FakeMemory takes no arguments, so each case feeds its figures through this global.
MemoryStatus g_memory;
MemoryStatus FakeMemory() { return g_memory; }

// The cases imply 277 bytes per entry, with the least of three byte figures deciding. Free
// physical plus page file is halved: (2770 + 2770) / 2 = 2770, and 2770 / 277 = 10. Free virtual
// is halved: 5541 / 2 = 2770, which gives 10. The byte cap itself is 2770, which gives 10. (300 +
// 200) / 2 = 250 is under 277, which gives 0.
TEST(ComputeListCapacity, HalvesTheFreeFiguresAndCaps) {
  TestComputer pc;
  pc.ctx.queryMemory = FakeMemory;
  struct Case {
    int32_t physical, pageFile, virt;
    int64_t cap;
    int32_t expected;
  } cases[] = {
      {2147483647, 2147483647, 2147483647, kListCapBytes, 181702},
      {2770, 2770, 2147483647, kListCapBytes, 10},        // physical + page file halves
      {2147483647, 2147483647, 5541, kListCapBytes, 10},  // virtual half: 2770 / 277
      {2147483647, 2147483647, 2147483647, 2770, 10},     // the byte cap
      {300, 200, 2147483647, kListCapBytes, 0},           // less than one entry
  };
  for (const Case& k : cases) {
    // Reset so that fields a case does not set are zero, not left over from the previous case.
    g_memory = MemoryStatus{};
    g_memory.availablePhysical = k.physical;
    g_memory.availablePageFile = k.pageFile;
    g_memory.availableVirtual = k.virt;
    EXPECT_EQ(ComputeListCapacity(pc.ctx.queryMemory(), k.cap), k.expected)
        << k.physical << " " << k.virt;
  }
}

// The walk uses the scratch array for each folder's listing, and the capacity bounds the number of
// folders, not the files in them. The lowercase drive letter still yields paths starting with
// "C:".
struct TreeTest : ListerTest {
  std::vector<DirEntry> scratch = std::vector<DirEntry>(64);
  FolderList folders;
  ListOmissions omissions;
  std::vector<int32_t> unreadable;
  std::vector<std::string> Tree(int32_t capacity = 64) {
    TreeResult result = ListFolderTree(*pc.ctx.files, pc.ctx.ui, 'c', capacity, scratch.data(),
                                       folders, &omissions);
    unreadable = result.unreadable;
    EXPECT_EQ(result.count, folders.size());
    std::vector<std::string> names;
    for (int32_t i = 0; i < folders.size(); ++i) names.emplace_back(folders.Path(i));
    return names;
  }
};

// Breadth-first order: the root first, then its children in unchecked order, then grandchildren.
// Dot folders hide their whole subtree, and the link to A is neither listed nor followed.
TEST_F(TreeTest, BreadthFirstFromTheRootWithFullPaths) {
  fs::create_directories(c + "/A/X/Deep");
  fs::create_directories(c + "/B");
  fs::create_directories(c + "/.config/Sub");    // dot folders and what lies below them: never
  fs::create_symlink(c + "/A", c + "/LinkToA");  // links are not followed
  std::vector<std::string> tree = Tree();
  ASSERT_EQ(tree.size(), 5u);
  EXPECT_EQ(tree[0], "C:");
  EXPECT_EQ(std::set<std::string>(tree.begin() + 1, tree.begin() + 3),
            (std::set<std::string>{"C:\\A", "C:\\B"}));
  EXPECT_EQ(tree[3], "C:\\A\\X");
  EXPECT_EQ(tree[4], "C:\\A\\X\\Deep");
  EXPECT_EQ(omissions.count, 0);
}

// The root is entered even when its folder is missing. Its index 0 is then reported as unreadable.
TEST_F(TreeTest, MissingDriveRootGivesTheRootAloneAndCannotBeRead) {
  pc.BindDriveTo('C', 'F', pc.Path("nowhere"));
  EXPECT_EQ(Tree(), (std::vector<std::string>{"C:"}));
  EXPECT_EQ(unreadable, (std::vector<int32_t>{0}));
}

// Root, A and B exactly fill capacity 3, so the limit is reported. Capacity 2 cuts B off and
// reports again, while capacity 4 leaves room and shows nothing.
TEST_F(TreeTest, ExactlyFullTreeReportsTheFolderLimit) {
  fs::create_directories(c + "/A");
  fs::create_directories(c + "/B");
  pc.desktop.Expect(kFolderLimitLowMemoryText, Answer::Ok);
  EXPECT_EQ(Tree(3).size(), 3u);
  pc.desktop.Expect(kFolderLimitLowMemoryText, Answer::Ok);
  EXPECT_EQ(Tree(2).size(), 2u);
  EXPECT_EQ(Tree(4).size(), 3u);  // room to spare: no message
  EXPECT_EQ(pc.desktop.shown().size(), 2u);
}

// Capacity 3 leaves room 2 after the root. Both names read are 253 characters, too long for the
// path field, so both are omitted. The listing was still cut, so the limit message appears.
TEST_F(TreeTest, AFolderListingCutByTheCapacityReportsTheLimitThoughNoneOfItFits) {
  // Read two of the three (room 2), and neither fits its field: the third was never looked at.
  for (char n : {'1', '2', '3'}) fs::create_directories(c + "/" + std::string(252, 'L') + n);
  pc.desktop.Expect(kFolderLimitLowMemoryText, Answer::Ok);
  EXPECT_EQ(Tree(3), (std::vector<std::string>{"C:"}));
  EXPECT_EQ(omissions.count, 2);
}

// Case twins and over-long paths are omitted along with everything below them, but each counts
// once. "C:\\" plus two 120-character levels and a separator is 244 characters and fits. A third
// level pushes the path past kMaxPathField, so it and Below are dropped.
TEST_F(TreeTest, CaseTwinsAndOverlongPathsAreLeftOutWithTheirSubtrees) {
  fs::create_directories(c + "/Docs/Inner");
  fs::create_directories(c + "/DOCS/Other");
  std::string longName(120, 'L');
  fs::create_directories(c + "/" + longName + "/" + longName + "/" + longName + "/Below");
  std::vector<std::string> tree = Tree();
  std::set<std::string> got(tree.begin(), tree.end());
  // "DOCS" comes before "Docs" in byte order, so it is the one kept.
  EXPECT_TRUE(got.count("C:\\DOCS\\Other"));
  EXPECT_FALSE(got.count("C:\\Docs"));
  EXPECT_FALSE(got.count("C:\\Docs\\Inner"));
  std::string two = "C:\\" + longName + "\\" + longName;
  EXPECT_TRUE(got.count(two));
  for (const std::string& path : tree) EXPECT_LE(path.size(), kMaxPathField) << path;
  EXPECT_EQ(omissions.count, 2);  // Docs and the third long level
  EXPECT_EQ(omissions.first, "C:\\Docs");
}

}  // namespace
}  // namespace px
