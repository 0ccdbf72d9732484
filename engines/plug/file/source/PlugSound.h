#pragma once
// CPlugSound: a sound as the game models refer to it, over the sound file it
// plays. Models that list the files they depend on list the sound file, not
// the sound.

#include "Plug.h"

constexpr u32 PlugClassId_Sound = 0x0901A000u;

class CSystemFid;

class CPlugSound : public CPlug
{
    MW_DECLARE_CLASS(CPlugSound, CPlug)
public:
    CPlugSound();
    ~CPlugSound() override;

    // The sound file in use; null without one.
    void SetPlugFile(CMwNod* file);
    // The file the sound file was loaded from; null when it has none.
    CSystemFid* GetPlugFileFid() const;

    // Fields after those of CPlug.
    CMwNod* PlugFile = nullptr; // counted CPlugFileSnd
};
