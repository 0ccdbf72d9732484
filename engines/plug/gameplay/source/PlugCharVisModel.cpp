/*
 * Builds, loads, saves and releases a model made largely of counted node references. The
 * constructor gives most curves default keys; ArchiveChunk then sends each chunk to code that
 * walks the fields in stream order, with the version deciding which are present. Steps under
 * Reading() fill slots that an older file lacks, often from slots already loaded, so they must
 * follow those loads. Two slots may thus hold one curve, which is why slots change through
 * MwNod_SetRef and the destructor clears each one.
 */
#include "PlugCharVisModel.h"

#include "ClassicArchive.h"
#include "FuncKeysReal.h"
#include "GxLightBall.h"
#include "MwMemberTable.h"
#include "MwNodBufferOwner.h"
#include "MwNodRef.h"
#include "PlugBeamEmitterSubModel.h"
#include "PlugCharPhyModelIo.h"
#include "PlugGameplayArchive.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemParametrization.h"

namespace
{

// A new curve with the keys, each placed in time order.
void SetCurve(CMwNod*& slot, std::initializer_list<std::pair<f32, f32>> keys)
{
    CFuncKeysReal* curve = new CFuncKeysReal();
    for (const auto& [x, y] : keys)
        curve->SetKeyValue(x, y);
    MwNod_SetRef(slot, curve);
}

// Shares other's curve in slot (counted).
void Share(CMwNod*& slot, CMwNod* other)
{
    MwNod_SetRef(slot, other);
}

} // namespace

CPlugCharVisModel::CPlugCharVisModel()
{
    SetCurve(V03Curve5, {{0.0f, 1.0f}});
    SetCurve(V03Curve6, {{0.0f, 1.0f}});
    SetCurve(V03Curve7, {{0.0f, 1.0f}});
    SetCurve(V03Curve8, {{0.0f, 1.0f}});
    SetCurve(V03Curve9, {{0.0f, 1.0f}});
    SetCurve(V03Curve10, {{0.0f, 1.0f}});
    SetCurve(V03Curve11, {{0.1f, 0.0f}, {0.2f, 0.0f}});
    SetCurve(V03Curve12, {{0.1f, 0.0f}, {0.2f, 1.0f}});
    SetCurve(V03Curve13, {{0.0f, 1.0f}});
    SetCurve(V03Curve14, {{0.0f, 1.0f}});
    SetCurve(V03Curve15, {{0.0f, 1.0f}});
    SetCurve(V03Curve16, {{0.0f, 1.0f}});
    SetCurve(V03Curve17, {{0.0f, 1.0f}});
    SetCurve(V03Curve18, {{10.0f, 0.0f}, {15.0f, 1.0f}});
    SetCurve(V03Curve19, {{0.0f, 1.0f}});
    SetCurve(V03Curve20, {{0.0f, 1.0f}});
    SetCurve(V03Curve21, {{0.0f, 1.0f}});
    SetCurve(V03Curve22, {{0.0f, 1.0f}});
    SetCurve(V03Curve23, {{0.0f, 1.0f}});
    SetCurve(V03Curve24, {{0.0f, 1.0f}});
    SetCurve(V03Curve25, {{0.0f, 1.0f}});
    SetCurve(V03Curve26, {{0.0f, 1.0f}});
    SetCurve(V03Curve27, {{0.0f, 1.0f}});
    SetCurve(VUnsavedCurve1, {{0.0f, 0.0f}, {0.2f, 0.0125f}, {0.4f, 0.0375f}, {0.6f, 0.1f}, {0.8f, 0.375f}, {1.0f, 1.0f}});
    SetCurve(VUnsavedCurve2, {{0.0f, 1.0f}, {1.0f, 1.0f}, {2.7f, 0.0f}});
    SetCurve(VUnsavedCurve3, {{0.0f, 0.0f}, {0.005f, 6.0f}, {0.05f, 6.0f}, {0.12f, 1.0f}, {0.3f, 0.25f}, {2.5f, 0.0f}});
    // The cast holds because SetCurve has just put a CFuncKeysReal in this slot. The mode belongs
    // to that curve object, so a later SetCurve on the slot would lose it.
    static_cast<CFuncKeysReal*>(VUnsavedCurve2)->RealInterp = RealInterp_SmoothStep;
    GxLightBall* light = new GxLightBall();
    light->SetRadius(10.0f, 1.0f);
    light->SetAttenuationType(2);
    MwNod_SetRef(Light, light);
}

