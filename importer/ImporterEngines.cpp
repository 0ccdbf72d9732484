#include "ImporterEngines.h"

#include "MwClassId.h"
#include "MwEngine.h"
#include "MwEngineMain.h"
#include "MwFoundationsEngine.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "ScriptEngine.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"

static CMwEngine* ImporterEngines_CreateFoundations()
{
    return new CMwFoundationsEngine();
}

static CMwEngine* ImporterEngines_CreateSystem()
{
    return new CSystemEngine();
}

struct SImporterEngine
{
    u32 EngineId;
    CMwEngine* (*Create)();
};

// In the order of registration. The Plug engine (MwEngineId_Plug) follows the
// System engine and the Function engine (MwEngineId_Function) the Plug engine
// as soon as they exist; no other code changes then. The engine main's
// post-start, release and shut-down phases are not run for them.
static const SImporterEngine ImporterEngines_Table[] = {
    {MwEngineId_Foundations, ImporterEngines_CreateFoundations},
    {MwEngineId_System, ImporterEngines_CreateSystem},
};

bool ImporterEngines_StaticInit()
{
    // The Foundations engine's list is registered by the nod statics
    // themselves; every other engine's list comes first.
    SystemEngine_RegisterClasses();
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
