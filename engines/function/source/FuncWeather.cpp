/*
 * Holds a weather's sky and sea materials, images, day and night fog, clouds and sea tuning, and
 * moves them between archives and named members. ArchiveChunk sends the current chunks straight to
 * the fields and the read-only layouts through helpers that fill the same fields. OnArchiveLoaded
 * then completes what the chunks left out. On the member side, small lookup helpers turn a member
 * index into a bit mask, field or file slot, and GetParam, SetParam, AddParamItem and
 * RemoveParamItem build on them, so those indices must agree with the table at the end.
 */
#include "FuncWeather.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncClouds.h"
#include "FuncKeys.h"
#include "FuncCloudsParam.h"
#include "FuncCloudsSolids.h"
#include "FuncMembers.h"
#include "FuncNodFromFid.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamValue.h"
#include "SystemFid.h"

#include <algorithm>

CFuncWeather::CFuncWeather()
{
}

CFuncWeather::~CFuncWeather()
{
    // Setting a slot to null gives back the reference that MwNod_SetRef took for it.
    MwNod_SetRef(FogBlender, nullptr);
    MwNod_SetRef(FuncClouds, nullptr);
}

MW_DEFINE_CLASS(CFuncWeather, 0x05034000, MwClass_Creatable, "FuncWeather.Hvk");

// The read-only entries are layouts accepted from older files. Saved data goes through the
// read-write ones, so a new stored field needs a place in a read-write chunk.
MW_DEFINE_CHUNKS(CFuncWeather,
    {0x05034000, MwChunk_ReadOnly},
    {0x05034001, MwChunk_ReadOnly},
    {0x05034002, MwChunk_ReadOnly},
    {0x05034003, MwChunk_ReadOnly},
    {0x05034004, MwChunk_ReadOnly},
    {0x05034005, MwChunk_ReadOnly},
    {0x05034006, MwChunk_ReadOnly},
    {0x05034007, MwChunk_ReadWrite},
    {0x05034008, MwChunk_ReadOnly},
    {0x05034009, MwChunk_ReadOnly},
    {0x0503400A, MwChunk_ReadOnly},
    {0x0503400B, MwChunk_ReadWrite},
    {0x0503400C, MwChunk_ReadOnly},
    {0x0503400D, MwChunk_ReadWrite},
    {0x0503400E, MwChunk_ReadWrite},
    {0x0503400F, MwChunk_ReadWrite},
    {0x05034010, MwChunk_ReadOnly},
    {0x05034011, MwChunk_ReadWrite},
    {0x05034012, MwChunk_ReadOnly},
    {0x05034013, MwChunk_ReadWrite},
    {0x05034014, MwChunk_ReadWrite},
    {0x05034015, MwChunk_ReadOnly},
    {0x05034016, MwChunk_ReadWrite},
    {0x05034017, MwChunk_ReadWrite});

CFuncClouds* CFuncWeather::GetClouds() const
{
    // Null while no clouds are set. The cast is unchecked and relies on the slot being filled with
    // a CFuncClouds, which the class given to the archive call in ArchiveChunk asks for.
    return static_cast<CFuncClouds*>(FuncClouds);
}

void CFuncWeather::ArchiveFog(CClassicArchive* archive, SFuncWeatherFog& fog)
{
    // Only the low four flag bits have a meaning.
    SFuncWeatherFog stored = fog;
    // The mask is applied to a copy, so writing an archive does not alter the live fog.
    stored.Flags &= 0xFu;
    // The fog travels as the raw bytes of the struct, so its field order and size are part of the
    // file format.
    archive->DoData(&stored, sizeof(stored));
    // Reading has overwritten the masked copy, so the flags are masked again: 0x1B from a file
    // becomes 0xB.
    if (!archive->IsWriting)
    {
        fog = stored;
        fog.Flags &= 0xFu;
    }
}

void CFuncWeather::ArchiveUnnamed(CClassicArchive* archive)
{
    FuncArchive_DoReals(archive, Unnamed, 3);
}