CPlugCharVisModel::~CPlugCharVisModel()
{
    MwNod_SetRef(Light, nullptr);
    MwNod_SetRef(Beam, nullptr);
    // Apart from Light, Beam and the three arrays, each counted slot has to be listed here; a new
    // one left out would keep its object alive. A curve shared by two slots is counted for both,
    // so both are cleared.
    for (CMwNod** nod : {&V03Nod1, &V03Curve1, &V03Curve2, &V03Curve3, &V03Curve4, &V03Curve5, &V03Curve6, &V03Nod2, &V03Curve7, &V03Curve8, &V03Curve9, &V03Curve10, &V03Curve11, &V03Curve12, &V03Curve13, &V03Nod3, &V03Curve14, &V03Curve15, &V03Curve16, &V03Curve17, &V03Curve18, &V03Curve19, &V03Curve20, &V03Curve21, &V03Curve22, &V03Curve23, &V03Curve24, &V03Curve25, &V03Curve26, &V03Curve27, &VUnsavedCurve1, &V09Nod, &VUnsavedCurve2, &VUnsavedCurve3, &VUnsavedNod1, &VUnsavedNod2, &VUnsavedNod3, &VUnsavedNod4, &VUnsavedNod5, &VUnsavedNod6})
        MwNod_SetRef(*nod, nullptr);
    for (CMwNod*& nod : Nods3)
        MwNod_SetRef(nod, nullptr);
    for (CMwNod*& nod : Nods2)
        MwNod_SetRef(nod, nullptr);
    for (CMwNod*& nod : Nods1)
        MwNod_SetRef(nod, nullptr);
}

// Files written before the class moved carry 0x0A016000 to 0x0A016008; the
// chunk loop reads them as the current chunks of the same number.
MW_DEFINE_CLASS(CPlugCharVisModel, PlugClassId_CharVisModel, MwClass_Creatable);

// The read-only chunks are accepted from older files. 0x090C7001 fills Nods2[0] and Nods2[3],
// which 0x090C7008 now saves; the contents of the other read-only ones are read past and dropped.
MW_DEFINE_CHUNKS(CPlugCharVisModel,
    {0x090C7000, MwChunk_ReadOnly},
    {0x090C7001, MwChunk_ReadOnly},
    {0x090C7002, MwChunk_ReadOnly},
    {0x090C7003, MwChunk_ReadWrite},
    {0x090C7004, MwChunk_ReadOnly},
    {0x090C7005, MwChunk_ReadOnly},
    {0x090C7006, MwChunk_ReadWrite},
    {0x090C7007, MwChunk_ReadWrite},
    {0x090C7008, MwChunk_ReadWrite},
    {0x090C7009, MwChunk_ReadWrite},
    {0x090C700A, MwChunk_ReadWrite});

void CPlugCharVisModel::SetDefaultContent()
{
    // Null slots alone are filled, so curves already set survive and a second call changes
    // nothing. Chunk03 relies on this below version 24: a version 23 file has brought the first
    // two curves, and the last two get the key here.
    for (CMwNod** curve : {&V03Curve1, &V03Curve2, &V03Curve3, &V03Curve4})
        if (!*curve)
            SetCurve(*curve, {{0.0f, 1.0f}});
}

