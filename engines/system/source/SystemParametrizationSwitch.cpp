/*
 * Implements the switch entry, an identifier with 32 raw bits that are read as a flag or as a real
 * number. Nothing records which reading applies, so neutrality and comparison work on the bits
 * alone.
 */
#include "SystemParametrizationSwitch.h"

#include <cstring>

CSystemParamSwitch::CSystemParamSwitch() : CSystemParametrizationEntry(SystemParamKind_Switch)
{
}

CSystemParamSwitch::CSystemParamSwitch(u32 id, u32 value) : CSystemParametrizationEntry(SystemParamKind_Switch)
{
    SetId(id);
    Value = value;
}

CSystemParamSwitch::~CSystemParamSwitch()
{
}

bool CSystemParamSwitch::IsNeutral() const
{
    // Tests bits, not the number: the real -0.0 is stored as 0x80000000 and is not neutral.
    return Value == 0;
}

CSystemParametrizationEntry* CSystemParamSwitch::Clone() const
{
    CSystemParamSwitch* clone = new CSystemParamSwitch();
    clone->CopyFrom(*this);
    return clone;
}

void CSystemParamSwitch::CopyFrom(const CSystemParametrizationEntry& other)
{
    CSystemParametrizationEntry::CopyFrom(other);
    if (other.EntryKind != SystemParamKind_Switch)
        return;
    const CSystemParamSwitch& source = static_cast<const CSystemParamSwitch&>(other);
    Id = source.Id;
    Value = source.Value;
}

void CSystemParamSwitch::Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const
{
    const CSystemParamSwitch* switchEntry =
        other.EntryKind == SystemParamKind_Switch ? static_cast<const CSystemParamSwitch*>(&other) : nullptr;
    // The same Id with another Value leaves both results false: one switch, two settings.
    const bool same = switchEntry && switchEntry->Id == Id;
    *different = !same;
    *equal = same && switchEntry->Value == Value;
}

void CSystemParamSwitch::SetId(u32 id)
{
    Id = id;
    Key = id;
}

void CSystemParamSwitch::SetReal(f32 value)
{
    // Copies the bits without converting, so 1.0 is stored as 0x3F800000 and GetFlag then reads
    // true.
    std::memcpy(&Value, &value, sizeof(Value));
}

f32 CSystemParamSwitch::GetReal() const
{
    f32 value;
    std::memcpy(&value, &Value, sizeof(value));
    return value;
}
