#pragma once
// The start-up a test of the Game engine needs: the class registry with the
// System, Plug, Script and Game classes (and the test's own) and the member
// tables. A program registers it once, at namespace scope:
//
//     ::testing::Environment* const Environment =
//         ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

#include "EngineTestEnvironment.h"
#include "GameEngine.h"
#include "PlugEngine.h"
#include "ScriptEngine.h"
#include "SystemEngineClasses.h"

#include <initializer_list>

class CGameEngineEnvironment : public CEngineTestEnvironment
{
public:
    explicit CGameEngineEnvironment(std::initializer_list<CMwClassInfo*> testClasses = {})
        : CEngineTestEnvironment({SystemEngine_RegisterClasses, PlugEngine_RegisterClasses,
                                  ScriptEngine_RegisterClasses, GameEngine_RegisterClasses},
                                 testClasses)
    {
    }
};
