/*
 * Declares the tuning set that a vehicle simulation reads, along with two helpers for its chunks
 * and curves. The initialisers below give the plain numbers their defaults, and the constructor
 * then adds what needs an allocation: the curves, the three lists and Block. Loading overwrites
 * fields chunk by chunk through ArchiveChunk, which picks one of the two private chunk methods.
 * Some fields are set by more than one chunk, so the order of chunks in a file can decide the
 * final value.
 */
#pragma once
// CPlugNameless090ED000: one vehicle's tuning set, some four hundred values a
// vehicle simulation reads. This program stores, defaults and converts them;
// the physics model reads a few when it prepares (WheelSelectMode, the masses,
// the inertia, the overrides).
//
// Field names: T, the two hex digits n of the first current chunk
// 0x090ED000 + n that stores the field, its kind and its rank of that kind in
// the chunk. TFixed fields are stored by no chunk. Every curve is a counted
// CFuncKeysReal made with its default keys by the constructor (the key table
// in the source file).
//
// Chunks: 0x090ED000 + n, the current ones read and written, the others read
// only (older files; PlugNameless090ED000Old.cpp). Files written before the
// class moved name 0x0A029000 + n; the chunk loop reads them as 0x090ED000 + n.

#include "FastBuffer.h"
#include "GmVec.h"
#include "PlugNameless090EB000.h"

// The chunk ids count up from this number. The source file spells it out again where it builds the
// chunk table and where it works out n, so the places must agree.
constexpr u32 PlugClassId_Nameless090ED000 = 0x090ED000u;

// A forward declaration is enough, since the class takes it only by reference.
class CVehicleTuningIo;

// Owns one reference for each node pointer it holds, so a pointer field should be changed through
// MwNod_SetRef and not by plain assignment.
class CPlugNameless090ED000 : public CPlugNameless090EB000
{
    MW_DECLARE_CLASS(CPlugNameless090ED000, CPlugNameless090EB000)
public:
    // Every default, its curves and its Block.
    CPlugNameless090ED000();
    // Releases every curve and reference.
    ~CPlugNameless090ED000() override;

    // Reads or writes one chunk. Ids outside this class's range, and numbers neither chunk method
    // knows, go to the base class.
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The old class id had no chunk past 0x0A029096: those are not read as the
    // current chunk of the same number.
    u32 GetChunkFlags(u32 chunkId) const override;

