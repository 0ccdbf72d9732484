/*
 * Gives a vehicle's tuning set its starting values and moves it through an archive, one chunk at a
 * time. Constant tables supply the curve keys, three lists of seven numbers and the chunk numbers
 * that are both read and written. The constructor turns the curve and list tables into live
 * fields; ArchiveChunk turns a chunk id into a number n and hands it to the current or the old
 * chunk method, and an id neither one takes goes to the base class. Chunks with many versions have
 * an Archive method of their own. A value absent from a file keeps what the constructor or an
 * earlier chunk gave it.
 */
#include "PlugNameless090ED000.h"

#include "ClassicArchive.h"
#include "FuncKeysReal.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwRefBuffer.h"
#include "PlugNameless09094000.h"
#include "PlugNameless0910E000.h"
#include "PlugVehicleTuningIo.h"
#include "PlugVehicleVisArchive.h"

#include <array>

namespace
{

using C = CPlugNameless090ED000;

// The default keys of every curve of the tuning set, added in this order
// through SetKeyValue.
struct SCurveDefault
{
    // A pointer to member, so the constructor and the destructor can walk the same table for
    // whichever object they run on.
    CMwNod* C::*Field;
    // How many entries of Keys count. The unused ones are (0, 0), so a count one too high would
    // add a stray key at time 0, and one too low would lose the last key.
    u32 KeyCount;
    GmVec2 Keys[7];
};

// Each row gives a field, its key count and its keys as (time, value) in rising time. The rows
// follow the field order of the header. A new curve field needs a row here: without one it stays
// null after construction and the destructor does not release it. The longest rows have seven
// keys, the size of the Keys array, so an eighth needs a larger array.
const SCurveDefault CurveDefaults[] = {
    {&C::T95Curve1, 1, {{0.0f, 1.0f}}},
    {&C::TFixedCurve1, 2, {{0.0f, 1.0f}, {1.0f, 0.0f}}},
    {&C::T8BCurve10, 2, {{0.0f, 0.0f}, {300.0f, 6.0f}}},
    {&C::T8BCurve9, 2, {{0.0f, 0.0f}, {300.0f, 6.0f}}},
    {&C::T94Curve1, 1, {{0.0f, 60.0f}}},
    {&C::T94Curve2, 1, {{0.0f, 180.0f}}},
    {&C::T94Curve3, 1, {{0.0f, 60.0f}}},
    {&C::T46Curve3, 1, {{0.0f, 1.0f}}},
    {&C::T46Curve1, 1, {{0.0f, 0.0f}}},
    {&C::T46Curve2, 2, {{0.0f, 0.0f}, {1000.0f, 1000.0f}}},
    {&C::T24Curve1, 6, {{-100.0f, 50.0f}, {0.0f, 50.0f}, {100.0f, 1.0f}, {200.0f, 0.0f}, {300.0f, 0.0f}, {400.0f, 0.0f}}},
    {&C::T5DCurve1, 3, {{-100.0f, 2.0f}, {-50.0f, 5.0f}, {0.0f, 10.0f}}},
    {&C::T8BCurve13, 3, {{20.0f, 0.0f}, {100.0f, 50.0f}, {300.0f, 200.0f}}},
    {&C::T79Curve1, 4, {{0.0f, 0.0f}, {40.0f, 0.0f}, {60.0f, 0.1f}, {90.0f, 0.3f}}},
    {&C::T79Curve2, 4, {{0.0f, 0.0f}, {40.0f, 0.0f}, {60.0f, 0.1f}, {90.0f, 0.3f}}},
    {&C::T2ACurve1, 1, {{0.0f, 2.0f}}},
    {&C::T2BCurve1, 1, {{0.0f, 0.0f}}},
    {&C::T30Curve1, 1, {{0.0f, 10.0f}}},
    {&C::T28Curve1, 1, {{0.0f, 30.0f}}},
    {&C::T29Curve1, 1, {{0.0f, 0.0f}}},
    {&C::TFixedCurve2, 1, {{0.0f, 1.0f}}},
    {&C::T36Curve1, 2, {{0.0f, 10.0f}, {100.0f, 20.0f}}},
    {&C::T38Curve1, 1, {{0.0f, 40.0f}}},
    {&C::T37Curve1, 1, {{0.0f, 100.0f}}},
    {&C::T3DCurve1, 3, {{-100.0f, 50.0f}, {0.0f, 50.0f}, {100.0f, 1.0f}}},
    {&C::T3FCurve1, 1, {{0.0f, 1.0f}}},
    {&C::T40Curve1, 1, {{0.0f, 0.0f}}},
    {&C::T49Curve1, 3, {{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 3.0f}}},
    {&C::T52Curve1, 5, {{0.0f, 0.0f}, {1.0f, 0.8f}, {10.0f, 1.0f}, {20.0f, 1.0f}, {30.0f, 1.0f}}},
    {&C::T4FCurve1, 3, {{0.0f, 1.0f}, {5.0f, 2.0f}, {10.0f, 3.0f}}},
    {&C::T5DCurve2, 3, {{0.0f, 0.0f}, {1.0f, 30.0f}, {10.0f, 30.0f}}},
    {&C::T5DCurve4, 3, {{0.0f, 0.0f}, {10.0f, 5.0f}, {20.0f, 6.0f}}},
    {&C::T5DCurve3, 3, {{0.0f, 1.5f}, {10.0f, 1.2f}, {50.0f, 0.2f}}},
    {&C::T8BCurve1, 2, {{0.0f, 0.0f}, {100.0f, 0.0f}}},
    {&C::T8BCurve12, 2, {{0.0f, 0.0f}, {500.0f, 5.0f}}},
    {&C::T8BCurve4, 3, {{0.0f, 0.0f}, {10.0f, 1.0f}, {500.0f, 10.0f}}},
    {&C::T8BCurve2, 1, {{0.0f, 0.0f}}},
    {&C::T8BCurve11, 1, {{0.0f, 2.0f}}},
    {&C::T8BCurve3, 1, {{0.0f, 0.1f}}},
    {&C::T8ACurve7, 1, {{0.0f, 1.0f}}},
    {&C::T8ACurve5, 1, {{0.0f, 1.0f}}},
    {&C::T8BCurve5, 3, {{0.0f, 0.0f}, {8.0f, 80.0f}, {10.0f, 24.0f}}},
    {&C::T8BCurve6, 2, {{0.0f, 1.0f}, {100.0f, 20.0f}}},
    {&C::T8ACurve1, 2, {{0.0f, 2.0f}, {100.0f, 5.0f}}},
    {&C::T8ACurve6, 1, {{0.0f, 1.0f}}},
    {&C::T82Curve1, 2, {{0.0f, 0.0f}, {20.0f, 20.0f}}},
    {&C::T82Curve3, 2, {{0.0f, 0.0f}, {100.0f, 10.0f}}},
    {&C::T8BCurve7, 2, {{0.0f, 1.0f}, {100.0f, 50.0f}}},
    {&C::T82Curve4, 2, {{0.0f, 1.0f}, {30.0f, 1.0f}}},
    {&C::T82Curve2, 3, {{0.0f, 1.0f}, {30.0f, 0.3f}, {200.0f, 0.0f}}},
    {&C::T77Curve1, 2, {{0.0f, 2.0f}, {100.0f, 5.0f}}},
    {&C::T8ACurve2, 1, {{0.0f, 1.0f}}},
    {&C::T8ACurve3, 1, {{0.0f, 1.0f}}},
    {&C::T8ACurve4, 1, {{0.0f, 1.0f}}},
    {&C::T89Curve1, 2, {{0.0f, 0.0f}, {100.0f, 2.0f}}},
    {&C::T8BCurve8, 2, {{5.0f, 1.0f}, {8.0f, 0.0f}}},
    {&C::T9CCurve4, 7, {{-0.7f, 0.0f}, {-0.6f, 7000.0f}, {-0.5f, 5000.0f}, {0.0f, 4000.0f}, {0.5f, 5000.0f}, {0.6f, 7000.0f}, {0.7f, 0.0f}}},
    {&C::T9CCurve5, 5, {{-0.6f, -7000.0f}, {-0.2f, -2000.0f}, {0.0f, 0.0f}, {0.2f, 2000.0f}, {0.6f, 7000.0f}}},
    {&C::T9CCurve6, 7, {{-0.7f, 0.0f}, {-0.3f, 7000.0f}, {-0.25f, 5000.0f}, {0.0f, 4000.0f}, {0.5f, 5000.0f}, {0.6f, 7000.0f}, {0.7f, 0.0f}}},
    {&C::T9CCurve7, 5, {{-0.3f, -7000.0f}, {-0.1f, -2000.0f}, {0.0f, 0.0f}, {0.2f, 2000.0f}, {0.6f, 7000.0f}}},
    {&C::T9CCurve1, 4, {{-10.0f, 0.0f}, {0.0f, 20000.0f}, {10.0f, 60000.0f}, {75.0f, 300000.0f}}},
    {&C::T9CCurve2, 3, {{-5.0f, 350.0f}, {0.0f, 150.0f}, {5.0f, 350.0f}}},
    {&C::T9CCurve3, 5, {{-60.0f, 100000.0f}, {-10.0f, 30000.0f}, {0.0f, 20000.0f}, {10.0f, 30000.0f}, {60.0f, 100000.0f}}},
    {&C::T9CCurve8, 4, {{0.0f, 0.0f}, {0.05f, 0.1f}, {0.1f, 0.5f}, {0.2f, 1.0f}}},
    {&C::TFixedCurve3, 7, {{-200.0f, 200.0f}, {-50.0f, 50.0f}, {-20.0f, 20.0f}, {0.0f, 7.0f}, {20.0f, 20.0f}, {50.0f, 50.0f}, {200.0f, 200.0f}}},
    {&C::TFixedCurve4, 5, {{-10.0f, 15.0f}, {0.0f, 7.0f}, {20.0f, 10.0f}, {50.0f, 25.0f}, {200.0f, 50.0f}}},
};

// The starting contents of T5DList1, T5DList2 and T5DList3, in that order. FillList takes an array
// of exactly seven, so a table of another length does not compile.
constexpr f32 GearRatioDefaults[7] = {338.0f, 297.0f, 207.0f, 143.0f, 100.0f, 84.0f, 56.0f};
constexpr f32 List2Defaults[7] = {0.0f, 0.8125f, 0.8125f, 0.8125f, 0.8125f, 0.8125f, 1.0f};
constexpr f32 List3Defaults[7] = {0.0f, 0.0f, 0.375f, 0.53125f, 0.5625f, 0.625f, 0.625f};

// The numbers n that are written as well as read. Each one needs a case in ArchiveCurrentChunk,
// because ArchiveChunk sends a number listed here there and never tries the old chunk method for
// it.
constexpr u8 CurrentChunks[] = {0x00, 0x01, 0x02, 0x05, 0x07, 0x09, 0x0B, 0x0D, 0x0E, 0x10, 0x13, 0x14, 0x17, 0x18, 0x1D, 0x1F, 0x20, 0x23, 0x24, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2E, 0x30, 0x31, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x46, 0x47, 0x49, 0x4D, 0x4E, 0x4F, 0x51, 0x52, 0x53, 0x56, 0x5C, 0x5D, 0x5F, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x6A, 0x6E, 0x72, 0x77, 0x78, 0x79, 0x7D, 0x82, 0x84, 0x85, 0x86, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C};

// One more than the highest chunk number, 0x9C. It sizes the table and bounds n in ArchiveChunk,
// so a new chunk 0x9D needs it raised to 0x9E.
constexpr u32 ChunkCount = 0x9D;

// Builds one entry for every number from 0 to ChunkCount - 1, so that entry n always describes
// chunk 0x090ED000 + n and can be found by index without a search.
constexpr std::array<SMwChunkInfo, ChunkCount> MakeChunkItems()
{
    std::array<SMwChunkInfo, ChunkCount> items{};
    for (u32 n = 0; n < ChunkCount; n++)
        items[n] = {0x090ED000u + n, MwChunk_ReadOnly};
    // Runs second, because the loop above marks every entry read only. For example 0x02 is listed
    // and becomes read and write, while 0x03 is not and stays read only.
    for (u8 n : CurrentChunks)
        items[n].Flags = MwChunk_ReadWrite;
    return items;
}

// Evaluated at compile time, so a number in CurrentChunks at or past ChunkCount stops the build
// instead of writing outside the array.
constexpr std::array<SMwChunkInfo, ChunkCount> ChunkItems = MakeChunkItems();

void FillList(CFastBuffer<f32>& list, const f32 (&values)[7])
{
    list.SetCount(7);
    for (u32 i = 0; i < 7; i++)
        list[i] = values[i];
}

// The nod-reference array form: u32 10, u32 count, the references.
void ArchiveRefs(CVehicleTuningIo& io, CFastBuffer<CMwNod*>& refs)
{
    // A failed transfer is reported here, so the callers have no result to check.
    if (!MwNodBuffer_ArchiveNods(refs, io.Archive))
        ClassicArchive_OnReadFailure();
}

// Every key time of curve times factor (a null curve has none).
void ScaleKeyTimes(CMwNod* curve, f32 factor)
{
    if (!curve)
        return;
    CFuncKeysReal* keys = static_cast<CFuncKeysReal*>(curve);
    // Changes the stored times in place and leaves the values alone. A second call on the same
    // curve would scale it twice, so it may run just once for each load.
    for (u32 i = 0; i < keys->Xs.Count; i++)
        keys->Xs.Items[i] *= factor;
}

} // namespace

