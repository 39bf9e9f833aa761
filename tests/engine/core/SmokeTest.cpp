/*
 * Runs one frame on an empty engine and checks the count.
 */
#include <gtest/gtest.h>
#include "engine/core/Engine.h"
TEST(Smoke, Builds) { engine::Engine e; e.Frame(1/60.f); EXPECT_EQ(e.time().frameCount, 1); }
