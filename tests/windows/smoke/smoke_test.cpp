#include <gtest/gtest.h>

#include "base/utf.h"

// The portable code behaves the same when built with mingw and run under Wine.
TEST(WindowsBuild, PortableCodeRuns) {
  EXPECT_EQ(corvel::toUtf8(u"\u00f1and\u00fa"), "\xc3\xb1" "and" "\xc3\xba");
}
