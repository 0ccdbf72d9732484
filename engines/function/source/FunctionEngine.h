#pragma once
// CFunctionEngine: the Function engine (engine byte 0x05) as an object,
// registered with the engine main under MwEngineId_Function. Its classes (the
// CFunc family: keys, curves and time functions) are created through the class
// registry only; the engine object holds no state and is not a registered
// class itself (it answers as CMwEngine). The engine's registration list is
// FunctionEngine_RegisterClasses.

#include "MwEngine.h"

class CFunctionEngine : public CMwEngine
{
public:
    CFunctionEngine();
    ~CFunctionEngine() override;

    // Retired: Function nods come from the registry (CMwNod_CreateByClassId).
    // A call is logged as the failed assertion it used to be and creates
    // nothing; the program goes on.
    void CreateByClassId(u32 classId, CMwNod** out) override;
};

// The registration list of the engine's classes, called by the program entry
// before CMwNod::MwNod_StaticInit. It also installs the predefined time inputs
// of the time functions (FuncPlug.h) with the identifier table.
void FunctionEngine_RegisterClasses();