void VehicleTuning_SetFirstKeyValue(CMwNod*& curve, f32 value)
{
    // The cast is unchecked: the caller must pass a field that holds a CFuncKeysReal or null.
    CFuncKeysReal* keys = static_cast<CFuncKeysReal*>(curve);
    // A file may hold no curve, or one without keys: it becomes a one-key curve.
    if (!keys || keys->Ys.Count == 0)
    {
        VehicleTuning_SetOneKeyCurve(curve, value);
        return;
    }
    // Only the first value changes; its time and the later keys stay. With keys (0, 1) and (100,
    // 5), a value of 3 gives (0, 3) and (100, 5). The node is edited in place, so another field
    // that holds the same curve sees the change too.
    keys->Ys.Items[0] = value;
}

bool VehicleTuning_IsCurrentChunk(u32 n)
{
    // The range test comes first, so a number past the table gives false and is never used as an
    // index.
    return n < ChunkCount && ChunkItems[n].Flags == MwChunk_ReadWrite;
}

CPlugNameless090ED000::CPlugNameless090ED000()
{
    // Each curve is complete before its field takes it. These keys are also the fallback for
    // loading: a curve whose chunk is absent, or too old a version to hold it, keeps them.
    for (const SCurveDefault& row : CurveDefaults)
    {
        CFuncKeysReal* curve = new CFuncKeysReal();
        for (u32 i = 0; i < row.KeyCount; i++)
            curve->SetKeyValue(row.Keys[i].x, row.Keys[i].y);
        MwNod_SetRef(this->*row.Field, curve);
    }
    FillList(T5DList1, GearRatioDefaults);
    FillList(T5DList2, List2Defaults);
    FillList(T5DList3, List3Defaults);
    MwNod_SetRef(Block, new CPlugNameless09094000());
}

