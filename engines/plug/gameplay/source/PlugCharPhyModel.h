#pragma once
// CPlugCharPhyModel: the physics tuning of a playable character: key curves
// (counted CFuncKeysReal), plain numbers, two collision shapes kept in the
// object, a collision surface, a recoil model and the physics materials.
// This program creates it with its defaults, loads and saves it (every
// current and older chunk form) and scales a copy for an item's
// customisation; nothing here evaluates the curves.
//
// Field names begin with C and the low byte of the chunk that saves most of
// their group; fields no current chunk saves begin with Unsaved or keep the
// name of their group. Every curve field refers to a curve of its own until a
// file says otherwise (a file may leave one null).

#include "FastBuffer.h"
#include "GmBox.h"
#include "GmSurfConvexPolyhedron.h"
#include "GmSurfVCylinder.h"
#include "MwId.h"
#include "MwNod.h"

class CPlugCharPhyModelCustom;

constexpr u32 PlugClassId_CharPhyModel = 0x090C9000u;
// The surface material named "Player", which the model's shapes take.
constexpr u8 PlugCharPhy_PlayerMaterial = 34;

// One record type declared twice in the model (C14, C28): the two differ in
// their defaults and in which fields their chunks store.
struct SCharPhyTwinBlock
{
    u32 Bool1 = 0;
    u32 Bool2 = 1;
    f32 Real1 = 0.0f;
    f32 Real2 = 0.0f;
    f32 Real3 = 0.0f;
    f32 Real4 = 0.0f; // never stored
    f32 Real5 = 0.0f;
    f32 Real6 = 0.0f;
    f32 Real7 = 30.0f;
    u32 Bool3 = 0;
    f32 Real8 = 0.0f;
    f32 Real9 = 2.0f;
    CMwNod* Curve1 = nullptr;
    CMwNod* Curve2 = nullptr;
    u32 Nat1 = 0;
    u32 Nat2 = 0;
    CMwNod* Curve3 = nullptr;
    CMwNod* Curve4 = nullptr;
    f32 Real10 = 0.00001f; // never stored
    u32 Bool4 = 1;
    f32 Real11 = 0.0f;
    u32 Word1 = 0; // never stored
    u32 Nat3 = 0;  // never stored

    void Release();
};

class CPlugCharPhyModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCharPhyModel, CMwNod)
public:
    // Runs SetDefaultContent.
    CPlugCharPhyModel();
    ~CPlugCharPhyModel() override;

    CMwId* GetIdPtr() override { return &Name; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Turns an old material list into a material set, then derives the box.
    void OnArchiveLoaded() override;
    // Every field that has a default, new curves, a new recoil model and a
    // material set holding one new material, the two shapes.
    void SetDefaultContent() override;

    // The box of the cylinder: centre (0, h / 2, 0), half size (r, h / 2, r)
    // with h the cylinder height and r Radius.
    void UpdateBoundingBox();
    // An item's customisation, applied to a copy of the archetype's model:
    // scales the heights by the custom's EyesHeight over the model's, the
    // radii by its Radius over the model's, takes its SpeedCoef; a custom
    // value not above 0 changes nothing. A model value not above 0 cannot be
    // divided by: the field then takes the custom's value and the fields that
    // follow it keep theirs. Then drops Surface, sets C29Nat1 to 1 and derives
    // the box.
    void ApplyCustom(const CPlugCharPhyModelCustom& custom);

    // Fields after those of CMwNod, in declaration order.
    CMwId Name;
    f32 SpeedCoef = 0.0f;
    f32 C12Real8 = 0.0f;
    CMwNod* UnsavedCurve1 = nullptr;
    u32 UnsavedNat1 = 0;
    f32 UnsavedReal1 = 0.0f;
    CMwNod* C12Curve1 = nullptr;
    CMwNod* C12Curve2 = nullptr;
    f32 C12Real1 = 0.0f;
    u32 C12Bool1 = 0;
    CMwNod* C12Curve3 = nullptr;
    CMwNod* C12Curve4 = nullptr;
    u32 C12Nat1 = 0;
    CMwNod* C12Curve5 = nullptr;
    CMwNod* C12Curve6 = nullptr;
    CMwNod* C12Curve7 = nullptr;
    CMwNod* C12Curve8 = nullptr;
    CMwNod* C12Curve9 = nullptr;
    CMwNod* C12Curve10 = nullptr;
    f32 C12Real2 = 0.0f;
    f32 C12Real3 = 0.0f;
    f32 C12Real4 = 0.0f;
    CMwNod* C12Curve11 = nullptr;
    u32 C12Nat2 = 0;
    CMwNod* C12Curve12 = nullptr;
    CMwNod* C12Curve13 = nullptr;
    CMwNod* C12Curve14 = nullptr;
    CMwNod* C12Curve15 = nullptr;
    CMwNod* C12Curve16 = nullptr;
    CMwNod* C12Curve17 = nullptr;
    f32 C12Real5 = 0.0f;
    f32 C12Real6 = 0.0f;
    f32 C12Real7 = 0.0f;
    u32 C0FBool1 = 0;
    CMwNod* C0FCurve1 = nullptr;
    CMwNod* C0FCurve2 = nullptr;
    CMwNod* C0FCurve3 = nullptr;
    CMwNod* C0FCurve4 = nullptr;
    CMwNod* C0FCurve5 = nullptr;
    CMwNod* C0FCurve6 = nullptr;
    CMwNod* C0FCurve7 = nullptr;
    f32 C0FReal1 = 0.0f;
    f32 C0FReal2 = 0.0f;
    CMwNod* C18Curve1 = nullptr;
    CMwNod* C18Curve2 = nullptr;
    f32 C18Real1 = 0.0f;
    CMwNod* C18Nod1 = nullptr;
    CMwNod* C13Curve1 = nullptr;
    f32 C13Real1 = 0.0f;
    f32 C13Real2 = 0.0f;
    f32 C13Real3 = 0.0f;
    f32 C13Real4 = 0.0f;
    u32 C1FBool1 = 0;
    CMwNod* C1FCurve1 = nullptr;
    CMwNod* C1FCurve2 = nullptr;
    CMwNod* C1FCurve3 = nullptr;
    CMwNod* C1FCurve4 = nullptr;
    u32 C1FNat1 = 0;
    u32 C1FNat2 = 0;
    u32 C1DBool1 = 0;
    CMwNod* C1DCurve1 = nullptr;
    CMwNod* C1DCurve2 = nullptr;
    CMwNod* C1DCurve3 = nullptr;
    CMwNod* C1DCurve4 = nullptr;
    CMwNod* C1DCurve5 = nullptr;
    f32 C1DReal1 = 0.0f;
    CMwNod* C1DCurve6 = nullptr;
    CMwNod* C15Curve1 = nullptr;
    CMwNod* C15Curve2 = nullptr;
    CMwNod* C10Curve1 = nullptr;
    CMwNod* C10Curve2 = nullptr;
    u32 C27Bool1 = 0;
    u32 C27Bool2 = 0;
    CMwNod* C27Curve1 = nullptr;
    CMwNod* C27Curve2 = nullptr;
    CMwNod* C27Curve3 = nullptr;
    CMwNod* C27Curve4 = nullptr;
    CMwNod* C27Curve5 = nullptr;
    CMwNod* C27Curve6 = nullptr;
    CMwNod* C27Curve7 = nullptr;
    CMwNod* C27Curve8 = nullptr;
    f32 C27Real1 = 0.0f;
    u32 C27Bool3 = 0;
    f32 C27Real2 = 0.0f;
    f32 C27Real3 = 0.0f;
    f32 C27Real4 = 0.0f;
    f32 C27Real5 = 0.0f;
    u32 C17Bool1 = 0;
    CMwNod* C17Curve1 = nullptr;
    CMwNod* C17Curve2 = nullptr;
    CMwNod* C17Curve3 = nullptr;
    f32 C17Real1 = 0.0f;
    f32 C17Real2 = 0.0f;
    f32 C17Real3 = 0.0f;
    f32 C17Real4 = 0.0f;
    f32 C17Real5 = 0.0f;
    f32 C17Real6 = 0.0f;
    u32 C16Bool1 = 0;
    f32 C16Real1 = 0.0f;
    CMwNod* C16Curve1 = nullptr;
    CMwNod* C16Curve2 = nullptr;
    u32 C16Bool2 = 0;
    u32 C28Bool0 = 0;
    SCharPhyTwinBlock C14;
    SCharPhyTwinBlock C28;
    f32 C1BReal1 = 0.0f;
    f32 C1BReal2 = 0.0f;
    CMwNod* C1BCurve1 = nullptr;
    f32 C1BReal3 = 0.0f;
    CMwNod* C1BCurve2 = nullptr;
    CMwNod* C1BCurve3 = nullptr;
    CMwNod* C1BCurve4 = nullptr;
    CMwNod* C1BCurve5 = nullptr;
    CMwNod* C1BCurve6 = nullptr;
    u32 C1BBool1 = 0;
    CMwNod* C1BCurve7 = nullptr;
    u32 C1BBool2 = 0;
    u32 C1BNat1 = 0;
    u32 C1BNat2 = 0;
    u32 C1BNat3 = 0;
    u32 C1BNat4 = 0;
    u32 C1BNat5 = 0;
    u32 C1BNat6 = 0;
    u32 C1BNat7 = 0;
    f32 C1BReal4 = 0.0f;
    u32 C1BNat8 = 0;
    u32 C1BNat9 = 0;
    f32 C1BReal5 = 0.0f;
    u32 C0EBool1 = 0;
    u32 C0EBool2 = 0;
    u32 C0ENat1 = 0;
    f32 C0EReal1 = 0.0f;
    f32 C0EReal2 = 0.0f;
    f32 C0EReal3 = 0.0f;
    u32 C1ABool1 = 0;
    u32 C1ABool2 = 0;
    f32 C1AReal1 = 0.0f;
    f32 C1AReal2 = 0.0f;
    f32 C1AReal3 = 0.0f;
    u32 C19Bool1 = 0;
    u32 C19Bool2 = 0;
    u32 C19Bool3 = 0;
    f32 C19Real1 = 0.0f;
    f32 C19Real2 = 0.0f;
    f32 C19Real3 = 0.0f;
    f32 C19Real4 = 0.0f;
    f32 C19Real5 = 0.0f;
    CMwNod* C19Curve1 = nullptr;
    u32 C19Nat1 = 0;
    CMwNod* C19Curve2 = nullptr;
    CMwNod* C19Curve3 = nullptr;
    f32 C19Real6 = 0.0f;
    f32 C19Real7 = 0.0f;
    u32 C19Bool4 = 0;
    u32 C19Nat2 = 0;
    u32 UnsavedWord1 = 0;
    u32 UnsavedNat2 = 0;
    u32 UnsavedNat3 = 0;
    f32 UnsavedReal2 = 0.0f;
    u32 C26Bool1 = 0;
    CMwNod* C26Curve1 = nullptr;
    f32 C26Real1 = 0.0f;
    CMwNod* C26Curve2 = nullptr;
    u32 UnsavedWord2 = 0;
    f32 UnsavedReal3 = 0.0f;
    f32 UnsavedReal4 = 0.0f;
    f32 UnsavedReal5 = 0.0f;
    u32 UnsavedNat4 = 0;
    u32 UnsavedWord3 = 0;
    u32 UnsavedNat5 = 0;
    f32 UnsavedReal6 = 0.0f;
    f32 UnsavedReal7 = 0.0f;
    u32 UnsavedWord4 = 0;
    f32 C22Real1 = 0.0f;
    f32 C22Real2 = 0.0f;
    f32 C22Real3 = 0.0f;
    f32 C22Real4 = 0.0f;
    f32 C22Real5 = 0.0f;
    f32 C22Real6 = 0.0f;
    f32 C22Real7 = 0.0f;
    CMwNod* C22Curve1 = nullptr;
    f32 C22Real8 = 0.0f;
    u32 C22Nat1 = 0;
    u32 C25Nat1 = 0;
    f32 Radius = 0.0f;
    f32 C25Real1 = 0.0f;
    GmSurfVCylinder Cylinder;
    GmSurfConvexPolyhedron Polyhedron;
    CMwNod* Surface = nullptr; // counted CPlugSurface
    u32 C29Nat1 = 0;
    f32 C29Real1 = 0.0f;
    f32 C29Real2 = 0.0f;
    f32 C29Real3 = 0.5f;
    f32 C29Real4 = 0.0f;
    f32 C22Real9 = 0.0f;
    u32 C22Nat2 = 0;
    f32 C22Real10 = 0.0f;
    u32 C22Bool1 = 0;
    u32 C0DBool1 = 0;
    f32 C0DReal1 = 0.0f;
    f32 C0DReal2 = 0.0f;
    f32 C0DReal3 = 0.0f;
    f32 C0DReal4 = 0.0f;
    f32 C0DReal5 = 0.0f;
    f32 C0DReal6 = 0.0f;
    f32 C11Real1 = 0.0f;
    f32 C11Real2 = 0.0f;
    f32 C11Real3 = 0.0f;
    u32 C11Bool1 = 0;
    CMwNod* C11Curve1 = nullptr;
    CMwNod* C11Nod1 = nullptr;
    f32 C11Real4 = 0.0f;
    u32 UnsavedWord5 = 0;
    f32 EyesHeight = 0.0f;
    f32 UnsavedReal8 = 0.0f;
    u32 C23Bool1 = 0;
    u32 C23Nat1 = 0;
    f32 C23Real1 = 0.0f;
    CMwNod* C23Curve1 = nullptr;
    f32 C23Range1[3] = {1.0f, 0.0f, 10.0f};
    f32 C23Range2[3] = {1.0f, 0.0f, 10.0f};
    CMwNod* C23Curve2 = nullptr;
    CMwNod* C23Curve3 = nullptr;
    CFastBuffer<CMwNod*> C23Nods; // counted
    CMwNod* RecoilModel = nullptr; // counted CPlugCharPhyRecoilModel
    CMwNod* OldMaterials = nullptr; // counted CMwRefBuffer of materials, until OnArchiveLoaded
    CMwNod* Materials = nullptr; // counted CPlugCharPhyMaterials
    u32 C1CNat1 = 0;
    u32 C1CNat2 = 0;
    f32 C1CReal1 = 0.0f;
    f32 C1CReal2 = 0.0f;
    f32 C1CReal3 = 0.0f;
    f32 C1CReal4 = 0.0f;
    f32 C1CReal5 = 0.0f;
    u32 C1CNat3 = 0;
    f32 C1CReal6 = 0.0f;
    f32 C1CReal7 = 0.0f;
    f32 C1CReal8 = 0.0f;
    f32 C1CReal9 = 0.0f;
    f32 C1CReal10 = 0.0f;
    f32 C1CReal11 = 0.0f;
    f32 C1CReal12 = 0.0f;
    u32 C1CNat4 = 0;
    u32 C1CNat5 = 0;
    u32 C1CNat6 = 0;
    CMwNod* C1CCurve1 = nullptr;
    u16 C1CNat16 = 0;
    f32 C1CReal13 = 0.0f;
    CMwNod* C1CCurve2 = nullptr;
    f32 C1CReal14 = 0.0f;
    f32 C1CReal15 = 0.0f;
    CMwNod* C1CCurve3 = nullptr;
    f32 C1CReal16 = 0.0f;
    f32 C1CReal17 = 0.0f;
    f32 C1CReal18 = 0.0f;
    f32 C1CReal19 = 0.0f;
    f32 C1CReal20 = 0.0f;
    CMwNod* C1CCurve4 = nullptr;
    u32 C1CNat7 = 0;
    u32 C1CBool1 = 0;
    GmBox BoundingBox = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};

private:
    void ReleaseAll();
    // The old chunks 0x090C9001 to 0x090C900C, 0x090C901E and 0x090C9021
    // (PlugCharPhyModelOld.cpp); false for any other chunk.
    bool ArchiveOldChunk(CClassicArchive* archive, u32 chunkId);
};

// Multiplies every key time (not the values) of a CFuncKeysReal by 3.6; older
// files counted the times in other units. Nothing for null.
void CharPhy_ScaleKeyTimes(CMwNod* curve);
// Divides every key value (not the times) by 3.6. Nothing for null.
void CharPhy_DivideKeyValues(CMwNod* curve);