void CFuncWeather::ArchiveDroppedBool(CClassicArchive* archive)
{
    // Older layouts carry a Bool with no field here; it still has to be consumed, or each later
    // value in the chunk would be read from the wrong place.
    u32 dropped = 0;
    archive->DoBool(&dropped);
}

void CFuncWeather::ArchiveLegacyOld(CClassicArchive* archive, u32 chunkId)
{
    Id.Archive(archive);
    // The first two layouts store the four skies in a row and then one sea. The next two store a
    // sea after each sky; each read replaces the one before, so the sea after the last sky is
    // kept.
    if (chunkId <= 0x05034001)
    {
        for (CSystemFid*& sky : MaterialSky)
            archive->DoFid(&sky);
        archive->DoFid(&MaterialSea[0]);
    }
    else
        for (CSystemFid*& sky : MaterialSky)
        {
            archive->DoFid(&sky);
            archive->DoFid(&MaterialSea[0]);
        }
    FileRefs[ImageLightAmb].Archive(archive);
    FileRefs[ImageLightDirSun].Archive(archive);
    ArchiveFog(archive, Fog);
    ArchiveUnnamed(archive);
    // Chunk ids serve as layout versions: the Bool appears from 0x05034001 on, the camera distance
    // in 0x05034003 alone.
    if (chunkId >= 0x05034001)
        ArchiveDroppedBool(archive);
    if (chunkId == 0x05034003)
        archive->DoReal(&CameraFarZ);
    // These layouts know one sea material and one fog, so the second sea and the day fog start as
    // copies. This has to follow the reads above.
    MaterialSea[1] = MaterialSea[0];
    DayFog = Fog;
}

// Differs from ArchiveLegacyOld in storing a day fog of its own, placed before the images. It
// fills only the first sea material; ArchiveChunk copies it to the second.
void CFuncWeather::ArchiveLegacy4(CClassicArchive* archive)
{
    Id.Archive(archive);
    for (CSystemFid*& sky : MaterialSky)
    {
        // As in the older interleaved layouts, the sea read after the last sky is the one that
        // stays.
        archive->DoFid(&sky);
        archive->DoFid(&MaterialSea[0]);
    }
    ArchiveFog(archive, Fog);
    ArchiveFog(archive, DayFog);
    FileRefs[ImageLightAmb].Archive(archive);
    FileRefs[ImageLightDirSun].Archive(archive);
    ArchiveUnnamed(archive);
    ArchiveDroppedBool(archive);
    archive->DoReal(&CameraFarZ);
}

// Holds no sky or sea materials, which have chunk 0x0503400B to themselves. The fogs come before
// the identifier here and after it in ArchiveLegacy4, so the two sequences cannot be merged.
void CFuncWeather::ArchiveLegacyA(CClassicArchive* archive)
{
    ArchiveFog(archive, Fog);
    ArchiveFog(archive, DayFog);
    Id.Archive(archive);
    FileRefs[ImageLightAmb].Archive(archive);
    FileRefs[ImageLightDirSun].Archive(archive);
    ArchiveUnnamed(archive);
    ArchiveDroppedBool(archive);
    archive->DoReal(&CameraFarZ);
    archive->DoFid(&BitmapRainFid);
    archive->DoFid(&SceneFxFid);
}

// The layout written today for the fogs, identifier, images and flare sizes. Unlike ArchiveLegacyA
// it has no dropped Bool.
void CFuncWeather::ArchiveCurrentE(CClassicArchive* archive)
{
    ArchiveFog(archive, Fog);
    ArchiveFog(archive, DayFog);
    Id.Archive(archive);
    // The order of this list is the order in the stream. The double-sided, sky gradient, fog and
    // sea images are absent because each has its own chunk.
    for (EFileRef ref : {ImageLightAmb, ImageLightDirSun, ImageLightDirMoon, BitmapFlareSun, BitmapFlareMoon})
        FileRefs[ref].Archive(archive);
    archive->DoReal(&FlareAngularSizeSun);
    archive->DoReal(&FlareAngularSizeMoon);
    ArchiveUnnamed(archive);
    archive->DoReal(&CameraFarZ);
    archive->DoFid(&BitmapRainFid);
    archive->DoFid(&SceneFxFid);
}

