/*
 * Holds a shader constant's value as one entry of a parametrization set: a flag word that packs
 * the counts, and the 16-byte elements themselves. Comparison uses the counts and the words only,
 * so bits 0 and 1 of Flags take no part.
 */
#include "PlugParamVector.h"

#include <algorithm>
#include <cstring>

CPlugParamVector::CPlugParamVector(CMwId name, u32 flags, const std::vector<SGpuRegister>& elements)
    : CSystemParametrizationEntry(PlugParamKind_Vector), Flags(flags), Elements(elements)
{
    Key = name.Value;
    // An empty list becomes one element, so that Elements.data() has something to point at.
    if (Elements.empty())
        Elements.resize(1);
}

CPlugParamVector::~CPlugParamVector()
{
}

bool CPlugParamVector::IsNeutral() const
{
    return (Flags & 1u) != 0;
}

CSystemParametrizationEntry* CPlugParamVector::Clone() const
{
    // Flags 0 and the empty list are placeholders that CopyFrom replaces.
    CPlugParamVector* clone = new CPlugParamVector(CMwId(u32(Key)), 0, {});
    clone->CopyFrom(*this);
    return clone;
}

void CPlugParamVector::CopyFrom(const CSystemParametrizationEntry& other)
{
    CSystemParametrizationEntry::CopyFrom(other);
    if (other.EntryKind != PlugParamKind_Vector)
        return;
    const CPlugParamVector& vector = static_cast<const CPlugParamVector&>(other);
    Flags = vector.Flags;
    Elements = vector.Elements;
}

void CPlugParamVector::Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const
{
    *different = other.EntryKind != PlugParamKind_Vector || other.Key != Key;
    *equal = false;
    if (*different)
        return;
    const CPlugParamVector& vector = static_cast<const CPlugParamVector&>(other);
    // Compared as the words they hold, bytewise; the storage is never
    // shorter than the counts say (one element at least, four components).
    const u32 words = ComponentCount() * ElementCount();
    if (words != vector.ComponentCount() * vector.ElementCount())
        return;
    // Each element is four floats. Flags 0x50 says 4 components and 2 elements, so 8 words; if
    // either side stored one element, only 4 would be compared, which keeps memcmp inside both
    // vectors.
    const u32 available = u32(std::min(Elements.size(), vector.Elements.size())) * 4;
    const u32 compared = std::min(words, available);
    *equal = std::memcmp(Elements.data(), vector.Elements.data(), compared * sizeof(f32)) == 0;
}
