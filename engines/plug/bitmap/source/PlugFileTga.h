#pragma once
// CPlugFileTga: a Truevision TGA image.

#include "PlugFileImg.h"

constexpr u32 PlugClassId_FileTga = 0x09031000u;

class CPlugFileTga : public CPlugFileImg
{
    MW_DECLARE_CLASS(CPlugFileTga, CPlugFileImg)
public:
    CPlugFileTga();
    ~CPlugFileTga() override;
};