void CFuncWeather::ArchiveSeaReflecPairs(CClassicArchive* archive, u32 firstPair, u32 pairCount)
{
    // A pair is a night value followed by its day value: firstPair 1 with pairCount 3 covers the
    // six reals from SeaReflec[2] to SeaReflec[7].
    FuncArchive_DoReals(archive, &SeaReflec[firstPair * 2], pairCount * 2);
}

// Turns the cloud values that older files kept in the weather itself into a separate CFuncClouds.
// The three layouts share a beginning, and each later one adds fields at the end.
void CFuncWeather::ArchiveLegacyClouds(CClassicArchive* archive, u32 chunkId)
{
    CMwNodRef clouds(new CFuncClouds());
    // The default content comes first because the parameters and solids fetched below are written
    // through at once.
    clouds->SetDefaultContent();
    // Replaces clouds set earlier; GetClouds returns the new object only from here on.
    MwNod_SetRef(FuncClouds, clouds.Get());
    CFuncCloudsParam* params = GetClouds()->GetParams();
    GetClouds()->GetSolids()->ArchiveSolidFids(archive);
    archive->DoReal(&params->BottomNearZ);
    // The shortest layout has a single distance, so the far one starts equal to the near one. The
    // longer layouts overwrite it below.
    params->BottomFarZ = params->BottomNearZ;
    if (chunkId == 0x05034010)
        return;
    archive->DoReal(&params->BottomFarZ);
    GetClouds()->ImageColorMin.Archive(archive);
    GetClouds()->ImageColorMax.Archive(archive);
    if (chunkId == 0x05034015)
        archive->DoNat32(&params->Lighting);
}

void CFuncWeather::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05034000:
        case 0x05034001:
        case 0x05034002:
        case 0x05034003: ArchiveLegacyOld(archive, chunkId); break;
        case 0x05034004:
        case 0x05034005:
        case 0x05034008:
        case 0x05034009:
            ArchiveLegacy4(archive);
            // Has to come after the reads, since the reset loads the sea material that was just
            // read.
            if (chunkId == 0x05034004)
                ResetSeaToShaderDefaults();
            MaterialSea[1] = MaterialSea[0];
            // Rain is present in 0x05034008 and 0x05034009, the scene effect only in the latter;
            // the two lower ids end before both.
            if (chunkId >= 0x05034008)
                archive->DoFid(&BitmapRainFid);
            if (chunkId == 0x05034009)
                archive->DoFid(&SceneFxFid);
            break;
        case 0x05034006:
        case 0x0503400D:
            ArchiveSeaReflecPairs(archive, 0, 1);
            FuncArchive_DoVec2(archive, LDirSpecIntens);
            FuncArchive_DoVec2(archive, LDirSpecPower);
            FuncArchive_DoVec3(archive, SeaWaterColorNight);
            FuncArchive_DoVec3(archive, SeaWaterColorDay);
            // The current layout adds the other three reflection pairs after the colours, not
            // beside the first pair, so the eight values cannot be archived in one run.
            if (chunkId == 0x0503400D)
                ArchiveSeaReflecPairs(archive, 1, 3);
            break;
        // An empty chunk: the case stops it from falling through to Super.
        case 0x05034007: break;
        case 0x0503400A:
        case 0x0503400C:
            ArchiveLegacyA(archive);
            // The later of the two layouts only appends the moon image.
            if (chunkId == 0x0503400C)
                FileRefs[ImageLightDirMoon].Archive(archive);
            break;
        // The current place of the materials: four skies, then both seas, each in array order.
        case 0x0503400B:
            for (CSystemFid*& sky : MaterialSky)
                archive->DoFid(&sky);
            for (CSystemFid*& sea : MaterialSea)
                archive->DoFid(&sea);
            break;
        case 0x0503400E: ArchiveCurrentE(archive); break;
        case 0x0503400F: FileRefs[ImageLightDirDblSided].Archive(archive); break;
        case 0x05034010:
        case 0x05034012:
        case 0x05034015: ArchiveLegacyClouds(archive, chunkId); break;
        case 0x05034011: FileRefs[BitmapSkyGradV].Archive(archive); break;
        case 0x05034013: FileRefs[ImageFogColor].Archive(archive); break;
        case 0x05034014: FileRefs[ImageSeaColor].Archive(archive); break;
        case 0x05034016:
            FuncArchive_DoNodRefOfClass(archive, this, "FuncClouds", FuncClouds, CFuncClouds::ClassInfo.ClassId);
            break;
        case 0x05034017:
            FuncArchive_DoNodRefOfClass(archive, this, "FogBlender", FogBlender, FuncPlugClassId_FogBlender);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

