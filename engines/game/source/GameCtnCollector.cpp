/*
 * Loads and saves a collector's identity, name, page, icon, skin and catalogue flags, writes a
 * summary of them as header chunks, and serves members that need more than a plain field access.
 * ArchiveChunk brings two class ids down to one set of cases and passes the longer layouts to
 * helpers. ArchiveHeaderChunk builds its data from the same fields, with GetHeaderFlags and
 * BuildHeaderIcon preparing the parts. OnArchiveLoaded works on what the chunks left behind,
 * filling in a missing identity first and then a missing name.
 */
#include "GameCtnCollector.h"

#include "ClassicArchive.h"
#include "ClassicI18n.h"
#include "GameArchive.h"
#include "GameCollection.h"
#include "GameCtnCollectorHeader.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugBitmap.h"
#include "PlugFileImg.h"
#include "PlugGameSkin.h"
#include "SystemArchiveNod.h"
#include "SystemDataRoots.h"
#include "SystemFid.h"
#include "SystemPath.h"

namespace {

constexpr u32 ClassId = 0x2E001000;
constexpr u32 LegacyClassId = 0x0301A000;

const u16* Translated(const char16_t* key)
{
    // char16_t and u16 are distinct types even at the same width, so the literal needs a cast.
    return ClassicI18n_TranslateText(reinterpret_cast<const u16*>(key));
}

bool IsTranslatedUnnamed(const CFastStringInt& name)
{
    // Compares with the translation and not with the key, because the constructor stores the
    // translated text.
    const CFastStringIntView unnamed(Translated(u"Unnamed"));
    return name.GetView().IsEqual(unnamed.GetText(), unnamed.GetLength());
}

// The data-root slots whose folders name collectors, asked in this order.
constexpr s32 NameRootSlots[] = {22, 25};

} // namespace

CGameCtnCollector::CGameCtnCollector()
{
    Ident.Author = GameCtnIdent_DefaultAuthor();
    // This placeholder doubles as a mark: OnArchiveLoaded gives an item that still carries it the
    // text of its id as name.
    Name.Set(Translated(u"Unnamed"), CFastStringIntView(Translated(u"Unnamed")).GetLength());
    Description.Set(Translated(u"No Description"), CFastStringIntView(Translated(u"No Description")).GetLength());
}

CGameCtnCollector::~CGameCtnCollector()
{
    // Skin is a counted reference and is given back, while IconPixels belongs to this object and
    // is deleted.
    MwNod_SetRef(Skin, nullptr);
    delete IconPixels;
}