CPlugNameless090ED000::~CPlugNameless090ED000()
{
    // Each field lets go of its own reference, which also covers T2ACurve1 and T8BCurve11 when a
    // load has made both hold one node.
    for (const SCurveDefault& row : CurveDefaults)
        MwNod_SetRef(this->*row.Field, nullptr);
    MwNod_SetRef(Block, nullptr);
    MwNod_SetRef(T61Ref1, nullptr);
    MwNod_SetRef(InternalCamera, nullptr);
    MwNod_SetRef(ShapeOverride, nullptr);
    MwNod_SetRef(SurfaceParamsOverride, nullptr);
    MwNodBuffer_ReleaseAll(T8ERefs1);
    MwNodBuffer_ReleaseAll(T8ERefs2);
}

MW_DEFINE_NAMELESS_CLASS(CPlugNameless090ED000, PlugClassId_Nameless090ED000, MwClass_Creatable);

// Points into ChunkItems, which lives as long as the program, so the table needs no copy and no
// start-up code.
constinit const SMwChunkTable CPlugNameless090ED000::ChunkTable = {ChunkItems.data(), ChunkCount};

u32 CPlugNameless090ED000::GetChunkFlags(u32 chunkId) const
{
    // The helper is asked first and fills flags for the ids it claims; the rest get the base
    // method's answer. The limit 0x0A029096 matters because 0x97 to 0x9C are current chunks here,
    // although the old class had none with those numbers.
    u32 flags = 0;
    return PlugVehicleVis_IsUnreadOldChunk(chunkId, 0x0A029096u, &flags) ? flags : Super::GetChunkFlags(chunkId);
}

