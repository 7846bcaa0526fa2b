// The names a record may carry onto this computer: each row is a name a damaged or hostile disk
// could hold, and whether it may be used.
#include "receive/record_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace px {
namespace {

struct Row {
  std::string_view name;
  bool safe;
};

TEST(RecordChecks, FolderPaths) {
  const std::string longest(255, 'a');
  const std::string tooLong(256, 'a');
  const Row rows[] = {
      {"C:", true},
      {"C:\\", true},
      {"c:\\Docs\\Letters", true},
      {"C:\\Docs\\Letters\\", true},
      {"C:\\.hidden\\...", true},
      {"", false},
      {"C", false},
      {"1:\\Docs", false},
      {"CC:\\Docs", false},
      {"C:Docs", false},
      {"C:\\\\Docs", false},             // an empty component
      {"C:\\Docs\\\\", false},           // two at the end
      {"C:\\Docs\\..\\..\\etc", false},  // climbs out
      {"C:\\.\\Docs", false},
      {"C:\\Docs/../etc", false},
      {std::string_view("C:\\Do\0cs", 8), false},
      {"C:\\Do\ncs", false},
      {"C:\\Do\x7f", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.safe, IsSafeFolderPath(row.name)) << row.name;
  }
  EXPECT_TRUE(IsSafeFolderPath("C:\\" + longest));
  EXPECT_FALSE(IsSafeFolderPath("C:\\" + tooLong));
}

TEST(RecordChecks, FileAndDataFileNames) {
  const Row files[] = {
      {"a.txt", true}, {"..a", true},   {"\xbb\xd7.doc", true}, {"", false},     {".", false},
      {"..", false},   {"a\\b", false}, {"a/b", false},         {"a\rb", false}, {"tab\t", false},
  };
  for (const Row& row : files) EXPECT_EQ(row.safe, IsSafeFileName(row.name)) << row.name;
  EXPECT_TRUE(IsSafeFileName(std::string(255, 'n')));
  EXPECT_FALSE(IsSafeFileName(std::string(256, 'n')));

  const Row data[] = {
      {"0000042", true},  {"9999999", true},  {"000042", false},   {"00000042", false},
      {"000004a", false}, {"-000042", false}, {"0000042 ", false}, {"", false},
  };
  for (const Row& row : data) EXPECT_EQ(row.safe, IsDataFileName(row.name)) << row.name;
}

}  // namespace
}  // namespace px
