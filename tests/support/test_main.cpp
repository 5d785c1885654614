// Shared GoogleTest main: every test process runs with a private HOME and XDG_CONFIG_HOME, so
// nothing a test writes can reach the real user's settings, recordings or screenshots.
#include "support/temp_home.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    halvex::test::TempHome home;
    return RUN_ALL_TESTS();
}
