#pragma once
// CParametrizationItemNatural (kind 6): a named natural value that a GPU
// program turns into a "DTwk_Natural_" define. Two entries are about the same
// thing when their keys agree, and then equal when their values are.
//
// Sharing and ownership as for every entry (SystemParametrizationEntry.h).

#include "MwId.h"
#include "SystemParametrizationEntry.h"

constexpr u8 PlugParamKind_Natural = 6;

class CParametrizationItemNatural : public CSystemParametrizationEntry
{
public:
    CParametrizationItemNatural(CMwId key, u32 value);
    ~CParametrizationItemNatural() override;

    bool IsNeutral() const override;
    CSystemParametrizationEntry* Clone() const override;
    void CopyFrom(const CSystemParametrizationEntry& other) override;
    void Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const override;

    // Field after those of the entry.
    u32 Value = 0;
};
