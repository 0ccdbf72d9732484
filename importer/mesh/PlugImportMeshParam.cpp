/*
 * Turns the text of a mesh parameter file into material nods, a parallel list of their input
 * names, and lights. ReadXml parses the document, walks the root's children in document order and
 * hands each Material or Light element to a reader that fills one fresh entry. The readers return
 * false after setting the error text, and the first such error ends the reading, while unknown
 * names only add a warning. Entries are appended before they are read, so a failed reading leaves
 * a partly filled object behind. FindMaterial searches the list that ReadXml filled.
 */
#include "PlugImportMeshParam.h"

#include "ClassicParse.h"
#include "FastString.h"
#include "ImporterXml.h"
#include "PlugMaterialUserInst.h"
#include "PlugShared.h"
#include "SystemXml.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{

using tinyxml2::XMLElement;

// ReadLight passes the number of these names as a plain 2, so a name added here needs that count
// raised with it.
const char* const LightTypeNames[] = {"Point", "Spot"};

// The real attributes of a light, by their word.
struct SLightReal
{
    const char* Name;
    u32 Word;
};
// ReadLight loops over this table, so a new real attribute needs only an entry here and its name
// in LightAttributes; without the second it would be read and still be warned about as unknown.
const SLightReal LightReals[] = {
    {"Intensity", GameCtnImporterLight_Intensity},
    {"Distance", GameCtnImporterLight_Distance},
    {"PointEmissionRadius", GameCtnImporterLight_PointEmissionRadius},
    {"PointEmissionLength", GameCtnImporterLight_PointEmissionLength},
    {"SpotInnerAngle", GameCtnImporterLight_SpotInnerAngle},
    {"SpotOuterAngle", GameCtnImporterLight_SpotOuterAngle},
    {"SpotEmissionSizeX", GameCtnImporterLight_SpotEmissionSizeX},
    {"SpotEmissionSizeY", GameCtnImporterLight_SpotEmissionSizeY},
};

std::string BadAttribute(const XMLElement* elem, const char* name)
{
    return std::string(elem->Name()) + " (line " + std::to_string(elem->GetLineNum()) + "): bad value of " + name +
           ": \"" + elem->Attribute(name) + "\"";
}

// The attributes and child elements each element takes; the root's name is free.
const char* const RootChildren[] = {"Material", "Light"};
// This list and the next serve the warnings alone; the readers ask for each attribute by its own
// name.
const std::initializer_list<const char*> MaterialAttributes = {"Name", "Link", "Model", "BaseTexture", "Input"};
const std::initializer_list<const char*> LightAttributes = {
    "Name",     "Type",           "Color",          "sRGB",           "Intensity",         "Distance",
    "PointEmissionRadius", "PointEmissionLength", "SpotInnerAngle", "SpotOuterAngle", "SpotEmissionSizeX",
    "SpotEmissionSizeY",   "NightOnly"};

// Unknown names never stop the reading, and a null warnings skips the search for them. The root
// passes childrenTaken as true because ReadXml judges its children itself; Material and Light pass
// false, so an element nested in either is reported.
void WarnUnknown(const XMLElement* elem, std::initializer_list<const char*> attributes, bool childrenTaken,
                 std::vector<std::string>* warnings)
{
    if (!warnings)
        return;
    for (const char* name : ImporterXml_UnknownAttributes(elem, attributes))
        warnings->push_back("line " + std::to_string(elem->GetLineNum()) + ": unknown attribute \"" + name + "\" of " +
                            elem->Name() + " (ignored)");
    if (childrenTaken)
        return;
    for (const XMLElement* child = elem->FirstChildElement(); child; child = child->NextSiblingElement())
        warnings->push_back("line " + std::to_string(child->GetLineNum()) + ": unknown element \"" + child->Name() +
                            "\" in " + elem->Name() + " (ignored)");
}

// An attribute that is absent is fine; one present but unreadable is not.
template <typename Read>
bool ReadOptional(const XMLElement* elem, const char* name, std::string* error, Read read)
{
    // The reader runs only when the attribute is there, so an absent one leaves its target
    // untouched and the value already held there stands.
    if (!elem->Attribute(name) || read())
        return true;
    *error = BadAttribute(elem, name);
    return false;
}

