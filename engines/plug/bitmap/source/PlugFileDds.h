#pragma once
// CPlugFileDds: a DirectDraw surface: plain pixel formats are read, others kept as stored.

#include "PlugFileImg.h"

constexpr u32 PlugClassId_FileDds = 0x09032000u;

class CPlugFileDds : public CPlugFileImg
{
    MW_DECLARE_CLASS(CPlugFileDds, CPlugFileImg)
public:
    CPlugFileDds();
    ~CPlugFileDds() override;
};
