/*
 * Holds a shader layer's coordinate settings on top of the sampler it derives from, and stores
 * them in one packed word. The setters for the name, coordinates and transforms write their field
 * and then mark the owning shader dirty. Archiving writes the fields directly and marks nothing.
 */
#include "PlugBitmapAddress.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugShader.h"

#include <algorithm>
#include <cstring>

namespace
{

// The classes of the coordinate kinds by kind number; kinds beyond the table
// are generated from the position.
constexpr u8 CoordClasses[] = {
    0,                            // 0: the vertices' texcoords
    1, 1,                         // 1-2: object and camera position
    2, 3, 2, 3,                   // 3-6: normals and reflections, object and camera space
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 7-16: planar and world projections
    4, 4, 4, 4,                   // 17-20: projected maps (projector, shadows)
};

constexpr f32 Identity2D[6] = {1, 0, 0, 1, 0, 0};
constexpr f32 Identity4x4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Keeps the index within what five signed bits can store, so that a saved layer reads back the
// same: 20 becomes 15.
s8 ClampTexCoord(s32 index)
{
    return s8(std::clamp<s32>(index, -16, 15));
}

} // namespace

// Kind 19 gives class 4; kind 21, the first past the table, gives 1.
u32 PlugBitmapAddress_CoordClass(u32 kind)
{
    return kind < sizeof(CoordClasses) ? CoordClasses[kind] : 1;
}

CPlugBitmapAddress::CPlugBitmapAddress()
{
}

CPlugBitmapAddress::~CPlugBitmapAddress()
{
}

MW_DEFINE_CLASS(CPlugBitmapAddress, PlugClassId_BitmapAddress, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugBitmapAddress,
    {0x09047000, MwChunk_ReadWrite});

void CPlugBitmapAddress::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09047000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    Name.Archive(archive);
    // Packed before the direction is known; reading overwrites the word. An automatic name, kind
    // 4, flag set and index -1 give 1 + 8 + 512 + 31744 = 32265.
    u32 packed = (AutoName ? 1u : 0u) | u32(CoordKind) << 1 | (CoordFlag ? 1u : 0u) << 9 |
                 (u32(TexCoordIndex) & 0x1Fu) << 10;
    archive->DoNat32(&packed);
    if (archive->IsWriting)
        return;
    AutoName = (packed & 1u) != 0;
    // The cast to eight bits drops the flag and index bits above the kind.
    CoordKind = u8(packed >> 1);
    CoordFlag = ((packed >> 9) & 1u) != 0;
    const u32 field = (packed >> 10) & 0x1Fu;
    // Restores the sign from bit 4 of the field: 31 becomes -1, while 15 stays 15.
    TexCoordIndex = s8(field & 0x10u ? s32(field) - 32 : s32(field));
}

void CPlugBitmapAddress::Init(CPlugShader* shader, CMwNod* bitmap, s32 texCoordIndex)
{
    // The owner is bound first so that SetBitmap marks the new shader dirty, not the previous one.
    Bind(shader);
    SetBitmap(bitmap);
    TexCoordIndex = ClampTexCoord(texCoordIndex);
}

void CPlugBitmapAddress::CopyFrom(const CPlugBitmapAddress& other)
{
    // Without this check a self-copy would free its own transforms below before copying them.
    if (&other == this)
        return;
    CopySamplerFrom(other);
    Name = other.Name;
    AutoName = other.AutoName;
    CoordKind = other.CoordKind;
    CoordFlag = other.CoordFlag;
    TexCoordIndex = other.TexCoordIndex;
    TcTransform2D.reset();
    Transform4x4.reset();
    if (other.TcTransform2D)
    {
        TcTransform2D.reset(new f32[6]);
        std::memcpy(TcTransform2D.get(), other.TcTransform2D.get(), sizeof(Identity2D));
    }
    if (other.Transform4x4)
    {
        Transform4x4.reset(new f32[16]);
        std::memcpy(Transform4x4.get(), other.Transform4x4.get(), sizeof(Identity4x4));
    }
    // CopySamplerFrom marks nothing itself, so this one call covers the whole copy.
    MarkOwnerDirty();
}

void CPlugBitmapAddress::SetName(const CMwId& name)
{
    Name = name;
    MarkOwnerDirty();
}

void CPlugBitmapAddress::SetCoordKind(u8 kind, bool flag)
{
    CoordKind = kind;
    CoordFlag = flag;
    // Going back to kind 0 leaves the index as it stands.
    if (PlugBitmapAddress_CoordClass(kind) != 0)
        TexCoordIndex = -1;
    MarkOwnerDirty();
}

void CPlugBitmapAddress::SetTexCoordIndex(s32 index, u32)
{
    TexCoordIndex = ClampTexCoord(index);
    MarkOwnerDirty();
}

// Enabling again keeps existing matrices and the values animated into them. Disabling frees both,
// so pointers got from the transform getters must not be used afterwards.
void CPlugBitmapAddress::SetTcTransformKind(bool enable, bool)
{
    if (!enable)
    {
        TcTransform2D.reset();
        Transform4x4.reset();
    }
    else
    {
        if (!TcTransform2D)
        {
            TcTransform2D.reset(new f32[6]);
            std::memcpy(TcTransform2D.get(), Identity2D, sizeof(Identity2D));
        }
        if (!Transform4x4)
        {
            Transform4x4.reset(new f32[16]);
            std::memcpy(Transform4x4.get(), Identity4x4, sizeof(Identity4x4));
        }
    }
    MarkOwnerDirty();
}

MW_DEFINE_NO_MEMBERS(CPlugBitmapAddress);
