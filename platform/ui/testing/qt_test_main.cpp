// The main of the Qt test programs: GoogleTest inside the till's application object, so that the
// tests see the same event handling as the program. Listing the tests (CTest's discovery at build
// time) needs no display and makes no application.
#include <gtest/gtest.h>

#include "platform/ui/application.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  ui::TApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
