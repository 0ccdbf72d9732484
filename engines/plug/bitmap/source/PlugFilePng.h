/*
 * Declares a class that takes its fields and its reading from CPlugFileImg.
 */
#pragma once
// CPlugFilePng: a PNG image.

#include "PlugFileImg.h"

constexpr u32 PlugClassId_FilePng = 0x09033000u;

class CPlugFilePng : public CPlugFileImg
{
    MW_DECLARE_CLASS(CPlugFilePng, CPlugFileImg)
public:
    CPlugFilePng();
    ~CPlugFilePng() override;
};