    // Fields after those of CPlugNameless090EB000, in order.
    u32 WheelSelectMode = 0;
    u32 T95Nat1 = 0;
    // Stored by chunk 0x95 as well as 0x2C.
    f32 T2CReal1 = 3.1415927f;
    // Null only until the constructor body runs, like the other curve pointers. A file may still
    // leave a curve null, so code that uses one after a load should check it.
    CMwNod* T95Curve1 = nullptr;
    u32 T95Flag1 = 0;
    // Ranks in chunk 0x95 start at 2 here because its first real is T2CReal1.
    f32 T95Real2 = 0.0f;
    f32 T95Real3 = 5.0f;
    f32 T95Real4 = 5.0f;
    u32 T0ENat1 = 2;
    // The order in memory differs from the order in the stream: chunk 0x00 stores these by rank,
    // from T00Real1 to T00Real8.
    f32 T00Real4 = 0.0f;
    f32 T00Real5 = 0.0f;
    f32 T00Real8 = 0.0f;
    f32 T00Real6 = 0.0f;
    f32 T00Real7 = 0.0f;
    f32 T6EReal1 = 0.0f;
    f32 T28Real3 = 5.0f;
    // Keeps its default keys (0, 1) and (1, 0) through any load, as no chunk stores it.
    CMwNod* TFixedCurve1 = nullptr;
    f32 T8DReal1 = 10.0f;
    u32 T8DFlag1 = 0;
    u32 T8DFlag2 = 0;
    f32 BodyMass = 800.0f;
    // Separate from BodyMass: chunk 0x0B stores this with InertiaHalfSize, chunk 0x02 stores
    // BodyMass, and loading one does not adjust the other.
    f32 InertiaMass = 1.0f;
    GmVec3 InertiaHalfSize = {0.5f, 0.5f, 0.5f};
    f32 CenterOfMassZRatio = 0.0f;
    f32 CenterOfMassY = 0.0f;
    f32 T6AReal1 = 277.77777f;
    f32 RigidBodyFar = 100.0f;
    f32 RigidBodyReal = 0.3f;
    f32 T34Real1 = 10000.0f;
    f32 TFixedReal1 = 1.0f;
    f32 T23Real1 = 1.0f;
    f32 T31Real1 = 10.0f;
    f32 T18Real1 = 0.1f;
    f32 T05Real1 = 1.0f;
    // Also set from T05Real1 when chunk 0x05 is read, so a chunk 0x1D must come later in the file
    // for its own value to last.
    f32 T1DReal1 = 1.0f;
    // Present in chunk 0x8B from version 15, and T8BCurve9 from version 14. Older files leave both
    // with the default keys (0, 0) and (300, 6).
    CMwNod* T8BCurve10 = nullptr;
    CMwNod* T8BCurve9 = nullptr;
    f32 T18Real2 = 0.5f;
    f32 T18Real3 = 1.0f;
    f32 T94Real1 = 3.0f;
    u32 T94Nat1 = 1000;
    CMwNod* T94Curve1 = nullptr;
    // In the file from version 1 of chunk 0x94, like T94Nat4. With version 0 both stay as they
    // were, 1000 by default.
    u32 T94Nat3 = 1000;
    f32 T94Real2 = 3.0f;
    u32 T94Nat2 = 1000;
    CMwNod* T94Curve2 = nullptr;
    u32 T94Nat4 = 1000;
    // This and the other third-group fields, T94Curve3, T94Nat5 and T94Nat6, need version 2 of
    // chunk 0x94.
    f32 T94Real3 = 3.0f;
    u32 T94Nat5 = 1000;
    CMwNod* T94Curve3 = nullptr;
    u32 T94Nat6 = 1000;
    u32 TFixedNat1 = 1;
    u32 WheelSurfaceId = 9;
    f32 T97Real5 = 0.0f;
    f32 T97Real6 = 0.0f;
    f32 T97Real1 = 0.8f;
    f32 T97Real2 = 0.4f;
    f32 T97Real3 = 0.0f;
    f32 T97Real4 = 0.0f;
    u32 T97Flag1 = 0;
    f32 T46Real1 = 1.0f;
    f32 T46Real2 = 55.555557f;
    f32 T46Real3 = 50.0f;
    CMwNod* T46Curve3 = nullptr;
    CMwNod* T46Curve1 = nullptr;
    CMwNod* T46Curve2 = nullptr;
    f32 T47Real1 = 0.1f;
    f32 T5FReal1 = 0.2f;
    f32 T00Real3 = 55.555557f;
    // Needs version 12 of chunk 0x8B; the default stands for older ones.
    f32 T8BReal8 = 13.888889f;
    CMwNod* T24Curve1 = nullptr;
    CMwNod* T5DCurve1 = nullptr;
    f32 T6AReal2 = 10.0f;
    f32 T96Real1 = 11000.0f;
    f32 T96Real2 = 2500.0f;
    u32 T96Flag1 = 0;
    f32 T96Real9 = 5.0f;
    // Needs version 5 of chunk 0x96, the newest; T96Flag1 needs version 4.
    f32 T96Real18 = 1.0f;
    f32 T96Real11 = 10000.0f;
    f32 T96Real12 = 4000.0f;
    f32 T96Real10 = 0.75f;
    f32 T96Real13 = 10.0f;
    f32 T96Real15 = -2.0f;
    f32 T96Real14 = 2.0f;
    f32 T96Real16 = -10.0f;
    // Chunk 0x96 stores this and T56Real3 as its fifth and sixth reals, so there is no T96Real5 or
    // T96Real6.
    f32 T56Real2 = 12000.0f;
    f32 T56Real3 = 8000.0f;
    f32 T96Real7 = 10000.0f;
    f32 T96Real8 = 7000.0f;
    f32 T96Real3 = 25.0f;
    f32 T96Real4 = 0.225f;
    // The constructor gives each of the three lists seven entries. Chunks 0x5D and 0x96 both carry
    // all three.
    CFastBuffer<f32> T5DList1;
    CFastBuffer<f32> T5DList2;
    CFastBuffer<f32> T5DList3;
    f32 T56Real1 = 5000.0f;
    f32 T96Real17 = 1.0f;
    // Arrives with T8BReal12, T8BReal13 and T8BCurve13 in version 23 of chunk 0x8B. For older
    // files it stays 1, so the default must suit files that never mention it.
    u32 T8BFlag2 = 1;
    f32 T8BReal12 = 9.81f;
    f32 T8BReal13 = 0.3333f;
    u32 T8BNat6 = 400;
    CMwNod* T8BCurve13 = nullptr;
    CMwNod* Block = nullptr; // counted CPlugNameless09094000, made by the constructor
    f32 TFixedReal2 = 10.0f;
    f32 TFixedReal3 = 80.0f;
    u32 T79Flag1 = 0;
    CMwNod* T79Curve1 = nullptr;
    CMwNod* T79Curve2 = nullptr;
    f32 TFixedReal4 = -10.0f;
    f32 T79Real1 = 0.1f;
    u32 TFixedNat2 = 1000;
    f32 TFixedReal5 = 0.3f;
    u32 T10Nat1 = 6;
    f32 T09Real1 = 20.0f;
    f32 T2CReal2 = 0.0f;
    f32 T2CReal3 = 500.0f;
    f32 T2CReal4 = 500.0f;
    f32 T28Real2 = 1.0f;
    f32 T2CReal5 = 0.0f;
    f32 T31Real2 = 0.0f;
    // Reading chunk 0x2A makes T8BCurve11 hold this same node, so an edit in place to one is then
    // seen through both.
    CMwNod* T2ACurve1 = nullptr;
    f32 T00Real1 = 1.0f;
    f32 T00Real2 = 0.5f;
    f32 T23Real2 = 20.0f;
    CMwNod* T2BCurve1 = nullptr;
    f32 T2EReal1 = 0.0f;
    u32 T35Flag1 = 0;
    f32 T07Real1 = 20.0f;
    f32 T10Real1 = 0.01f;
    f32 T27Real1 = 0.0f;
    CMwNod* T30Curve1 = nullptr;
    f32 T29Real1 = -1.0f;
    CMwNod* T28Curve1 = nullptr;
    f32 T28Real1 = 0.6f;
    f32 T27Real2 = 0.0f;
    CMwNod* T29Curve1 = nullptr;
    CMwNod* TFixedCurve2 = nullptr;
    f32 T1DReal2 = 0.0f;
    f32 T20Real1 = 0.5235988f;
    f32 T20Real2 = 0.08726647f;
    f32 T20Real3 = 10.0f;
    f32 T20Real4 = 0.01f;
    f32 T26Real1 = 0.0f;
    f32 T26Real2 = 0.0f;
    f32 T26Real3 = 0.0f;
    f32 T26Real4 = 0.0f;
    f32 TFixedReal6 = 1.0f;
    CMwNod* T61Ref1 = nullptr; // counted, any class
    f32 T36Real1 = 1.0f;
    f32 T36Real2 = 1.0f;
    f32 T39Real1 = 0.0f;
    f32 T36Real3 = 1.0f;
    f32 T39Real2 = 0.0f;
    f32 T3BReal1 = 1.0f;
    CMwNod* T36Curve1 = nullptr;
    f32 T38Real3 = 1.0f;
    CMwNod* T38Curve1 = nullptr;
    f32 T38Real2 = 1.0f;
    CMwNod* T37Curve1 = nullptr;
    f32 T38Real1 = 1.0f;
    f32 T3AReal1 = 0.005f;
    f32 T3AReal2 = 0.3f;
    f32 TFixedReal7 = 0.0f;
    f32 TFixedReal8 = 0.7853982f;
    f32 T3CReal1 = 0.7853982f;
    u32 T43Nat1 = 0;
    CMwNod* T3DCurve1 = nullptr;
    f32 TFixedReal9 = 1.0f;
    u32 T3ENat1 = 500;
    CMwNod* T3FCurve1 = nullptr;
    CMwNod* T40Curve1 = nullptr;
    f32 T41Real1 = 20.0f;
    u32 T41Nat1 = 0;
    u32 T42Nat1 = 1;
    f32 T44Real1 = 1.0f;
    CMwNod* T49Curve1 = nullptr;
    f32 T5DReal1 = 5.0f;
    f32 T5DReal2 = 200.0f;
    f32 T4DReal1 = 0.01f;
    f32 T4EReal1 = 0.1f;
    f32 T4EReal2 = 0.1f;
    f32 T5DReal11 = 0.5f;
    f32 T5DReal14 = 0.2f;
    f32 T5CReal1 = 100.0f;
    f32 T5CReal2 = 50.0f;
    CMwNod* T52Curve1 = nullptr;
    f32 T4FReal1 = 10.0f;
    f32 T5DReal4 = 3.0f;
    CMwNod* T4FCurve1 = nullptr;
    CMwNod* T5DCurve2 = nullptr;
    f32 T5DReal3 = 1.0f;
    f32 T5DReal5 = 6.0f;
    f32 T5DReal9 = 2.0f;
    f32 T5DReal10 = 0.5f;
    f32 TFixedReal10 = 0.5f;
    f32 T5DReal6 = 1.0f;
    f32 T53Real1 = 0.2f;
    f32 T5DReal7 = 20.0f;
    f32 T5DReal8 = 10.0f;
    CMwNod* T5DCurve4 = nullptr;
    f32 T5DReal18 = 0.35f;
    f32 T5DReal20 = 1.7453f;
    f32 T5DReal21 = 0.785f;
    u32 T5DNat1 = 1000;
    f32 T5DReal12 = 0.5f;
    f32 T51Real1 = 0.01f;
    CMwNod* T5DCurve3 = nullptr;
    u32 T5DNat2 = 500;
    f32 T5DReal13 = 4.0f;
    f32 T5DReal17 = 5.0f;
    f32 T5DReal16 = 1.0f;
    f32 T5DReal22 = 10.0f;
    f32 T5DReal19 = 150.0f;
    f32 T5DReal15 = 1.0f;
    f32 T62Real1 = 0.05f;
    f32 T63Real1 = 20.0f;
    f32 T64Real1 = 15.0f;
    f32 T65Real1 = 1.0f;
    f32 T66Real1 = 2.0f;
    f32 T77Real2 = 1.0f;
    f32 T77Real1 = 1.0f;
    f32 T8BReal1 = 0.0f;
    f32 T78Real1 = 1000.0f;
    CMwNod* T8BCurve1 = nullptr;
    CMwNod* T8BCurve12 = nullptr;
    CMwNod* T8BCurve4 = nullptr;
    // Filled in three ways: the default key (0, 0) when chunk 0x8B is below version 5, an integer
    // written into the first key for versions 5 to 8, and a whole curve from version 9.
    CMwNod* T8BCurve2 = nullptr;
    u32 T8BNat1 = 500;
    // Read by chunk 0x8B from version 16; before that it comes from T2ACurve1 if the file has
    // chunk 0x2A, or else stays at its default key (0, 2).
    CMwNod* T8BCurve11 = nullptr;
    CMwNod* T8BCurve3 = nullptr;
    f32 T8BReal2 = 0.1f;
    f32 T8BReal9 = 0.0f;
    f32 T8BReal10 = 0.0f;
    f32 T8BReal11 = 0.0f;
    f32 T72Real1 = 30.0f;
    f32 T8AReal1 = 5.0f;
    f32 T8AReal2 = 5.0f;
    u32 T8ANat1 = 0;
    // A single number in version 5 of chunk 0x8A and a curve from version 6.
    CMwNod* T8ACurve7 = nullptr;
    u32 T8AFlag1 = 0;
    u32 TFixedNat3 = 4;
    CMwNod* T8ACurve5 = nullptr;
    CMwNod* T8BCurve5 = nullptr;
    CMwNod* T8BCurve6 = nullptr;
    f32 T8BReal6 = 10.0f;
    f32 T8BReal7 = 3.0f;
    CMwNod* T8ACurve1 = nullptr;
    f32 T8AReal3 = 5.0f;
    f32 T8AReal4 = 2.0f;
    f32 T7DReal1 = 4.0f;
    CMwNod* T8ACurve6 = nullptr;
    CMwNod* T82Curve1 = nullptr;
    CMwNod* T82Curve3 = nullptr;
    CMwNod* T8BCurve7 = nullptr;
    f32 T8BReal3 = 5.0f;
    f32 T8BReal4 = 1.0f;
    f32 T8BReal5 = 1.0f;
    f32 T84Real1 = 3.0f;
    f32 T84Real2 = 1.0f;
    f32 T84Real3 = 3.0f;
    CMwNod* T82Curve4 = nullptr;
    CMwNod* T82Curve2 = nullptr;
    u32 T8BNat2 = 1000;
    CMwNod* T77Curve1 = nullptr;
    CMwNod* T8ACurve2 = nullptr;
    CMwNod* T8ACurve3 = nullptr;
    CMwNod* T8ACurve4 = nullptr;
    f32 TFixedReal11 = 2.0f;
    f32 TFixedReal12 = 4.0f;
    f32 T89Real5 = 45.0f;
    f32 T89Real6 = 80.0f;
    f32 T89Real7 = 40.0f;
    f32 T89Real8 = 60.0f;
    // Takes two places in chunk 0x89, as does T89Real13. Both places must be kept, or the values
    // after them would shift.
    f32 T89Real9 = 0.3f;
    f32 T89Real10 = 1.0f;
    f32 T89Real1 = 0.0f;
    f32 T89Real2 = 10.0f;
    f32 T89Real3 = 130.0f;
    f32 T89Real4 = 230.0f;
    f32 T89Real11 = 1.0f;
    f32 T89Real14 = 0.0f;
    u32 T89Flag1 = 0;
    f32 T89Real13 = 80.0f;
    f32 T89Real12 = 1.0f;
    // Key times are in kilometres per hour once loaded, whatever unit the file used.
    CMwNod* T89Curve1 = nullptr;
    u32 T8BNat5 = 0;
    u32 T8BNat3 = 50;
    u32 T8BNat4 = 200;
    f32 T8CReal1 = -0.8f;
    f32 T8CReal2 = -0.8f;
    f32 T8CReal3 = 0.0f;
    f32 T8CReal4 = 0.0f;
    // Needs version 1 of chunk 0x8C; a version 0 chunk leaves the default of 1.
    f32 T8CReal5 = 1.0f;
    CMwNod* T8BCurve8 = nullptr;
    f32 T8DReal2 = 10.0f;
    // Holds a file's value only from version 4 of chunk 0x8D. Reading an older version sets it to
    // 0, even if it held something else before.
    f32 T8DReal3 = 0.0f;
    f32 T8DReal4 = 0.01f;
    f32 T98Real1 = 80.0f;
    u32 T98Nat1 = 150;
    f32 T98Real2 = 0.6f;
    f32 T98Real3 = 0.5f;
    u32 T98Nat2 = 50;
    f32 T98Real4 = 0.2f;
    f32 T98Real5 = 5.0f;
    f32 T98Real6 = 10.0f;
    u32 T98Flag1 = 0;
    u32 T8BFlag1 = 1;
    f32 TFixedReal13 = -3.0f;
    f32 TFixedReal14 = -5.0f;
    f32 TFixedReal15 = 400.0f;
    f32 TFixedReal16 = 5.0f;
    f32 TFixedReal17 = 8.0f;
    f32 TFixedReal18 = 5.0f;
    f32 TFixedReal19 = 5.0f;
    f32 TFixedReal20 = 5.0f;
    u32 TFixedNat4 = 500;
    f32 T9CReal1 = 3500.0f;
    f32 TFixedReal21 = 0.05f;
    f32 TFixedReal22 = 200.0f;
    f32 TFixedReal23 = 15.0f;
    f32 T9CReal2 = -4000.0f;
    // Needs version 2 of chunk 0x9C.
    f32 T9CReal4 = 2.0f;
    f32 T9CReal3 = -6000.0f;
    f32 TFixedReal24 = 500.0f;
    f32 TFixedReal25 = 1500.0f;
    CMwNod* T9CCurve4 = nullptr;
    CMwNod* T9CCurve5 = nullptr;
    CMwNod* T9CCurve6 = nullptr;
    CMwNod* T9CCurve7 = nullptr;
    CMwNod* T9CCurve1 = nullptr;
    CMwNod* T9CCurve2 = nullptr;
    CMwNod* T9CCurve3 = nullptr;
    // Needs version 4 of chunk 0x9C; older files keep the four default keys, from (0, 0) to (0.2,
    // 1).
    CMwNod* T9CCurve8 = nullptr;
    f32 TFixedReal26 = 0.1f;
    f32 TFixedReal27 = -2.0f;
    f32 TFixedReal28 = 5.0f;
    f32 TFixedReal29 = 0.4f;
    f32 TFixedReal30 = 10.0f;
    f32 TFixedReal31 = -1.0f;
    CMwNod* TFixedCurve3 = nullptr;
    CMwNod* TFixedCurve4 = nullptr;
    f32 TFixedReal32 = 40.0f;
    f32 TFixedReal33 = 100.0f;
    f32 TFixedReal34 = 0.2f;
    f32 TFixedReal35 = 30.0f;
    f32 TFixedReal36 = 0.0f;
    f32 TFixedReal37 = 0.05f;
    f32 TFixedReal38 = 500.0f;
    f32 TFixedReal39 = 4.0f;
    f32 TFixedReal40 = 500.0f;
    f32 TFixedReal41 = 4.0f;
    f32 TFixedReal42 = 3.0f;
    f32 TFixedReal43 = 3.0f;
    f32 TFixedReal44 = 0.5f;
    f32 TFixedReal45 = 4.0f;
    f32 TFixedReal46 = -2.0f;
    f32 TFixedReal47 = -30.0f;
    f32 TFixedReal48 = -10.0f;
    f32 TFixedReal49 = 200.0f;
    f32 TFixedReal50 = 1000.0f;
    f32 TFixedReal51 = 8.0f;
    f32 TFixedReal52 = 1.5f;
    f32 TFixedReal53 = 0.4f;
    f32 TFixedReal54 = 3.0f;
    f32 TFixedReal55 = 0.2f;
    u32 T85Flag1 = 0;
    f32 T85Real1 = 0.2f;
    f32 T85Real2 = 0.6f;
    f32 T85Real3 = 0.2f;
    f32 T85Real4 = 1.7f;
    f32 T86Real1 = 0.5f;
    f32 TFixedReal56 = 0.7f;
    f32 T9BReal1 = 25.0f;
    f32 T9BReal2 = 15.0f;
    f32 T9BReal3 = 10.0f;
    f32 T9BReal4 = 6.0f;
    f32 T9BReal5 = 0.5f;
    f32 T9BReal6 = 0.2f;
    u32 T9BNat1 = 300;
    u32 T9BNat2 = 150;
    u32 T9BNat3 = 2000;
    f32 TFixedReal57 = 3.0f;
    f32 TFixedReal58 = 4.0f;
    f32 TFixedReal59 = 20.0f;
    f32 TFixedReal60 = 10.0f;
    f32 T9BReal7 = 25.0f;
    f32 T9BReal8 = 50.0f;
    f32 T9BReal9 = 125.0f;
    f32 T9BReal10 = 250.0f;
    f32 T9BReal11 = 350.0f;
    f32 T9BReal12 = 1.0f;
    f32 T9BReal13 = 0.5f;
    f32 T9BReal14 = 0.2f;
    f32 T9BReal15 = 0.1f;
    f32 T9BReal16 = 3.0f;
    f32 T9BReal17 = 1.5f;
    f32 T9BReal18 = 0.8f;
    f32 T9BReal19 = 0.4f;
    f32 T9BReal20 = 100.0f;
    f32 T9BReal21 = 1.5f;
    // Declared before T9BReal22 but stored after it. Chunk 0x9B names each field in turn, so it
    // does not depend on this order.
    f32 T9BReal23 = 1.5f;
    f32 T9BReal22 = 1.5f;
    f32 T9BReal24 = 1.5f;
    f32 T9BReal25 = 0.0f;
    f32 T9BReal26 = 0.0f;
    f32 T9BReal27 = 0.0f;
    // Every version of chunk 0x8E has this list, while T8ERefs2 is there from version 1.
    CFastBuffer<CMwNod*> T8ERefs1; // counted
    CFastBuffer<CMwNod*> T8ERefs2; // counted
    // No chunk sets it, so it is null after construction and loading alone does not fill it. The
    // destructor releases whatever has been put here.
    CMwNod* InternalCamera = nullptr; // counted CPlugVehicleCameraInternalModel; never stored
    CMwNod* ShapeOverride = nullptr; // counted CPlugNameless0910E000
    // Null unless chunk 0x97 of version 2 supplies it, so a user must be ready for null. The same
    // goes for ShapeOverride and chunk 0x99.
    CMwNod* SurfaceParamsOverride = nullptr; // counted CMwRefBuffer of CPlugNameless090F1000

private:
    // The current chunks; false when n is not one.
    bool ArchiveCurrentChunk(CVehicleTuningIo& io, u32 n);
    // The read-only chunks of older files; false when n is not one.
    bool ArchiveOldChunk(CVehicleTuningIo& io, u32 n);
    // This and the methods below handle one versioned chunk each, named by its number. Each deals
    // with the version first and returns without touching a field if that is refused.
    void Archive89(CVehicleTuningIo& io);
    void Archive8A(CVehicleTuningIo& io);
    void Archive8B(CVehicleTuningIo& io);
    void Archive8D(CVehicleTuningIo& io);
    void Archive96(CVehicleTuningIo& io);
    void Archive9B(CVehicleTuningIo& io);
    void Archive9C(CVehicleTuningIo& io);
};

// The chunk numbers n (0x090ED000 + n) that are read and written.
bool VehicleTuning_IsCurrentChunk(u32 n);

// The value of the first key of curve; a null curve or one without keys
// becomes the one-key curve (0, value).
void VehicleTuning_SetFirstKeyValue(CMwNod*& curve, f32 value);
