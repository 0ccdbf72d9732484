// The engines the program starts: each registered under its engine id, the
// Function engine's classes in the registry with their predefined inputs.
#include "ImporterEngines.h"

#include "ClassicMainThread.h"
#include "FuncPlug.h"
#include "FunctionEngine.h"
#include "MwClassId.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwNod.h"
#include "SystemEngine.h"

#include <gtest/gtest.h>

// Starts the program's engines in the test process and finds them again by id. The main thread,
// the ids and the engines' static data are set up before the engine main that takes the registered
// engines; the reference added at the start is given back by the last call.
TEST(ImporterEnginesTest, FunctionEngineStartsWithTheProgram)
{
    ClassicMainThread_Begin(1);
    CMwId::StaticInit();
    ASSERT_TRUE(ImporterEngines_StaticInit());
    CMwEngineMain* engineMain = new CMwEngineMain();
    engineMain->AddRef();
    ASSERT_TRUE(ImporterEngines_Register(engineMain));

    EXPECT_NE(dynamic_cast<CSystemEngine*>(engineMain->GetEngine(MwEngineId_System)), nullptr);
    CMwEngine* function = engineMain->GetEngine(MwEngineId_Function);
    ASSERT_NE(dynamic_cast<CFunctionEngine*>(function), nullptr);
    EXPECT_EQ(function->EngineId, MwEngineId_Function);
    EXPECT_NE(CMwEngineManager_FindClassInfo(0x0501A000), nullptr);
    // Looking up the id of entry 4 must lead back to index 4; the name then pins which input holds
    // that index.
    EXPECT_EQ(FuncPlug_FindInput(FuncPlug_Inputs[4].Id), 4u);
    EXPECT_STREQ(FuncPlug_Inputs[4].Id.GetName(), "TurboRoulette");

    engineMain->Shutdown();
    ImporterEngines_StaticShutdown();
    CMwNod_StaticShutdown();
    CMwId::StaticShutdown();
    ClassicMainThread_End();
    engineMain->Release();
}
