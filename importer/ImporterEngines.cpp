#include "ImporterEngines.h"

#include "FunctionEngine.h"
#include "GameEngine.h"
#include "MwClassId.h"
#include "MwEngine.h"
#include "MwEngineMain.h"
#include "MwFoundationsEngine.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "PlugEngine.h"
#include "ScriptEngine.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"

template <class TEngine>
static CMwEngine* ImporterEngines_Create()
{
    return new TEngine();
}

struct SImporterEngine
{
    u32 EngineId;
    CMwEngine* (*Create)();
};

// In the order of registration. The engine main's post-start, release and
// shut-down phases are not run for them.
static const SImporterEngine ImporterEngines_Table[] = {
    {MwEngineId_Foundations, ImporterEngines_Create<CMwFoundationsEngine>},
    {MwEngineId_System, ImporterEngines_Create<CSystemEngine>},
    {MwEngineId_Plug, ImporterEngines_Create<CPlugEngine>},
    {MwEngineId_Game, ImporterEngines_Create<CGameEngine>},
    {MwEngineId_Function, ImporterEngines_Create<CFunctionEngine>},
};

bool ImporterEngines_StaticInit()
{
    // The Foundations engine's list is registered by the nod statics
    // themselves; every other engine's list comes first.
    SystemEngine_RegisterClasses();
    PlugEngine_RegisterClasses();
    FunctionEngine_RegisterClasses();
    GameEngine_RegisterClasses();
    ScriptEngine_RegisterClasses();
    return CMwNod::MwNod_StaticInit() && MwMembers_StaticInit();
}

void ImporterEngines_StaticShutdown()
{
    MwMembers_StaticShutdown();
}

bool ImporterEngines_Register(CMwEngineMain* engineMain)
{
    for (const SImporterEngine& entry : ImporterEngines_Table)
    {
        CMwEngine* engine = entry.Create();
        engine->EngineId = entry.EngineId;
        if (!engineMain->AddEngine(entry.EngineId, engine))
        {
            delete engine;
            return false;
        }
    }
    return true;
}