void CPlugNameless090ED000::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    CVehicleTuningIo io(archive, chunkId);
    // For an id below the base the unsigned subtraction wraps to a huge number, so n means
    // something only after the test on the next line.
    const u32 n = chunkId - 0x090ED000u;
    if (chunkId >= 0x090ED000u && n < ChunkCount)
    {
        // A number belongs to one of the two methods, never both. False from the chosen one means
        // it has no such chunk, and control falls through to the base class.
        if (VehicleTuning_IsCurrentChunk(n) ? ArchiveCurrentChunk(io, n) : ArchiveOldChunk(io, n))
            return;
    }
    Super::ArchiveChunk(archive, chunkId);
}

// The calls in each case follow the order of the values in the stream, and the same calls serve
// reading and writing. Swapping two, or removing a Drop call whose value no field keeps, would
// shift what follows it. A case that breaks early still returns true, so a chunk with a refused
// version counts as handled and is not passed to the base class.
bool CPlugNameless090ED000::ArchiveCurrentChunk(CVehicleTuningIo& io, u32 n)
{
    u32 version = 0;
    switch (n)
    {
    case 0x00:
        // Four values of this chunk have no field: one before T00Real1 and three after T00Real8.
        io.DropR(1, 1.0f); io.R(T00Real1); io.R(T00Real2); io.R(T00Real3); io.R(T00Real4); io.R(T00Real5); io.R(T00Real6); io.R(T00Real7); io.R(T00Real8); io.DropR(3);
        break;
    case 0x01:
        io.Id(EntryName);
        break;
    case 0x02:
        io.R(BodyMass); io.R(CenterOfMassZRatio); io.R(CenterOfMassY);
        break;
    case 0x05:
        io.R(T05Real1);
        // On reading, the value also goes to T1DReal1. A file with no chunk 0x1D thus gets the
        // same number in both fields, while a chunk 0x1D read later replaces the copy. The test
        // keeps a write from altering T1DReal1.
        if (!io.IsWriting())
            T1DReal1 = T05Real1;
        break;
    case 0x07:
        io.R(T07Real1);
        break;
    case 0x09:
        io.R(T09Real1);
        break;
    case 0x0B:
        io.R(InertiaMass); io.V3(InertiaHalfSize);
        break;
    case 0x0D:
        io.N(WheelSurfaceId);
        break;
    case 0x0E:
        io.N(T0ENat1);
        break;
    case 0x10:
        io.N(T10Nat1); io.R(T10Real1);
        break;
    case 0x13:
        // Nothing is kept from this chunk, yet the case must stay: without it the method would
        // return false and the id would go to the base class.
        io.DropR(12);
        break;
    case 0x14:
        io.DropR(2);
        break;
    case 0x17:
        io.DropR(8);
        break;
    case 0x18:
        io.R(T18Real1); io.R(T18Real2); io.R(T18Real3);
        break;
    case 0x1D:
        io.R(T1DReal1); io.R(T1DReal2);
        break;
    case 0x1F:
        io.DropR(3, 1.0f);
        break;
    case 0x20:
        io.R(T20Real1); io.R(T20Real2); io.R(T20Real3); io.R(T20Real4);
        break;
    case 0x23:
        io.R(T23Real1); io.R(T23Real2);
        break;
    case 0x24:
        io.Curve(T24Curve1);
        break;
    case 0x26:
        io.R(T26Real1); io.R(T26Real2); io.R(T26Real3); io.R(T26Real4);
        break;
    case 0x27:
        io.R(T27Real1); io.R(T27Real2);
        break;
    case 0x28:
        io.DropR(); io.Curve(T28Curve1); io.R(T28Real1); io.DropR(); io.R(T28Real2); io.R(T28Real3);
        break;
    case 0x29:
        io.R(T29Real1); io.Curve(T29Curve1);
        break;
    case 0x2A:
        io.Curve(T2ACurve1);
        // T8BCurve11 takes the same node, not a copy. Chunk 0x8B holds that curve itself from
        // version 16 on, so a file with an older 0x8B still gets a matching curve from here.
        if (!io.IsWriting())
            MwNod_SetRef(T8BCurve11, T2ACurve1);
        break;
    case 0x2B:
        io.Curve(T2BCurve1); io.DropR(2); io.DropN();
        break;
    case 0x2C:
        io.DropRef(); io.R(T2CReal1); io.R(T2CReal2); io.R(T2CReal3); io.R(T2CReal4); io.R(T2CReal5);
        break;
    case 0x2E:
        io.R(T2EReal1); io.DropR();
        break;
    case 0x30:
        io.Curve(T30Curve1);
        break;
    case 0x31:
        io.R(T31Real1); io.R(T31Real2);
        break;
    case 0x33:
        io.R(RigidBodyFar);
        break;
    case 0x34:
        io.R(T34Real1);
        break;
    case 0x35:
        io.B(T35Flag1);
        break;
    case 0x36:
        io.R(T36Real1); io.R(T36Real2); io.R(T36Real3); io.Curve(T36Curve1);
        break;
    case 0x37:
        io.Curve(T37Curve1);
        break;
    case 0x38:
        io.R(T38Real1); io.Curve(T38Curve1); io.R(T38Real2); io.R(T38Real3);
        break;
    case 0x39:
        io.R(T39Real1); io.R(T39Real2);
        break;
    case 0x3A:
        io.R(T3AReal1); io.R(T3AReal2);
        break;
    case 0x3B:
        io.R(T3BReal1);
        break;
    case 0x3C:
        io.R(T3CReal1);
        break;
    case 0x3D:
        io.Curve(T3DCurve1);
        break;
    case 0x3E:
        io.N(T3ENat1);
        break;
    case 0x3F:
        io.Curve(T3FCurve1);
        break;
    case 0x40:
        io.Curve(T40Curve1);
        break;
    case 0x41:
        io.R(T41Real1); io.N(T41Nat1);
        break;
    case 0x42:
        io.N(T42Nat1);
        break;
    case 0x43:
        io.N(T43Nat1);
        break;
    case 0x44:
        io.R(T44Real1);
        break;
    case 0x46:
        io.R(T46Real1); io.R(T46Real2); io.R(T46Real3); io.Curve(T46Curve1); io.Curve(T46Curve2); io.Curve(T46Curve3);
        break;
    case 0x47:
        io.R(T47Real1);
        break;
    case 0x49:
        io.Curve(T49Curve1);
        break;
    case 0x4D:
        io.R(T4DReal1);
        break;
    case 0x4E:
        io.R(T4EReal1); io.R(T4EReal2);
        break;
    case 0x4F:
        io.R(T4FReal1); io.Curve(T4FCurve1);
        break;
    case 0x51:
        io.R(T51Real1);
        break;
    case 0x52:
        io.Curve(T52Curve1);
        break;
    case 0x53:
        io.R(T53Real1);
        break;
    case 0x56:
        io.R(T56Real1); io.R(T56Real2); io.R(T56Real3);
        break;
    case 0x5C:
        io.R(T5CReal1); io.R(T5CReal2);
        break;
    case 0x5D:
        // The three lists near the end are also part of chunk 0x96. When a file has both chunks,
        // the one read last decides their contents.
        io.R(T5DReal1); io.R(T5DReal2); io.Curve(T5DCurve1); io.Curve(T5DCurve2); io.R(T5DReal3); io.R(T5DReal4); io.R(T5DReal5); io.R(T5DReal6); io.R(T5DReal7); io.R(T5DReal8); io.R(T5DReal9); io.R(T5DReal10); io.R(T5DReal11); io.N(T5DNat1); io.R(T5DReal12); io.R(T5DReal13); io.N(T5DNat2); io.R(T5DReal14); io.R(T5DReal15); io.R(T5DReal16); io.R(T5DReal17); io.Curve(T5DCurve3); io.Curve(T5DCurve4); io.R(T5DReal18); io.R(T5DReal19); io.R(T5DReal20); io.R(T5DReal21); io.R(T5DReal22); io.DropR(); io.List(T5DList1); io.List(T5DList2); io.List(T5DList3); io.DropN();
        break;
    case 0x5F:
        io.R(T5FReal1);
        break;
    case 0x61:
        // No particular class is asked for, unlike the references of chunks 0x97, 0x99 and 0x9A.
        io.Ref(T61Ref1, MwClassId_None);
        break;
    case 0x62:
        io.R(T62Real1);
        break;
    case 0x63:
        io.R(T63Real1);
        break;
    case 0x64:
        io.R(T64Real1);
        break;
    case 0x65:
        io.R(T65Real1);
        break;
    case 0x66:
        io.R(T66Real1);
        break;
    case 0x6A:
        io.R(T6AReal1); io.R(T6AReal2);
        break;
    case 0x6E:
        io.R(T6EReal1);
        break;
    case 0x72:
        io.DropR(2); io.R(T72Real1); io.N(WheelSelectMode);
        break;
    case 0x77:
        io.DropR(2); io.R(T77Real1); io.R(T77Real2); io.Curve(T77Curve1);
        break;
    case 0x78:
        io.R(T78Real1);
        break;
    case 0x79:
        io.B(T79Flag1); io.Curve(T79Curve1); io.Curve(T79Curve2); io.R(T79Real1);
        break;
    case 0x7D:
        io.DropN(); io.DropR(); io.R(T7DReal1);
        break;
    case 0x82:
        io.DropB(); io.Curve(T82Curve1); io.Curve(T82Curve2); io.Curve(T82Curve3); io.Curve(T82Curve4);
        break;
    case 0x84:
        io.R(T84Real1); io.R(T84Real2); io.R(T84Real3);
        break;
    case 0x85:
        io.B(T85Flag1); io.DropR(); io.R(T85Real1); io.R(T85Real2); io.R(T85Real3); io.R(T85Real4);
        break;
    case 0x86:
        io.DropR(); io.R(T86Real1);
        break;
    case 0x88:
        io.R(RigidBodyReal);
        break;
    case 0x89:
        Archive89(io);
        break;
    case 0x8A:
        Archive8A(io);
        break;
    case 0x8B:
        Archive8B(io);
        break;
    case 0x8C:
        // The number passed to Version is the newest one the branches below know; it must rise
        // together with any new branch. The same holds for the other versioned chunks.
        if (!io.Version(version, 1))
            break;
        io.R(T8CReal1); io.R(T8CReal2); io.R(T8CReal3); io.R(T8CReal4);
        if (version >= 1)
            io.R(T8CReal5);
        break;
    case 0x8D:
        Archive8D(io);
        break;
    case 0x8E:
        if (!io.Version(version, 1))
            break;
        ArchiveRefs(io, T8ERefs1);
        if (version >= 1)
            ArchiveRefs(io, T8ERefs2);
        break;
    case 0x94:
        if (!io.Version(version, 2))
            break;
        // Later versions append to the end of the chunk: version 0 has these six values, version 1
        // adds two and version 2 four more, twelve in all.
        io.R(T94Real1); io.Curve(T94Curve1); io.N(T94Nat1); io.R(T94Real2); io.Curve(T94Curve2); io.N(T94Nat2);
        if (version >= 1)
        {
            io.N(T94Nat3); io.N(T94Nat4);
        }
        if (version >= 2)
        {
            io.R(T94Real3); io.Curve(T94Curve3); io.N(T94Nat5); io.N(T94Nat6);
        }
        break;
    case 0x95:
        if (!io.Version(version, 0))
            break;
        // The second value is T2CReal1, which chunk 0x2C stores too, so the later of the two
        // chunks wins.
        io.N(T95Nat1); io.R(T2CReal1); io.Curve(T95Curve1); io.B(T95Flag1); io.R(T95Real2); io.R(T95Real3); io.R(T95Real4);
        break;
    case 0x96:
        Archive96(io);
        break;
    case 0x97:
        if (!io.Version(version, 2))
            break;
        io.R(T97Real1); io.R(T97Real2); io.R(T97Real3); io.R(T97Real4); io.R(T97Real5); io.R(T97Real6); io.B(T97Flag1);
        // Versions 0 and 1 have the same layout here; version 2 adds the reference. With an older
        // version SurfaceParamsOverride is left as it was.
        if (version >= 2)
            io.Ref(SurfaceParamsOverride, CMwRefBuffer::ClassInfo.ClassId);
        break;
    case 0x98:
        if (!io.Version(version, 2))
            break;
        io.R(T98Real1); io.N(T98Nat1); io.R(T98Real2); io.R(T98Real3); io.N(T98Nat2); io.R(T98Real4); io.R(T98Real5); io.R(T98Real6);
        if (version >= 2)
            io.B(T98Flag1);
        break;
    case 0x99:
        if (io.Version(version, 0))
            io.Ref(ShapeOverride, PlugClassId_Nameless0910E000);
        break;
    case 0x9A:
        if (io.Version(version, 0))
            io.Ref(Block, PlugClassId_Nameless09094000);
        break;
    case 0x9B:
        Archive9B(io);
        break;
    case 0x9C:
        Archive9C(io);
        break;
    default:
        return false;
    }
    return true;
}

