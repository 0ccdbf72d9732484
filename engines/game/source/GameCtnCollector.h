#pragma once
// CGameCtnCollector: the base of every collectable model (here only the item
// model): its identity (name, collection, author), display name and
// description, catalogue page and position, icon, and skin references.
//
// The object file repeats what a catalogue shows in its header chunks (the
// formats and their reader: GameCtnCollectorHeader.h), so that models are
// listed without loading their bodies. Chunks of the older class id
// 0x0301A000 read as the same chunks of 0x2E001000.
//
// Body chunks (1: read only, 3: written, 7: written but left out of saves with
// the filter letter 'R'):
//   0x2E001000 1  PageName; a bitmap reference: IconFid becomes its image's file
//   0x2E001001 1  PageName; a nod reference: IconFid becomes its file
//   0x2E001002 1  Ident, then OnIdentArchived
//   0x2E001003 1  PageName; has-icon; IconFid when it has
//   0x2E001004 1  as 0x2E001003, then a dropped bool
//   0x2E001005 1  IsInternal, CatalogPosition, three dropped u32
//   0x2E001006 1  a dropped u32
//   0x2E001007 1  IsInternal, a dropped bool, CatalogPosition, three dropped u32
//   0x2E001008 7  Skin (none while HasArchetype)
//   0x2E001009 3  PageName; has-icon; IconFid when it has; CatalogExtraId
//   0x2E00100A 1  a dropped identifier
//   0x2E00100B 3  Ident
//   0x2E00100C 3  Name
//   0x2E00100D 3  Description
//   0x2E00100E 3  IconUseAutoRender, IconQuarterRotationY
//   0x2E00100F 1  the path of DefaultSkinFileRef
//   0x2E001010 3  version 2: DefaultSkinFid, then DefaultSkinFileRef (version 1:
//                 its path); neither while HasArchetype
//   0x2E001011 3  version 1: IsInternal, IsAdvanced, CatalogPosition, u8 ProdState
// has-icon is IconFid != null (and, in saves with filter 'R', IconFidKept).

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GameCollectorIcon.h"
#include "GameCtnIdent.h"
#include "MwNod.h"
#include "PathNodRef.h"

class CPlugGameSkin;
class CSystemFid;

// EProdState.
constexpr u32 GameProdState_Aborted = 0;
constexpr u32 GameProdState_Halvern = 1;
constexpr u32 GameProdState_DevBuild = 2;
constexpr u32 GameProdState_Release = 3;

class CGameCtnCollector : public CMwNod
{
    MW_DECLARE_CLASS(CGameCtnCollector, CMwNod)
public:
    CGameCtnCollector();
    ~CGameCtnCollector() override;

    CMwId* GetIdPtr() override { return &Ident.Id; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy) override;
    void OnArchiveLoaded() override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // The collector's own virtual operations.
    virtual void OnIdentArchived() {}
    // The largest icon edge kept in the header.
    virtual u32 GetIconSize() const { return 64; }
    // While true the skin and the default skin file are neither saved nor kept.
    virtual bool HasArchetype() const { return false; }
    // Appends the file ids the model depends on.
    virtual void CollectDependencies(CFastBuffer<CSystemFid*>& fids) { (void)fids; }

    // The header icon (chunk 0x2E001004): false when none can be built.
    bool BuildHeaderIcon(SCollectorIcon& icon);
    // The description's flags word.
    u32 GetHeaderFlags() const;
    void SetSkin(CPlugGameSkin* skin);
    void SetIconPixels(SCollectorIcon* icon); // owned from now on

    // Fields, in order.
    SGameCtnIdent Ident;
    CFastStringInt Name;
    CFastStringInt Description;
    CFastString PageName;
    u32 CatalogPosition = 1;
    CSystemFid* IconFid = nullptr;
    SCollectorIcon* IconPixels = nullptr; // owned
    u32 IconFidKept = 0;
    u32 IconUseAutoRender = 0;
    u32 IconQuarterRotationY = 0;
    u32 IsInternal = 0;
    u32 IsAdvanced = 0;
    CMwId CatalogExtraId;
    CMwNod* Skin = nullptr; // counted, a CPlugGameSkin
    u64 HeaderValue64 = 0;
    PathNodRef DefaultSkinFileRef;
    CSystemFid* DefaultSkinFid = nullptr;
    u32 ProdState = GameProdState_Release;

private:
    void ArchivePageAndIcon(CClassicArchive* archive);
    void ArchiveOldCatalog(CClassicArchive* archive, u32 chunkId);
    void ArchiveDefaultSkin(CClassicArchive* archive, u32 chunkId);
    void ArchiveCatalogFlags(CClassicArchive* archive, u32 chunkId);
    void TakeIconFidOf(CMwNod* nod, bool throughBitmapImage);
};
