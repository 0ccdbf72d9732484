#pragma once
// CMwFoundationsEngine: the Foundations engine as an object (engine byte 0x01),
// registered with the engine main under MwEngineId_Foundations. It has no state
// of its own: its classes are created through the class registry only, and it
// is not a registered class itself (it answers as CMwEngine). The engine's
// registration list is MwFoundationsEngine_RegisterClasses (MwClassInfo.h).

#include "MwEngine.h"

class CMwFoundationsEngine : public CMwEngine
{
};