// The curve comes first in every version. Version 2 then has a dropped reference and four reals,
// version 3 the four reals alone, and versions 4, 6 and 7 each add more at the end.
void CPlugNameless090ED000::Archive89(CVehicleTuningIo& io)
{
    u32 version = 0;
    if (!io.Version(version, 7))
        return;
    io.Curve(T89Curve1);
    // Older files hold the key times in metres per second.
    if (!io.IsWriting() && version < 5)
        ScaleKeyTimes(T89Curve1, 3.6f);
    // An exact match on two versions: version 0 has no such reference and version 3 no longer has
    // it.
    if (version == 1 || version == 2)
        io.DropRef();
    if (version >= 2)
    {
        io.R(T89Real1); io.R(T89Real2); io.R(T89Real3); io.R(T89Real4);
    }
    if (version >= 4)
    {
        io.R(T89Real5); io.R(T89Real6); io.R(T89Real7); io.R(T89Real8);
        io.R(T89Real9); io.R(T89Real9); // stored twice, the second read kept
        io.R(T89Real10); io.R(T89Real11); io.R(T89Real12);
        io.R(T89Real13); io.R(T89Real13);
    }
    if (version >= 6)
        io.R(T89Real14);
    if (version >= 7)
        io.B(T89Flag1);
}

