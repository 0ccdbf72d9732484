#pragma once
// CPlugFileSnd: the base of the sound files. Each kind of sound file is a
// class of its own; this one reads none, and old skins record its identifier
// as the content class of their sound entries.

#include "PlugFile.h"

constexpr u32 PlugClassId_FileSnd = 0x09030000u;

class CPlugFileSnd : public CPlugFile
{
    MW_DECLARE_CLASS(CPlugFileSnd, CPlugFile)
public:
    CPlugFileSnd();
    ~CPlugFileSnd() override;
};