// A name that is absent and one that the id reader refuses end in the same message.
bool ReadName(const XMLElement* elem, CMwId* out, std::string* error)
{
    if (SystemXml_ReadIdAttribute(elem, "Name", out, nullptr))
        return true;
    *error = std::string(elem->Name()) + " (line " + std::to_string(elem->GetLineNum()) + ") has no Name";
    return false;
}

// The colour as sRGB digits made linear, or, with sRGB="0", the digits taken
// as linear values.
bool ReadLightColor(const XMLElement* elem, SGameCtnImporterMeshLight& light, std::string* error)
{
    // This is read before Color because it chooses how the digits of Color are understood; when
    // the attribute is absent it stays 1.
    u32 srgb = 1;
    if (!ReadOptional(elem, "sRGB", error, [&] { return SystemXml_ReadBoolAttribute(elem, "sRGB", &srgb, nullptr); }))
        return false;
    GmVec3 colour;
    return ReadOptional(elem, "Color", error, [&] {
        GmVec4 plain;
        if (srgb ? !SystemXml_ReadColorAttribute(elem, "Color", &colour, nullptr)
                 : !SystemXml_ReadColor4Attribute(elem, "Color", &plain, nullptr))
            return false;
        // The plain reader fills four components; the fourth is dropped, since a light stores
        // three.
        if (!srgb)
            colour = {plain.x, plain.y, plain.z};
        // The three words are set only once the whole colour was read, so a light without Color
        // keeps its default colour even when sRGB is given.
        light.SetReal(GameCtnImporterLight_ColorR, colour.x);
        light.SetReal(GameCtnImporterLight_ColorG, colour.y);
        light.SetReal(GameCtnImporterLight_ColorB, colour.z);
        return true;
    });
}

bool ReadLight(const XMLElement* elem, SGameCtnImporterMeshLight& light, std::string* error)
{
    if (!ReadName(elem, &light.Name, error))
        return false;
    u32* words = light.Params;
    // The terms run from left to right and stop at the first failure, so the error text belongs to
    // the first bad attribute.
    if (!ReadOptional(elem, "Type", error,
                      [&] {
                          return SystemXml_ReadEnumAttribute(nullptr, elem, "Type", &words[GameCtnImporterLight_Type],
                                                             LightTypeNames, 2, nullptr);
                      }) ||
        !ReadLightColor(elem, light, error) ||
        !ReadOptional(elem, "NightOnly", error, [&] {
            return SystemXml_ReadBoolAttribute(elem, "NightOnly", &words[GameCtnImporterLight_NightOnly], nullptr);
        }))
        return false;
    for (const SLightReal& real : LightReals)
    {
        f32 value = 0.f;
        // The attribute reader would take "12abc" as 12 and "fast" as nothing.
        if (const char* text = elem->Attribute(real.Name); text && !Text_IsRealNumber(text))
        {
            *error = std::string(elem->Name()) + " (line " + std::to_string(elem->GetLineNum()) + "): " + real.Name +
                     " \"" + text + "\" is not a number";
            return false;
        }
        if (!ReadOptional(elem, real.Name, error,
                          [&] { return SystemXml_ReadRealAttribute(elem, real.Name, &value, nullptr, -1e30f, 1e30f); }))
            return false;
        // For an absent attribute value is still 0, and storing it would wipe out the light's
        // default. A light that gives only Intensity="2" sets that one word here and leaves
        // Distance and the others as they were.
        if (elem->Attribute(real.Name))
            light.SetReal(real.Word, value);
    }
    return true;
}

// The match is exact, letter case included: "GameTime" is taken, "gametime" is an error. Without
// the attribute the id is left as the caller made it, which for ReadXml means unassigned.
bool ReadInput(const XMLElement* elem, CMwId* out, std::string* error)
{
    const char* text = elem->Attribute("Input");
    if (!text)
        return true;
    for (const char* name : PlugImportMeshParam_InputNames)
        if (std::strcmp(name, text) == 0)
        {
            out->SetFromName(name);
            return true;
        }
    *error = BadAttribute(elem, "Input");
    return false;
}

