#pragma once
// CPlugFileHdr: a Radiance HDR image, held as floats.

#include "PlugFileImg.h"

constexpr u32 PlugClassId_FileHdr = 0x09036000u;

class CPlugFileHdr : public CPlugFileImg
{
    MW_DECLARE_CLASS(CPlugFileHdr, CPlugFileImg)
public:
    CPlugFileHdr();
    ~CPlugFileHdr() override;
};
