#pragma once
// The start-up a test of an engine needs: the class registry with the classes
// of the engines the test stands on (each engine's registration list, in
// engine order) and the test's own, and the member tables. Each engine's test
// support gives it a name of its own (CSystemEngineEnvironment,
// CPlugEngineEnvironment, ...), which a program registers once, at namespace
// scope:
//
//     ::testing::Environment* const Environment =
//         ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

#include "ClassicMainThread.h"
#include "MwClassInfo.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNod.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

class CEngineTestEnvironment : public ::testing::Environment
{
public:
    using RegisterClassesFn = void (*)();

    CEngineTestEnvironment(std::initializer_list<RegisterClassesFn> engineLists,
                           std::initializer_list<CMwClassInfo*> testClasses)
        : EngineLists(engineLists), TestClasses(testClasses)
    {
    }

    void SetUp() override
    {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        for (RegisterClassesFn registerClasses : EngineLists)
            registerClasses();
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
    std::vector<RegisterClassesFn> EngineLists;
    std::vector<CMwClassInfo*> TestClasses;
};
