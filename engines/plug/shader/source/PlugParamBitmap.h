#pragma once
// CPlugParamBitmap (kind 0): a bitmap a custom material gives a shader layer,
// by the layer's parameter name. Two entries are about the same thing when
// they name the same parameter, and then equal whatever file they hold.
//
// Sharing and ownership as for every entry (SystemParametrizationEntry.h).

#include "MwId.h"
#include "SystemParametrizationEntry.h"

class CSystemFid;

constexpr u8 PlugParamKind_Bitmap = 0;

class CPlugParamBitmap : public CSystemParametrizationEntry
{
public:
    CPlugParamBitmap(CMwId name, CSystemFid* fid);
    ~CPlugParamBitmap() override;

    bool IsNeutral() const override;
    CSystemParametrizationEntry* Clone() const override;
    void CopyFrom(const CSystemParametrizationEntry& other) override;
    void Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const override;

    CSystemFid* Fid = nullptr; // the bitmap or image file; not owned
};
