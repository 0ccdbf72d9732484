/*
 * Loads lens flares and dirt generators, then builds the dirt spots from the generators. One chunk
 * holds the bitmap and the flares, the other the generators, which this object owns and deletes.
 * The spots need both the generators and the bitmap's atlas, so they are made in OnArchiveLoaded
 * and not while a chunk is read.
 */
#include "PlugFxLensFlareArray.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugFxLensDirtGen.h"
#include "PlugGameplayArchive.h"

#include <cmath>

namespace
{

// The engine's random real: a linear congruence on a 32-bit state whose low
// 31 bits are kept.
struct SRandom
{
    u32 State = 0;
    f32 Real(f32 min, f32 max)
    {
        // The multiplication wraps at 32 bits by design. Shifting the 31-bit state by 16 leaves 0
        // to 32767, so both min and max can come out. From state 0 the first state is 12345, which
        // shifts to 0, so the first draw is min itself.
        State = (12345u - State * 1043968403u) & 0x7FFFFFFFu;
        return min + (f32(State >> 16) / 32767.0f) * (max - min);
    }
};

} // namespace

CPlugFxLensFlareArray::CPlugFxLensFlareArray()
{
}

CPlugFxLensFlareArray::~CPlugFxLensFlareArray()
{
    MwNod_SetRef(Bitmap, nullptr);
    DeleteDirtGens();
}

void CPlugFxLensFlareArray::DeleteDirtGens()
{
    for (u32 i = 0; i < LensDirtGens.GetCount(); i++)
        if (LensDirtGens[i])
            LensDirtGens[i]->Delete(1);
    // Emptying the list as well keeps a later call, from a reload or the destructor, from deleting
    // the same generators twice.
    LensDirtGens.Clear();
}

MW_DEFINE_CLASS(CPlugFxLensFlareArray, PlugClassId_FxLensFlareArray, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugFxLensFlareArray,
    {0x090C1000, MwChunk_ReadWrite},
    {0x090C1001, MwChunk_SkippableReadWrite});

void CPlugFxLensFlareArray::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090C1000 && chunkId != 0x090C1001)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = chunkId == 0x090C1000 ? 0 : 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    if (chunkId == 0x090C1000)
    {
        PlugGameplay_DoClassRef(archive, Bitmap, PlugClassId_Bitmap, chunkId);
        ArchiveFlares(archive);
        return;
    }
    // After a failure the place in the stream is unknown, so the reals that follow are not read.
    if (!ArchiveDirtGens(archive))
        return;
    if (version >= 1)
    {
        archive->DoReal(&FlareReal0);
        archive->DoReal(&FlareReal1);
    }
}

bool CPlugFxLensFlareArray::ArchiveFlares(CClassicArchive* archive)
{
    u32 count = Flares.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // The size check comes before SetCount, so a damaged count fails before it costs memory.
        // The product is taken in 64 bits: a count of 0x10000000 times 28 would wrap in 32.
        Flares.Clear();
        // Each flare takes an identifier and six reals.
        if (!archive->CheckSizeRead(u64(count) * 28) || !Flares.SetCount(count))
            return false;
        for (u32 i = 0; i < count; i++)
            Flares[i] = SPlugFxLensFlare();
    }
    for (u32 i = 0; i < count; i++)
    {
        Flares[i].Id.Archive(archive);
        for (f32& value : Flares[i].FlareValue)
            archive->DoReal(&value);
    }
    return true;
}

bool CPlugFxLensFlareArray::ArchiveDirtGens(CClassicArchive* archive)
{
    u32 count = LensDirtGens.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        DeleteDirtGens();
        // A generator's chunk stream takes at least its end marker.
        if (!archive->CheckSizeRead(u64(count) * 4) || !LensDirtGens.SetCount(count))
            return false;
        // The whole list is filled before any generator is read, so a failure halfway still leaves
        // only valid pointers for DeleteDirtGens.
        for (u32 i = 0; i < count; i++)
            LensDirtGens[i] = new CPlugFxLensDirtGen();
    }
    for (u32 i = 0; i < count; i++)
        if (LensDirtGens[i]->Archive(archive) != 0)
            return false;
    return true;
}

void CPlugFxLensFlareArray::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    GenerateDirtSpots();
}

void CPlugFxLensFlareArray::GenerateDirtSpots()
{
    // Cleared before the atlas is looked for, so without an atlas the list ends up empty and holds
    // no spots of an earlier run.
    LensDirtSpots.Clear();
    auto* bitmap = MwNod_Cast<CPlugBitmap>(Bitmap);
    auto* atlas = bitmap ? MwNod_Cast<CPlugBitmapAtlas>(bitmap->Atlas.Get()) : nullptr;
    if (!atlas)
        return;
    // One state runs through all the generators. A skipped generator draws nothing, so a missing
    // sprite or a changed count also alters the spots of the generators after it.
    SRandom random;
    for (u32 g = 0; g < LensDirtGens.GetCount(); g++)
    {
        const CPlugFxLensDirtGen* gen = LensDirtGens[g];
        if (!gen || CPlugBitmapAtlas::FindIndex(atlas, &gen->AtlasId) == PlugBitmapAtlas_NotFound)
            continue;
        // A count from a file is kept, but builds no more spots than any
        // lens can show: a huge count would only exhaust memory.
        u32 count = gen->Count;
        if (count > PlugFxLensFlare_MaxSpotsPerGen)
        {
            ClassicLog_LogLinef("[LensFlare] Dirt count %u limited to %u spots", count, PlugFxLensFlare_MaxSpotsPerGen);
            count = PlugFxLensFlare_MaxSpotsPerGen;
        }
        // Spots are appended: if the first generator made 100, the second starts at 100.
        const u32 first = LensDirtSpots.GetCount();
        if (!LensDirtSpots.SetCount(first + count))
            return;
        for (u32 i = 0; i < count; i++)
        {
            SPlugFxLensDirtSpot& spot = LensDirtSpots[first + i];
            // Also sets Color to white, which nothing below changes.
            spot = SPlugFxLensDirtSpot();
            // Each spot takes five draws in this order. Swapping, adding or dropping one gives
            // different spots for the same file.
            spot.X = random.Real(-1.0f, 1.0f);
            spot.Y = random.Real(-1.0f, 1.0f);
            const f32 size = random.Real(gen->ScreenSizeYMin, gen->ScreenSizeYMax);
            const f32 angle = random.Real(-3.1415927f, 3.1415927f);
            // Size and angle are kept as one vector whose length is the size: 0.04 at angle 0
            // gives 0.04 and 0.
            spot.SizeCos = std::cos(angle) * size;
            spot.SizeSin = std::sin(angle) * size;
            spot.Intensity = random.Real(gen->Intens_Min, gen->Intens_Max);
            spot.AtlasId = gen->AtlasId;
        }
    }
}

MW_DEFINE_NO_MEMBERS(CPlugFxLensFlareArray);
