#pragma once
// CPlugParamUvAnim (kind 9): the UV animations a custom material gives its
// shaders: either animation records or, for older materials, function files
// (with the function nod once loaded). Neutral when both lists are empty.
//
// Sharing and ownership as for every entry (SystemParametrizationEntry.h).

#include "MwNodRef.h"
#include "PlugMaterialUserInst.h"
#include "SystemParametrizationEntry.h"

#include <vector>

constexpr u8 PlugParamKind_UvAnim = 9;

struct SPlugFunctionFile
{
    CSystemFid* Fid = nullptr;
    CMwNodRef Nod; // counted, null until loaded
};

class CPlugParamUvAnim : public CSystemParametrizationEntry
{
public:
    CPlugParamUvAnim();
    ~CPlugParamUvAnim() override;

    bool IsNeutral() const override;
    CSystemParametrizationEntry* Clone() const override;
    void CopyFrom(const CSystemParametrizationEntry& other) override;
    // Equal: the same files in the same order and the same records, bytewise.
    void Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const override;

    std::vector<SPlugFunctionFile> Functions;
    std::vector<SPlugUvAnim> Records;
};
