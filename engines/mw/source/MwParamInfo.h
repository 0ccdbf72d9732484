#pragma once
// CMwParamInfo: what CMwNod::GetParamInfo tells about the member at the end of a
// path. Fourteen words whose meaning belongs to the classes that override
// GetParamInfo; the object model only resets the record and sets flag bits in
// word 0. Text points at the record's own words 12 and 13 after a reset (the
// element text that classes may fill).

#include "ClassicTypes.h"

class CMwParamInfo
{
public:
    // Word 0 = 0x03000034 keeping bits 29 to 31 of its previous value, word 1 =
    // 0xFF000000, word 2 = the bits of minus infinity, Text = &Words[12], every
    // other word 0.
    void Reset();

    u32 Words[14] = {};
    const void* Text = nullptr;
};

enum : u32
{
    MwParamInfo_ResetFlags = 0x03000034u,
    MwParamInfo_KeptFlags = 0xE0000000u,
    MwParamInfo_FlagProcArguments = 0x02u, // the path goes on into a proc's arguments
    MwParamInfo_FlagKeptAtLeaf = 0x08u,    // kept through the leaf's reset
};