namespace
{

using Model = CPlugCharVisModel;

// Version 6 held the beam's material only: it becomes a beam model with one
// sub-model. The beam classes are built with the weapons; until then the
// model is made by id and the material is released.
// Old files kept the beam's material in the visual: it becomes the one
// sub-model of a beam model of the visual's own.
void ConvertOldBeam(Model& m, CMwNod* material)
{
    CMwNodRef beam(new CPlugBeamEmitterModel());
    auto* sub = new CPlugBeamEmitterSubModel();
    MwNod_SetRef(sub->Material, material);
    sub->Radius = 0.025f;
    MwNodBuffer_AddNod(static_cast<CPlugBeamEmitterModel*>(beam.Get())->SubModels, sub);
    MwNod_SetRef(m.Beam, beam.Get());
}

// The stream order follows neither the field names nor the version numbers, so lines must not be
// regrouped. Values that no field keeps any more must still be read past, or all that follows is
// misread. A version 9 file, for example, ends after V03Curve11, V03Curve18, V03Curve6 and
// V03Curve13; later fields are filled by the Reading() branches or keep what they had.
void Chunk03(Model& m, SCharPhyIo& io, u32 v)
{
    if (v < 10)
        io.DropNats(1);
    io.Reals({&m.V03Real7, &m.V03Real8});
    // Below version 9, V03Curve6 and V03Curve13 go through OneKey at these early places; from 9 on
    // they are whole curves further down. The two bounds must stay complementary.
    if (v < 9)
        io.OneKey(m.V03Curve6);
    if (v >= 13)
        io.Nats({&m.V03Nat5});
    if (v < 10)
        io.DropNats(1);
    io.Reals({&m.V03Real13, &m.V03Real14});
    if (v < 9)
        io.OneKey(m.V03Curve13);
    if (v >= 1)
        m.Name.Archive(io.Archive);
    if (v >= 2)
    {
        io.Reals({&m.V03Real1, &m.V03Real2});
        io.Nats({&m.V03Nat1, &m.V03Nat2});
        io.Reals({&m.V03Real3, &m.V03Real4});
        io.Nats({&m.V03Nat3, &m.V03Nat4});
    }
    if (v >= 3)
    {
        io.Nats({&m.V03Nat6});
        io.Reals({&m.V03Real16, &m.V03Real17});
    }
    if (v >= 4)
        io.Reals({&m.V03Vec4.x, &m.V03Vec4.y, &m.V03Vec4.z, &m.V03Vec4.w});
    if (v >= 5 && v <= 17)
    {
        io.DropNats(1);
        io.DropReals(2);
    }
    if (v == 6)
    {
        // The local holds its own count on the material and the new sub-model takes another, so
        // clearing the local afterwards leaves the sub-model as holder.
        CMwNod* material = nullptr;
        io.Nod(material);
        ConvertOldBeam(m, material);
        MwNod_SetRef(material, nullptr);
    }
    if (v >= 7)
    {
        PlugGameplay_DoClassRef(io.Archive, m.Beam, PlugClassId_BeamEmitterModel, io.ChunkId);
        if (v < 21)
            io.DropReals(1);
    }
    if (v >= 8)
        io.Reals({&m.V03Real18, &m.V03Real19, &m.V03Real20});
    if (v >= 9)
        io.Curves({&m.V03Curve11, &m.V03Curve18, &m.V03Curve6, &m.V03Curve13});
    if (v >= 10)
        io.Reals({&m.V03Real9, &m.V03Real15, &m.V03Real5, &m.V03Real6});
    if (v >= 11)
    {
        io.Nod(m.V03Nod2);
        io.Nod(m.V03Nod3);
    }
    if (v >= 12)
        io.Reals({&m.V03Real21, &m.V03Real22});
    if (v == 14)
        io.DropBools(1);
    if (v >= 16)
        io.Curves({&m.V03Curve7, &m.V03Curve14});
    if (v >= 17)
        io.Curve(m.V03Curve5);
    if (v >= 19)
        io.Reals({&m.V03Real10, &m.V03Real11, &m.V03Real12});
    if (v >= 20)
        io.Curves({&m.V03Curve19, &m.V03Curve20, &m.V03Curve21, &m.V03Curve8, &m.V03Curve15, &m.V03Curve24,
                   &m.V03Curve25});
    if (v >= 22)
        io.Curves({&m.V03Curve26, &m.V03Curve27});
    if (v >= 23)
        io.Curves({&m.V03Curve1, &m.V03Curve2});
    if (v >= 24)
        io.Curves({&m.V03Curve3, &m.V03Curve4});
    else if (io.Reading())
        m.SetDefaultContent();
    if (v >= 25)
        io.Curves({&m.V03Curve22, &m.V03Curve23, &m.V03Curve9, &m.V03Curve10, &m.V03Curve16, &m.V03Curve17});
    else if (io.Reading())
    {
        // This has to come after the loads above: a version 24 file gives V03Curve22 the
        // V03Curve20 it has just read, while a version 18 file, which has none, gives it the curve
        // already in the slot. V03Curve23, V03Curve10 and V03Curve17 are left as they were.
        Share(m.V03Curve22, m.V03Curve20);
        Share(m.V03Curve9, m.V03Curve7);
        Share(m.V03Curve16, m.V03Curve14);
    }
    if (v >= 26)
        io.Nod(m.V03Nod1);
    if (v >= 27)
        io.Curve(m.V03Curve12);
    else if (io.Reading())
    {
        // V03Curve12 first takes the curve that older files kept in V03Curve11, and then
        // V03Curve11 gets a new curve with the key (0, 0). In the other order both would hold the
        // zero curve. SetCurve replaces the slot's curve and does not edit it, so V03Curve12 keeps
        // its keys.
        Share(m.V03Curve12, m.V03Curve11);
        SetCurve(m.V03Curve11, {{0.0f, 0.0f}});
    }
}

void Chunk04(SCharPhyIo& io, u32 v)
{
    CSystemFid* dropped = nullptr;
    if (v == 1)
    {
        CFastStringInt text;
        io.Archive->DoStringInt(&text);
        return;
    }
    // Version 2 has one file, 3 has two, and 4 has three after an extra number; version 0 has
    // none. They share one local pointer because the model keeps none of them.
    u32 files = v == 2 ? 1 : v == 3 ? 2 : v >= 4 ? 3 : 0;
    if (v >= 4)
        io.DropNats(1);
    for (u32 i = 0; i < files; i++)
        io.Archive->DoFid(&dropped);
}

void Chunk06(Model& m, SCharPhyIo& io, u32 v)
{
    if (v >= 1)
    {
        io.Archive->DoFid(&m.ModelFid);
        return;
    }
    // Version 0 stored a folder, and the model is the file of this fixed name in it. Without a
    // folder ModelFid keeps its earlier value.
    CSystemFids* folder = nullptr;
    io.Archive->DoFolderByPath(&folder, 0, 0, 0);
    if (folder)
    {
        CFastStringInt name;
        name.SetAscii("Player.Solid2.hvk");
        m.ModelFid = folder->GetFidByPath(name.GetView(), true);
    }
}

void Chunk07(Model& m, SCharPhyIo& io, u32 v)
{
    CMwNod** n = m.Nods3;
    for (u32 i = 0; i <= 16; i++)
        io.Nod(n[i]);
    // The calls below stand in stream order, not version order: after slots 0 to 16, a version 3
    // file holds slot 36, then 31 and 33, then 34. Sorting them would put parts in the wrong
    // slots.
    const auto nods = [&](u32 from, std::initializer_list<u32> slots) {
        if (v >= from)
            for (u32 slot : slots)
                io.Nod(n[slot]);
    };
    nods(5, {18});
    nods(6, {19, 20});
    nods(8, {21, 22});
    nods(9, {23});
    nods(3, {36});
    nods(1, {31, 33});
    nods(2, {34});
    nods(4, {35});
    nods(7, {37});
    // Parts that older files did not have yet take the part they split from.
    if (v >= 10)
        io.Nod(n[24]);
    else if (io.Reading())
        Share(n[24], n[13]);
    nods(11, {25, 26});
    nods(12, {38, 39});
    nods(13, {40});
    nods(14, {41});
    // Slot 31 was handled above, so the copy takes the file's part. A version 0 file has neither
    // slot, and 32 then gets whatever 31 already held.
    if (v >= 15)
        io.Nod(n[32]);
    else if (io.Reading())
        Share(n[32], n[31]);
    if (v >= 16)
        io.Nod(n[27]);
    else if (io.Reading())
        Share(n[27], n[0]);
    nods(17, {29, 28});
    nods(18, {30});
}

void Chunk08(Model& m, SCharPhyIo& io, u32 v)
{
    // The stream has slot 2 before slot 1 here, and slot 12 before slot 11 at the end.
    io.Nod(m.Nods1[0]);
    io.Nod(m.Nods1[2]);
    io.Nod(m.Nods1[1]);
    for (u32 i = 0; i <= 6; i++)
        io.Nod(m.Nods2[i]);
    // Each version from 1 to 4 added one slot: slot 7 needs version 1, and slot 10 needs 10 - 6 =
    // 4.
    for (u32 i = 7; i <= 10; i++)
        if (v >= i - 6)
            io.Nod(m.Nods2[i]);
    if (v >= 5)
    {
        io.Nod(m.Nods2[12]);
        io.Nod(m.Nods2[11]);
    }
}

} // namespace

void CPlugCharVisModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    SCharPhyIo io{archive, chunkId};
    u32 version = 0;
    // Offers the highest known version and leaves the one in use in version; on false the case
    // touches no field. A new format step needs this number raised together with the tests in the
    // helper.
    const auto versioned = [&](u32 highest) {
        version = highest;
        return ArchiveChunkVersion(archive, chunkId, &version);
    };
    switch (chunkId)
    {
        case 0x090C7000:
        {
            io.DropNods(1);
            CMwId dropped;
            dropped.Archive(archive);
            break;
        }
        case 0x090C7001:
            if (versioned(1))
            {
                io.Nod(Nods2[0]);
                if (version >= 1)
                    io.Nod(Nods2[3]);
            }
            break;
        case 0x090C7002:
            if (versioned(0))
            {
                CMwNodBufferOwner dropped;
                PlugGameplay_ArchiveClassRefs(archive, dropped.Nods, MwClassId_None, chunkId);
            }
            break;
        case 0x090C7003:
            if (versioned(27))
                Chunk03(*this, io, version);
            break;
        case 0x090C7004:
            if (versioned(4))
                Chunk04(io, version);
            break;
        case 0x090C7005:
            if (versioned(0))
                io.DropNods(1);
            break;
        case 0x090C7006:
            if (versioned(1))
                Chunk06(*this, io, version);
            break;
        case 0x090C7007:
            if (versioned(18))
                Chunk07(*this, io, version);
            break;
        case 0x090C7008:
            if (versioned(5))
                Chunk08(*this, io, version);
            break;
        case 0x090C7009:
            if (versioned(0))
                io.Nod(V09Nod);
            break;
        case 0x090C700A:
            if (versioned(0))
                io.Nats({&V0ANat});
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugCharVisModel::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                             CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, recorder, dependencies);
    if (ModelFid && dependencies)
        dependencies->Add(SFileDependency{ModelFid, true});
}

void CPlugCharVisModel::ApplyCustom(const CPlugCharVisModelCustom& custom)
{
    // The lists are replaced, not extended: three old sprites and a custom with one leave one.
    // ArchiveChunk does not store these three fields, so a loaded model does not get them from its
    // file.
    CustomFlag = custom.Flag;
    CustomSprites.SetCount(custom.Sprites.GetCount());
    for (u32 i = 0; i < custom.Sprites.GetCount(); i++)
        CustomSprites[i] = custom.Sprites[i];
    CustomEntries.SetCount(custom.Entries.GetCount());
    for (u32 i = 0; i < custom.Entries.GetCount(); i++)
        CustomEntries[i] = custom.Entries[i];
}

MW_DEFINE_NO_MEMBERS(CPlugCharVisModel);
