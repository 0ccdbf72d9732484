/*
 * Holds the UV animations of a material as one entry of a parametrization set, in two lists that
 * are copied and compared together. Entries of the same kind and key but with other contents are
 * neither equal nor different.
 */
#include "PlugParamUvAnim.h"

#include <cstring>

CPlugParamUvAnim::CPlugParamUvAnim() : CSystemParametrizationEntry(PlugParamKind_UvAnim)
{
}

CPlugParamUvAnim::~CPlugParamUvAnim()
{
}

bool CPlugParamUvAnim::IsNeutral() const
{
    return Functions.empty() && Records.empty();
}

CSystemParametrizationEntry* CPlugParamUvAnim::Clone() const
{
    CPlugParamUvAnim* clone = new CPlugParamUvAnim();
    clone->CopyFrom(*this);
    return clone;
}

void CPlugParamUvAnim::CopyFrom(const CSystemParametrizationEntry& other)
{
    CSystemParametrizationEntry::CopyFrom(other);
    if (other.EntryKind != PlugParamKind_UvAnim)
        return;
    const CPlugParamUvAnim& anim = static_cast<const CPlugParamUvAnim&>(other);
    // The copies share the function nods by reference count; none is loaded again.
    Functions = anim.Functions;
    Records = anim.Records;
}

void CPlugParamUvAnim::Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const
{
    *different = other.EntryKind != PlugParamKind_UvAnim || other.Key != Key;
    *equal = false;
    if (*different)
        return;
    const CPlugParamUvAnim& anim = static_cast<const CPlugParamUvAnim&>(other);
    if (anim.Functions.size() != Functions.size() || anim.Records.size() != Records.size())
        return;
    // Only the file counts: an entry whose Nod is loaded equals one whose Nod is still null. The
    // records are then compared as bytes, so periods of 0 and -0 differ.
    for (size_t i = 0; i < Functions.size(); i++)
        if (Functions[i].Fid != anim.Functions[i].Fid)
            return;
    *equal = Records.empty() ||
             std::memcmp(Records.data(), anim.Records.data(), Records.size() * sizeof(SPlugUvAnim)) == 0;
}