namespace {

void ClampColor(f32 (&color)[3])
{
    // The negated test turns NaN into 0 as well: (-0.2, 0.5, 1.7) becomes (0, 0.5, 1).
    for (f32& c : color)
        c = !(c > 0.0f) ? 0.0f : c > 1.0f ? 1.0f : c;
}

bool IsEmpty(const CMwNodFidRef& ref)
{
    // A reference counts as set when it has either a loaded nod or just a file.
    return !ref.Nod && !ref.Fid;
}

void CopyRef(CMwNodFidRef& to, const CMwNodFidRef& from)
{
    // The file pointer is copied plainly, while the nod goes through MwNod_SetRef so that both
    // holders have a reference of their own.
    to.Fid = from.Fid;
    MwNod_SetRef(to.Nod, from.Nod);
}

} // namespace

// Runs after the chunks because the cloud images may depend on images stored in a different chunk,
// whatever order the chunks came in.
void CFuncWeather::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    ClampColor(Fog.Color);
    ClampColor(DayFog.Color);
    // A file without a cloud chunk gets a new cloud function, so the pointer used below is never
    // null.
    if (!FuncClouds)
    {
        CMwNodRef clouds(new CFuncClouds());
        MwNod_SetRef(FuncClouds, clouds.Get());
    }
    CFuncClouds* clouds = GetClouds();
    // Only an empty cloud image takes a light image: ambient for the minimum colour, direct sun
    // for the maximum. Images that the clouds already have are kept.
    if (IsEmpty(clouds->ImageColorMin))
        CopyRef(clouds->ImageColorMin, FileRefs[ImageLightAmb]);
    if (IsEmpty(clouds->ImageColorMax))
        CopyRef(clouds->ImageColorMax, FileRefs[ImageLightDirSun]);
}

// Copies sea tuning from the parameters of the first sea material's shader. It runs when chunk
// 0x05034004 is read and as a member action. A missing material, failed load or missing shader
// returns early with the tuning unchanged.
void CFuncWeather::ResetSeaToShaderDefaults()
{
    if (!MaterialSea[0])
        return;
    CMwNodRef material;
    CMwNod* loaded = nullptr;
    CFunc_SetNodRefFromFid(&loaded, MaterialSea[0], 7);
    // The slot holds the load's reference; the holder takes it over.
    material.Nod = loaded;
    if (!material)
        return;
    IFuncPlugServices& plug = FuncPlug_Services();
    CMwNodRef shader(plug.GetMaterialShaderForQuality(material.Get()));
    if (!shader)
        return;
    // Ties a shader parameter name to the night slot of a SeaReflec pair; the day slot is the next
    // one.
    struct SPair
    {
        const char* Name;
        ESeaReflec First;
    };
    static const SPair Pairs[] = {{"ReflecIntens", ReflecNight},
                                  {"ReflecIntensMid", ReflecMidNight},
                                  {"ReflecIntensKV", ReflecKVNight},
                                  {"ReflecIntensKVmid", ReflecKVmidNight}};
    for (const SPair& pair : Pairs)
    {
        CMwId name;
        name.SetFromName(pair.Name);
        // A parameter the shader lacks leaves its pair as it was. A found value goes to both
        // slots: 0.6 gives 0.6 by night and by day.
        if (const f32* value = plug.FindGpuParamValue(shader.Get(), name))
        {
            SeaReflec[pair.First] = *value;
            SeaReflec[pair.First + 1] = *value;
        }
    }
    CMwId waterName;
    waterName.SetFromName("RgbWaterColor");
    // The water colour is read as three consecutive reals and likewise serves for both night and
    // day.
    if (const f32* rgb = plug.FindGpuParamValue(shader.Get(), waterName))
    {
        SeaWaterColorNight = GmVec3{rgb[0], rgb[1], rgb[2]};
        SeaWaterColorDay = SeaWaterColorNight;
    }
}

