#include "support/test_home.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>

#include "support/test_computer.h"

namespace px {

namespace {

std::string& HomeFolder() {
  static std::string folder;
  return folder;
}

class TestHomeEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    root_ = std::make_unique<TempDir>();
    std::string home = root_->path() + "/home";
    std::string config = home + "/.config";
    std::string data = home + "/.local/share";
    std::string runtime = root_->path() + "/runtime";
    for (const std::string& folder : {home, home + "/.local", config, data, runtime}) {
      mkdir(folder.c_str(), 0700);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    HomeFolder() = home;
  }
  void TearDown() override {
    HomeFolder().clear();
    root_.reset();
  }

 private:
  std::unique_ptr<TempDir> root_;
};

}  // namespace

bool RegisterTestHome() {
  static const bool registered = [] {
    // Qt reads this when its application object is made, which may precede the first test.
    if (getenv("QT_QPA_PLATFORM") == nullptr && getenv("DISPLAY") == nullptr) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    testing::AddGlobalTestEnvironment(new TestHomeEnvironment);  // gtest owns it
    return true;
  }();
  return registered;
}

const std::string& TestHomeFolder() { return HomeFolder(); }

}  // namespace px
