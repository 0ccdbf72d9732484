#pragma once
// CPlugImportMeshParam: what a mesh's parameter file (the source's name with
// ".MeshParams.xml") tells the Mesh command: one material user per "Material"
// element and one light per "Light" element. The file is read through the XML
// layer; every element and attribute is optional except the names:
//
//     <MeshParams>
//       <Material Name="Body" Link="Metal" BaseTexture="Car" Input="GameTime"/>
//       <Light Name="Lamp" Type="Point" Color="FFE0C0" sRGB="1" Intensity="2" Distance="10"
//              PointEmissionRadius="0" PointEmissionLength="0" SpotInnerAngle="20"
//              SpotOuterAngle="40" SpotEmissionSizeX="0" SpotEmissionSizeY="0" NightOnly="0"/>
//     </MeshParams>
//
// A light's colour is written as hexadecimal digits in sRGB (sRGB="1", the
// default) or as linear values (sRGB="0"); it is kept linear. Attributes a
// light leaves out keep the light model's defaults.
//
// Not a nod: it lives only while one source is imported.
//
// It carries the Plug prefix but belongs to the Mesh command, its only user:
// nothing in the engines reads a mesh parameter file.

#include "GameCtnImporterMeshOptions.h"
#include "MwId.h"
#include "MwNodRef.h"

#include <string>
#include <vector>

// The inputs a material's animation may follow.
inline constexpr const char* PlugImportMeshParam_InputNames[5] = {"GameTime", "LocalDayTime", "ChallengeStartLight",
                                                                  "ChallengeStartLight5", "TurboRoulette"};

class CPlugImportMeshParam
{
public:
    // Reads the document text; false with *error set to what is wrong. A
    // number attribute holding text that is no number is wrong; an
    // attribute or element no reader takes is ignored, with one line in
    // *warnings each ("line 3: unknown attribute "BaseTextrue" of Material
    // (ignored)"), when given.
    bool ReadXml(const std::string& text, std::string* error, std::vector<std::string>* warnings = nullptr);
    // The material whose name is id, or null.
    class CPlugMaterialUserInst* FindMaterial(const CMwId& id) const;

    std::vector<CMwNodRef> Materials;  // CPlugMaterialUserInst
    std::vector<CMwId> MaterialInputs; // per material: the input name, unassigned when none
    std::vector<SGameCtnImporterMeshLight> Lights;
};
