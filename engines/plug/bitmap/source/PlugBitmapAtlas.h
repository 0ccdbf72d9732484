#pragma once
// CPlugBitmapAtlas: the sub-images of one texture. Each element is a
// rectangle of the texture in texture space; a table sorted by identifier
// names the elements, so that a sprite can find its rectangle by the
// sub-identifier its mesh gives it.

#include "FastBuffer.h"
#include "MwId.h"
#include "Plug.h"

constexpr u32 PlugClassId_BitmapAtlas = 0x090A8000u;
// FindIndex's answer for an identifier the atlas does not name.
constexpr u32 PlugBitmapAtlas_NotFound = 0xFFFFFFFFu;

struct SPlugBitmapAtlasRect
{
    f32 UMin, VMin, UMax, VMax;
};

struct SPlugBitmapAtlasName
{
    CMwId Id;
    u32 ElementIndex;
};

class CPlugBitmapAtlas : public CPlug
{
    MW_DECLARE_CLASS(CPlugBitmapAtlas, CPlug)
public:
    CPlugBitmapAtlas();
    ~CPlugBitmapAtlas() override;

    u32 GetEntryCount() const { return Rects.Count; }
    // Appends an element named id (an unassigned id names none); its index.
    u32 AddEntry(const SPlugBitmapAtlasRect& rect, const CMwId& id);
    // The element named subId, or PlugBitmapAtlas_NotFound.
    static u32 FindIndex(const CPlugBitmapAtlas* atlas, const CMwId* subId);

    CFastBuffer<SPlugBitmapAtlasRect> Rects;
    CFastBuffer<SPlugBitmapAtlasName> Names; // ascending identifier values
};
