#pragma once
// CPlugMaterialPack: a saved list of engine objects (one counted reference
// each) with two size words. Nothing in the program reads its list; it is
// created, saved and loaded.
//
// The same source holds the loaders of lazily resolved bitmap and vector-image
// references, as decal models keep them.

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "MwNodRef.h"
#include "Plug.h"

class CSystemFids;

constexpr u32 PlugClassId_MaterialPack = 0x090DC000u;
constexpr u32 PlugMaterialPack_DefaultSize = 4096;

class CPlugMaterialPack : public CPlug
{
    MW_DECLARE_CLASS(CPlugMaterialPack, CPlug)
public:
    CPlugMaterialPack();
    // Releases the items.
    ~CPlugMaterialPack() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CPlug, in order.
    CFastBuffer<CMwNod*> Items; // counted
    u32 Width = PlugMaterialPack_DefaultSize;
    u32 Height = PlugMaterialPack_DefaultSize;
};

// A file reference resolved when first needed: the nod once loaded, else the
// name relative to a base folder.
struct SPlugLazyFileRef
{
    CMwNodRef Nod;
    CFastStringInt Name;
};

// 1 when the reference holds a nod or has no name; otherwise the name is
// resolved (as a CPlugBitmap, against the roots and the base folder) and
// loaded into the reference: the load's result, 0 when the name does not
// resolve.
u32 PlugLazyFileRef_LoadBitmap(CSystemFids* const* roots, u32 rootCount, CSystemFids* baseFolder,
                               SPlugLazyFileRef& ref);
// The same for a vector image (a CPlugFileSvg drawing): a loaded nod of
// another class is released and the result is 0.
u32 PlugLazyFileRef_LoadVectorImage(CSystemFids* const* roots, u32 rootCount, CSystemFids* baseFolder,
                                    SPlugLazyFileRef& ref);
