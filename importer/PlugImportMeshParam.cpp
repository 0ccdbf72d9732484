/*
 * Reads a mesh import's description from XML into lists of materials and lights. ReadXml walks the
 * root's children in document order and gives each Material or Light element to its reader;
 * elements of other names are passed over. Reading stops at the first failure with an error text,
 * and what was added up to then, the failing entry included, stays in the lists.
 */
#include "PlugImportMeshParam.h"

#include "FastString.h"
#include "PlugMaterialUserInst.h"
#include "SystemXml.h"

#include <bit>
#include <cstring>

namespace
{

using tinyxml2::XMLElement;

// ReadLight passes the length of this table as a literal 2, which has to change with it.
const char* const LightTypeNames[] = {"Point", "Spot"};

// The real attributes of a light, by their word.
struct SLightReal
{
    const char* Name;
    u32 Word;
};
// ReadLight loops over this table, so a further real attribute needs only a row here.
const SLightReal LightReals[] = {
    {"Intensity", ImportMeshLight_Intensity},
    {"Distance", ImportMeshLight_Distance},
    {"PointEmissionRadius", ImportMeshLight_PointEmissionRadius},
    {"PointEmissionLength", ImportMeshLight_PointEmissionLength},
    {"SpotInnerAngle", ImportMeshLight_SpotInnerAngle},
    {"SpotOuterAngle", ImportMeshLight_SpotOuterAngle},
    {"SpotEmissionSizeX", ImportMeshLight_SpotEmissionSizeX},
    {"SpotEmissionSizeY", ImportMeshLight_SpotEmissionSizeY},
};

std::string BadAttribute(const XMLElement* elem, const char* name)
{
    return std::string(elem->Name()) + " (line " + std::to_string(elem->GetLineNum()) + "): bad value of " + name +
           ": \"" + elem->Attribute(name) + "\"";
}

// An attribute that is absent is fine; one present but unreadable is not.
template <typename Read>
bool ReadOptional(const XMLElement* elem, const char* name, std::string* error, Read read)
{
    // The reader runs only when the attribute exists, so a false from it means an unreadable value
    // and not a missing one.
    if (!elem->Attribute(name) || read())
        return true;
    *error = BadAttribute(elem, name);
    return false;
}

bool ReadName(const XMLElement* elem, CMwId* out, std::string* error)
{
    if (SystemXml_ReadIdAttribute(elem, "Name", out, nullptr))
        return true;
    *error = std::string(elem->Name()) + " (line " + std::to_string(elem->GetLineNum()) + ") has no Name";
    return false;
}

u32 PackColor(const char* text)
{
    // Reads hexadecimal digits and keeps the low 24 bits: "FF8000" gives 0xFF8000, and so does
    // "80FF8000".
    return u32(std::strtoul(text, nullptr, 16)) & 0xFFFFFFu;
}

bool ReadLight(const XMLElement* elem, SGameCtnImporterMeshLight& light, std::string* error)
{
    if (!ReadName(elem, &light.Name, error))
        return false;
    u32* words = light.Params;
    GmVec3 colour;
    if (!ReadOptional(elem, "Type", error,
                      [&] {
                          return SystemXml_ReadEnumAttribute(nullptr, elem, "Type", &words[ImportMeshLight_Type],
                                                             LightTypeNames, 2, nullptr);
                      }) ||
        !ReadOptional(elem, "Color", error, [&] {
            // This call only decides whether the text is a colour. Its vector is not used further;
            // the stored word is packed from the attribute's text.
            if (!SystemXml_ReadColorAttribute(elem, "Color", &colour, nullptr))
                return false;
            words[ImportMeshLight_Color] = PackColor(elem->Attribute("Color"));
            return true;
        }))
        return false;
    for (const auto& [name, word] : {std::pair{"sRGB", ImportMeshLight_Srgb}, {"NightOnly", ImportMeshLight_NightOnly}})
        if (!ReadOptional(elem, name, error,
                          [&, name = name, word = word] { return SystemXml_ReadBoolAttribute(elem, name, &words[word], nullptr); }))
            return false;
    for (const SLightReal& real : LightReals)
    {
        f32 value = 0.f;
        // The same wide range serves all the real attributes; no limit of a single one, such as an
        // angle's, is applied here.
        if (!ReadOptional(elem, real.Name, error,
                          [&] { return SystemXml_ReadRealAttribute(elem, real.Name, &value, nullptr, -1e30f, 1e30f); }))
            return false;
        // An absent attribute must not overwrite its word with the 0 that value starts from. The
        // word holds the float's bits, not a rounded number: 1.0 is stored as 0x3F800000.
        if (elem->Attribute(real.Name))
            words[real.Word] = std::bit_cast<u32>(value);
    }
    return true;
}

// A missing Input succeeds and leaves out as it was; one that is present must equal a listed name
// exactly, letter case included.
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

bool ReadMaterial(const XMLElement* elem, CPlugMaterialUserInst* material, CMwId* input, std::string* error)
{
    // Records of an earlier reading never mix with this file's.
    material->UvAnimCount = 0;
    if (!ReadName(elem, &material->Name, error))
        return false;
    CFastString surface;
    // The chain ends at the first attribute that fails, so the error text describes that one.
    return ReadOptional(elem, "Link", error,
                        [&] { return SystemXml_ReadIdAttribute(elem, "Link", &material->Link, nullptr); }) &&
           ReadOptional(elem, "Model", error,
                        [&] { return SystemXml_ReadIdAttribute(elem, "Model", &material->Model, nullptr); }) &&
           ReadOptional(elem, "BaseTexture", error,
                        [&] {
                            return SystemXml_ReadWideStringAttribute(elem, "BaseTexture", &material->BaseTexture,
                                                                     nullptr);
                        }) &&
           ReadInput(elem, input, error);
}

} // namespace

bool CPlugImportMeshParam::ReadXml(const std::string& text, std::string* error)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        *error = std::string("not well-formed XML: ") + (document.ErrorStr() ? document.ErrorStr() : "");
        return false;
    }
    const XMLElement* root = document.RootElement();
    if (!root)
    {
        *error = "no root element";
        return false;
    }
    for (const XMLElement* elem = root->FirstChildElement(); elem; elem = elem->NextSiblingElement())
    {
        if (SystemXml_IsElementNamed(elem, "Material"))
        {
            CPlugMaterialUserInst* material = new CPlugMaterialUserInst();
            // The list takes the material before it is read, so a failed reading does not leave it
            // without an owner. MaterialInputs grows in the same step, which keeps a material and
            // its input at the same index.
            Materials.emplace_back(material);
            MaterialInputs.emplace_back();
            if (!ReadMaterial(elem, material, &MaterialInputs.back(), error))
                return false;
        }
        else if (SystemXml_IsElementNamed(elem, "Light"))
        {
            Lights.emplace_back();
            if (!ReadLight(elem, Lights.back(), error))
                return false;
        }
    }
    return true;
}

// The first match wins when two materials share a name. The cast relies on Materials holding only
// CPlugMaterialUserInst nodes, as ReadXml adds them. No reference is added for the caller, so the
// pointer relies on the list's own.
CPlugMaterialUserInst* CPlugImportMeshParam::FindMaterial(const CMwId& id) const
{
    for (const CMwNodRef& ref : Materials)
        if (static_cast<CPlugMaterialUserInst*>(ref.Get())->Name == id)
            return static_cast<CPlugMaterialUserInst*>(ref.Get());
    return nullptr;
}