// Members

namespace {

// These are positions in the member table below, and several ranges depend on neighbours staying
// together. MemberCount also stands for a member that is not of this class.
enum : u32
{
    MemberFuncClouds = 0x00,
    MemberFirstMaterial = 0x01, // sky 0x01 to 0x04, sea 0x05 and 0x06
    MemberLastMaterial = 0x06,
    MemberBitmapRainFid = 0x12,
    MemberSceneFxFid = 0x13,
    MemberFogByVertex = 0x15,
    MemberFogRGB = 0x16,
    MemberFogFormula = 0x17,
    MemberFogSpace = 0x18,
    MemberFogLinearStart = 0x19,
    MemberDayFogDensity = 0x1F,
    MemberFirstReflec = 0x24,
    MemberLastReflec = 0x2B,
    MemberCount = 0x2E,
};

// The file references by member index (0x07 to 0x11), -1 elsewhere.
s32 FileRefOfMember(u32 member)
{
    // The gaps at 0x0C and 0x0E are the flare sizes, plain reals that Super handles.
    switch (member)
    {
        case 0x07: return CFuncWeather::ImageLightAmb;
        case 0x08: return CFuncWeather::ImageLightDirSun;
        case 0x09: return CFuncWeather::ImageLightDirMoon;
        case 0x0A: return CFuncWeather::ImageLightDirDblSided;
        case 0x0B: return CFuncWeather::BitmapFlareSun;
        case 0x0D: return CFuncWeather::BitmapFlareMoon;
        case 0x0F: return CFuncWeather::BitmapSkyGradV;
        case 0x10: return CFuncWeather::ImageFogColor;
        case 0x11: return CFuncWeather::ImageSeaColor;
        default: return -1;
    }
}

u32 MemberIndex(const CMwMemberInfo* member)
{
    // Compares by class and index, so a member of another class ends at MemberCount, a value that
    // the lookup helpers and ranges all reject.
    for (u32 i = 0; i < MemberCount; i++)
        if (MwMember_Is(member, CFuncWeather::ClassInfo, i))
            return i;
    return MemberCount;
}

// The flag bits a fog member covers, and their shift.
bool FogBits(u32 member, u32* mask, u32* shift)
{
    // Flags 0xD, for example, split into by-vertex 1, formula (0xD & 0x6) >> 1 = 2, which is Exp2,
    // and space 1, which is World.
    switch (member)
    {
        case MemberFogByVertex: *mask = 0x1; *shift = 0; return true;
        case MemberFogFormula: *mask = 0x6; *shift = 1; return true;
        case MemberFogSpace: *mask = 0x8; *shift = 3; return true;
        default: return false;
    }
}

} // namespace

namespace {

// The fog field a member names (colours and reals), or null.
void* FogField(CFuncWeather& weather, u32 member)
{
    // For the two colours the pointer leads to the first of three reals, for the others to a
    // single one; SetParam has to tell them apart by member.
    switch (member)
    {
        case MemberFogRGB: return weather.Fog.Color;
        case 0x19: return &weather.Fog.LinearStart;
        case 0x1A: return &weather.Fog.LinearEnd;
        case 0x1B: return &weather.Fog.ExpDensity;
        case 0x1C: return weather.DayFog.Color;
        case 0x1D: return &weather.DayFog.LinearStart;
        case 0x1E: return &weather.DayFog.LinearEnd;
        case 0x1F: return &weather.DayFog.ExpDensity;
        default: return nullptr;
    }
}

// The fid slot of the members held as a file identifier, or null.
CSystemFid** FidSlot(CFuncWeather& weather, u32 member)
{
    // Sky members come first, then sea: 0x03 maps to MaterialSky[2] and 0x06 to MaterialSea[1].
    if (member >= MemberFirstMaterial && member <= MemberLastMaterial)
        return member <= 0x04 ? &weather.MaterialSky[member - MemberFirstMaterial]
                              : &weather.MaterialSea[member - 0x05];
    if (member == MemberBitmapRainFid)
        return &weather.BitmapRainFid;
    if (member == MemberSceneFxFid)
        return &weather.SceneFxFid;
    return nullptr;
}

} // namespace

