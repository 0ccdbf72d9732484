#pragma once
// CMwEngineMain: the one owner of the engines. The program entry creates it
// right after the static start-ups, holds one reference on it, and registers
// the engines in order (AddEngine). Not a registered class: it answers as
// CMwEngine.
//
// Ownership: the engines registered with AddEngine belong to it; Shutdown stops
// and deletes them, the last registered first. Its destructor frees only its
// own arrays: engines still registered then are the caller's fault (call
// Shutdown first).

#include "FastArray.h"
#include "FastBuffer.h"
#include "MwEngine.h"

// Engine bytes of EnginesById.
constexpr u32 MwEngineMain_EngineSlots = 100;

class CMwEngineMain : public CMwEngine
{
public:
    // Becomes the global engine main.
    CMwEngineMain();
    // Frees the arrays and clears the global pointer (when it is this one).
    ~CMwEngineMain() override;

    // Stores engine at engineId >> 24 and after the engines registered so far,
    // then starts it. The caller sets engine->EngineId first. An engine byte
    // beyond the slots, or an occupied slot, is refused (logged): false, and the
    // engine stays the caller's.
    bool AddEngine(u32 engineId, CMwEngine* engine);
    // The engine of an engine byte's identifier, or null.
    CMwEngine* GetEngine(u32 engineId) const;

    // For each engine from the last registered to the first: its Shutdown, its
    // slot cleared, the engine deleted. Then the global pointer is cleared.
    void Shutdown() override;
    // Forwarded to every engine, in registration order / in reverse.
    void NotifyInOrder() override;
    void NotifyInReverse() override;

    // Fields after those of CMwEngine.
    CFastArray<CMwEngine*> EnginesById; // MwEngineMain_EngineSlots entries, by engine byte
    CFastBuffer<CMwEngine*> Engines;    // in registration order; null once shut down
};

// The engine main, or null before its construction and after its shut-down.
CMwEngineMain* MwEngineMain_Get();
