#pragma once
// CGameCtnImporterMeshOptions: what the Mesh command and the mesh parameter
// file tell the mesh readers. The command fills one of these and hands it to
// the reader of the source; the readers never change it. Unset texts are
// empty optionals, and prefix and suffix tests on them ignore case.
//
// It carries the Game engine's prefix but lives with the Plug mesh readers:
// they are its only readers, and the Game engine stands above Plug, so a
// Game-side header would be out of their reach.

#include "GmIso4.h"
#include "MeshConsolidateParams.h"
#include "MwId.h"
#include "MwNodRef.h"

#include <bit>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum EGameCtnImporterSkelKind : u32
{
    GameCtnImporterSkel_Flat = 0,
    GameCtnImporterSkel_Humanoid = 1,
    GameCtnImporterSkel_Generic = 2,
    GameCtnImporterSkel_None = 3,
};

struct SGameCtnImporterMeshMaterial
{
    CMwId Name;
    CMwNodRef Material; // the material user the slot gets
};

// The thirteen words of a light's parameters, in order. Type and NightOnly are
// plain u32; the others hold the bits of 32-bit floats.
enum EGameCtnImporterLightWord : u32
{
    GameCtnImporterLight_Type = 0, // 0 point, 1 spot
    GameCtnImporterLight_ColorR,   // linear colour
    GameCtnImporterLight_ColorG,
    GameCtnImporterLight_ColorB,
    GameCtnImporterLight_Intensity,
    GameCtnImporterLight_Distance,
    GameCtnImporterLight_PointEmissionRadius,
    GameCtnImporterLight_PointEmissionLength,
    GameCtnImporterLight_SpotInnerAngle,
    GameCtnImporterLight_SpotOuterAngle,
    GameCtnImporterLight_SpotEmissionSizeX,
    GameCtnImporterLight_SpotEmissionSizeY,
    GameCtnImporterLight_NightOnly,
    GameCtnImporterLight_WordCount,
};

// A "Light" element of the mesh parameter file: its name and the thirteen
// words of a light's parameters. A new entry holds the defaults of a light
// model (white point light of intensity 1 reaching 20 m, spot angles 40 and
// 60), so that a light names only what it changes.
struct SGameCtnImporterMeshLight
{
    SGameCtnImporterMeshLight()
    {
        for (const auto& [word, value] : {std::pair{GameCtnImporterLight_ColorR, 1.f},
                                          {GameCtnImporterLight_ColorG, 1.f},
                                          {GameCtnImporterLight_ColorB, 1.f},
                                          {GameCtnImporterLight_Intensity, 1.f},
                                          {GameCtnImporterLight_Distance, 20.f},
                                          {GameCtnImporterLight_SpotInnerAngle, 40.f},
                                          {GameCtnImporterLight_SpotOuterAngle, 60.f}})
            SetReal(word, value);
    }
    f32 GetReal(u32 word) const { return std::bit_cast<f32>(Params[word]); }
    void SetReal(u32 word, f32 value) { Params[word] = std::bit_cast<u32>(value); }

    CMwId Name;
    u32 Params[GameCtnImporterLight_WordCount] = {};
};

class CGameCtnImporterMeshOptions
{
public:
    CGameCtnImporterMeshOptions() { AxisTransform.SetIdentity(); }

    u32 InfluencesPerVertex = 0; // 0 no skinning, 1 rigid, 3 skinned
    u32 MaxUvLayerCount = 3;
    f32 Scale = 0.f; // replaces the file's unit scale when above 0
    u32 ForceSmoothNormals = 0;
    GmIso4 AxisTransform;
    u32 IsJointRotationReset = 0;
    std::optional<std::string> NodePrefix;
    std::optional<std::string> JointPrefix;
    std::optional<std::string> MeshSkipPrefix;
    std::optional<std::string> MeshOnlyPrefix;
    std::optional<std::string> MeshSkipSuffix;
    std::optional<std::string> MeshOnlySuffix;
    std::optional<std::string> MeshAutoJointPrefix;
    std::optional<std::string> MaterialNamePrefix;
    u32 IsKeepTree = 0;
    SMeshConsolidateParams Consolidate = MeshConsolidateParams_GetDefault();
    u32 SkelKind = GameCtnImporterSkel_None;
    std::string SkelRootName = "Hips";
    std::optional<std::string> SkelDummyPrefix;
    std::string SkelSocketPrefix = "#";
    std::optional<std::string> FlatSkelJointPrefix;
    u32 SkelSocketOnly = 0;
    f32 FlatSkelPositionStep = 0.f;
    std::vector<std::pair<CMwId, CMwId>> MorphRemaps; // from, to
    std::vector<SGameCtnImporterMeshMaterial> Materials;
    std::vector<SGameCtnImporterMeshLight> Lights;
    u32 IsImportLights = 0;
};