u32 CFuncWeather::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const u32 member = MemberIndex(path->PeekMember());
    u32 mask = 0, shift = 0;
    const bool fogBits = FogBits(member, &mask, &shift);
    void* fogField = FogField(*this, member);
    const bool material = member >= MemberFirstMaterial && member <= MemberLastMaterial;
    const bool reflec = member >= MemberFirstReflec && member <= MemberLastReflec;
    // File references, rain and scene effect are read through Super, from the fields given in the
    // table; only writing them needs special handling.
    if (!fogBits && !fogField && !material && !reflec)
        return Super::GetParam(path, out);
    return FuncMember_Serve(path, [&]() -> u32 {
        if (material)
        {
            // The slot is never null here, because FidSlot accepts the same material range. The
            // local copy gives the call a CMwNod pointer to take the address of.
            CMwNod* const fid = *FidSlot(*this, member);
            return CMwParamNodRef_GetByPath(&fid, path, out);
        }
        // Bits are extracted into the scratch value, while the other members point straight at the
        // live field. Reading the night fog is enough, since SetParam writes these bits to both
        // fogs.
        if (fogBits)
            out->SetScratch<u32>((Fog.Flags & mask) >> shift);
        else if (reflec)
            out->Value = &SeaReflec[member - MemberFirstReflec];
        else
            out->Value = fogField;
        return MwParam_Ok;
    });
}

u32 CFuncWeather::SetParam(CMwParamPath* path, const void* value)
{
    const u32 member = MemberIndex(path->PeekMember());
    if (member == MemberCount)
        return Super::SetParam(path, value);
    u32 mask = 0, shift = 0;
    const bool fogBits = FogBits(member, &mask, &shift);
    void* fogField = FogField(*this, member);
    CSystemFid** fid = FidSlot(*this, member);
    const s32 fileRef = FileRefOfMember(member);
    const bool reflec = member >= MemberFirstReflec && member <= MemberLastReflec;
    if (!fogBits && !fogField && !fid && fileRef < 0 && !reflec)
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        if (fileRef >= 0)
            return FuncMember_SetFidRef(FileRefs[fileRef], path, value);
        if (fid)
        {
            // A longer path addresses something inside the file nod, so the slot itself is not
            // replaced.
            if (path->HasMore())
                return CMwNod_SetParamByPath(*fid, path, value);
            // The file the nod was loaded from; the nod itself is not kept.
            const CMwNod* nod = FuncMember_Nod(value);
            *fid = nod ? nod->Fid : nullptr;
            return MwParam_Ok;
        }
        // Every branch below reads through value, so null is refused once for all of them.
        if (!value)
            return MwParam_BadPath;
        if (fogBits)
        {
            // Shifting before masking drops bits that do not belong to the member: formula 3
            // becomes 0x6, while 5 becomes 0xA and is cut to 0x2.
            const u32 bits = (*static_cast<const u32*>(value) << shift) & mask;
            // Bits of the other members survive: writing Linear over flags 0x9 gives 0xF. Both
            // fogs get the same bits, as formula, space and by-vertex have one member each.
            Fog.Flags = (Fog.Flags & ~mask) | bits;
            DayFog.Flags = (DayFog.Flags & ~mask) | bits;
            return MwParam_Ok;
        }
        if (reflec)
        {
            SeaReflec[member - MemberFirstReflec] = *static_cast<const f32*>(value);
            return MwParam_Ok;
        }
        if (member == MemberFogRGB || member == 0x1C)
        {
            // The whole colour, or one component.
            u32 component = 0;
            f32* color = static_cast<f32*>(fogField);
            // With an index in the path, value is one real for that component: index 1 changes
            // green alone. Without one, value must hold three reals.
            if (FuncKeys_PopIndex(path, &component))
            {
                if (component > 2)
                    return MwParam_BadPath;
                color[component] = *static_cast<const f32*>(value);
            }
            else
                std::copy_n(static_cast<const f32*>(value), 3, color);
            return MwParam_Ok;
        }
        *static_cast<f32*>(fogField) = *static_cast<const f32*>(value);
        return MwParam_Ok;
    });
}

