#pragma once
// CPlugParamVector (kind 7): a float vector value of a named shader constant,
// one or more 16-byte elements. Flags: bit 0 unset, bit 1 a stored boolean,
// bits 2-4 the component count, bits 5-14 the element count. Two entries of
// one name are equal when their first components x elements words agree.
//
// Sharing and ownership as for every entry (SystemParametrizationEntry.h).

#include "MwId.h"
#include "PlugFileGPU.h"
#include "SystemParametrizationEntry.h"

#include <vector>

constexpr u8 PlugParamKind_Vector = 7;

class CPlugParamVector : public CSystemParametrizationEntry
{
public:
    // elements copied (one element at least is kept).
    CPlugParamVector(CMwId name, u32 flags, const std::vector<SGpuRegister>& elements);
    ~CPlugParamVector() override;

    bool IsNeutral() const override;
    CSystemParametrizationEntry* Clone() const override;
    void CopyFrom(const CSystemParametrizationEntry& other) override;
    void Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const override;

    u32 ComponentCount() const { return (Flags >> 2) & 7u; }
    u32 ElementCount() const { return (Flags >> 5) & 0x3FFu; }

    u32 Flags = 0;
    std::vector<SGpuRegister> Elements;
};
