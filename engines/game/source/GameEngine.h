#pragma once
// CGameEngine: the Game engine (engine byte 0x2E) as an object, registered
// with the engine main under MwEngineId_Game. Its classes (the item models and
// the small nods they hold) are created through the class registry only; the
// engine object holds no state and is not a registered class itself (it
// answers as CMwEngine). The engine's registration list is
// GameEngine_RegisterClasses.

#include "MwEngine.h"

constexpr u32 MwEngineId_Game = 0x2E000000u;

class CGameEngine : public CMwEngine
{
public:
    CGameEngine();
    ~CGameEngine() override;
};

// The registration list of the engine's classes, called by the program entry
// before CMwNod::MwNod_StaticInit.
void GameEngine_RegisterClasses();
