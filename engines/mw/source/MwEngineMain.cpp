/*
 * Keeps the engines twice: in a table indexed by engine byte for lookup, and in a list whose order
 * drives notifications and shutdown. AddEngine fills both before it starts the engine; Shutdown
 * walks the list backwards and clears both. A file-local pointer publishes the instance
 * constructed last.
 */
#include "MwEngineMain.h"

#include "ClassicLog.h"

namespace {

CMwEngineMain* EngineMain = nullptr;

} // namespace

CMwEngineMain::CMwEngineMain()
{
    if (EnginesById.SetCount(MwEngineMain_EngineSlots))
        EnginesById.Fill(nullptr);
    EngineMain = this;
}

CMwEngineMain::~CMwEngineMain()
{
    if (EngineMain == this)
        EngineMain = nullptr;
}

bool CMwEngineMain::AddEngine(u32 engineId, CMwEngine* engine)
{
    // 0x01003000 gives slot 1: the low 24 bits play no part.
    const u32 slot = engineId >> 24;
    if (!engine || slot >= EnginesById.Count || EnginesById[slot])
    {
        ClassicLog_LogLinef("[Mw] The engine 0x%08X cannot be registered (no engine, engine byte beyond %u, or taken).",
                            engineId, MwEngineMain_EngineSlots - 1);
        return false;
    }
    // Listed before the slot is taken, so a failed Add leaves the slot free.
    if (!Engines.Add(engine))
    {
        ClassicLog_LogLine("[Mw] No memory to register an engine.");
        return false;
    }
    EnginesById[slot] = engine;
    engine->Start();
    return true;
}

CMwEngine* CMwEngineMain::GetEngine(u32 engineId) const
{
    const u32 slot = engineId >> 24;
    return slot < EnginesById.Count ? EnginesById[slot] : nullptr;
}

void CMwEngineMain::Shutdown()
{
    for (u32 i = Engines.Count; i-- > 0;)
    {
        CMwEngine* engine = Engines[i];
        if (!engine)
            continue;
        engine->Shutdown();
        // Cleared before the delete, so GetEngine cannot return a deleted engine.
        const u32 slot = EnginesById.IndexOf(engine);
        if (slot != 0xFFFFFFFFu)
            EnginesById[slot] = nullptr;
        engine->Delete(1);
        // Nulled, not removed: a repeated Shutdown skips it.
        Engines[i] = nullptr;
    }
    if (EngineMain == this)
        EngineMain = nullptr;
}

void CMwEngineMain::NotifyInOrder()
{
    for (CMwEngine* engine : Engines)
        if (engine)
            engine->NotifyInOrder();
}

void CMwEngineMain::NotifyInReverse()
{
    for (u32 i = Engines.Count; i-- > 0;)
        if (Engines[i])
            Engines[i]->NotifyInReverse();
}

CMwEngineMain* MwEngineMain_Get()
{
    return EngineMain;
}
