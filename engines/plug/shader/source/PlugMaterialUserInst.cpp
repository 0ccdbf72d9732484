/*
 * Saves, loads and compares a material instance: its ids, base texture, constants, UV animations,
 * visible ids and textures. One chunk holds them all, and its version says how far the data goes.
 * The lists live in fixed arrays, so a count read from an archive must fit the room before an
 * entry is touched. Texture names are checked as they are read, and constants get their place in
 * the shared value array computed rather than stored.
 */
#include "PlugMaterialUserInst.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "Plug.h"
#include "PlugShared.h"
#include "ClassicLog.h"

namespace
{

// The version a save starts from; a new field needs a higher one and a matching test in
// ArchiveChunk, or older data would be read out of step.
constexpr u32 ChunkVersion = 6;

// A count written as the current count, or read within the list's room; false
// when nothing more of the chunk may be read.
bool ArchiveCount(CClassicArchive* archive, u32* count, u32 minItemBytes, u32 capacity, const char* what)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(*count);
        return true;
    }
    // Reading bounds the count by the array's capacity, since the callers index their fixed arrays
    // up to it without another check.
    return PlugArchive_ReadFixedCount(archive, count, minItemBytes, capacity, what);
}

// Texture names become file names below the data folders: one that could
// reach elsewhere is dropped, with a message.
void KeepPlainName(CFastStringInt& name, const char* what)
{
    const char* why = PlugName_WhyNotPlainFileName(name);
    if (!why)
        return;
    CFastString utf8, message;
    name.GetUtf8(utf8);
    PlugName_FormatRefusedName(message, what, utf8.GetText(), why);
    ClassicLog_LogLinef("[Plug] %s; it is dropped.", message.GetText());
    // The name becomes empty and the rest of the chunk is still read, so one refused name does not
    // cost the whole material.
    name = CFastStringInt();
}

bool SameConstant(const SPlugUserInstConstant& a, const SPlugUserInstConstant& b)
{
    // FirstValue takes part, so equal constants laid out at different places in Values do not
    // match.
    return a.Name == b.Name && a.Type == b.Type && a.ValueCount == b.ValueCount && a.FirstValue == b.FirstValue;
}

} // namespace

void PlugUvAnim_Clear(SPlugUvAnim& anim)
{
    anim = SPlugUvAnim();
}

CPlugMaterialUserInst::CPlugMaterialUserInst()
{
}

CPlugMaterialUserInst::~CPlugMaterialUserInst()
{
}

MW_DEFINE_CLASS(CPlugMaterialUserInst, PlugClassId_MaterialUserInst, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugMaterialUserInst, {0x090FD000, MwChunk_ReadWrite});

void CPlugMaterialUserInst::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090FD000u)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = ChunkVersion;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    Name.Archive(archive);
    Model.Archive(archive);
    archive->DoStringInt(&BaseTexture);
    // Checked on reading only; a save writes the name as it stands.
    if (!archive->IsWriting)
        KeepPlainName(BaseTexture, "base texture");
    archive->DoNat8(&PhysicsId);
    // Each test admits what its version added. Version 3, for example, gives the link, constants
    // and UV animations, and leaves the visible ids and textures as they were.
    if (version >= 1)
        Link.Archive(archive);
    // A refused list stops the chunk: what follows it cannot be found.
    if (version >= 2 && !ArchiveConstants(archive))
        return;
    if (version >= 3 && !ArchiveUvAnims(archive, version))
        return;
    if (version >= 4 && !ArchiveVisibleIds(archive))
        return;
    // Nothing follows the textures in the chunk, so a refused count needs no early return here.
    if (version >= 6)
        ArchiveTextures(archive);
}

bool CPlugMaterialUserInst::ArchiveConstants(CClassicArchive* archive)
{
    if (!ArchiveCount(archive, &ConstantCount, 12, PlugMaterialUserInst_MaxConstants, "material constants"))
        return false;
    // The running sum places each constant's values behind those of the one before: value counts
    // 4, 1 and 3 give FirstValue 0, 4 and 5.
    u32 first = 0;
    for (u32 i = 0; i < ConstantCount; i++)
    {
        SPlugUserInstConstant& constant = Constants[i];
        constant.Name.Archive(archive);
        constant.Type.Archive(archive);
        archive->DoNat32(&constant.ValueCount);
        if (!archive->IsWriting)
            constant.FirstValue = first;
        first += constant.ValueCount;
    }
    // The values of all constants follow as one array, after the entries that divide it up.
    Values.Archive(archive);
    return true;
}