// Four reals and four curves open every version. What follows depends on the version, because
// T8ACurve5, T8ACurve6 and T8ACurve7 were single numbers in some versions and full curves in later
// ones.
void CPlugNameless090ED000::Archive8A(CVehicleTuningIo& io)
{
    u32 version = 0;
    if (!io.Version(version, 7))
        return;
    io.R(T8AReal1); io.R(T8AReal2); io.R(T8AReal3); io.R(T8AReal4);
    io.Curve(T8ACurve1); io.Curve(T8ACurve2); io.Curve(T8ACurve3); io.Curve(T8ACurve4);
    // Version 0 stores neither T8ACurve5 nor T8ACurve6, so both keep their keys. Version 1 serves
    // both through the one OneKeyInto call, which is why the T8ACurve6 tests below start at 2.
    // Versions 2 and 3 have a single number for each, and version 4 onwards a curve for each.
    if (version >= 4)
        io.Curve(T8ACurve5);
    else if (version == 1)
        io.OneKeyInto(T8ACurve5, T8ACurve6);
    else if (version >= 2)
        io.OneKey(T8ACurve5);
    if (version >= 4)
        io.Curve(T8ACurve6);
    else if (version >= 2)
        io.OneKey(T8ACurve6);
    if (version >= 3)
        io.N(T8ANat1);
    // Below version 5 neither branch runs and T8ACurve7 is left alone.
    if (version == 5)
        io.OneKey(T8ACurve7);
    else if (version >= 6)
        io.Curve(T8ACurve7);
    if (version >= 7)
        io.B(T8AFlag1);
}

