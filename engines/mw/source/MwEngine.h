#pragma once
// CMwEngine: an engine as an object. Each engine of the program (Foundations,
// System, Plug, Function) is one, created at start-up, given its engine
// identifier and registered with the one CMwEngineMain, which owns it from then
// on (CMwEngineMain.h).

#include "MwNod.h"

class CMwEngine : public CMwNod
{
    MW_DECLARE_CLASS(CMwEngine, CMwNod)
public:
    CMwEngine();
    ~CMwEngine() override;

    // Virtual operations after those of CMwNod, in slot order.
    // Stops the engine. Empty here.
    virtual void Shutdown();
    // Called once when the engine is registered. Empty here.
    virtual void Start();
    // Retired (nods are created through the registry); nothing calls it.
    virtual void CreateByClassId(u32 classId, CMwNod** out);
    // Empty in every engine of this program.
    virtual void NotifyInOrder();
    virtual void NotifyInReverse();
    // 0 in every engine of this program.
    virtual u32 QueryEngine();

    // Fields after those of CMwNod.
    u32 EngineId = 0; // engine byte in the top byte; set by the creator before registering
};
