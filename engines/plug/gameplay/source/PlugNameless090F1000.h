#pragma once
// CPlugNameless090F1000: a vehicle's parameters on one ground surface
// (SurfaceId, 0 to 68). The physics model keeps them in a reference buffer and
// indexes them by surface when it prepares.
//
// Chunks: 0x090F1000 to 0x090F100E read only (older files), 0x090F100F and
// 0x090F1010. Files written before the class moved name 0x0A031000 + n.

#include "GmVec.h"
#include "MwNod.h"

constexpr u32 PlugClassId_Nameless090F1000 = 0x090F1000u;

class CVehicleTuningIo;

class CPlugNameless090F1000 : public CMwNod
{
    MW_DECLARE_CLASS(CPlugNameless090F1000, CMwNod)
public:
    CPlugNameless090F1000();
    ~CPlugNameless090F1000() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    f32 SurfReal1 = 1.0f;
    f32 SurfReal2 = 1.0f;
    f32 SurfReal3 = 1.0f;
    f32 SurfReal4 = 1.0f;
    GmVec3 SurfVec1 = {0.0f, 0.0f, 0.0f};
    f32 SurfReal5 = -1.0f;
    f32 SurfReal6 = -1.0f;
    f32 SurfLegacyReal1 = 0.0f; // read from older chunks only
    f32 SurfLegacyReal2 = 0.5f; // read from older chunks only
    u32 SurfFlag1 = 0;
    GmVec2 SurfVec2 = {32.0f, 32.0f};
    f32 SurfReal7 = 0.0f;
    f32 SurfReal8 = 0.0f;
    f32 SurfReal9 = 0.0f;
    f32 SurfReal10 = 0.05f;
    f32 SurfReal11 = 2.5f;
    f32 SurfReal12 = 1.0f;
    u8 SurfaceId = 0;

private:
    void ArchiveOldChunk(CVehicleTuningIo& io, u32 n);
    void ArchiveSurfaceId(CVehicleTuningIo& io);
    void Archive1010(CVehicleTuningIo& io);
};

// A new buffer for surface parameters: a reference buffer that lets in only
// CPlugNameless090F1000 and, after it is read, drops every entry of another
// class (and null ones). It answers and is stored as a plain CMwRefBuffer, so
// that a buffer read back from a file is one.
CMwNod* VehicleSurfaceParams_NewBuffer();
