#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace px {
namespace {

// Sets variables for one test and puts the old values back.
class VariableScope {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~VariableScope() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->present) {
        setenv(it->name, it->value.c_str(), 1);
      } else {
        unsetenv(it->name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    std::string value;
    bool present;
  };
  std::vector<Saved> saved_;
};

TEST(EnvironmentTest, XdgFoldersFollowTheBaseDirectoryRules) {
  VariableScope scope;
  scope.Set("HOME", "/home/ann");
  scope.Set("USER", "ann");
  scope.Set("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
  scope.Set("XDG_DATA_HOME", "/data/ann");
  Environment env = ReadEnvironment();
  EXPECT_EQ(env.home, "/home/ann");
  EXPECT_EQ(env.user, "ann");
  EXPECT_EQ(env.configHome, "/home/ann/.config");
  EXPECT_EQ(env.dataHome, "/data/ann");
  EXPECT_EQ(ConfigFolder(env), "/home/ann/.config/paxtrel");

  scope.Set("XDG_CONFIG_HOME", "/cfg");
  scope.Set("XDG_DATA_HOME", "");
  env = ReadEnvironment();
  EXPECT_EQ(env.configHome, "/cfg");
  EXPECT_EQ(env.dataHome, "/home/ann/.local/share");
}

TEST(EnvironmentTest, MissingUserComesFromThePasswordEntry) {
  VariableScope scope;
  scope.Set("USER", nullptr);
  scope.Set("HOME", nullptr);
  Environment env = ReadEnvironment();
  EXPECT_FALSE(env.user.empty());
  EXPECT_FALSE(env.home.empty());
}

}  // namespace
}  // namespace px