// The tests must stay in this order, since each handles the next piece of the stream. Version 8,
// for example, goes: a dropped real and reference, another dropped real, T8BReal1, a dropped real
// and reference, T8BFlag1, two dropped reals, T8BCurve1, the two integers for T8BCurve2, T8BCurve4
// and a last dropped real.
void CPlugNameless090ED000::Archive8B(CVehicleTuningIo& io)
{
    u32 v = 0;
    if (!io.Version(v, 24))
        return;
    if (v <= 1)
        io.DropR();
    if (v < 10)
    {
        io.DropR();
        io.DropRef();
    }
    if (v < 9)
        io.DropR();
    if (v < 8)
        io.DropRef();
    io.R(T8BReal1);
    // Repeats an earlier test on purpose: this real lies after T8BReal1 in the stream, so the two
    // cannot be merged. The reference test that follows is split for the same reason.
    if (v < 9)
        io.DropR();
    if (v < 10)
        io.DropRef();
    if (v >= 1)
        io.B(T8BFlag1);
    if (v >= 3 && v <= 8)
        io.DropR(2);
    if (v >= 4)
        io.Curve(T8BCurve1);
    if (v >= 5 && v <= 8)
    {
        u32 first = 0;
        io.N(first);
        // Versions 5 to 8 hold an integer where later ones hold a curve. On the default curve,
        // whose one key is (0, 0), an integer of 3 gives (0, 3).
        VehicleTuning_SetFirstKeyValue(T8BCurve2, f32(first));
        io.DropN();
    }
    if (v >= 9)
        io.Curve(T8BCurve2);
    // One number up to version 21 and a curve from 22 on. The ranges do not overlap, so at most
    // one of the two tests reads T8BCurve3.
    if (v >= 13 && v <= 21)
        io.OneKey(T8BCurve3);
    if (v >= 22)
        io.Curve(T8BCurve3);
    if (v >= 13)
        io.R(T8BReal2);
    if (v >= 6)
        io.Curve(T8BCurve4);
    // Dropped in every version from 7 up, the newest included, so it is part of the current layout
    // and not just an old leftover.
    if (v >= 7)
        io.DropR();
    if (v >= 10)
    {
        io.Curve(T8BCurve5); io.Curve(T8BCurve6); io.Curve(T8BCurve7);
    }
    if (v >= 11)
    {
        io.R(T8BReal3); io.R(T8BReal4); io.R(T8BReal5); io.R(T8BReal6); io.R(T8BReal7);
        io.Curve(T8BCurve8);
    }
    if (v >= 12)
        io.R(T8BReal8);
    if (v >= 14)
        io.Curve(T8BCurve9);
    if (v >= 15)
        io.Curve(T8BCurve10);
    if (v >= 16)
        io.Curve(T8BCurve11);
    if (v >= 17)
        io.N(T8BNat1);
    if (v >= 18)
        io.N(T8BNat2);
    if (v >= 19)
        io.Curve(T8BCurve12);
    if (v >= 20)
    {
        io.R(T8BReal9); io.R(T8BReal10); io.R(T8BReal11);
    }
    if (v >= 21)
    {
        io.N(T8BNat3); io.N(T8BNat4); io.N(T8BNat5);
    }
    if (v >= 23)
    {
        io.B(T8BFlag2); io.R(T8BReal12); io.R(T8BReal13); io.Curve(T8BCurve13);
    }
    if (v >= 24)
        io.N(T8BNat6);
}

