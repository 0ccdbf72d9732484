#pragma once
// CPlugVehiclePhyModel: the physics half of a drivable vehicle: a tuning list
// whose selected entry is a tuning set, a buffer of per-surface parameters and
// a vehicle shape, stored; and a run-time state that Prepare derives from them
// after every load (and after the item customisation set its coefficients).
// Nothing here simulates: the state is what a simulation would start from.
//
// Prepare trusts nothing of the file: a missing or out-of-range tuning entry, a
// list of another class or no shape clears the state (logged); only the first
// four wheels are used; surface entries beyond the surface table or of another
// class are skipped.
//
// Chunks: 0x090EA002 (surface parameters), 0x090EA003 (tuning list), 0x090EA008
// (shape); the older 0x090EA000, 001, 004 to 007 write into the shape. Files
// written before the class moved name 0x0A02D000 + n.

#include "FastBuffer.h"
#include "GmBox.h"
#include "GmVec.h"
#include "MwNod.h"
#include "PlugNameless0910E000.h"

constexpr u32 PlugClassId_VehiclePhyModel = 0x090EA000u;
constexpr u32 VehiclePhy_SurfaceCount = 69;
constexpr u32 VehiclePhy_StateWheelCount = 4;

class CPlugNameless090ED000;
class CPlugNameless090F1000;
class GmSurf;
struct SVehicleVisPartBody;

struct SVehiclePhyWheel
{
    u32 Selected = 0;
    u32 FlagBCopy = 0;
    f32 Radius = 0.0f;
    f32 Width = 0.0f;
    GmVec3 HubPos = {0.0f, 0.0f, 0.0f};     // ContactPos raised by Radius
    GmVec3 ContactPos = {0.0f, 0.0f, 0.0f};
    s32 ChildIndex = -1; // the collision child carrying the wheel; -1: none
};

// Derived by every Prepare, never stored. Starts zeroed, without shapes.
struct SVehiclePhyState
{
    u32 SelectedWheelCount = 0;
    f32 ReferenceWheelRadius = 0.0f;
    SVehiclePhyWheel Wheels[VehiclePhy_StateWheelCount];
    u32 WheelCount = 0; // the wheels used: the wheel list's, at most four
    GmSurf* CollisionShape = nullptr;   // counted
    GmSurf* CompoundInstance = nullptr; // not counted: CollisionShape when a compound
    // Made by the first Prepare, kept by later ones; owned by the model.
    SVehicleVisPartBody* RigidBody = nullptr;
    f32 StateReal = 0.0f;
    GmBox BodyBox;
    f32 FrontAxleZ = 0.0f;
    f32 RearAxleZ = 0.0f;
    u32 ShapeWord = 0;
    CFastBuffer<SVehicleShapePoint> ShapePoints;
    SVehicleBodyParams BodyParams;
};

// The run-time coefficients a customisation sets on a copy of a model.
struct SVehiclePhyCoefs
{
    f32 AccelCoef;
    f32 ControlCoef;
    f32 GravityCoef;
};

// The triple every model and every customisation starts from (1, 1, 1).
extern const SVehiclePhyCoefs VehiclePhy_DefaultCoefs;

struct SVehicleWorkRecord
{
    u32 Words[2];
};

struct SVehicleContactPoint
{
    u32 Word;
    GmVec3 Point;
};

class CPlugVehiclePhyModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugVehiclePhyModel, CMwNod)
public:
    // A new shape; no list, no surface parameters (SetDefaultContent adds one).
    CPlugVehiclePhyModel();
    ~CPlugVehiclePhyModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // One default surface-parameter entry in a buffer of its own.
    void SetDefaultContent() override;
    void OnArchiveLoaded() override;

    // Derives the state, the surface table and the probes from the selected
    // tuning set, its overrides and the model's own parts.
    void Prepare();

    // Fields after those of CMwNod, in order.
    CMwNod* TuningList = nullptr;    // counted CPlugNameless090EC000
    CMwNod* SurfaceParams = nullptr; // counted CMwRefBuffer of CPlugNameless090F1000
    CMwNod* Shape = nullptr;         // counted CPlugNameless0910E000
    SVehiclePhyState State;
    // By surface id; not counted: valid while the buffer holds its entries.
    CPlugNameless090F1000* SurfaceParamsById[VehiclePhy_SurfaceCount] = {};
    CFastBuffer<SVehicleWorkRecord> WorkRecords;
    CFastBuffer<SVehicleContactPoint> ContactPoints;
    GmVec3 ProbePoints[9] = {};
    f32 ProbeParams[4] = {15.0f, 0.05f, 1.0f, 0.05f};
    f32 ProbeValuesA[9] = {};
    f32 ProbeValuesB[9] = {};
    f32 PhyReal[4] = {0.95f, 1.0f, 50.0f, 0.8f};  // PhyReal1 to PhyReal4
    u32 PhyNat[3] = {20000, 40000, 5500};        // PhyNat1 to PhyNat3
    SVehiclePhyCoefs Coefs = VehiclePhy_DefaultCoefs;

private:
    // The shape the older chunks write into, made when there is none.
    CPlugNameless0910E000* ShapeForOldChunk();
    // The selected tuning set, or null (logged) when the list cannot give one.
    CPlugNameless090ED000* SelectedTuning() const;
    void ClearState();
    void DeriveState(CPlugNameless0910E000& shape, const CPlugNameless090ED000& tuning);
    void PlaceWheels(const CPlugNameless0910E000& shape);
    void TakeCollisionShape(const CPlugNameless0910E000& shape, const CPlugNameless090ED000& tuning);
    void SelectWheels(const CPlugNameless0910E000& shape, u32 mode);
    void DeriveBody(const CPlugNameless090ED000& tuning, const GmBox& derived, f32 contactHeight);
    GmBox DerivedBox(f32* contactHeight) const;
    void FillSurfaceTable(CMwNod* buffer);
    void ComputeProbes();
};
