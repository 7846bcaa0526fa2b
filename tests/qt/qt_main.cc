// The desktop's test binary: GoogleTest over a real QApplication. Without a display the tests
// run on the offscreen platform (also when ctest discovers them, without their environment).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "qt/dialogs.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  px::UseOneButtonLook();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
