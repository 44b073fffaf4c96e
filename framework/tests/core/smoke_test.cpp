/*
 * Links the director and checks its starting width of 768.
 */
#include <gtest/gtest.h>
#include "fw/director.h"
TEST(Smoke, Builds) { EXPECT_EQ(fw::Director::shared().getWinSize().width, 768.f); }