u32 CFuncWeather::AddParamItem(CMwParamPath* path, const void* value)
{
    const u32 member = MemberIndex(path->PeekMember());
    // Only materials are handled here. A path that ends at the member succeeds without doing
    // anything; a longer one is passed on to the file nod.
    if (member < MemberFirstMaterial || member > MemberLastMaterial)
        return Super::AddParamItem(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        CMwNod* const fid = *FidSlot(*this, member);
        return path->HasMore() ? CMwParamNodRef_AddByPath(&fid, path, value) : MwParam_Ok;
    });
}

u32 CFuncWeather::RemoveParamItem(CMwParamPath* path, const void* value)
{
    // Mirrors AddParamItem: a path ending at the material does not clear its slot, and SetParam
    // with a null nod is the way to do that.
    const u32 member = MemberIndex(path->PeekMember());
    if (member < MemberFirstMaterial || member > MemberLastMaterial)
        return Super::RemoveParamItem(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        CMwNod* const fid = *FidSlot(*this, member);
        return path->HasMore() ? CMwParamNodRef_RemoveByPath(&fid, path, value) : MwParam_Ok;
    });
}

namespace {

// Labels are picked by the value shifted out of the flags, so their order is fixed by the stored
// bits: Linear is 3, held as 0x6.
constexpr const char* FogFormulaLabels[] = {"None", "Exp", "Exp2", "Linear"};
constexpr SMwEnumRecord FogFormulaEnum = {"EGxFogFormula::", 4, FogFormulaLabels};
constexpr const char* FogSpaceLabels[] = {"CameraFarZ", "World"};
constexpr SMwEnumRecord FogSpaceEnum = {"EGxFogSpace::", 2, FogSpaceLabels};
// Marks members that the class serves for reading, writing, adding and removing, as the materials
// need.
constexpr u32 ClassAll = MwMemberFlags_ClassReadWrite | MwMemberFlag_Add | MwMemberFlag_Remove |
                         MwMemberFlag_ClassAdd | MwMemberFlag_ClassRemove;
// For members read straight from their field but written through SetParam, which also has to deal
// with the file.
constexpr u32 ClassSet = MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet;

} // namespace

// The offset is 0 because the value is found by index through FidSlot, not through the table.
#define WEATHER_MATERIAL(index, name) MwMember_Nod(index, 0, name, ClassAll, &CMwNod::ClassInfo, false)
#define WEATHER_FILEREF(index, name, ref) \
    MW_MEMBER_NODREF(index, name, FileRefs[CFuncWeather::ref].Nod, ClassSet, CMwNod)
// Also has offset 0: GetParam and SetParam find the value as SeaReflec[member -
// MemberFirstReflec], so these rows must stay in the order of the array.
#define WEATHER_REFLEC(index, name) MwMember_RealRange(index, 0, name, MwMemberFlags_ClassReadWrite, 0.0f, 1.0f)

