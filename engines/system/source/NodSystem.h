#pragma once
// CNodSystem: the common base of the System engine's device nods (mouse,
// keyboard, window). It adds nothing; each derived nod adds Update(), which
// copies the state of the device record it is bound to into its fields, where
// scripts and the configuration read it.

#include "MwNod.h"

class CNodSystem : public CMwNod
{
    MW_DECLARE_CLASS(CNodSystem, CMwNod)
public:
    CNodSystem();
    ~CNodSystem() override;
};
