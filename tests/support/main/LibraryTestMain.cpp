// The main of the library's test programs: the library's hooks are
// installed as the programs install them at start-up, then GoogleTest runs.
#include <gtest/gtest.h>

#include "core/document/LibraryHooks.h"

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  InstallLibraryHooks();
  return RUN_ALL_TESTS();
}
