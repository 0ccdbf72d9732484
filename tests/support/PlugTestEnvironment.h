#pragma once
// The start-up a test of the Plug engine needs: the class registry with the
// System and Plug classes (and the test's own) and the member tables. A program
// registers it once, at namespace scope:
//
//     ::testing::Environment* const Environment =
//         ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

#include "ClassicMainThread.h"
#include "MwClassInfo.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "PlugEngine.h"
#include "SystemEngineClasses.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

class CPlugEngineEnvironment : public ::testing::Environment
{
public:
    // Test classes to register besides the engines' own.
    explicit CPlugEngineEnvironment(std::initializer_list<CMwClassInfo*> testClasses = {}) : TestClasses(testClasses) {}

    void SetUp() override
    {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        PlugEngine_RegisterClasses();
        for (CMwClassInfo* info : TestClasses)
            CMwClassInfo_Register(info);
        ASSERT_TRUE(CMwNod::MwNod_StaticInit());
        ASSERT_TRUE(MwMembers_StaticInit());
    }
    void TearDown() override
    {
        MwMembers_StaticShutdown();
        CMwNod_StaticShutdown();
        CMwId::StaticShutdown();
        ClassicMainThread_End();
    }

private:
    std::vector<CMwClassInfo*> TestClasses;
};