MW_DEFINE_CLASS(CGameCtnCollector, 0x2E001000, MwClass_Creatable);
// Ids 0x2E001000 to 0x2E001008 are listed twice, for the body and for the header, and the two uses
// do not share a layout: 0x2E001003 holds page and icon in the body but a whole descriptor in the
// header.
MW_DEFINE_CHUNKS(CGameCtnCollector,
                 {0x2E001000, MwChunk_ReadOnly},
                 {0x2E001001, MwChunk_ReadOnly},
                 {0x2E001002, MwChunk_ReadOnly},
                 {0x2E001003, MwChunk_ReadOnly},
                 {0x2E001004, MwChunk_ReadOnly},
                 {0x2E001005, MwChunk_ReadOnly},
                 {0x2E001006, MwChunk_ReadOnly},
                 {0x2E001007, MwChunk_ReadOnly},
                 {0x2E001008, MwChunk_ReadWrite | MwChunkFlag_NotWithFilterR},
                 {0x2E001009, MwChunk_ReadWrite},
                 {0x2E00100A, MwChunk_ReadOnly},
                 {0x2E00100B, MwChunk_ReadWrite},
                 {0x2E00100C, MwChunk_ReadWrite},
                 {0x2E00100D, MwChunk_ReadWrite},
                 {0x2E00100E, MwChunk_ReadWrite},
                 {0x2E00100F, MwChunk_ReadOnly},
                 {0x2E001010, MwChunk_ReadWrite},
                 {0x2E001011, MwChunk_ReadWrite},
                 // The same chunks under the older class id, read only.
                 {0x0301A000, MwChunk_ReadOnly}, {0x0301A001, MwChunk_ReadOnly}, {0x0301A002, MwChunk_ReadOnly},
                 {0x0301A003, MwChunk_ReadOnly}, {0x0301A004, MwChunk_ReadOnly}, {0x0301A005, MwChunk_ReadOnly},
                 {0x0301A006, MwChunk_ReadOnly}, {0x0301A007, MwChunk_ReadOnly}, {0x0301A008, MwChunk_ReadOnly},
                 {0x0301A009, MwChunk_ReadOnly}, {0x0301A00A, MwChunk_ReadOnly}, {0x0301A00B, MwChunk_ReadOnly},
                 {0x0301A00C, MwChunk_ReadOnly}, {0x0301A00D, MwChunk_ReadOnly}, {0x0301A00E, MwChunk_ReadOnly},
                 {0x0301A00F, MwChunk_ReadOnly}, {0x0301A010, MwChunk_ReadOnly}, {0x0301A011, MwChunk_ReadOnly},
                 // Header chunks (GameCtnCollectorHeader.h).
                 {0x2E001000, MwChunk_HeaderOnly}, {0x2E001001, MwChunk_HeaderOnly},
                 {0x2E001002, MwChunk_HeaderOnly}, {0x2E001003, MwChunk_HeaderOnly},
                 {0x2E001004, MwChunk_HeaderOnly}, {0x2E001005, MwChunk_HeaderOnly},
                 {0x2E001006, MwChunk_HeaderOnly}, {0x2E001007, MwChunk_HeaderOnly},
                 {0x2E001008, MwChunk_HeaderOnly});

