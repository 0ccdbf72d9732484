/*
 * Stores a file under a parameter name for a parametrization set; only kind and name decide a
 * comparison, so two equal entries may hold different files.
 */
#include "PlugParamBitmap.h"

CPlugParamBitmap::CPlugParamBitmap(CMwId name, CSystemFid* fid) : CSystemParametrizationEntry(PlugParamKind_Bitmap), Fid(fid)
{
    Key = name.Value;
}

CPlugParamBitmap::~CPlugParamBitmap()
{
}

bool CPlugParamBitmap::IsNeutral() const
{
    // Even an entry with a null Fid counts as saying something.
    return false;
}

CSystemParametrizationEntry* CPlugParamBitmap::Clone() const
{
    // The null is a placeholder: CopyFrom fills in Fid.
    CPlugParamBitmap* clone = new CPlugParamBitmap(CMwId(u32(Key)), nullptr);
    clone->CopyFrom(*this);
    return clone;
}

void CPlugParamBitmap::CopyFrom(const CSystemParametrizationEntry& other)
{
    CSystemParametrizationEntry::CopyFrom(other);
    if (other.EntryKind == PlugParamKind_Bitmap)
        Fid = static_cast<const CPlugParamBitmap&>(other).Fid;
}

void CPlugParamBitmap::Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const
{
    *different = other.EntryKind != PlugParamKind_Bitmap || other.Key != Key;
    *equal = !*different;
}
