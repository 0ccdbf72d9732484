#pragma once
// An item over a mesh source, as the Item command makes it from a
// description (TorvuImporter Item <description below the work folder, ending
// ".Item.xml">) and the StaticObject command from its source alone.
//
// The description (checked whole before anything is written):
//
//   <Item Type="Ornament" Name="Crate" PageName="Props" Description="..."
//         Collection="Stadium" Author="Someone">
//     <Mesh File="Crate.dae"/>               a source beside the description
//     <Placement Cube_Center="0 0 0" Cube_Size="0" GridSnap_HStep="0" GridSnap_VStep="0"
//                GridSnap_HOffset="0" GridSnap_VOffset="0" FlyVStep="0" FlyVOffset="0"
//                PivotSnap_Distance="-1" IsFreelyAnchorable="1" YawOnly="0" NotOnObject="0"
//                AutoRotation="0" SwitchPivotManually="0" GhostMode="0" HasPath="0"/>
//     <CharPhyCustom EyesHeight="1.5" SpeedCoef="1"/>   Character items only
//     <ParticleAlive File="Effects\Smoke.Particle.hvk" Pos="0 1 0"/>
//     <LocAnimSimple Axis="1" RotPeriod="4000" RotPeriodMax="0" TransPeriod="0"
//                    TransPeriodMax="0" TransY="0"/>
//     <DynaPointModel Center="0 0 0" Radius="0.5" Restitution="0.5"
//                     Friction="0.8" GravityCoef="1"/>
//   </Item>
//
// Type is a label of EnumItemType among those made over a mesh (Undefined,
// Ornament, PickUp, Spot, and Character over its default archetype);
// "Cannon" is refused, since its files read back as another type. Collection must name a collection of the engine's table.
// ParticleAlive's File is kept as written, a path relative to the item's
// folder (a particle effect of the game data, not imported here). The mesh is imported as the Mesh command imports it (its
// parameter file, textures and collision shapes), and "<mesh name>.Item.hvk"
// is written beside its outputs; a missing attribute keeps its default; an
// unknown element or attribute is an error. Name must be a name engine paths
// carry as it is (the rule of source names). The StaticObject command makes
// the same item over a source without a description (ImporterItem_Make).

#include "ImporterMeshRoad.h"

#include <string>
#include <vector>

class CMwId;

struct SImporterItemDescription
{
    u32 Type = 1; // Ornament
    std::string Name;
    std::string PageName;
    std::string Description;
    std::string MeshFile; // relative to the description's folder
    const CMwId* Collection = nullptr; // an entry of the collection table, or none
    std::string Author;
    bool HasPlacement = false;
    f32 PlacementCubeCenter[3] = {0.f, 0.f, 0.f};
    // Cube_Size, GridSnap_HStep, _VStep, _HOffset, _VOffset, FlyVStep, FlyVOffset, PivotSnap_Distance
    f32 PlacementValues[8] = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, -1.f};
    u16 PlacementFlagsSet = 0;   // flags the description turns on
    u16 PlacementFlagsClear = 0; // and those it turns off
    bool HasCharPhy = false;
    f32 CharPhyEyesHeight = 1.5f; // the defaults a new character gets
    f32 CharPhySpeedCoef = 1.0f;
    std::string ParticleAliveFile;
    f32 ParticleAlivePos[3] = {0.f, 0.f, 0.f};
    bool HasLocAnim = false;
    u32 LocAnim[5] = {1, 1000, 0, 0, 0}; // Axis, RotPeriod, RotPeriodMax, TransPeriod, TransPeriodMax
    f32 LocAnimTransY = 0.f;
    bool HasDynaPoint = false;
    f32 DynaCenter[3] = {0.f, 0.f, 0.f};
    f32 DynaValues[4] = {0.5f, 0.5f, 0.8f, 1.f}; // Radius, Restitution, Friction, GravityCoef
};

// Reads a description's text: false with a one-line reason when it is not a
// description this command takes (out may then be partly filled).
bool ImporterItem_ReadDescription(const std::string& text, SImporterItemDescription& out, std::string* error);

// The item over a mesh import's outputs (files, named after stem): its
// visual and physics models name them by path, relative to the item's folder.
CMwNodRef ImporterItem_Make(const SImporterItemDescription& description, const std::string& stem,
                            const std::vector<SImporterMeshFile>& files);