void CGameCtnCollector::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // The older ids differ in the class part only: 0x0301A009 has index 9, becomes 0x2E001009 and
    // runs that case. An index without a case reaches the base class under the newer id.
    if (MwClassId_GetClass(chunkId) == LegacyClassId)
        chunkId = ClassId | MwClassId_GetIndex(chunkId);
    switch (chunkId)
    {
        case 0x2E001000:
        case 0x2E001001:
        {
            archive->DoString(&PageName);
            CMwNod* nod = nullptr;
            archive->DoNodRef(nod);
            // The first form refers to a bitmap, whose image has the file; the second refers
            // directly to the nod that has it.
            TakeIconFidOf(nod, chunkId == 0x2E001000);
            // Only the file is kept, so the reference DoNodRef left in the local is dropped. This
            // has to follow TakeIconFidOf, which still reads the nod.
            MwNod_SetRef(nod, nullptr);
            break;
        }
        case 0x2E001002:
            Ident.Archive(archive);
            OnIdentArchived();
            break;
        case 0x2E001003:
        case 0x2E001004:
        case 0x2E001009:
        {
            // The three ids start alike and differ in what follows: 0x2E001003 nothing, 0x2E001004
            // a bool no field receives, 0x2E001009 CatalogExtraId.
            ArchivePageAndIcon(archive);
            if (chunkId == 0x2E001004)
            {
                u32 dropped = 0;
                archive->DoBool(&dropped);
            }
            if (chunkId == 0x2E001009)
                CatalogExtraId.Archive(archive);
            break;
        }
        case 0x2E001005:
        case 0x2E001007: ArchiveOldCatalog(archive, chunkId); break;
        case 0x2E001006:
        {
            u32 dropped = 0;
            // The value has to be read although nothing keeps it, so that the archive ends up
            // behind it.
            archive->DoNat32(&dropped);
            break;
        }
        case 0x2E001008:
        {
            // An item with an archetype takes its skin from it.
            CMwNod* skin = HasArchetype() ? nullptr : Skin;
            archive->DoNodRef(skin);
            if (archive->IsWriting)
                break; // the written skin is the item's own reference
            // A nod of another class casts to null, which clears Skin. With an archetype the
            // stored reference is read all the same, to get past it, and then dropped.
            if (!HasArchetype())
                SetSkin(MwNod_Cast<CPlugGameSkin>(skin));
            // Comes after SetSkin, which has to take its own reference before the local one goes.
            MwNod_SetRef(skin, nullptr);
            break;
        }
        case 0x2E00100A:
        {
            CMwId dropped;
            dropped.Archive(archive);
            break;
        }
        case 0x2E00100B: Ident.Archive(archive); break;
        case 0x2E00100C: archive->DoStringInt(&Name); break;
        case 0x2E00100D: archive->DoStringInt(&Description); break;
        case 0x2E00100E:
            archive->DoBool(&IconUseAutoRender);
            archive->DoNat32(&IconQuarterRotationY);
            break;
        case 0x2E00100F:
        case 0x2E001010: ArchiveDefaultSkin(archive, chunkId); break;
        case 0x2E001011: ArchiveCatalogFlags(archive, chunkId); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CGameCtnCollector::TakeIconFidOf(CMwNod* nod, bool throughBitmapImage)
{
    // A nod of another class, or a bitmap without an image, ends with IconFid null, so no earlier
    // icon file stays behind.
    if (throughBitmapImage)
    {
        CPlugBitmap* bitmap = MwNod_Cast<CPlugBitmap>(nod);
        nod = bitmap ? bitmap->Image.Get() : nullptr;
    }
    IconFid = nod ? nod->Fid : nullptr;
}

void CGameCtnCollector::ArchivePageAndIcon(CClassicArchive* archive)
{
    archive->DoString(&PageName);
    // Decides what is written: under FilterR an icon file goes out only if IconFidKept is set,
    // otherwise a false bool stands alone. On reading, the stored bool replaces this value, and
    // false leaves IconFid as it was.
    u32 hasIcon = IconFid != nullptr && (!archive->FilterR || IconFidKept);
    archive->DoBool(&hasIcon);
    if (hasIcon)
        archive->DoFid(&IconFid);
}

void CGameCtnCollector::ArchiveOldCatalog(CClassicArchive* archive, u32 chunkId)
{
    // Takes each value that has no field. 0x2E001007 holds IsInternal, a dropped bool, the
    // position and three dropped numbers; 0x2E001005 is the same without the dropped bool.
    u32 dropped = 0;
    archive->DoBool(&IsInternal);
    if (chunkId == 0x2E001007)
        archive->DoBool(&dropped);
    archive->DoNat32(&CatalogPosition);
    for (u32 i = 0; i < 3; i++)
        archive->DoNat32(&dropped);
}

void CGameCtnCollector::ArchiveDefaultSkin(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 2;
    if (chunkId == 0x2E001010)
    {
        if (!ArchiveChunkVersion(archive, chunkId, &version))
            return;
        // An item with an archetype takes its default skin from it.
        CSystemFid* fid = HasArchetype() ? nullptr : DefaultSkinFid;
        // The file precedes the part that depends on the version. Going through a local lets an
        // item with an archetype read past the field without changing DefaultSkinFid, and write
        // null for it.
        archive->DoFid(&fid);
        if (!archive->IsWriting && !HasArchetype())
            DefaultSkinFid = fid;
    }
    else
    {
        // 0x2E00100F has neither a version nor a file; counting it as version 1 leads it to the
        // form with the path alone.
        version = 1;
    }
    if (version >= 2)
    {
        if (!HasArchetype())
        {
            DefaultSkinFileRef.Archive(archive);
            return;
        }
        // Takes the place of the item's own reference: it absorbs the stored one on reading and
        // fills the field on writing, so the layout is the same with and without an archetype.
        PathNodRef none;
        none.Archive(archive);
        return;
    }
    // The older forms hold the path alone.
    CFastStringInt path;
    archive->DoStringInt(&path);
    // A nod held from before is dropped, or the new path would be paired with an old nod.
    DefaultSkinFileRef.SetNod(nullptr);
    DefaultSkinFileRef.Text.Set(path);
}

void CGameCtnCollector::ArchiveCatalogFlags(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoBool(&IsInternal);
    archive->DoBool(&IsAdvanced);
    archive->DoNat32(&CatalogPosition);
    // Version 0 ends after the position and leaves ProdState as it was.
    if (version >= 1)
    {
        // The stream has one byte for the state, so a u8 carries it; the four labelled states, 0
        // to 3, fit.
        u8 state = u8(ProdState);
        archive->DoNat8(&state);
        ProdState = state;
    }
}

// Header chunks: written only; the catalogue reads them into its own record.

u32 CGameCtnCollector::GetHeaderFlags() const
{
    // The code is 1 without an icon, 2 with one, and 3 with one when GetIconSize gives 128. It
    // goes by the presence of a source alone, without loading it, so BuildHeaderIcon can still
    // fail for an item marked 2 or 3.
    u32 iconCode = 1;
    if (IconFid || IconPixels)
        iconCode = GetIconSize() == 128 ? 3 : 2;
    return (IsInternal ? GameCtnCollectorDesc_Internal : 0) | (IsAdvanced ? GameCtnCollectorDesc_Advanced : 0) |
           (iconCode << GameCtnCollectorDesc_IconCodeShift);
}

bool CGameCtnCollector::BuildHeaderIcon(SCollectorIcon& icon)
{
    // Pixels in memory take precedence, and the file is loaded only when there are none. They are
    // copied, so that shrinking the icon below leaves IconPixels at its own size.
    if (IconPixels)
    {
        icon.Width = IconPixels->Width;
        icon.Height = IconPixels->Height;
        if (!icon.Pixels.Copy(IconPixels->Pixels))
            return false;
    }
    else
    {
        if (!IconFid)
            return false;
        CSystemArchiveNod loader;
        loader.Fid = IconFid;
        CMwNod* loaded = nullptr;
        if (!loader.LoadFromFidIfNeeded(&loaded))
            return false;
        // Holds the loaded nod until its pixels have been converted, and lets go of it on every
        // way out of the block.
        CMwNodRef held(loaded);
        CPlugFileImg* image = MwNod_Cast<CPlugFileImg>(loaded);
        if (!image || !image->LoadPixels() || !CollectorIcon_FromImage(*image, icon))
            return false;
    }
    // Runs after both branches, so either source is brought down to the size that GetHeaderFlags
    // also looks at.
    CollectorIcon_Shrink(icon, GetIconSize());
    return true;
}

void CGameCtnCollector::ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy)
{
    if (!archive->IsWriting)
        return;
    switch (*chunkId)
    {
        case 0x2E001003:
        {
            SGameCtnCollectorDesc desc;
            desc.Ident = Ident;
            desc.PageName.Set(PageName);
            desc.CatalogExtraId = CatalogExtraId;
            desc.Flags = GetHeaderFlags();
            // The header has 16 bits for the position where the body chunk has 32, so values from
            // 0 to 65535 come through whole.
            desc.CatalogPosition = u16(CatalogPosition);
            desc.Name.Set(Name);
            desc.ProdState = u8(ProdState);
            desc.Archive(archive);
            break;
        }
        case 0x2E001004:
        {
            SCollectorIcon icon;
            // An item without a usable icon writes nothing at all, not even a size.
            if (!BuildHeaderIcon(icon))
                break;
            archive->DoNat16(&icon.Width);
            archive->DoNat16(&icon.Height);
            // The size is written in any case, the pixels only when both edges are within the
            // limit and there are some. A reader has to apply the same limit before it expects
            // pixel data.
            if (icon.Width <= CollectorIcon_MaxHeaderEdge && icon.Height <= CollectorIcon_MaxHeaderEdge &&
                icon.Pixels.Count)
                archive->DoData(icon.Pixels.Items, icon.Pixels.Count);
            break;
        }
        case 0x2E001005:
            if (!Skin)
                break;
            *chunkId = 0x090F4000;
            // The id is passed by address, so the caller sees the entry change from 0x2E001005 to
            // the skin's own id, under which the skin writes its content. Without a skin the id
            // stays and nothing is written.
            Skin->ArchiveHeaderChunk(archive, chunkId, isHeavy);
            break;
        case 0x2E001006: archive->DoNat64(&HeaderValue64); break;
        case 0x2E001008:
        {
            // Without a default skin file the chunk stays empty, the leading byte included.
            if (!DefaultSkinFid)
                break;
            u8 zero = 0;
            archive->DoNat8(&zero);
            GameCtnCollectorHeader_ArchiveSkinFid(archive, &DefaultSkinFid);
            break;
        }
        default: break;
    }
}

