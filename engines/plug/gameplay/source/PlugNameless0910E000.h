#pragma once
// CPlugNameless0910E000: a vehicle's shape: the axle layout its four wheels are
// placed by, the wheel list naming the wheels among the body surface's
// children, the collision surface (or the solid it is built from) and the body
// values the physics model copies when it prepares.
//
// Chunk: 0x0910E000. A shape with a Model is saved without its Surface, which
// loading builds again from the model's scene tree.

#include "FastBuffer.h"
#include "GmBox.h"
#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_Nameless0910E000 = 0x0910E000u;

class CVehicleTuningIo;

struct SVehicleWheelEntry
{
    CMwId Id;      // the body surface's child (skeleton joint) that is this wheel
    u32 FlagA = 0;
    u32 FlagB = 0;
};

// One 16-byte shape point, kept as its raw words.
struct SVehicleShapePoint
{
    u32 Words[4];
};

struct SVehicleBodyParams
{
    GmBox BodyParamsBox = {{0.0f, 0.6f, 0.1f}, {1.0f, 0.6f, 2.1f}};
    f32 BodyReal1 = 40.0f;
    f32 BodyReal2 = 0.0f;
    u32 BodyFlag1 = 1;
    u32 BodyFlag2 = 1;
    f32 BodyReal3 = 600.0f;
    f32 BodyReal4 = 1000.0f;
    f32 BodyReal5 = 50.0f;
    f32 BodyReal6 = 1.5f;
    f32 BodyReal7 = 0.01f;
    u32 BodyFlag3 = 0;
    f32 BodyReal8 = 5000.0f;
    u32 BodyFlag4 = 1;
    f32 BodyReal9 = 0.05f;
    u32 BodyWord = 0; // never stored
    u32 BodyFlag5 = 0;
    f32 BodyReal10 = 0.4f;
};

static_assert(sizeof(SVehicleShapePoint) == 16);

class CPlugNameless0910E000 : public CMwNod
{
    MW_DECLARE_CLASS(CPlugNameless0910E000, CMwNod)
public:
    CPlugNameless0910E000();
    ~CPlugNameless0910E000() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Builds the Surface from the Model's scene tree when it has none.
    // A Model read must be a CPlugSolid (anything else fails the load).
    void OnArchiveLoaded() override;

    // The layouts the physics model's older chunks share with this one. Each
    // reads into this shape.
    void ArchiveWheelList(CVehicleTuningIo& io);
    void ArchiveAxleLayout(CVehicleTuningIo& io);
    void ArchiveShapePoints(CVehicleTuningIo& io);

    // Fields after those of CMwNod, in order.
    GmBox BodyBox = {{0.0f, 0.0f, 0.0f}, {-1.0f, -1.0f, -1.0f}}; // empty
    u32 UseAxleLayout = 1;
    f32 WheelHeight = 0.0f;
    f32 FrontAxleZ = 1.0f;
    f32 RearAxleZ = -1.0f;
    f32 FrontHalfTrack = 1.0f;
    f32 RearHalfTrack = 1.0f;
    f32 TrackCenterX = 0.0f;
    f32 FrontWheelRadius = 0.5f;
    f32 RearWheelRadius = 0.5f;
    f32 FrontWheelWidth = 0.5f;
    f32 RearWheelWidth = 0.5f;
    CMwNod* Model = nullptr;   // counted CPlugSolid
    CMwNod* Surface = nullptr; // counted CPlugSurface
    u32 ShapeWord = 1;         // never stored
    CFastBuffer<SVehicleShapePoint> ShapePoints;
    CFastBuffer<SVehicleWheelEntry> WheelList;
    SVehicleBodyParams BodyParams;
};
