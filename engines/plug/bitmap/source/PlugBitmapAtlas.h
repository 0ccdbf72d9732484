#pragma once
// CPlugBitmapAtlas: the sub-images of one texture. Each element is a
// rectangle of the texture in texture space; a table sorted by identifier
// names the elements, so that a sprite can find its rectangle by the
// sub-identifier its mesh gives it.
//
// Stored form, chunk 0x090A8000: version 0; the element count and each
// element's rectangle (four f32); the name count and each name {identifier,
// u32 element index}. The names are sorted again after loading, since an
// identifier's value is only known once the file is read.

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
static_assert(sizeof(SPlugBitmapAtlasRect) == 16, "stored raw");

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

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 GetEntryCount() const { return Rects.Count; }
    // Appends an element named id (an unassigned id names none); its index.
    u32 AddEntry(const SPlugBitmapAtlasRect& rect, const CMwId& id);
    // The element named subId, or PlugBitmapAtlas_NotFound.
    static u32 FindIndex(const CPlugBitmapAtlas* atlas, const CMwId* subId);

    CFastBuffer<SPlugBitmapAtlasRect> Rects;
    CFastBuffer<SPlugBitmapAtlasName> Names; // ascending identifier values

private:
    void ArchiveNames(CClassicArchive* archive);
    // After a load: ascending values again, an identifier named twice keeping
    // its first element. False for a name of an element the atlas lacks.
    bool SortLoadedNames();
};
