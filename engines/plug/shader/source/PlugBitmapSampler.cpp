/*
 * Stores how a bitmap is sampled and packs the small settings into one word of its chunk. Each
 * setter that accepts its value also marks the owning shader dirty through MarkOwnerDirty, while
 * archiving and CopySamplerFrom leave that to their callers.
 */
#include "PlugBitmapSampler.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugBitmap.h"
#include "PlugShader.h"

CPlugBitmapSampler::CPlugBitmapSampler()
{
}

CPlugBitmapSampler::~CPlugBitmapSampler()
{
}

MW_DEFINE_CLASS(CPlugBitmapSampler, PlugClassId_BitmapSampler, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugBitmapSampler,
    {0x09046000, MwChunk_ReadWrite});

void CPlugBitmapSampler::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09046000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNodRef(Bitmap.Nod);
    // Reading fills the reference without passing through SetBitmap, so the class is checked here;
    // GetBitmap casts without a check of its own.
    if (!archive->IsWriting && Bitmap.Get() && !Bitmap.Get()->IsA(PlugClassId_Bitmap))
        Bitmap.Set(nullptr);
    // Filtering 3 with U address 1 and everything else 0 packs to 3 + 8 = 11.
    u32 packed = u32(WantedFiltering) | u32(TexAddress[0]) << 3 | u32(TexAddress[1]) << 6 |
                 u32(TexAddress[2]) << 9 | (Flags & 1u) << 12;
    archive->DoNat32(&packed);
    archive->DoReal(&MipMapLodBias);
    archive->DoNat32(&RegisterWord);
    if (archive->IsWriting)
        return;
    WantedFiltering = u8(packed & 7);
    // The shifts are 3, 6 and 9 for U, V and W, matching the packing above.
    for (u32 i = 0; i < 3; i++)
        TexAddress[i] = u8((packed >> (3 + 3 * i)) & 7);
    Flags = (packed >> 12) & 1u;
}

CPlugBitmap* CPlugBitmapSampler::GetBitmap() const
{
    return static_cast<CPlugBitmap*>(Bitmap.Get());
}

void CPlugBitmapSampler::SetBitmap(CMwNod* bitmap)
{
    // A refused nod leaves the old bitmap in place and the owner unmarked.
    if (bitmap && !bitmap->IsA(PlugClassId_Bitmap))
        return;
    Bitmap.Set(bitmap);
    MarkOwnerDirty();
}

void CPlugBitmapSampler::SetWantedFiltering(u32 filtering)
{
    // Three bits are all the chunk stores, so a larger value wraps: 9 becomes 1.
    WantedFiltering = u8(filtering & 7);
    MarkOwnerDirty();
}

void CPlugBitmapSampler::SetTexAddress(u32 u, u32 v, u32 w, u32)
{
    TexAddress[0] = u8(u & 7);
    TexAddress[1] = u8(v & 7);
    TexAddress[2] = u8(w & 7);
    MarkOwnerDirty();
}

void CPlugBitmapSampler::SetMipMapLodBias(f32 bias)
{
    MipMapLodBias = bias;
    MarkOwnerDirty();
}

void CPlugBitmapSampler::SetFlagBit0(bool on)
{
    Flags = on ? Flags | 1u : Flags & ~1u;
    MarkOwnerDirty();
}

void CPlugBitmapSampler::SetRegisterWord(u32 word)
{
    RegisterWord = word;
    MarkOwnerDirty();
}

// Owner is left alone and not marked dirty, so that a derived copy can finish its own fields first
// and mark once.
void CPlugBitmapSampler::CopySamplerFrom(const CPlugBitmapSampler& other)
{
    Bitmap.Set(other.Bitmap.Get());
    WantedFiltering = other.WantedFiltering;
    for (u32 i = 0; i < 3; i++)
        TexAddress[i] = other.TexAddress[i];
    Flags = other.Flags;
    MipMapLodBias = other.MipMapLodBias;
    RegisterWord = other.RegisterWord;
}

// A sampler without an owner has nobody to tell, so its setters work on it alone.
void CPlugBitmapSampler::MarkOwnerDirty()
{
    if (Owner)
        Owner->SetDirty(true, true);
}

MW_DEFINE_NO_MEMBERS(CPlugBitmapSampler);
