/*
 * Reads and writes the description by one version-driven routine and fills a catalogue record
 * chunk by chunk. The payload reader hands the description, skin and skin file name to their own
 * readers and decodes the icon in place. The description's layout follows Version, which is
 * archived right after the identifiers, so each later field depends on that value having been
 * settled first.
 */
#include "GameCtnCollectorHeader.h"

#include "ClassicArchive.h"
#include "MwNodRef.h"
#include "PlugGameSkin.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemResolveFidName.h"

namespace {

// The archived version: a number identifier; a name or the unassigned value
// counts as version 0.
void ArchiveVersion(CClassicArchive* archive, u32* version)
{
    CMwId id(*version & CMwId_NumberMask);
    id.Archive(archive);
    if (!archive->IsWriting)
        *version = id.IsNumber() ? id.Value : 0;
}

// The u8, u32 and u16 that follow the older layouts' catalogue position.
void DropOldCatalogValues(CClassicArchive* archive)
{
    u8 a = 0;
    u32 b = 0;
    u16 c = 0;
    archive->DoNat8(&a);
    archive->DoNat32(&b);
    archive->DoNat16(&c);
}

} // namespace

void SGameCtnCollectorDesc::Archive(CClassicArchive* archive)
{
    Ident.Archive(archive);
    ArchiveVersion(archive, &Version);
    archive->DoString(&PageName);
    // The value is thrown away, but it has to be archived to keep CatalogExtraId at its place in a
    // version 5 stream.
    if (Version == 5)
    {
        CMwId dropped;
        dropped.Archive(archive);
    }
    if (Version >= 4)
        CatalogExtraId.Archive(archive);
    else
        CatalogExtraId = CMwId();
    if (Version >= 3)
    {
        // Writing version 6 or later clears bit 0 and everything above bit 7 in memory as well as
        // in the stream: 0x107 becomes 0x06. Reading those versions keeps all 32 bits, while older
        // ones keep the low 8.
        if (archive->IsWriting)
            Flags &= Version >= 6 ? 0xFEu : 0xFFu;
        archive->DoData(&Flags, 4);
        if (!archive->IsWriting)
            Flags &= Version >= 6 ? 0xFFFFFFFFu : 0xFFu;
        archive->DoNat16(&CatalogPosition);
        if (Version <= 5)
            DropOldCatalogValues(archive);
    }
    else if (!archive->IsWriting)
    {
        Flags = 0;
        CatalogPosition = 1;
        // Below version 3 there is no flags word. Version 0 has nothing here, version 1 one
        // dropped bool, and version 2 that bool, then the internal bool and the position.
        if (Version >= 1)
        {
            u32 dropped = 0;
            archive->DoBool(&dropped);
        }
        if (Version == 2)
        {
            u32 internal = 0;
            archive->DoBool(&internal);
            if (internal)
                Flags |= GameCtnCollectorDesc_Internal;
            archive->DoNat16(&CatalogPosition);
            DropOldCatalogValues(archive);
        }
    }
    if (Version >= 7)
        archive->DoStringInt(&Name);
    else if (!archive->IsWriting)
    {
        const CFastString idText = Ident.Id.GetText();
        Name.SetUtf8(idText.GetText(), idText.GetLength());
    }
    if (Version >= 8)
        archive->DoNat8(&ProdState);
}

SGameCtnCollectorHeader::~SGameCtnCollectorHeader()
{
    // Gives back the count held on Skin, through a base-class pointer.
    CMwNod* skin = Skin;
    MwNod_SetRef(skin, nullptr);
}

void GameCtnCollectorHeader_ArchiveSkinFid(CClassicArchive* archive, CSystemFid** fid)
{
    CSystemEngine* engine = SystemEngine_Get();
    CSystemFids* root = engine ? engine->GetGameDataFolder() : nullptr;
    CFastStringInt path;
    if (archive->IsWriting)
    {
        if (*fid)
            (*fid)->GetRelativeName(path, root);
        archive->DoStringInt(&path);
        return;
    }
    // The name is read before any check, so the stream advances the same way whether or not a fid
    // results.
    archive->DoStringInt(&path);
    *fid = nullptr;
    // A name from a file: one that could leave the folder names nothing.
    if (engine && root && path.GetLength() && SystemPackName_IsSafeRelativePath(path.GetView(), false))
        *fid = engine->CreateFidByPath(root, path.GetView());
}

bool GameCtnCollectorHeader_ReadChunk(CClassicArchive* archive, u32 chunkId, SGameCtnCollectorHeader& header)
{
    switch (chunkId)
    {
        case 0x2E001003:
            header.Desc.Archive(archive);
            header.HasDesc = true;
            return true;
        case 0x2E001004:
        {
            SCollectorIcon& icon = header.Icon;
            archive->DoNat16(&icon.Width);
            archive->DoNat16(&icon.Height);
            icon.Pixels.Clear();
            header.HasIcon = true;
            // An icon over the limit keeps its size but no pixels, and still counts as present.
            // The limit also bounds the product below: 256 x 256 x 4 is 262144 bytes. HasIcon
            // therefore does not promise pixels; check the pixel count too.
            if (icon.Width > CollectorIcon_MaxHeaderEdge || icon.Height > CollectorIcon_MaxHeaderEdge)
                return true;
            const u32 bytes = u32(icon.Width) * icon.Height * 4;
            if (bytes && archive->CheckSizeRead(bytes) && icon.Pixels.SetCount(bytes))
                archive->DoData(icon.Pixels.Items, bytes);
            return true;
        }
        case 0x090F4000:
            PlugGameSkin_ReadHeaderSkin(&header.Skin, archive);
            return true;
        case 0x2E001006: archive->DoNat64(&header.HeaderValue64); return true;
        case 0x2E001008:
        {
            u8 zero = 0;
            archive->DoNat8(&zero);
            GameCtnCollectorHeader_ArchiveSkinFid(archive, &header.DefaultSkinFid);
            return true;
        }
        default: return false;
    }
}