bool CPlugMaterialUserInst::ArchiveUvAnims(CClassicArchive* archive, u32 version)
{
    if (!ArchiveCount(archive, &UvAnimCount, 20, PlugMaterialUserInst_MaxUvAnims, "UV animations"))
        return false;
    for (u32 i = 0; i < UvAnimCount; i++)
    {
        SPlugUvAnim& anim = UvAnims[i];
        // Cleared first so that data older than version 5, which has no InputVal, leaves the
        // default there and not a value from an earlier load.
        if (!archive->IsWriting)
            PlugUvAnim_Clear(anim);
        anim.Layer.Archive(archive);
        anim.Type.Archive(archive);
        archive->DoReal(&anim.Period);
        archive->DoData(anim.Params.Bytes, sizeof(anim.Params.Bytes));
        if (version >= 5)
            anim.InputVal.Archive(archive);
    }
    return true;
}

bool CPlugMaterialUserInst::ArchiveVisibleIds(CClassicArchive* archive)
{
    // A refused count ends the chunk in the caller, so the textures after it are not read either.
    if (!ArchiveCount(archive, &VisibleIdCount, 4, PlugMaterialUserInst_MaxVisibleIds, "visible ids"))
        return false;
    for (u32 i = 0; i < VisibleIdCount; i++)
        VisibleIds[i].Archive(archive);
    return true;
}

bool CPlugMaterialUserInst::ArchiveTextures(CClassicArchive* archive)
{
    if (!ArchiveCount(archive, &TextureCount, 8, PlugMaterialUserInst_MaxTextures, "material textures"))
        return false;
    for (u32 i = 0; i < TextureCount; i++)
    {
        archive->DoNat32(&Textures[i].Layer);
        archive->DoStringInt(&Textures[i].Name);
        // Each layer's name passes the same check as the base texture; a dropped one keeps its
        // entry and its Layer, so the count and the order of the others hold.
        if (!archive->IsWriting)
            KeepPlainName(Textures[i].Name, "texture");
    }
    return true;
}

bool CPlugMaterialUserInst::IsSameAs(const CPlugMaterialUserInst* a, const CPlugMaterialUserInst* b,
                                     bool ignorePhysicsId)
{
    // Both pointers are used without a test, so neither may be null.
    if (a->Name != b->Name || a->Model != b->Model || a->Link != b->Link)
        return false;
    if (a->BaseTexture.Compare(b->BaseTexture) != 0)
        return false;
    // Equal counts come first because the loops below index both sides by the counts of a.
    if (a->ConstantCount != b->ConstantCount || a->Values.Count != b->Values.Count)
        return false;
    for (u32 i = 0; i < a->ConstantCount; i++)
        if (!SameConstant(a->Constants[i], b->Constants[i]))
            return false;
    for (u32 i = 0; i < a->Values.Count; i++)
        if (a->Values.Items[i] != b->Values.Items[i])
            return false;
    if (a->TextureCount != b->TextureCount)
        return false;
    // Entries are compared place by place, so the same textures in another order differ. Case in
    // their names does not matter: "Stone" matches "stone".
    for (u32 i = 0; i < a->TextureCount; i++)
        if (a->Textures[i].Layer != b->Textures[i].Layer ||
            a->Textures[i].Name.CompareNoCase(b->Textures[i].Name) != 0)
            return false;
    // PhysicsId is the one field the caller can leave out, for instance to match materials that
    // differ in nothing else compared here.
    return ignorePhysicsId || a->PhysicsId == b->PhysicsId;
}

MW_BEGIN_MEMBERS(CPlugMaterialUserInst)
    MW_MEMBER(0, MwId, "Name", Name, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, MwId, "Model", Model, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, StringInt, "BaseTexture", BaseTexture, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, MwId, "Link", Link, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugMaterialUserInst);
