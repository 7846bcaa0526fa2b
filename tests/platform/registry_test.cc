/*
 * Tests the file-backed registry from MakeFileRegistry. It keeps keys and values as "[key]"
 * headers and "name=data" lines in home/.config/paxtrel/registry under the temporary tree's
 * environment. The exception is the Run key, whose values become .desktop files in
 * home/.config/autostart. A new registry object is made for every call, so each check goes through
 * the file on disk and not through state held in one object. The tests cover byte-exact round
 * trips, case folding of names, keys removed with their subkeys, damaged and truncated files, and
 * writers in separate processes.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_tree.h"

namespace px {
namespace {

using namespace std::string_literals;

// An ordinary key path that several tests share.
constexpr char kProgramKey[] = "Software\\Morvane\\Veltrin010";

TEST(RegistryTest, ValuesRoundTripWithAnyBytes) {
  TempTree tree;
  std::string every;
  // All 256 byte values, including the zero byte, in one value.
  for (int b = 0; b < 256; ++b) every += char(b);
  const std::string odd[] = {
      every,
      "",
      "=",
      "[key]",
      "%41",
      "%",
      "a%zz",
      "line\nbreak\r\n",
      "# not a comment",
      "trailing blank ",
      " leading blank",
      "\\back\\slash\\",
  };
  for (size_t i = 0; i < std::size(odd); ++i) {
    // The odd text is also put into the key name, so key names must round-trip as exactly as the
    // data.
    const std::string key = "Software\\Odd [" + odd[i] + "]";
    ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString(key, odd[i], odd[i]), kIoOk) << i;
    ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString(kProgramKey, "v" + odd[i], odd[i]), kIoOk)
        << i;
  }
  for (size_t i = 0; i < std::size(odd); ++i) {
    const std::string key = "Software\\Odd [" + odd[i] + "]";
    // Preset, so that a read that leaves data unchanged is caught.
    std::string data = "unset";
    ASSERT_EQ(MakeFileRegistry(tree.env)->ReadString(key, odd[i], &data), kIoOk) << i;
    EXPECT_EQ(data, odd[i]) << i;
    ASSERT_EQ(MakeFileRegistry(tree.env)->ReadString(kProgramKey, "v" + odd[i], &data), kIoOk) << i;
    EXPECT_EQ(data, odd[i]) << i;
  }
}

TEST(RegistryTest, NamesCompareWithoutCase) {
  TempTree tree;
  ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString(kProgramKey, "Path", "/opt/px"), kIoOk);
  // Different spelling, same key and value: the data is replaced, not added.
  ASSERT_EQ(
      MakeFileRegistry(tree.env)->WriteString("SOFTWARE\\morvane\\VELTRIN010", "PATH", "/opt/new"),
      kIoOk);
  std::string data;
  ASSERT_EQ(MakeFileRegistry(tree.env)->ReadString("software\\MORVANE\\veltrin010", "path", &data),
            kIoOk);
  EXPECT_EQ(data, "/opt/new");
  // One key and one value: the first spellings are kept.
  const std::string file = tree.Read("home/.config/paxtrel/registry");
  EXPECT_NE(file.find("[Software\\Morvane\\Veltrin010]\nPath=/opt/new\n"), std::string::npos)
      << file;
  EXPECT_EQ(file.find("SOFTWARE"), std::string::npos) << file;
  // Folding is a-z/A-Z only.
  ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString("K", "\xc3\xa9", "small"), kIoOk);
  // The names differ only in bytes outside a-z and A-Z, so they do not match.
  EXPECT_EQ(MakeFileRegistry(tree.env)->ReadString("K", "\xc3\x89", &data), kIoNotFound);
}

TEST(RegistryTest, KeysAndValuesAreCreatedAndDeleted) {
  TempTree tree;
  const std::string reminders = "Software\\Morvane\\Reminders";
  std::string data;
  EXPECT_FALSE(MakeFileRegistry(tree.env)->KeyExists(reminders));
  EXPECT_EQ(MakeFileRegistry(tree.env)->ReadString(reminders, "PXLPath", &data), kIoNotFound);
  EXPECT_EQ(MakeFileRegistry(tree.env)->DeleteKey(reminders), kIoNotFound);
  EXPECT_EQ(MakeFileRegistry(tree.env)->DeleteValue(reminders, "PXLPath"), kIoNotFound);

  ASSERT_EQ(MakeFileRegistry(tree.env)->CreateKey(reminders), kIoOk);
  EXPECT_TRUE(MakeFileRegistry(tree.env)->KeyExists(reminders));
  // Creating a key also makes its parents.
  EXPECT_TRUE(MakeFileRegistry(tree.env)->KeyExists("software\\morvane"));  // the parent exists too
  EXPECT_EQ(MakeFileRegistry(tree.env)->ReadString(reminders, "PXLPath", &data), kIoNotFound);
  // CreateKey on an existing key succeeds and changes nothing.
  ASSERT_EQ(MakeFileRegistry(tree.env)->CreateKey(reminders), kIoOk);  // opens it

  ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString(reminders, "PXLPath", "/opt/px/PXL010"), kIoOk);
  ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString(reminders, "Other", "x"), kIoOk);
  ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString(reminders + "\\Sub", "Deep", "y"), kIoOk);
  // A sibling whose name starts with the deleted key's name. DeleteKey must leave it alone.
  ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString("Software\\Morvane\\RemindersToo", "Keep", "z"),
            kIoOk);
  ASSERT_EQ(MakeFileRegistry(tree.env)->DeleteValue(reminders, "pxlpath"), kIoOk);
  EXPECT_EQ(MakeFileRegistry(tree.env)->ReadString(reminders, "PXLPath", &data), kIoNotFound);
  ASSERT_EQ(MakeFileRegistry(tree.env)->ReadString(reminders, "Other", &data), kIoOk);

  // The upper-case path deletes the key together with its subkey Sub.
  ASSERT_EQ(MakeFileRegistry(tree.env)->DeleteKey("SOFTWARE\\MORVANE\\REMINDERS"), kIoOk);
  EXPECT_FALSE(MakeFileRegistry(tree.env)->KeyExists(reminders));
  EXPECT_FALSE(MakeFileRegistry(tree.env)->KeyExists(reminders + "\\Sub"));
  ASSERT_EQ(
      MakeFileRegistry(tree.env)->ReadString("Software\\Morvane\\RemindersToo", "Keep", &data),
      kIoOk);
  EXPECT_EQ(data, "z");
}

TEST(RegistryTest, DamagedLinesAreNotReadAndKeptAsTheyStand) {
  TempTree tree;
  // The "Path" line ends in CRLF, a header appears twice, and there are lines outside any key,
  // without "=", under an unterminated header, with raw bytes, and an empty key with an empty
  // name.
  tree.Write("home/.config/paxtrel/registry",
             "orphan=before any key\n"
             "[Software\\Good]\n"
             "Path=/opt/px\r\n"
             "no equals sign here\n"
             "[unterminated key\n"
             "lost=value of a damaged key\n"
             "[Software\\Good]\n"
             "Second=%4\n"
             "\x00\xff\xfe=binary\n"
             "[]\n"
             "=empty name\n"s);
  std::string data;
  ASSERT_EQ(MakeFileRegistry(tree.env)->ReadString("Software\\Good", "Path", &data), kIoOk);
  // The trailing carriage return is not part of the data.
  EXPECT_EQ(data, "/opt/px");
  ASSERT_EQ(MakeFileRegistry(tree.env)->ReadString("Software\\Good", "Second", &data), kIoOk);
  // "%4" is an incomplete escape and reads back literally.
  EXPECT_EQ(data, "%4");
  EXPECT_EQ(MakeFileRegistry(tree.env)->ReadString("Software\\Good", "lost", &data), kIoNotFound);
  // The "[]" header with "=empty name" makes a readable empty key and empty value name.
  EXPECT_EQ(MakeFileRegistry(tree.env)->ReadString("", "", &data), kIoOk);
  EXPECT_EQ(data, "empty name");
  // A write keeps what could be read, and what could not as it stands, once.
  for (const char* name : {"New", "Newer"}) {
    ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString("Software\\Good", name, "n"), kIoOk);
  }
  ASSERT_EQ(MakeFileRegistry(tree.env)->ReadString("Software\\Good", "Path", &data), kIoOk);
  EXPECT_EQ(data, "/opt/px");
  const std::string text = tree.Read("home/.config/paxtrel/registry");
  for (const char* line : {"orphan=before any key\n", "no equals sign here\n",
                           "[unterminated key\nlost=value of a damaged key\n"}) {
    size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << line << " written twice";
  }
  // The carried-over damaged line is still not readable as a value.
  EXPECT_EQ(MakeFileRegistry(tree.env)->ReadString("Software\\Good", "lost", &data), kIoNotFound);
}

// A file cut short anywhere (the writes are atomic, so only outside damage does it): the values
// on complete lines read back exactly, the cut line's value is a part of its data at most.
TEST(RegistryTest, TruncatedFileKeepsItsCompleteLines) {
  TempTree tree;
  struct Entry {
    const char* key;
    const char* value;
    const char* data;
  };
  const Entry entries[] = {{"Software\\A", "Path", "/opt/px"},
                           {"Software\\A", "Other", "second value"},
                           {"Software\\B", "Path", "/srv/b"}};
  for (const Entry& e : entries)
    ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString(e.key, e.value, e.data), kIoOk);
  const std::string whole = tree.Read("home/.config/paxtrel/registry");
  // Every cut length from zero to the whole file.
  for (size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    tree.Write("home/.config/paxtrel/registry", whole.substr(0, length));
    for (const Entry& e : entries) {
      const std::string line = std::string(e.value) + "=" + e.data + "\n";
      // The offset of the line's newline. If "Path=/opt/px\n" starts at p, lineEnd is p + 12, so a
      // cut that loses only the newline must still read "/opt/px".
      const size_t lineEnd =
          whole.find(line, whole.find(std::string("[") + e.key + "]")) + line.size() - 1;
      std::string data;
      IoStatus status = MakeFileRegistry(tree.env)->ReadString(e.key, e.value, &data);
      if (length >= lineEnd) {
        ASSERT_EQ(status, kIoOk);
        EXPECT_EQ(data, e.data);
      } else if (status == kIoOk) {
        EXPECT_EQ(std::string(e.data).substr(0, data.size()), data);
      }
    }
  }
}

TEST(RegistryTest, RunValuesAreAutostartEntries) {
  TempTree tree;
  // Quotes, a blank, a backslash and a newline, all of which need escaping in a desktop entry.
  const std::string command = "\"/home/ann/my apps/PXL_remind\" -x C:\\path\nsecond";
  ASSERT_EQ(MakeFileRegistry(tree.env)->WriteString(kRunKey, "Morvane_Reminders", command), kIoOk);
  EXPECT_EQ(tree.Read("home/.config/autostart/Morvane_Reminders.desktop"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Morvane_Reminders\n"
            "Exec=\"/home/ann/my apps/PXL_remind\" -x C:\\\\path\\nsecond\n");
  // Run values do not touch the registry file.
  EXPECT_FALSE(tree.Exists("home/.config/paxtrel/registry"));
  std::string data;
  // Both the key and the value name are case-folded.
  ASSERT_EQ(MakeFileRegistry(tree.env)->ReadString(
                "software\\microsoft\\windows\\currentversion\\run", "MORVANE_REMINDERS", &data),
            kIoOk);
  EXPECT_EQ(data, command);
  EXPECT_TRUE(MakeFileRegistry(tree.env)->KeyExists(kRunKey));

  // An entry written by another program: blanks around "=", other groups, escapes.
  tree.Write("home/.config/autostart/other.desktop",
             "[Desktop Action x]\nExec=wrong\n[Desktop Entry]\nName=other\n"
             "Exec = \\sstart\\tit \\q\n");
  ASSERT_EQ(MakeFileRegistry(tree.env)->ReadString(kRunKey, "Other", &data), kIoOk);
  EXPECT_EQ(data, " start\tit \\q");

  // A case-folded name deletes only its own .desktop file.
  ASSERT_EQ(MakeFileRegistry(tree.env)->DeleteValue(kRunKey, "morvane_reminders"), kIoOk);
  EXPECT_FALSE(tree.Exists("home/.config/autostart/Morvane_Reminders.desktop"));
  EXPECT_TRUE(tree.Exists("home/.config/autostart/other.desktop"));
  EXPECT_EQ(MakeFileRegistry(tree.env)->ReadString(kRunKey, "Morvane_Reminders", &data),
            kIoNotFound);
  EXPECT_EQ(MakeFileRegistry(tree.env)->DeleteValue(kRunKey, "Morvane_Reminders"), kIoNotFound);
  // A name with a path separator is refused, and no file appears outside autostart.
  EXPECT_NE(MakeFileRegistry(tree.env)->WriteString(kRunKey, "../escape", "x"), kIoOk);
  EXPECT_FALSE(tree.Exists("home/.config/escape.desktop"));
  // Deleting the Run key itself is refused and leaves its entries.
  EXPECT_NE(MakeFileRegistry(tree.env)->DeleteKey(kRunKey), kIoOk);
  EXPECT_TRUE(tree.Exists("home/.config/autostart/other.desktop"));
}

TEST(RegistryTest, ConcurrentWritersLoseNoUpdate) {
  TempTree tree;
  constexpr int kWriters = 3;
  constexpr int kValues = 40;
  pid_t children[kWriters];
  for (int w = 0; w < kWriters; ++w) {
    // Each child writes 40 values under its own prefix into the same key, 120 in all.
    children[w] = fork();
    ASSERT_GE(children[w], 0);
    if (children[w] == 0) {
      int failures = 0;
      for (int i = 0; i < kValues; ++i)
        if (MakeFileRegistry(tree.env)->WriteString(
                "Shared", "w" + std::to_string(w) + "_" + std::to_string(i), std::to_string(i)) !=
            kIoOk)
          ++failures;
      // _exit leaves without running the test framework's exit handlers in the child. Status 1
      // reports any failed write.
      _exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // All 120 values must read back. A writer that replaced the file from a stale copy would have
  // lost someone's value.
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kValues; ++i) {
      std::string data;
      EXPECT_EQ(MakeFileRegistry(tree.env)->ReadString(
                    "Shared", "w" + std::to_string(w) + "_" + std::to_string(i), &data),
                kIoOk)
          << w << " " << i;
      EXPECT_EQ(data, std::to_string(i));
    }
  }
}

}  // namespace
}  // namespace px
