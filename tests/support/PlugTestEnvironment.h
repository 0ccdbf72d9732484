#pragma once
// The start-up a test of the Plug engine needs: the class registry with the
// System and Plug classes (and the test's own) and the member tables. A program
// registers it once, at namespace scope:
//
//     ::testing::Environment* const Environment =
//         ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

#include "EngineTestEnvironment.h"
#include "MwClassInfo.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "PlugEngine.h"
#include "SystemEngineClasses.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

class CPlugEngineEnvironment : public CEngineTestEnvironment
{
public:
    // Test classes to register besides the engines' own.
    explicit CPlugEngineEnvironment(std::initializer_list<CMwClassInfo*> testClasses = {})
        : CEngineTestEnvironment({SystemEngine_RegisterClasses, PlugEngine_RegisterClasses}, testClasses)
    {
    }
};
