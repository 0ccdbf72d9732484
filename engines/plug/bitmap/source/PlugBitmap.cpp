#include "PlugBitmap.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugBitmapAtlas.h"
#include "PlugFileImg.h"
#include "PlugModelArchive.h"
#include "PlugSpriteParam.h"

namespace
{

constexpr u32 ImageMember = 0;

// The video image class: its frames are no pixels held by the image.
constexpr u32 ClassId_FileVideo = 0x09060000u;

const CPlugFileImg* ImageOf(const CPlugBitmap* bitmap)
{
    CMwNod* image = bitmap ? bitmap->Image.Get() : nullptr;
    return image && image->IsA(PlugClassId_FileImg) ? static_cast<const CPlugFileImg*>(image) : nullptr;
}

bool IsTexAddress(u32 mode)
{
    return mode <= PlugTexAddress_BorderSM3;
}

} // namespace

CPlugBitmap::CPlugBitmap()
{
}

CPlugBitmap::~CPlugBitmap()
{
}

MW_DEFINE_CLASS(CPlugBitmap, PlugClassId_Bitmap, MwClass_Creatable);

// Skippable, so that a file from a later version still loads, addressed as
// it was made.
MW_DEFINE_CHUNKS(CPlugBitmap, {0x09011000, MwChunk_SkippableReadWrite}, {0x09011001, MwChunk_SkippableReadWrite});

void CPlugBitmap::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId == 0x09011001)
        return ArchiveSpriteParts(archive);
    if (chunkId != 0x09011000)
        return Super::ArchiveChunk(archive, chunkId);
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    CMwNod* image = Image.Get();
    if (archive->IsWriting)
        archive->DoNodRef(image);
    else
    {
        image = nullptr;
        archive->DoNodRef(image);
        // Only an image file can be the bitmap's image; anything else is let go.
        SetImage(image && image->IsA(PlugClassId_FileImg) ? image : nullptr);
        MwNod_SetRef(image, nullptr);
    }
    u32 modes[3] = {TexAddressU, TexAddressV, TexAddressW};
    for (u32& mode : modes)
        archive->DoNat32(&mode);
    if (archive->IsWriting)
        return;
    if (!IsTexAddress(modes[0]) || !IsTexAddress(modes[1]) || !IsTexAddress(modes[2]))
    {
        ClassicLog_LogLinef("[Plug] CPlugBitmap: bad texture addressing in file (%u, %u, %u)", modes[0], modes[1],
                            modes[2]);
        ClassicArchive_OnReadFailure();
        return;
    }
    SetTexAddress(modes[0], modes[1], modes[2]);
}

namespace
{

// One counted reference of the stored form: a read nod of another class is
// let go, so that the readers of the field can trust its class.
void ArchiveClassRef(CClassicArchive* archive, CMwNodRef& ref, u32 classId)
{
    CMwNod* nod = ref.Get();
    if (archive->IsWriting)
        return archive->DoNodRef(nod);
    nod = nullptr;
    archive->DoNodRef(nod);
    ref.Set(nod && nod->IsA(classId) ? nod : nullptr);
    MwNod_SetRef(nod, nullptr);
}

} // namespace

void CPlugBitmap::ArchiveSpriteParts(CClassicArchive* archive)
{
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, 0x09011001, &version))
        return;
    ArchiveClassRef(archive, Atlas, PlugClassId_BitmapAtlas);
    ArchiveClassRef(archive, SpriteParam, PlugClassId_SpriteParam);
}

void CPlugBitmap::SetImage(CMwNod* image)
{
    Image.Set(image);
    ImageFid = image ? image->Fid : nullptr;
}

bool CPlugBitmap::ReGenerate()
{
    CMwNod* image = Image.Get();
    if (!image || !image->IsA(PlugClassId_FileImg))
        return false;
    if (image->IsA(ClassId_FileVideo))
        return true;
    return static_cast<CPlugFileImg*>(image)->LoadPixels();
}

u32 CPlugBitmap::GetMipCount() const
{
    const CPlugFileImg* image = ImageOf(this);
    return image ? image->GetMipCount() : 0;
}

u32 CPlugBitmap::GetImageFormatWord() const
{
    const CPlugFileImg* image = ImageOf(this);
    return image ? image->GetFormatWord() : 0;
}

u32 PlugBitmap_ReadPixel(const CPlugBitmap* bitmap, u32 x, u32 y, u32 mip)
{
    const CPlugFileImg* image = ImageOf(bitmap);
    return image ? image->ReadPixel(x, y, mip) : 0;
}

// The image is set through the class, so that the image's file follows it.
u32 CPlugBitmap::SetParam(CMwParamPath* path, const void* value)
{
    if (PlugModel_MemberIndex(path->PeekMember(), ClassInfo) != ImageMember)
        return Super::SetParam(path, value);
    path->PopMember();
    // A longer path goes on into the image held.
    if (path->HasMore())
        return Image.Get() ? CMwNod_SetParamByPath(Image.Get(), path, value) : MwParam_BadPath;
    CMwNod* image = static_cast<CMwNod*>(const_cast<void*>(value));
    SetImage(image && image->IsA(PlugClassId_FileImg) ? image : nullptr);
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CPlugBitmap)
    MW_MEMBER_NODREF(0, "Image", Image, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CPlugFileImg),
MW_END_MEMBERS(CPlugBitmap);
