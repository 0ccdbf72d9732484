/*
 * Keeps an on/off switch as a parametrization entry, where a Value of zero means off and neutral,
 * and the kind chosen at construction decides which entries it can be compared with or copied
 * from.
 */
#include "ParametrizationItemFlag.h"

CParametrizationItemFlag::CParametrizationItemFlag(bool asFlag, CMwId key, u32 value, const u32* classIds)
    : CSystemParametrizationEntry(asFlag ? PlugParamKind_Flag : PlugParamKind_Named), Value(value)
{
    Key = key.Value;
    ClassIds = classIds;
}

CParametrizationItemFlag::~CParametrizationItemFlag()
{
}

bool CParametrizationItemFlag::IsNeutral() const
{
    return Value == 0;
}

CSystemParametrizationEntry* CParametrizationItemFlag::Clone() const
{
    return new CParametrizationItemFlag(EntryKind == PlugParamKind_Flag, GetId(), Value, ClassIds);
}

void CParametrizationItemFlag::CopyFrom(const CSystemParametrizationEntry& other)
{
    CSystemParametrizationEntry::CopyFrom(other);
    if (other.EntryKind == EntryKind)
        Value = static_cast<const CParametrizationItemFlag&>(other).Value;
}

// Sets neither result when both entries name the same key but one is on and the other off. Values
// 1 and 5 are equal here.
void CParametrizationItemFlag::Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const
{
    *different = other.EntryKind != EntryKind || other.Key != Key;
    *equal = !*different && (static_cast<const CParametrizationItemFlag&>(other).Value != 0) == (Value != 0);
}
