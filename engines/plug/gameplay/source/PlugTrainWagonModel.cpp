/*
 * Names the moving parts of a wagon when it is built, and archives its shape, mesh, sounds, motion
 * and length from one versioned chunk. The references are plain counted pointers that the
 * destructor has to release. ArchiveChunk follows the file order, which differs from that of the
 * member table, and a field that an older version lacks keeps the value it had. The part names are
 * neither archived nor listed as members.
 */
#include "PlugTrainWagonModel.h"

#include "ClassicArchive.h"
#include "FuncKeysReal.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"
#include "PlugSolid2Model.h"
#include "PlugSurface.h"

#include <cstring>

namespace
{

constexpr u32 WagonChunk = 0x0911C000u;
constexpr u32 RW = MwMemberFlags_ReadWrite;
// No sound class is built here: a sound reference takes any nod.
constexpr u32 SoundClassId = MwClassId_None;

struct SBogieNames
{
    const char* Name;
    const char* Wheels[3];
    u32 WheelCount;
};

// The parts the game moves, by name, in order.
constexpr SBogieNames BogieNames[] = {
    {"BogieAR", {"WheelAR01", "WheelAR02", "WheelAR03"}, 3},
    {"BogieAV", {"WheelAV01", "WheelAV02", "WheelAV03"}, 3},
    {"Bogie", {}, 0},
};

void Name(CMwId& id, const char* name)
{
    id.SetName(name, u32(std::strlen(name)));
}

} // namespace

CPlugTrainWagonModel::CPlugTrainWagonModel()
{
    NameParts();
}

CPlugTrainWagonModel::~CPlugTrainWagonModel()
{
    // The acceleration curve is not in this list because the destructor of Motion releases it.
    for (CMwNod** ref : {&Collision, &Engine, &Brake, &RailContact, &Mesh, &Shape})
        MwNod_SetRef(*ref, nullptr);
}

void CPlugTrainWagonModel::NameParts()
{
    u32 count = 0;
    for (const SBogieNames& names : BogieNames)
    {
        // Entries fill the slots from the front, so the three names take slots 0 to 2 of five, and
        // BogieCount ends as 3. A sixth name would need more slots.
        STrainBogie& bogie = Bogies[count++];
        Name(bogie.Name, names.Name);
        // Only the first WheelCount slots get names: three of five for the first two bogies, none
        // for the plain one.
        for (u32 i = 0; i < names.WheelCount; i++)
            Name(bogie.Wheels[i], names.Wheels[i]);
        bogie.WheelCount = names.WheelCount;
    }
    BogieCount = count;
    Name(CouplerAR, "CouplerAR");
    Name(HookAR, "HookAR");
    Name(CouplerAV, "CouplerAV");
    Name(HookAV, "HookAV");
}

MW_DEFINE_CLASS(CPlugTrainWagonModel, PlugClassId_TrainWagonModel, MwClass_Creatable, "Wagon.hvk");

MW_DEFINE_CHUNKS(CPlugTrainWagonModel,
    {0x0911C000, MwChunk_ReadWrite});

void CPlugTrainWagonModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != WagonChunk)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 6;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // Older forms carried values nothing reads any more (never written: the
    // current version has none).
    if (version < 5)
        archive->Skip(12);
    // The shape comes before the mesh in every version.
    PlugGameplay_DoClassRef(archive, Shape, CPlugSurface::ClassInfo.ClassId, chunkId);
    PlugGameplay_DoClassRef(archive, Mesh, CPlugSolid2Model::ClassInfo.ClassId, chunkId);
    if (version >= 2)
    {
        archive->DoBool(&IsLoco);
        Motion.ArchiveReals(archive);
    }
    // The sounds stand in the file with the collision last, an order the loop has to keep because
    // nothing in the chunk's layout here labels them.
    if (version >= 3)
        for (CMwNod** sound : {&Engine, &Brake, &RailContact, &Collision})
            PlugGameplay_DoClassRef(archive, *sound, SoundClassId, chunkId);
    // Version 4 alone has four more bytes after the sounds; with the twelve skipped at the start
    // it drops sixteen in all.
    if (version == 4)
        archive->Skip(4);
    // Versions below 5 leave the length and offset as they were, on a fresh wagon 0, with
    // GenLengthFromShape at 1.
    if (version >= 5)
    {
        archive->DoReal(&WagonLength);
        archive->DoReal(&WagonColOffset);
        archive->DoBool(&GenLengthFromShape);
    }
    // The curve was added last, so it stands at the end of the chunk, apart from the motion reals
    // it belongs with.
    if (version >= 6)
        PlugGameplay_DoClassRef(archive, Motion.AccelCurve, CFuncKeysReal::ClassInfo.ClassId, chunkId);
}

MW_BEGIN_MEMBERS(CPlugTrainWagonModel)
    MW_MEMBER_NODREF(0x0, "Shape", Shape, RW, CPlugSurface),
    MW_MEMBER_NODREF(0x1, "Mesh", Mesh, RW, CPlugSolid2Model),
    MW_MEMBER_NODREF(0x2, "Engine", Engine, RW, CMwNod),
    MW_MEMBER_NODREF(0x3, "Brake", Brake, RW, CMwNod),
    MW_MEMBER_NODREF(0x4, "RailContact", RailContact, RW, CMwNod),
    MW_MEMBER_NODREF(0x5, "Collision", Collision, RW, CMwNod),
    MW_MEMBER(0x6, Bool, "IsLoco", IsLoco, RW),
    MW_MEMBER_NODREF(0x7, "AccelCurve", Motion.AccelCurve, RW, CFuncKeysReal),
    MW_MEMBER(0x8, Real, "WagonLength", WagonLength, RW),
    MW_MEMBER(0x9, Real, "WagonColOffset", WagonColOffset, RW),
    MW_MEMBER(0xA, Bool, "GenLengthFromShape", GenLengthFromShape, RW),
MW_END_MEMBERS(CPlugTrainWagonModel);
