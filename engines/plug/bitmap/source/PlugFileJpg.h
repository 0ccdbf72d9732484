/*
 * Declares the JPEG file class, which adds no fields to its base.
 */
#pragma once
// CPlugFileJpg: a JPEG image.

#include "PlugFileImg.h"

constexpr u32 PlugClassId_FileJpg = 0x09034000u;

class CPlugFileJpg : public CPlugFileImg
{
    MW_DECLARE_CLASS(CPlugFileJpg, CPlugFileImg)
public:
    CPlugFileJpg();
    ~CPlugFileJpg() override;
};
