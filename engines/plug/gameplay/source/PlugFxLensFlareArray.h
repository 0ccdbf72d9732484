#pragma once
// CPlugFxLensFlareArray: lens flares and lens-dirt spots drawn from the
// sprites of a bitmap atlas. The spots are not stored: after every load they
// are generated again from the dirt generators, from a random state that
// starts at 0 each time, so that a file always gives the same spots.

#include "FastBuffer.h"
#include "GmVec.h"
#include "MwId.h"
#include "Plug.h"

class CPlugFxLensDirtGen;

constexpr u32 PlugClassId_FxLensFlareArray = 0x090C1000u;
// The most spots one generator makes, whatever count a file gives.
constexpr u32 PlugFxLensFlare_MaxSpotsPerGen = 65536;

struct SPlugFxLensFlare
{
    CMwId Id;
    f32 FlareValue[6] = {}; // FlareValue0 to FlareValue5
};

struct SPlugFxLensDirtSpot
{
    CMwId AtlasId;
    f32 X = 0.0f;
    f32 Y = 0.0f;
    f32 SizeCos = 0.0f;
    f32 SizeSin = 0.0f;
    f32 Intensity = 0.0f;
    GmVec3 Color = {1.0f, 1.0f, 1.0f};
};

class CPlugFxLensFlareArray : public CPlug
{
    MW_DECLARE_CLASS(CPlugFxLensFlareArray, CPlug)
public:
    CPlugFxLensFlareArray();
    ~CPlugFxLensFlareArray() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    // LensDirtSpots made again from the generators and the bitmap's atlas.
    void GenerateDirtSpots();

    CMwNod* Bitmap = nullptr; // counted CPlugBitmap
    f32 FlareReal0 = 50.0f;
    f32 FlareReal1 = 1.0f;
    CFastBuffer<SPlugFxLensFlare> Flares;
    CFastBuffer<SPlugFxLensDirtSpot> LensDirtSpots;
    CFastBuffer<CPlugFxLensDirtGen*> LensDirtGens; // owned, not counted

private:
    bool ArchiveFlares(CClassicArchive* archive);
    bool ArchiveDirtGens(CClassicArchive* archive);
    void DeleteDirtGens();
};
