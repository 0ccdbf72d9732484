/*
 * Keeps a number under a key as a parametrization entry, where zero is neutral and the exact value
 * counts in comparisons.
 */
#include "ParametrizationItemNatural.h"

CParametrizationItemNatural::CParametrizationItemNatural(CMwId key, u32 value)
    : CSystemParametrizationEntry(PlugParamKind_Natural), Value(value)
{
    Key = key.Value;
}

CParametrizationItemNatural::~CParametrizationItemNatural()
{
}

bool CParametrizationItemNatural::IsNeutral() const
{
    return Value == 0;
}

CSystemParametrizationEntry* CParametrizationItemNatural::Clone() const
{
    return new CParametrizationItemNatural(CMwId(u32(Key)), Value);
}

void CParametrizationItemNatural::CopyFrom(const CSystemParametrizationEntry& other)
{
    CSystemParametrizationEntry::CopyFrom(other);
    // Value may be read through the cast only once the kind shows that other is a natural entry.
    if (other.EntryKind == PlugParamKind_Natural)
        Value = static_cast<const CParametrizationItemNatural&>(other).Value;
}

// With one key, values 2 and 3 set neither result: the entries concern the same thing but
// disagree.
void CParametrizationItemNatural::Compare(const CSystemParametrizationEntry& other, bool* equal,
                                          bool* different) const
{
    *different = other.EntryKind != PlugParamKind_Natural || other.Key != Key;
    *equal = !*different && static_cast<const CParametrizationItemNatural&>(other).Value == Value;
}