// Moving or inserting a row shifts the indices that the enum, FileRefOfMember, FogField and
// FidSlot rely on, so they have to change together.
MW_BEGIN_MEMBERS(CFuncWeather)
    MW_MEMBER_NODREF(0x00, "FuncClouds", FuncClouds, MwMemberFlags_ReadWrite, CFuncClouds),
    WEATHER_MATERIAL(0x01, "MaterialSky_Night"),
    WEATHER_MATERIAL(0x02, "MaterialSky_SunRise"),
    WEATHER_MATERIAL(0x03, "MaterialSky_Day"),
    WEATHER_MATERIAL(0x04, "MaterialSky_SunFall"),
    WEATHER_MATERIAL(0x05, "MaterialSea0"),
    WEATHER_MATERIAL(0x06, "MaterialSea1"),
    WEATHER_FILEREF(0x07, "ImageLightAmb", ImageLightAmb),
    WEATHER_FILEREF(0x08, "ImageLightDirSun", ImageLightDirSun),
    WEATHER_FILEREF(0x09, "ImageLightDirMoon", ImageLightDirMoon),
    WEATHER_FILEREF(0x0A, "ImageLightDirDblSided", ImageLightDirDblSided),
    WEATHER_FILEREF(0x0B, "BitmapFlareSun", BitmapFlareSun),
    MW_MEMBER(0x0C, Real, "FlareAngularSizeSun", FlareAngularSizeSun, MwMemberFlags_ReadWrite),
    WEATHER_FILEREF(0x0D, "BitmapFlareMoon", BitmapFlareMoon),
    MW_MEMBER(0x0E, Real, "FlareAngularSizeMoon", FlareAngularSizeMoon, MwMemberFlags_ReadWrite),
    WEATHER_FILEREF(0x0F, "BitmapSkyGradV", BitmapSkyGradV),
    WEATHER_FILEREF(0x10, "ImageFogColor", ImageFogColor),
    WEATHER_FILEREF(0x11, "ImageSeaColor", ImageSeaColor),
    MW_MEMBER_NOD(0x12, "BitmapRainFid", BitmapRainFid, ClassSet, CMwNod),
    MW_MEMBER_NOD(0x13, "SceneFxFid", SceneFxFid, ClassSet, CMwNod),
    MW_MEMBER(0x14, Real, "CameraFarZ", CameraFarZ, MwMemberFlags_ReadWrite),
    MW_MEMBER_VIRTUAL(0x15, Bool, "FogByVertex", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(0x16, Color, "FogRGB", MwMemberFlags_ClassReadWrite),
    MwMember_Enum(0x17, 0, "FogFormula", MwMemberFlags_ClassReadWrite, FogFormulaEnum),
    MwMember_Enum(0x18, 0, "FogSpace", MwMemberFlags_ClassReadWrite, FogSpaceEnum),
    MW_MEMBER_VIRTUAL(0x19, Real, "FogLinearStart", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(0x1A, Real, "FogLinearEnd", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(0x1B, Real, "FogExpDensity", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(0x1C, Color, "DayFogColor", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(0x1D, Real, "DayFogStart", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(0x1E, Real, "DayFogEnd", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(0x1F, Real, "DayFogDensity", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_NODREF(0x20, "FogBlender", FogBlender, MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER_ACTION(0x21, "SeaTwkResetToShaderDefaults", ResetSeaToShaderDefaults),
    MW_MEMBER(0x22, Vec2, "LDirSpecIntens", LDirSpecIntens, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x23, Vec2, "LDirSpecPower", LDirSpecPower, MwMemberFlags_ReadWrite),
    WEATHER_REFLEC(0x24, "SeaTwkReflecIntensNight"),
    WEATHER_REFLEC(0x25, "SeaTwkReflecIntensDay"),
    WEATHER_REFLEC(0x26, "SeaTwkReflecIntensMidNight"),
    WEATHER_REFLEC(0x27, "SeaTwkReflecIntensMidDay"),
    WEATHER_REFLEC(0x28, "SeaTwkReflecIntensKVNight"),
    WEATHER_REFLEC(0x29, "SeaTwkReflecIntensKVDay"),
    WEATHER_REFLEC(0x2A, "SeaTwkReflecIntensKVmidNight"),
    WEATHER_REFLEC(0x2B, "SeaTwkReflecIntensKVmidDay"),
    MW_MEMBER(0x2C, Color, "SeaTwkWaterColor_Night", SeaWaterColorNight, MwMemberFlags_ReadWrite),
    MW_MEMBER(0x2D, Color, "SeaTwkWaterColor_Day", SeaWaterColorDay, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncWeather);