void CGameCtnCollector::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    CSystemDataRoots* roots = CSystemDataRoots_GetActive();
    // An id that was loaded is kept. Deriving one needs both a file and active data roots, since
    // it is built from where the file lies below a root.
    if (Ident.Id.IsUnassigned() && Fid && roots)
    {
        CFastStringInt relative;
        // Stops at the first root that knows the file, so slot 22 wins over 25. If relative is
        // still empty afterwards, the identity stays unassigned.
        for (s32 slot : NameRootSlots)
            if (roots->GetKindOfFid(Fid, relative, slot) != SystemDataRoot_NoKind)
                break;
        if (relative.GetLength())
        {
            Ident.Id.SetFromStringInt(relative);
            if (Ident.Collection.IsUnassigned())
            {
                // Works on a copy, as the id uses the whole relative path and the collection only
                // its first folder. For Alpine\Tree.gbx the first component, freed of its
                // separator, gives Alpine as the collection name to look up. If no component can
                // be split off, the whole path is used.
                CFastStringInt rest(relative.GetView());
                CFastStringInt first;
                if (!SystemPath_PopFirstComponent(rest, first))
                    first.Set(relative);
                SystemPath_TrimTrailingSeparators(first);
                CFastString name;
                name.AppendStringInt(first);
                Ident.Collection = *GameCollection_FindByName(name);
            }
        }
    }
    // Has to follow the step above, because the name falls back on an id that may only just have
    // been derived. An empty name and the placeholder are treated alike.
    if (Name.GetLength() == 0 || IsTranslatedUnnamed(Name))
    {
        const CFastString idText = Ident.Id.GetText();
        Name.SetUtf8(idText.GetText(), idText.GetLength());
    }
}