// Version 3 runs through nearly every branch: a real, two flags, two reals, two dropped reals,
// then T8DReal3 is reset. Version 4 has T8DReal4 in place of the dropped pair.
void CPlugNameless090ED000::Archive8D(CVehicleTuningIo& io)
{
    u32 version = 0;
    if (!io.Version(version, 4))
        return;
    io.R(T8DReal1);
    io.B(T8DFlag1);
    if (version >= 2)
        io.B(T8DFlag2);
    if (version >= 1)
    {
        io.R(T8DReal2);
        io.R(T8DReal3);
    }
    if (version == 3)
        io.DropR(2);
    // Versions 1 to 3 do store T8DReal3, and it must be read to keep the stream in step, but its
    // value is then discarded. Moved above the read, this line would have no effect for them.
    if (version <= 3)
        T8DReal3 = 0.0f;
    if (version >= 4)
        io.R(T8DReal4);
}

void CPlugNameless090ED000::Archive96(CVehicleTuningIo& io)
{
    u32 version = 0;
    if (!io.Version(version, 5))
        return;
    io.R(T96Real1); io.R(T96Real2); io.R(T96Real3); io.R(T96Real4);
    // T56Real2 and T56Real3 also belong to chunk 0x56, so a chunk 0x96 read after it replaces
    // them.
    io.R(T56Real2); io.R(T56Real3); io.R(T96Real7); io.R(T96Real8); io.R(T96Real9);
    // This value sits in the middle of the chunk, so for versions 0 and 1 the next real in the
    // stream is T96Real11.
    if (version >= 2)
        io.R(T96Real10);
    io.R(T96Real11); io.R(T96Real12); io.R(T96Real13); io.R(T96Real14); io.R(T96Real15); io.R(T96Real16);
    io.List(T5DList1); io.List(T5DList2); io.List(T5DList3);
    if (version >= 3)
        io.R(T96Real17);
    if (version >= 4)
        io.B(T96Flag1);
    if (version >= 5)
        io.R(T96Real18);
}

void CPlugNameless090ED000::Archive9B(CVehicleTuningIo& io)
{
    u32 version = 0;
    if (!io.Version(version, 3))
        return;
    // The list gives the stream order, which need not match the order of the fields in memory:
    // T9BReal22 is stored before T9BReal23 but declared after it.
    for (f32* real : {&T9BReal1, &T9BReal2, &T9BReal3, &T9BReal4, &T9BReal5, &T9BReal6})
        io.R(*real);
    io.N(T9BNat1); io.N(T9BNat2); io.N(T9BNat3);
    // Version 0 ends here after six reals and three integers. Version 1 adds thirteen reals,
    // version 2 one and version 3 seven, thirty values in all.
    if (version >= 1)
        for (f32* real : {&T9BReal7, &T9BReal8, &T9BReal9, &T9BReal10, &T9BReal11, &T9BReal12, &T9BReal13,
                          &T9BReal14, &T9BReal15, &T9BReal16, &T9BReal17, &T9BReal18, &T9BReal19})
            io.R(*real);
    if (version >= 2)
        io.R(T9BReal20);
    if (version >= 3)
        for (f32* real : {&T9BReal21, &T9BReal22, &T9BReal23, &T9BReal24, &T9BReal25, &T9BReal26, &T9BReal27})
            io.R(*real);
}

void CPlugNameless090ED000::Archive9C(CVehicleTuningIo& io)
{
    u32 version = 0;
    if (!io.Version(version, 4))
        return;
    io.R(T9CReal1); io.R(T9CReal2); io.R(T9CReal3);
    io.Curve(T9CCurve1); io.Curve(T9CCurve2); io.Curve(T9CCurve3); io.Curve(T9CCurve4); io.Curve(T9CCurve5);
    if (version >= 1)
    {
        io.Curve(T9CCurve6); io.Curve(T9CCurve7);
    }
    if (version >= 2)
        io.R(T9CReal4);
    // Only version 3 has this real. Version 4 has T9CCurve8 in its place, so widening the test to
    // later versions would misread that curve.
    if (version == 3)
        io.DropR();
    if (version >= 4)
        io.Curve(T9CCurve8);
}

MW_DEFINE_NO_MEMBERS(CPlugNameless090ED000);
