#include "PlugSurfaceGeomDeprecated.h"

#include "ClassicArchive.h"
#include "GmBox.h"
#include "GmSurf.h"
#include "GmSurfBox.h"
#include "GmSurfEllipsoid.h"
#include "GmSurfShared.h"
#include "GmSurfSphere.h"
#include "MwId.h"
#include "MwMemberTable.h"

CPlugSurfaceGeomDeprecated::CPlugSurfaceGeomDeprecated() {}

CPlugSurfaceGeomDeprecated::~CPlugSurfaceGeomDeprecated()
{
    delete Shape;
}

MW_DEFINE_CLASS(CPlugSurfaceGeomDeprecated, 0x0900F000, MwClass_Creatable);

// Every chunk is only read; 0x0900C000, 0x0900C001 and 0x0900D002 are those of
// the classes the holder once was.
MW_DEFINE_CHUNKS(CPlugSurfaceGeomDeprecated,
    {0x0900C000, MwChunk_ReadOnly},
    {0x0900C001, MwChunk_ReadOnly},
    {0x0900D002, MwChunk_ReadOnly},
    {0x0900F000, MwChunk_ReadOnly},
    {0x0900F001, MwChunk_ReadOnly},
    {0x0900F002, MwChunk_ReadOnly},
    {0x0900F003, MwChunk_ReadOnly},
    {0x0900F004, MwChunk_ReadOnly});

namespace
{

void SkipId(CClassicArchive* archive)
{
    CMwId dropped;
    dropped.Archive(archive);
}

void SkipNat16(CClassicArchive* archive)
{
    u16 dropped = 0;
    archive->DoNat16(&dropped);
}

} // namespace

void CPlugSurfaceGeomDeprecated::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (archive->IsWriting)
        return Super::ArchiveChunk(archive, chunkId);
    switch (chunkId)
    {
        case 0x0900C000: SkipId(archive); break;
        case 0x0900C001:
        {
            u32 dropped = 0;
            archive->DoBool(&dropped);
            break;
        }
        case 0x0900D002:
            if (GmSurf* mesh = ReplaceShape(GmSurfType_Mesh))
                mesh->Archive(archive, 0);
            break;
        case 0x0900F000: break;
        case 0x0900F001: ReadKindShape(archive, false); break;
        case 0x0900F002: ReadKindShape(archive, true); break;
        case 0x0900F003:
        case 0x0900F004:
        {
            SkipId(archive);
            GmBox dropped;
            dropped.Archive(archive);
            if (chunkId == 0x0900F004)
                ReadLegacyShape(archive);
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

GmSurf* CPlugSurfaceGeomDeprecated::TakeShape()
{
    GmSurf* shape = Shape;
    Shape = nullptr;
    return shape;
}

GmSurf* CPlugSurfaceGeomDeprecated::ReplaceShape(u32 kind)
{
    delete Shape;
    Shape = GmSurf_CreateByType(kind);
    return Shape;
}

// A kind word, then the dimensions of a sphere, an ellipsoid or a box (and,
// in the later form, their material index or a mesh); other kinds add nothing.
void CPlugSurfaceGeomDeprecated::ReadKindShape(CClassicArchive* archive, bool withMaterialIndex)
{
    u32 kind = 0;
    archive->DoNat32(&kind);
    switch (kind)
    {
        case GmSurfType_Sphere:
        case GmSurfType_Ellipsoid:
        case GmSurfType_Box:
        {
            GmSurf* shape = ReplaceShape(kind);
            if (withMaterialIndex)
                shape->Archive(archive, 0); // the dimensions, then the material index
            else if (kind == GmSurfType_Sphere)
                archive->DoReal(&static_cast<GmSurfSphere*>(shape)->Radius);
            else if (kind == GmSurfType_Ellipsoid)
                GmVec3_Archive(static_cast<GmSurfEllipsoid*>(shape)->Radii, archive);
            else
                static_cast<GmSurfBox*>(shape)->Box.ArchiveMinMax(archive);
            break;
        }
        case GmSurfType_Mesh:
            if (withMaterialIndex)
            {
                ReplaceShape(kind)->Archive(archive, 0);
                SkipNat16(archive);
            }
            break;
        default:
            if (withMaterialIndex && !Shape)
                SkipNat16(archive);
            break;
    }
}

// The last form: any kind the shape factory makes, its dimensions (the
// multi-sphere's spheres, a mesh's own payload), and always a closing 16-bit
// word, the material index of the single-material kinds.
void CPlugSurfaceGeomDeprecated::ReadLegacyShape(CClassicArchive* archive)
{
    u32 kind = 0;
    archive->DoNat32(&kind);
    GmSurf* shape = ReplaceShape(kind);
    if (!shape)
    {
        // Nothing to read the payload into: the rest of the chunk cannot be
        // told apart, so the load fails.
        ClassicArchive_OnReadFailure();
        return;
    }
    switch (kind)
    {
        case GmSurfType_Sphere:
        case GmSurfType_Ellipsoid:
        case GmSurfType_Box:
        case GmSurfType_MultiSphere: shape->Archive(archive, 0); break;
        case GmSurfType_Mesh:
            shape->Archive(archive, 0);
            SkipNat16(archive);
            break;
        default: SkipNat16(archive); break;
    }
}

MW_DEFINE_NO_MEMBERS(CPlugSurfaceGeomDeprecated);