void CGameCtnCollector::SetSkin(CPlugGameSkin* skin)
{
    MwNod_SetRef(Skin, skin);
}

void CGameCtnCollector::SetIconPixels(SCollectorIcon* icon)
{
    // The object takes over the icon passed in and deletes the one it held, so the caller must not
    // delete it afterwards; null just clears. Setting the same icon again has to return here, or
    // it would be deleted and then kept.
    if (icon == IconPixels)
        return;
    delete IconPixels;
    IconPixels = icon;
}

// Members

namespace {

enum ECollectorMember : u32
{
    // Entry numbers from the member table at the end of the file; the two have to stay in step.
    Member_CollectionId = 0x00,
    Member_IconFid = 0x0A,
    Member_InterfaceNumber = 0x0D,
    Member_Icon = 0x0E,
};

constexpr const char* ProdStateLabels[] = {"Aborted", "Halvern", "DevBuild", "Release"};
constexpr SMwEnumRecord ProdStateEnum = {"EProdState", 4, ProdStateLabels};
// Has no labels of its own: the value is an index into the collection table.
constexpr SMwEnumRecord CollectionEnum = {"CollectionId", 0, nullptr};

u32 CollectorMemberAt(const CMwParamPath* path)
{
    const CMwMemberInfo* member = path->PeekMember();
    for (u32 index : {Member_CollectionId, Member_IconFid, Member_InterfaceNumber, Member_Icon})
        if (MwMember_Is(member, CGameCtnCollector::ClassInfo, index))
            return index;
    // Matches no case in GetParam or SetParam, so every other member goes to the base class.
    return 0xFFFFFFFFu;
}

} // namespace

