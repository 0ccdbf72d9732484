/*
 * Loads and saves a character's physical material, reading an older unversioned chunk as well as
 * the current versioned one, and compares two materials by value. The two angles are stored in
 * degrees and their cosines are derived, so the cosines are recomputed on construction and after
 * each load.
 */
#include "PlugCharPhyMaterial.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugGameplayArchive.h"

#include <cmath>

CPlugCharPhyMaterial::CPlugCharPhyMaterial()
{
    // Gives a material that is never loaded cosines that match its starting angles.
    ComputeCosines();
}

CPlugCharPhyMaterial::~CPlugCharPhyMaterial() = default;

// Files written before the class moved carry 0x0A024000; the chunk loop reads
// them as the current chunks.
MW_DEFINE_CLASS(CPlugCharPhyMaterial, PlugClassId_CharPhyMaterial, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugCharPhyMaterial,
    {0x090CA000, MwChunk_ReadOnly},
    {0x090CA001, MwChunk_ReadWrite});

namespace
{

f32 CosineOfDegrees(f32 degrees)
{
    // The product in single precision, the cosine in double.
    const f32 radians = degrees * 3.1415927f / 180.0f;
    // For 60 degrees the radians are about 1.0472 and the result about 0.5.
    return f32(std::cos(double(radians)));
}

} // namespace

void CPlugCharPhyMaterial::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId == 0x090CA000)
    {
        archive->DoNat8(&MaterialIndex);
        PlugGameplay_DoDroppedRef(archive);
        PlugGameplay_DoDroppedRef(archive);
        archive->DoReal(&Real4);
        archive->DoBool(&Bool1);
        archive->DoBool(&Bool2);
        archive->DoBool(&Bool3);
        // The old layout has an extra flag between Bool3 and Bool4; it must be consumed, or Bool4
        // would take its value.
        u32 dropped = 0;
        archive->DoBool(&dropped);
        archive->DoBool(&Bool4);
        return;
    }
    if (chunkId != 0x090CA001)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 11;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNat8(&MaterialIndex);
    // Versions 0 to 2 still carry the two references here, and skipping them keeps the stream
    // aligned.
    if (version < 3)
    {
        PlugGameplay_DoDroppedRef(archive);
        PlugGameplay_DoDroppedRef(archive);
    }
    archive->DoReal(&Real4);
    for (u32* flag : {&Bool1, &Bool2, &Bool3, &Bool4})
        archive->DoBool(flag);
    // From here each version appends to the end, so the order is fixed. A version 2 chunk stops
    // after Angle1, and the later fields keep the values they had.
    if (version >= 1)
        archive->DoReal(&Angle1);
    if (version >= 3)
        archive->DoReal(&Real1);
    if (version >= 4)
        archive->DoReal(&Angle2);
    if (version >= 5)
        archive->DoBool(&Bool5);
    if (version >= 6)
        archive->DoReal(&Real6);
    if (version >= 7)
    {
        archive->DoReal(&Real2);
        archive->DoReal(&Real3);
    }
    if (version >= 8)
        archive->DoBool(&Bool6);
    if (version >= 9)
        archive->DoReal(&Real5);
    if (version >= 10)
        archive->DoReal(&Real7);
    if (version >= 11)
        archive->DoReal(&Real8);
}

void CPlugCharPhyMaterial::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    // The chunks may have changed the angles, so the cosines from the constructor can be stale.
    ComputeCosines();
}

void CPlugCharPhyMaterial::ComputeCosines()
{
    Angle1Cos = CosineOfDegrees(Angle1);
    Angle2Cos = CosineOfDegrees(Angle2);
}

bool CPlugCharPhyMaterial::SameValuesAs(const CPlugCharPhyMaterial& other) const
{
    const f32 mine[] = {Real1, Real2, Real3, Real4, Real5, Angle1, Angle2, Real6, Real7};
    const f32 theirs[] = {other.Real1, other.Real2, other.Real3, other.Real4, other.Real5,
                          other.Angle1, other.Angle2, other.Real6, other.Real7};
    // The comparison is exact, with no tolerance, and a NaN on either side makes the materials
    // differ.
    for (u32 i = 0; i < std::size(mine); i++)
        if (!(mine[i] == theirs[i]))
            return false;
    return Bool1 == other.Bool1 && Bool2 == other.Bool2 && Bool3 == other.Bool3 && Bool4 == other.Bool4 &&
           Bool5 == other.Bool5 && Bool6 == other.Bool6 && Word1 == other.Word1;
}

MW_DEFINE_NO_MEMBERS(CPlugCharPhyMaterial);
