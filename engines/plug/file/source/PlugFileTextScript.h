#pragma once
// CPlugFileTextScript: the text of a script file (".Script.txt"), empty after
// construction. The script engine compiles its 8-bit text.

#include "PlugFileText.h"

constexpr u32 PlugClassId_FileTextScript = 0x09054000u;

class CPlugFileTextScript : public CPlugFileText
{
    MW_DECLARE_CLASS(CPlugFileTextScript, CPlugFileText)
public:
    CPlugFileTextScript();
    ~CPlugFileTextScript() override;
};
