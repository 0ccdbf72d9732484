#pragma once
// CPlugParamRenderState (kind 4): the render state a material hands to the
// shaders and programs it loads. One per set (its key is 0). A fresh entry
// reads as absent (Flags bit 31); a set that holds one overwrites that.
//
// Sharing and ownership as for every entry (SystemParametrizationEntry.h).

#include "SystemParametrizationEntry.h"

constexpr u8 PlugParamKind_RenderState = 4;
constexpr u32 PlugParamRenderState_Absent = 0x80000000u;
constexpr u32 PlugParamRenderState_DefaultFlags = 0x81FC0000u;  // bits 31 and 18-24
constexpr u32 PlugParamRenderState_DefaultFlags2 = 0x00007F00u; // bits 8-14

class CPlugParamRenderState : public CSystemParametrizationEntry
{
public:
    CPlugParamRenderState();
    ~CPlugParamRenderState() override;

    bool IsNeutral() const override;
    CSystemParametrizationEntry* Clone() const override;
    void CopyFrom(const CSystemParametrizationEntry& other) override;
    // Equal: both flag words, the mask, the values under the mask and the
    // trailing words under their fixed masks.
    void Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const override;

    bool IsPresent() const { return (Flags & PlugParamRenderState_Absent) == 0; }

    // Fields after those of the entry, in order.
    u32 Flags = PlugParamRenderState_DefaultFlags;
    u32 Flags2 = PlugParamRenderState_DefaultFlags2;
    u16 StateMask = 0;
    u16 StateValues = 0;
    u32 ValueA = 0;
    u32 ValueB = 0;
};
