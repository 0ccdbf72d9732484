#pragma once
// The engine's main thread for a whole test program. A program registers it
// once, at namespace scope:
//
//     ::testing::Environment* const MainThread =
//         ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

#include "ClassicMainThread.h"

#include <gtest/gtest.h>

class CMainThreadEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ClassicMainThread_Begin(1); }
    void TearDown() override { ClassicMainThread_End(); }
};