// The texture base becomes file names beside the source and is stored in the
// output: it follows the rule of every texture name from a file.
bool CheckBaseTexture(const XMLElement* elem, const CPlugMaterialUserInst* material, std::string* error)
{
    // The name judged is the one already stored in the material, while the message quotes the
    // attribute as the file wrote it.
    const char* why = PlugName_WhyNotPlainFileName(material->BaseTexture);
    if (!why)
        return true;
    CFastString message;
    PlugName_FormatRefusedName(message, "BaseTexture", elem->Attribute("BaseTexture"), why);
    *error = std::string(elem->Name()) + " (line " + std::to_string(elem->GetLineNum()) + "): " + message.GetText();
    return false;
}

// Only Name is required. The chain ends at the first failure, and CheckBaseTexture has to come
// after the reading of BaseTexture because it judges the name which that step stored.
bool ReadMaterial(const XMLElement* elem, CPlugMaterialUserInst* material, CMwId* input, std::string* error)
{
    // Records of an earlier reading never mix with this file's.
    material->UvAnimCount = 0;
    if (!ReadName(elem, &material->Name, error))
        return false;
    CFastString surface;
    return ReadOptional(elem, "Link", error,
                        [&] { return SystemXml_ReadIdAttribute(elem, "Link", &material->Link, nullptr); }) &&
           ReadOptional(elem, "Model", error,
                        [&] { return SystemXml_ReadIdAttribute(elem, "Model", &material->Model, nullptr); }) &&
           ReadOptional(elem, "BaseTexture", error,
                        [&] {
                            return SystemXml_ReadWideStringAttribute(elem, "BaseTexture", &material->BaseTexture,
                                                                     nullptr);
                        }) &&
           CheckBaseTexture(elem, material, error) && ReadInput(elem, input, error);
}

} // namespace

// The lists are not cleared first, so a second call on the same object would append to the results
// of the first.
bool CPlugImportMeshParam::ReadXml(const std::string& text, std::string* error, std::vector<std::string>* warnings)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        *error = std::string("not well-formed XML: ") + (document.ErrorStr() ? document.ErrorStr() : "");
        return false;
    }
    // A text that holds nothing but a comment is well-formed and still has no root.
    const XMLElement* root = document.RootElement();
    if (!root)
    {
        *error = "no root element";
        return false;
    }
    // The root takes no attributes, so the empty list makes each one it carries a warning.
    WarnUnknown(root, {}, true, warnings);
    for (const XMLElement* elem = root->FirstChildElement(); elem; elem = elem->NextSiblingElement())
    {
        // This test decides only about the warning; an unknown element matches neither branch
        // below and is passed over with or without it.
        if (warnings && std::none_of(std::begin(RootChildren), std::end(RootChildren),
                                     [&](const char* name) { return SystemXml_IsElementNamed(elem, name); }))
            warnings->push_back("line " + std::to_string(elem->GetLineNum()) + ": unknown element \"" + elem->Name() +
                                "\" in " + root->Name() + " (ignored)");
        if (SystemXml_IsElementNamed(elem, "Material"))
        {
            WarnUnknown(elem, MaterialAttributes, false, warnings);
            CPlugMaterialUserInst* material = new CPlugMaterialUserInst();
            // The list holds the nod before it is read, so the early return below has nothing to
            // clean up.
            Materials.emplace_back(material);
            // One input is added for each material, even when it has none, so that the same index
            // fits both lists.
            MaterialInputs.emplace_back();
            if (!ReadMaterial(elem, material, &MaterialInputs.back(), error))
                return false;
        }
        else if (SystemXml_IsElementNamed(elem, "Light"))
        {
            WarnUnknown(elem, LightAttributes, false, warnings);
            Lights.emplace_back();
            if (!ReadLight(elem, Lights.back(), error))
                return false;
        }
    }
    return true;
}

// ReadXml does not refuse repeated names: with two materials called "Body" the first in the file
// is returned, and the second is reached only through the list. The pointer refers to a nod held
// by Materials, so this object should outlive its use.
CPlugMaterialUserInst* CPlugImportMeshParam::FindMaterial(const CMwId& id) const
{
    for (const CMwNodRef& ref : Materials)
        if (static_cast<CPlugMaterialUserInst*>(ref.Get())->Name == id)
            return static_cast<CPlugMaterialUserInst*>(ref.Get());
    return nullptr;
}
