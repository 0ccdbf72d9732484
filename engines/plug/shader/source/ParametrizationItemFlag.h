#pragma once
// CParametrizationItemFlag: the flag entry of parametrization sets: an
// identifier that is on or off for the nods it applies to (a material's map
// that a program may skip, an optional input a shader uses). Built as a flag it
// is of kind 8, otherwise of kind 3; two entries are about the same thing when
// kind and key agree, and then equal when both are off or both on.
//
// Sharing and ownership as for every entry (SystemParametrizationEntry.h).

#include "MwId.h"
#include "SystemParametrizationEntry.h"

constexpr u8 PlugParamKind_Named = 3;
constexpr u8 PlugParamKind_Flag = 8;

class CParametrizationItemFlag : public CSystemParametrizationEntry
{
public:
    // classIds: null for every class, else a list ended by MwClassId_None that
    // outlives the entry.
    CParametrizationItemFlag(bool asFlag, CMwId key, u32 value, const u32* classIds);
    ~CParametrizationItemFlag() override;

    bool IsNeutral() const override;
    CSystemParametrizationEntry* Clone() const override;
    void CopyFrom(const CSystemParametrizationEntry& other) override;
    void Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const override;

    CMwId GetId() const { return CMwId(u32(Key)); }

    // Field after those of the entry.
    u32 Value = 0;
};
