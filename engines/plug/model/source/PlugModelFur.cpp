/*
 * Loads, saves and exposes the parameters of a fur, and guards what its map slots may hold.
 * ArchiveChunk runs the same statements for reading and for writing, one case per chunk id, and
 * works on conversions and dropped values through locals. The member table ties names and indices
 * to fields, while SetParam steps in for the map members and leaves the others to the base class.
 * Both paths fill the same counted references, Material and Maps, which the destructor gives back.
 * Table order, the PlugFurMap values and the order of Maps have to agree, since SetParam turns a
 * member index into a slot by subtraction.
 */
#include "PlugModelFur.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugBitmap.h"
#include "PlugFileImg.h"
#include "PlugMaterial.h"
#include "PlugModelArchive.h"

namespace
{

// Table index of DiffuseMap, the first of the map rows. Member 4 gives Maps[0] and member 11 gives
// Maps[7], so a row added before the maps shifts this number too.
constexpr u32 FirstMapMember = 4;
// Writes of the maps go through SetParam, which holds them to bitmaps.
constexpr u32 MapFlags = MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet;

} // namespace

CPlugModelFur::CPlugModelFur()
{
}

CPlugModelFur::~CPlugModelFur()
{
    // Material and Maps are plain pointers that hold a count, so nothing releases them by itself.
    // Setting each to null gives its reference back.
    MwNod_SetRef(Material, nullptr);
    for (CMwNod*& map : Maps)
        MwNod_SetRef(map, nullptr);
}

MW_DEFINE_CLASS(CPlugModelFur, PlugClassId_ModelFur, MwClass_Creatable, "ModelFur.Hvk");

// A chunk id needs both a row here and a case in ArchiveChunk. The last one is marked read-only:
// its case keeps nothing of what it reads.
MW_DEFINE_CHUNKS(CPlugModelFur,
    {0x0909D000, MwChunk_ReadWrite},
    {0x0909D001, MwChunk_ReadWrite},
    {0x0909D002, MwChunk_ReadWrite},
    {0x0909D003, MwChunk_ReadWrite},
    {0x0909D004, MwChunk_ReadOnly});

