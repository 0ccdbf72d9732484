#pragma once
// CPlugCharVisModel: the visual side of a playable character: three fixed
// lists of references to its visual parts, key curves and numbers that tune
// the look, an optional beam effect, a light and the character's model file.
// Data only: created, defaulted, loaded, saved, and customised on a copy.

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "GmVec.h"
#include "MwId.h"
#include "MwNod.h"
#include "PlugBeamEmitterModel.h"
#include "PathNodRef.h"
#include "PlugCharVisModelCustom.h"

class CSystemFid;

constexpr u32 PlugClassId_CharVisModel = 0x090C7000u;

class CPlugCharVisModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCharVisModel, CMwNod)
public:
    // The defaults; V03Curve1 to V03Curve4 start null (SetDefaultContent).
    CPlugCharVisModel();
    ~CPlugCharVisModel() override;

    CMwId* GetIdPtr() override { return &Name; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The curve check: V03Curve1 to V03Curve4, when null, get the key (0, 1).
    void SetDefaultContent() override;
    // The model file is a dependency of whoever applies the parametrization.
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;

    // An item's customisation, applied to a copy of the archetype's model.
    void ApplyCustom(const CPlugCharVisModelCustom& custom);

    // Fields after those of CMwNod, in declaration order.
    CMwId Name;
    CMwNod* Nods1[3] = {};
    CMwNod* Nods2[13] = {};
    CMwNod* Nods3[42] = {}; // [17] is never saved
    CMwNod* V03Nod1 = nullptr;
    u32 CustomFlag = 0;
    CFastBuffer<PathNodRef> CustomSprites;
    CFastBuffer<SCharVisCustomEntry> CustomEntries;
    f32 V03Real1 = 0.0f;
    f32 V03Real2 = 0.0f;
    u32 V03Nat1 = 0;
    u32 V03Nat2 = 0;
    CMwNod* V03Curve1 = nullptr;
    CMwNod* V03Curve2 = nullptr;
    CMwNod* V03Curve3 = nullptr;
    CMwNod* V03Curve4 = nullptr;
    f32 V03Real3 = 0.0f;
    f32 V03Real4 = 0.0f;
    u32 V03Nat3 = 0;
    u32 V03Nat4 = 0;
    CMwNod* V03Curve5 = nullptr;
    f32 V03Real5 = 0.0f;
    f32 V03Real6 = 0.0f;
    f32 V03Real7 = 0.0f;
    f32 V03Real8 = 0.0f;
    f32 V03Real9 = 0.0f;
    CMwNod* V03Curve6 = nullptr;
    CMwNod* V03Nod2 = nullptr;
    CMwNod* V03Curve7 = nullptr;
    CMwNod* V03Curve8 = nullptr;
    CMwNod* V03Curve9 = nullptr;
    CMwNod* V03Curve10 = nullptr;
    CMwNod* V03Curve11 = nullptr;
    CMwNod* V03Curve12 = nullptr;
    u32 V03Nat5 = 150;
    f32 V03Real10 = 0.01f;
    f32 V03Real11 = 0.0f;
    f32 V03Real12 = 0.05f;
    f32 V03Real13 = 0.0f;
    f32 V03Real14 = 0.0f;
    f32 V03Real15 = 0.0f;
    CMwNod* V03Curve13 = nullptr;
    CMwNod* V03Nod3 = nullptr;
    CMwNod* V03Curve14 = nullptr;
    CMwNod* V03Curve15 = nullptr;
    CMwNod* V03Curve16 = nullptr;
    CMwNod* V03Curve17 = nullptr;
    CMwNod* V03Curve18 = nullptr;
    CMwNod* V03Curve19 = nullptr;
    CMwNod* V03Curve20 = nullptr;
    CMwNod* V03Curve21 = nullptr;
    CMwNod* V03Curve22 = nullptr;
    CMwNod* V03Curve23 = nullptr;
    CMwNod* V03Curve24 = nullptr;
    CMwNod* V03Curve25 = nullptr;
    CMwNod* V03Curve26 = nullptr;
    CMwNod* V03Curve27 = nullptr;
    u32 VUnsavedNat1 = 750;
    u32 V03Nat6 = 0;
    f32 V03Real16 = 0.0f;
    f32 V03Real17 = 0.0f;
    GmVec4 V03Vec4 = {0.5f, 0.5f, 0.2f, 1.0f};
    CMwNod* VUnsavedCurve1 = nullptr;
    CMwNod* Beam = nullptr; // counted CPlugBeamEmitterModel
    f32 V03Real18 = 0.0f;
    f32 V03Real19 = 0.0f;
    f32 V03Real20 = 0.0f;
    CMwNod* V09Nod = nullptr;
    f32 V03Real21 = 0.2f;
    f32 V03Real22 = 0.02f;
    u32 V0ANat = 0;
    CMwNod* VUnsavedCurve2 = nullptr;
    CMwNod* VUnsavedCurve3 = nullptr;
    f32 VUnsavedReal1 = 1.0f;
    f32 VUnsavedReal2 = 0.8f;
    f32 VUnsavedReal3 = 0.4f;
    CMwNod* Light = nullptr; // counted GxLightBall
    f32 VUnsavedReal4 = 0.2f;
    f32 VUnsavedReal5 = 2.0f;
    f32 VUnsavedReal6 = 0.2f;
    u32 VUnsavedNat2 = 300;
    CSystemFid* ModelFid = nullptr;
    CMwNod* VUnsavedNod1 = nullptr;
    CMwNod* VUnsavedNod2 = nullptr;
    CMwNod* VUnsavedNod3 = nullptr;
    CMwNod* VUnsavedNod4 = nullptr;
    CMwNod* VUnsavedNod5 = nullptr;
    u32 VUnsavedWord1 = 0xFFFFFFFFu;
    u32 VUnsavedWord2 = 0xFFFFFFFFu;
    CMwNod* VUnsavedNod6 = nullptr;
    CFastStringInt VUnsavedText1;
    u32 VUnsavedNat3 = 2;
    CFastStringInt VUnsavedText2;
    u32 VUnsavedNat4 = 0;
    CFastBuffer<u32> VUnsavedBuffer; // nothing fills it
};