u32 CGameCtnCollector::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    switch (CollectorMemberAt(path))
    {
        case Member_CollectionId:
            path->PopMember();
            // Ident stores an id while the member is a number, so the id is turned into its table
            // index here and SetParam turns an index back into an id.
            out->SetScratch<u32>(u32(GameCollection_GetIndex(&Ident.Collection)));
            return MwParam_Ok;
        case Member_IconFid:
            // The field is a file id, not the image nod the member names: a
            // path may not go on into it.
            path->PopMember();
            out->Value = IconFid;
            return path->HasMore() ? MwParam_BadPath : MwParam_Ok;
        case Member_InterfaceNumber:
            // The optional interface-icon record is never made here.
            path->PopMember();
            out->SetScratch<u32>(0);
            return MwParam_Ok;
        case Member_Icon:
            path->PopMember();
            // The member always reads as null, so a path that tries to go on into it is refused.
            out->Value = nullptr;
            return path->HasMore() ? MwParam_BadPath : MwParam_Ok;
        default: return Super::GetParam(path, out);
    }
}

u32 CGameCtnCollector::SetParam(CMwParamPath* path, const void* value)
{
    switch (CollectorMemberAt(path))
    {
        case Member_CollectionId:
        {
            // Value and range are checked before PopMember, so a refused set leaves both the path
            // and the collection as they were. An index equal to GameCollection_Count is already
            // out of range.
            if (!value)
                return MwParam_BadPath;
            const u32 index = *static_cast<const u32*>(value);
            // An index beyond the table names no collection.
            if (index >= GameCollection_Count)
                return MwParam_BadPath;
            path->PopMember();
            Ident.Collection = *GameCollection_GetIdPtr(index);
            return MwParam_Ok;
        }
        case Member_IconFid:
        {
            // The member is popped first, so that HasMore tells whether the path goes deeper than
            // the icon itself.
            path->PopMember();
            if (path->HasMore())
                return MwParam_BadPath;
            // The value is a nod, but only its file is kept; a null value or a nod without a file
            // clears the icon.
            const CMwNod* nod = static_cast<const CMwNod*>(value);
            IconFid = nod ? nod->Fid : nullptr;
            return MwParam_Ok;
        }
        // The set succeeds and the value is ignored, in keeping with GetParam, which answers 0.
        case Member_InterfaceNumber: path->PopMember(); return MwParam_Ok;
        default: return Super::SetParam(path, value);
    }
}

// NameE and Name are two entries over one field, the first writable and the second read only.
// CollectionId, InterfaceNumber and Icon name no field here, so the cases in GetParam have to
// answer for them.
MW_BEGIN_MEMBERS(CGameCtnCollector)
    MwMember_Enum(0x00, 0, "CollectionId", MwMemberFlag_ClassGet | MwMemberFlag_ClassSet, CollectionEnum),
    MW_MEMBER(0x01, MwId, "Author", Ident.Author, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x02, StringInt, "NameE", Name, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x03, StringInt, "Name", Name, MwMemberFlags_ReadOnly),
    MW_MEMBER(0x04, StringInt, "Description", Description, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x05, Bool, "IsInternal", IsInternal, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x06, Bool, "IsAdvanced", IsAdvanced, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x07, String, "PageName", PageName, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x08, Natural, "CatalogPosition", CatalogPosition, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(0x09, "ProdState", ProdState, MwMemberFlags_ReadWrite, ProdStateEnum),
    MW_MEMBER_NOD(0x0A, "IconFid", IconFid, MwMemberFlag_Read | MwMemberFlag_ClassGet | MwMemberFlag_ClassSet, CPlugFileImg),
    MW_MEMBER(0x0B, Bool, "IconUseAutoRender", IconUseAutoRender, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x0C, Natural, "IconQuarterRotationY", IconQuarterRotationY, MwMemberFlags_ReadWrite),
    MW_MEMBER_VIRTUAL(0x0D, Natural, "InterfaceNumber", MwMemberFlags_ClassReadWrite),
    MwMember_Nod(0x0E, 0, "Icon", MwMemberFlags_ClassReadOnly, &CPlugBitmap::ClassInfo, false),
MW_END_MEMBERS(CGameCtnCollector);