void CPlugModelFur::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0909D000:
        {
            // The four leading values are no longer used: written as 0. The
            // bend angle is stored in right angles, so that a round trip
            // keeps it.
            for (u32 i = 0; i < 4; i++)
            {
                // On reading, the stored value lands in this local and goes no further. It must
                // still be consumed, or DirAlphaVarDeg would be read from the wrong place.
                f32 unused = 0.f;
                archive->DoReal(&unused);
            }
            archive->DoReal(&DirAlphaVarDeg);
            archive->DoReal(&DirBetaVarDeg);
            archive->DoReal(&Width);
            archive->DoReal(&WidthVar);
            archive->DoReal(&Length);
            archive->DoReal(&LengthVar);
            // An angle of 45 degrees is stored as 0.5 and comes back as 0.5 * 90 = 45. The local
            // keeps the field in degrees while a save runs.
            f32 bend = NormalBendAngleX / 90.f;
            archive->DoReal(&bend);
            archive->DoBool(&Debug);
            archive->DoNodRef(Material);
            // The stored order of the maps is not their order in Maps: slots 0, 2, 6 and 3 follow
            // each other here, and slot 1 has the chunk 0x0909D003. Sorting these lines would
            // break existing files.
            archive->DoNodRef(Maps[PlugFurMap_Diffuse]);
            archive->DoNodRef(Maps[PlugFurMap_Density]);
            archive->DoNodRef(Maps[PlugFurMap_Length]);
            archive->DoNodRef(Maps[PlugFurMap_DirAlpha]);
            // Reading only: a save must leave both angles of the live object alone. The chunk
            // holds one bend angle, so a loaded fur gets 0 for the other instead of a value left
            // from before.
            if (!archive->IsWriting)
            {
                NormalBendAngleX = bend * 90.f;
                NormalBendAngleY = 0.f;
            }
            break;
        }
        case 0x0909D001: archive->DoNat32(&RandSeed); break;
        case 0x0909D002: archive->DoBool(&DoubleLayer); break;
        case 0x0909D003: archive->DoNodRef(Maps[PlugFurMap_Specular]); break;
        case 0x0909D004:
        {
            // The nod is read to move past it in the stream. The local then holds a reference that
            // no field takes over, so it is released at once.
            CMwNod* dropped = nullptr;
            archive->DoNodRef(dropped);
            MwNod_SetRef(dropped, nullptr);
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

u32 CPlugModelFur::SetParam(CMwParamPath* path, const void* value)
{
    // Peeks and does not pop, because the base class needs the whole path when the member is not a
    // map.
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    if (index < FirstMapMember || index >= FirstMapMember + 8)
        return Super::SetParam(path, value);
    // Popped before HasMore is asked, so that HasMore speaks of what follows the map. A longer
    // path into an empty slot has no bitmap to go on into and answers MwParam_BadPath.
    path->PopMember();
    CMwNod*& slot = Maps[index - FirstMapMember];
    // A longer path goes on into the bitmap held.
    if (path->HasMore())
        return slot ? CMwNod_SetParamByPath(slot, path, value) : MwParam_BadPath;
    CMwNod* nod = static_cast<CMwNod*>(const_cast<void*>(value));
    // Keeps the new bitmap referenced while it is handed over. The slot takes a reference of its
    // own below, so the bitmap outlives this local.
    CMwNodRef wrapped;
    if (nod && nod->IsA(PlugClassId_FileImg))
    {
        CPlugBitmap* bitmap = new CPlugBitmap();
        bitmap->SetImage(nod);
        wrapped.Set(bitmap);
        nod = bitmap;
    }
    // Comes after the wrapping, so a wrapped image passes as the bitmap it now is. A nod of
    // another class empties the slot, as a null value does, and the answer is still MwParam_Ok.
    if (nod && !nod->IsA(PlugClassId_Bitmap))
        nod = nullptr;
    MwNod_SetRef(slot, nod);
    return MwParam_Ok;
}

// The number that opens a row is the index SetParam compares. Rows 4 to 11 must keep the order of
// Maps, and carry MapFlags so that a write goes through SetParam and not straight to the field.
// WidthVar and LengthVar also declare a range of 0 to 1.
MW_BEGIN_MEMBERS(CPlugModelFur)
    MW_MEMBER(0, Natural, "RandSeed", RandSeed, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Bool, "Enabled", Enabled, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, String, "MaterialName", MaterialName, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(3, "Material", Material, MwMemberFlags_ReadWrite, CPlugMaterial),
    MW_MEMBER_NODREF(4, "DiffuseMap", Maps[0], MapFlags, CPlugBitmap),
    MW_MEMBER_NODREF(5, "SpecularMap", Maps[1], MapFlags, CPlugBitmap),
    MW_MEMBER_NODREF(6, "DensityMap", Maps[2], MapFlags, CPlugBitmap),
    MW_MEMBER_NODREF(7, "DirAlphaMap", Maps[3], MapFlags, CPlugBitmap),
    MW_MEMBER_NODREF(8, "DirBetaMap", Maps[4], MapFlags, CPlugBitmap),
    MW_MEMBER_NODREF(9, "WidthMap", Maps[5], MapFlags, CPlugBitmap),
    MW_MEMBER_NODREF(10, "LengthMap", Maps[6], MapFlags, CPlugBitmap),
    MW_MEMBER_NODREF(11, "CurvatureMap", Maps[7], MapFlags, CPlugBitmap),
    MW_MEMBER(12, Natural, "MapAtlasX", MapAtlasX, MwMemberFlags_ReadWrite),
    MW_MEMBER(13, Natural, "MapAtlasY", MapAtlasY, MwMemberFlags_ReadWrite),
    MW_MEMBER(14, Bool, "RandomUDir", RandomUDir, MwMemberFlags_ReadWrite),
    MW_MEMBER(15, Real, "DirAlphaDeg", DirAlphaDeg, MwMemberFlags_ReadWrite),
    MW_MEMBER(16, Real, "DirAlphaVarDeg", DirAlphaVarDeg, MwMemberFlags_ReadWrite),
    MW_MEMBER(17, Real, "DirBetaDeg", DirBetaDeg, MwMemberFlags_ReadWrite),
    MW_MEMBER(18, Real, "DirBetaVarDeg", DirBetaVarDeg, MwMemberFlags_ReadWrite),
    MW_MEMBER(19, Real, "CurvatureDeg", CurvatureDeg, MwMemberFlags_ReadWrite),
    MW_MEMBER(20, Real, "CurvatureVarDeg", CurvatureVarDeg, MwMemberFlags_ReadWrite),
    MW_MEMBER(21, Real, "HelixDeg", HelixDeg, MwMemberFlags_ReadWrite),
    MW_MEMBER(22, Real, "HelixVarDeg", HelixVarDeg, MwMemberFlags_ReadWrite),
    MW_MEMBER(23, Real, "Width", Width, MwMemberFlags_ReadWrite),
    MW_MEMBER_REAL_RANGE(24, "WidthVar", WidthVar, MwMemberFlags_ReadWrite, 0.f, 1.f),
    MW_MEMBER(25, Real, "Length", Length, MwMemberFlags_ReadWrite),
    MW_MEMBER_REAL_RANGE(26, "LengthVar", LengthVar, MwMemberFlags_ReadWrite, 0.f, 1.f),
    MW_MEMBER(27, Real, "NormalBendAngleX", NormalBendAngleX, MwMemberFlags_ReadWrite),
    MW_MEMBER(28, Real, "NormalBendAngleY", NormalBendAngleY, MwMemberFlags_ReadWrite),
    MW_MEMBER(29, Bool, "Debug", Debug, MwMemberFlags_ReadWrite),
    MW_MEMBER(30, Bool, "DoubleLayer", DoubleLayer, MwMemberFlags_ReadWrite),
    MW_MEMBER(31, Bool, "ModulateWidthByTriSurf", ModulateWidthByTriSurf, MwMemberFlags_ReadWrite),
    MW_MEMBER(32, Natural, "DensityMax", DensityMax, MwMemberFlags_ReadWrite),
    MW_MEMBER(33, Bool, "DensityInAtlasY", DensityInAtlasY, MwMemberFlags_ReadWrite),
    MW_MEMBER(34, Real, "DensityRandom", DensityRandom, MwMemberFlags_ReadWrite),
    MW_MEMBER(35, Natural, "DensitySampling", DensitySampling, MwMemberFlags_ReadWrite),
    MW_MEMBER(36, Real, "FluffPosRandom", FluffPosRandom, MwMemberFlags_ReadWrite),
    MW_MEMBER(37, Bool, "DynaEnabled", DynaEnabled, MwMemberFlags_ReadWrite),
    MW_MEMBER(38, Real, "DynaK1", DynaK1, MwMemberFlags_ReadWrite),
    MW_MEMBER(39, Real, "DynaK1Var", DynaK1Var, MwMemberFlags_ReadWrite),
    MW_MEMBER(40, Real, "DynaK2", DynaK2, MwMemberFlags_ReadWrite),
    MW_MEMBER(41, Real, "DynaK2Var", DynaK2Var, MwMemberFlags_ReadWrite),
    MW_MEMBER(42, Real, "DynaAccel", DynaAccel, MwMemberFlags_ReadWrite),
    MW_MEMBER(43, Real, "DynaAccelVar", DynaAccelVar, MwMemberFlags_ReadWrite),
    MW_MEMBER(44, Bool, "DynaZeroBeta", DynaZeroBeta, MwMemberFlags_ReadWrite),
    MW_MEMBER(45, Real, "DynaAlphaMin", DynaAlphaMin, MwMemberFlags_ReadWrite),
    MW_MEMBER(46, Real, "DynaAlphaMax", DynaAlphaMax, MwMemberFlags_ReadWrite),
    MW_MEMBER(47, Real, "DynaBetaMin", DynaBetaMin, MwMemberFlags_ReadWrite),
    MW_MEMBER(48, Real, "DynaBetaMax", DynaBetaMax, MwMemberFlags_ReadWrite),
    MW_MEMBER(49, Natural, "FluffChunkCount", FluffChunkCount, MwMemberFlags_ReadWrite),
    MW_MEMBER(50, Natural, "ChunkVertCount", ChunkVertCount, MwMemberFlags_ReadWrite),
    MW_MEMBER(51, Bool, "FluffShapeCircular", FluffShapeCircular, MwMemberFlags_ReadWrite),
    MW_MEMBER(52, Real, "FluffShapeEndWidthCoef", FluffShapeEndWidthCoef, MwMemberFlags_ReadWrite),
    MW_MEMBER(53, Natural, "HairMaxCount", HairMaxCount, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugModelFur);
