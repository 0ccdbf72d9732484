#pragma once
// The object model started for a whole test program: the main thread, the
// identifier table, then the class registry with the program's own test
// classes registered first (start-up binds their member tables with the rest).
// Shut down in reverse. A program registers it once, at namespace scope:
//
//     ::testing::Environment* const Environment =
//         ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment({&CTestNod::ClassInfo}));
//
// CMwIdTestEnvironment starts the main thread and the identifier table alone,
// for the tests that need identifiers but no class registry.

#include "ClassicMainThread.h"
#include "MwClassInfo.h"
#include "MwId.h"
#include "MwNod.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

class CMwTestEnvironment : public ::testing::Environment
{
public:
    // classes: the test's own classes (none by default); the environment does
    // not own them.
    explicit CMwTestEnvironment(std::initializer_list<CMwClassInfo*> classes = {}) : Classes(classes) {}

    void SetUp() override
    {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        CMwClassInfo_RegisterList(Classes.data(), u32(Classes.size()));
        ASSERT_TRUE(CMwNod::MwNod_StaticInit());
    }
    void TearDown() override
    {
        CMwNod_StaticShutdown();
        CMwId::StaticShutdown();
        ClassicMainThread_End();
    }

private:
    std::vector<CMwClassInfo*> Classes;
};

class CMwIdTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
    }
    void TearDown() override
    {
        CMwId::StaticShutdown();
        ClassicMainThread_End();
    }
};
