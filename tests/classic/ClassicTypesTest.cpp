/*
 * Checks that u32 takes up exactly four bytes.
 */
#include "ClassicTypes.h"
#include <gtest/gtest.h>
TEST(ClassicTypes, Widths) { EXPECT_EQ(sizeof(u32), 4u); }
