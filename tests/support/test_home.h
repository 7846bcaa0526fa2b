// Every test binary runs in a fresh temporary HOME: a gtest global environment points HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR into a new folder before the first test and
// removes it after the last, so no test can touch the real home folder. It also sets
// QT_QPA_PLATFORM=offscreen when neither it nor DISPLAY is set.
//
// px_testsupport is a static library, so the registration lives in an object file that the
// linker keeps only when something refers to it: scripted_desktop.cc and test_computer.cc call
// RegisterTestHome from their own static initializers, and a test that uses neither can do the
// same.
#pragma once
#include <string>

namespace px {

bool RegisterTestHome();  // idempotent; returns true

// The temporary HOME of this test binary ("" before the first test starts).
const std::string& TestHomeFolder();

}  // namespace px
