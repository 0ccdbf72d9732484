/*
 * Turns the XML text of an item description into a SImporterItemDescription, and builds an item
 * node from such a struct. ImporterItem_ReadDescription reads the root's attributes first, then
 * gives the children one by one to ReadElement; the first problem ends the reading with its reason
 * in *error. The root must come first because CharPhyCustom is accepted or refused by the Type
 * already read. ImporterItem_Make sees no XML, only the struct, the stem and the list of outputs,
 * so a default struct gives a plain item. The struct's arrays join the two halves by index.
 */
#include "ImporterItemModel.h"

#include "FastString.h"
#include "GameItemPlacementParam.h"
#include "GameItemModel.h"
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"
#include "ImporterCollections.h"
#include "ImporterFiles.h"
#include "ImporterXml.h"
#include "PlugAnimLocSimple.h"
#include "PlugCharPhyModelCustom.h"
#include "PlugDynaPointModel.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace fs = std::filesystem;
using tinyxml2::XMLElement;

namespace
{

// Searches the import's list of outputs, not the disk, and the name must match exactly, case
// included.
bool HasFile(const std::vector<SImporterMeshFile>& files, const std::string& name)
{
    return std::any_of(files.begin(), files.end(), [&](const SImporterMeshFile& f) { return f.Name == name; });
}

// Leaves the reference as a path without a node: the node is cleared first, then the text is set.
void SetPath(PathNodRef& ref, const std::string& name)
{
    ref.SetNod(nullptr);
    ref.Text.SetUtf8(name.data(), u32(name.size()));
}

// The length passed is in bytes, not characters: an accented letter that takes two bytes in UTF-8
// counts as 2.
void SetText(CFastStringInt& text, const std::string& utf8)
{
    text.SetUtf8(utf8.data(), u32(utf8.size()));
}

// One element's attributes against the names it may hold.
bool CheckAttributes(const XMLElement* element, std::initializer_list<const char*> known, std::string* error)
{
    // The readers below take an absent attribute as "keep the default", so without this check a
    // misspelt name would go unnoticed and its value would be lost.
    const char* unknown = ImporterXml_UnknownAttribute(element, known);
    if (unknown)
        *error = std::string("unknown attribute \"") + unknown + "\" of " + element->Name() + " (line " +
                 std::to_string(element->GetLineNum()) + ")";
    return !unknown;
}

// An optional number attribute: absent leaves *out as it is; one that parse
// refuses is "<element> <name> "<text>" is not <what>".
template <class T, class Parse>
bool ReadNumber(const XMLElement* element, const char* name, T* out, const char* what, Parse parse, std::string* error)
{
    const char* text = element->Attribute(name);
    if (!text)
        return true;
    char* end = nullptr;
    // The C conversions set errno on a range error but do not reset it on success, so an ERANGE
    // left by an earlier call would refuse a good number.
    errno = 0;
    T value{};
    // Refused are: what parse itself rejects, a text with no number in it (end stays at text, as
    // for an empty one), a text with something left over ("12ms" stops at "m"), and a range error.
    // *out is written only after this test, so a refused text leaves the default in place.
    if (!parse(text, &end, value) || end == text || *end != '\0' || errno == ERANGE)
    {
        *error = std::string(element->Name()) + " " + name + " " + ImporterFiles_Quoted(text) + " is not " + what;
        return false;
    }
    *out = value;
    return true;
}

// strtof also reads "inf" and "nan", and gives infinity for a text too large for a float such as
// "1e50"; isfinite refuses all three.
bool ReadReal(const XMLElement* element, const char* name, f32* out, std::string* error)
{
    return ReadNumber(element, name, out, "a number", [](const char* text, char** end, f32& value) {
        value = std::strtof(text, end);
        return std::isfinite(value);
    }, error);
}

// strtoul accepts a minus sign and wraps the value, hence the test for a leading "-". The limit is
// tested on the unsigned long, before narrowing could hide the excess: 4294967296 would become 0
// as a u32. Where unsigned long itself has 32 bits, strtoul reports ERANGE for that text and
// ReadNumber refuses it.
bool ReadNatural(const XMLElement* element, const char* name, u32* out, std::string* error)
{
    return ReadNumber(element, name, out, "a whole number", [](const char* text, char** end, u32& value) {
        const unsigned long whole = std::strtoul(text, end, 10);
        value = u32(whole);
        return whole <= 0xFFFFFFFFul && text[0] != '-';
    }, error);
}

// The numbers are separated by white space. After the third one a further read must find nothing,
// so "0 1 0 5" is refused just as "0 1" is. The local array keeps out unchanged unless all three
// numbers are good.
bool ReadVector(const XMLElement* element, const char* name, f32 (&out)[3], std::string* error)
{
    const char* text = element->Attribute(name);
    if (!text)
        return true;
    std::istringstream in(text);
    f32 values[3];
    std::string rest;
    if (!(in >> values[0] >> values[1] >> values[2]) || (in >> rest) ||
        !std::all_of(std::begin(values), std::end(values), [](f32 v) { return std::isfinite(v); }))
    {
        *error = std::string(element->Name()) + " " + name + " \"" + ImporterFiles_Printable(text) +
                 "\" is not three numbers";
        return false;
    }
    std::copy(std::begin(values), std::end(values), out);
    return true;
}

// Types an item over a mesh may have; the others need parts of their own. A
// Character is made over its default archetype, the mesh being its own look.
bool TypeOfLabel(const std::string& label, u32* type, std::string* error)
{
    // Tested apart from the loop so that the message can give the reason; below, the label would
    // only be called unknown.
    if (label == "Cannon")
    {
        *error = "Type \"Cannon\" is refused: its files read back as another type";
        return false;
    }
    // The enum value is also the index of its label, so a match gives the number to store
    // directly. Labels are compared with their case.
    for (u32 t : {GameItemType_Undefined, GameItemType_Ornament, GameItemType_PickUp, GameItemType_Spot,
                  GameItemType_Character})
        if (label == GameItemTypeLabels[t])
        {
            *type = t;
            return true;
        }
    *error = "unknown item type \"" + ImporterFiles_Printable(label) + "\"";
    return false;
}

// Placement flags by the names of their members; "1" or "0".
constexpr struct
{
    const char* Name;
    // A mask, ORed into PlacementFlagsSet or PlacementFlagsClear.
    u16 Bit;
} PlacementFlagNames[] = {
    {"IsFreelyAnchorable", GameItemPlacement_IsFreelyAnchorable},
    {"YawOnly", GameItemPlacement_YawOnly},
    {"NotOnObject", GameItemPlacement_NotOnObject},
    {"AutoRotation", GameItemPlacement_AutoRotation},
    {"SwitchPivotManually", GameItemPlacement_SwitchPivotManually},
    {"GhostMode", GameItemPlacement_GhostMode},
    {"HasPath", GameItemPlacement_HasPath},
};
// A name's position here is its index in PlacementValues, and ImporterItem_Make writes the values
// through a list of pointers in the same order: "FlyVStep" is 5 in each. A name added or moved
// here needs the same change there, in the array's size and in the loop's count of 8.
constexpr const char* PlacementValueNames[] = {"Cube_Size",       "GridSnap_HStep",   "GridSnap_VStep",
                                               "GridSnap_HOffset", "GridSnap_VOffset", "FlyVStep",
                                               "FlyVOffset",       "PivotSnap_Distance"};

// Goes through the attributes that are present and tries each name as the vector, then as a
// number, then as a flag. A name that matches none of them is an error, so this element needs no
// call to CheckAttributes.
bool ReadPlacement(const XMLElement* child, SImporterItemDescription& out, std::string* error)
{
    out.HasPlacement = true;
    for (const tinyxml2::XMLAttribute* a = child->FirstAttribute(); a; a = a->Next())
    {
        const std::string name = a->Name();
        if (name == "Cube_Center")
        {
            if (!ReadVector(child, "Cube_Center", out.PlacementCubeCenter, error))
                return false;
            continue;
        }
        const auto value = std::find_if(std::begin(PlacementValueNames), std::end(PlacementValueNames),
                                        [&](const char* n) { return name == n; });
        if (value != std::end(PlacementValueNames))
        {
            // The distance from the start of the name list is the index: "GridSnap_VStep" fills
            // PlacementValues[2].
            if (!ReadReal(child, *value, &out.PlacementValues[value - std::begin(PlacementValueNames)], error))
                return false;
            continue;
        }
        const auto flag = std::find_if(std::begin(PlacementFlagNames), std::end(PlacementFlagNames),
                                       [&](const auto& f) { return name == f.Name; });
        if (flag == std::end(PlacementFlagNames))
        {
            *error = "unknown attribute \"" + name + "\" of Placement (line " + std::to_string(child->GetLineNum()) +
                     ")";
            return false;
        }
        // A flag has three states: "1" puts its bit in the set mask, "0" puts it in the clear
        // mask, and a flag that is not mentioned is in neither, so the item keeps its own value
        // for it.
        const std::string text = a->Value();
        if (text != "0" && text != "1")
        {
            *error = "Placement " + name + " \"" + ImporterFiles_Printable(text) + "\" is not 0 or 1";
            return false;
        }
        (text == "1" ? out.PlacementFlagsSet : out.PlacementFlagsClear) |= flag->Bit;
    }
    return true;
}

// The element's File: present, and a file below folder.
// Whether a part of the name (between "/" or "\\") is "..": refused even where
// the part after it comes back below the folder, since the name is stored and
// read again as written.
bool HoldsParentPart(const std::string& name)
{
    // The loop runs one step past the last character so that the end of the name closes a part as
    // a separator does; "a/.." is caught that way. In "a/../b" the separator at i = 4 closes the
    // part that starts at 2 and has length 2. Only a whole part counts, so "a..b" passes.
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); i++)
        if (i == name.size() || name[i] == '/' || name[i] == '\\')
        {
            if (name.compare(start, i - start, "..") == 0)
                return true;
            start = i + 1;
        }
    return false;
}

// The text is stored as written; the path that ImporterFiles_StaysBelow gives in below serves the
// check alone. The folder argument is wording for the message and has no part in the test.
bool ReadFile(const XMLElement* child, const char* folder, std::string& out, std::string* error)
{
    const char* file = child->Attribute("File");
    if (!file || !*file)
    {
        *error = std::string(child->Name()) + " has no File";
        return false;
    }
    std::filesystem::path below;
    if (!ImporterFiles_StaysBelow(file, below) || HoldsParentPart(file))
    {
        *error = std::string(child->Name()) + " File " + ImporterFiles_Quoted(file) +
                 " is refused: it must be a file below " + folder;
        return false;
    }
    out = file;
    return true;
}

// Pos may be absent and then keeps its default, but File is required.
bool ReadParticleAlive(const XMLElement* child, SImporterItemDescription& out, std::string* error)
{
    if (!CheckAttributes(child, {"File", "Pos"}, error) || !ReadVector(child, "Pos", out.ParticleAlivePos, error))
        return false;
    return ReadFile(child, "the item's folder", out.ParticleAliveFile, error);
}

bool ReadElement(const XMLElement* child, SImporterItemDescription& out, std::string* error)
{
    const std::string name = child->Name();
    if (name == "Mesh")
    {
        if (!CheckAttributes(child, {"File"}, error))
            return false;
        return ReadFile(child, "the description's folder", out.MeshFile, error);
    }
    if (name == "LocAnimSimple")
    {
        // This flag, not the values, makes ImporterItem_Make create the animation. An element
        // without attributes therefore still gives one, with the struct's defaults (Axis 1,
        // RotPeriod 1000).
        out.HasLocAnim = true;
        // names[i] fills LocAnim[i], and ImporterItem_Make reads the same indexes back, so the
        // order must not change on one side only. TransY is a real number and is read apart from
        // these whole ones.
        const char* names[] = {"Axis", "RotPeriod", "RotPeriodMax", "TransPeriod", "TransPeriodMax"};
        if (!CheckAttributes(child, {"Axis", "RotPeriod", "RotPeriodMax", "TransPeriod", "TransPeriodMax", "TransY"},
                             error))
            return false;
        for (u32 i = 0; i < 5; i++)
            if (!ReadNatural(child, names[i], &out.LocAnim[i], error))
                return false;
        return ReadReal(child, "TransY", &out.LocAnimTransY, error);
    }
    if (name == "DynaPointModel")
    {
        out.HasDynaPoint = true;
        // The same pairing by index: "Friction" is 2 here and in DynaValues. Center is a vector,
        // so it is read by itself.
        const char* names[] = {"Radius", "Restitution", "Friction", "GravityCoef"};
        if (!CheckAttributes(child, {"Center", "Radius", "Restitution", "Friction", "GravityCoef"}, error) ||
            !ReadVector(child, "Center", out.DynaCenter, error))
            return false;
        for (u32 i = 0; i < 4; i++)
            if (!ReadReal(child, names[i], &out.DynaValues[i], error))
                return false;
        return true;
    }
    if (name == "Placement")
        return ReadPlacement(child, out, error);
    if (name == "CharPhyCustom")
    {
        // Only a character's physics can be customised: elsewhere it would be dropped unseen.
        if (out.Type != GameItemType_Character)
        {
            *error = "CharPhyCustom is for Character items only (line " + std::to_string(child->GetLineNum()) + ")";
            return false;
        }
        out.HasCharPhy = true;
        return CheckAttributes(child, {"EyesHeight", "SpeedCoef"}, error) &&
               ReadReal(child, "EyesHeight", &out.CharPhyEyesHeight, error) &&
               ReadReal(child, "SpeedCoef", &out.CharPhySpeedCoef, error);
    }
    if (name == "ParticleAlive")
        return ReadParticleAlive(child, out, error);
    *error = "unknown element \"" + name + "\" in Item (line " + std::to_string(child->GetLineNum()) + ")";
    return false;
}

} // namespace

bool ImporterItem_ReadDescription(const std::string& text, SImporterItemDescription& out, std::string* error)
{
    // The strings that Attribute returns belong to this document and end with it, which is why the
    // description takes copies in std::string fields.
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        *error = std::string("not an XML document (") + ImporterFiles_Printable(document.ErrorStr()) + ")";
        return false;
    }
    const XMLElement* root = document.RootElement();
    // A text can parse and still hold no element, for example a lone comment; the root is then
    // null and must be tested before its name is read.
    if (!root || std::strcmp(root->Name(), "Item") != 0)
    {
        *error = "the root element is \"" + ImporterFiles_Printable(root ? root->Name() : "") + "\", not \"Item\"";
        return false;
    }
    if (!CheckAttributes(root, {"Type", "Name", "PageName", "Description", "Collection", "Author"}, error))
        return false;
    if (const char* collection = root->Attribute("Collection"))
    {
        // Collection points at the entry that was found. Without the attribute it stays null and
        // is passed to InitNewItem like that.
        out.Collection = ImporterCollections_Find(collection, error);
        if (!out.Collection)
            return false;
    }
    if (const char* author = root->Attribute("Author"))
        out.Author = author;
    if (const char* type = root->Attribute("Type"))
        if (!TypeOfLabel(type, &out.Type, error))
            return false;
    // The three texts are copied as they stand. An empty Name is allowed by the check that
    // follows, because ImporterItem_Make then uses the stem.
    for (auto [attribute, field] : {std::pair{"Name", &out.Name}, {"PageName", &out.PageName},
                                    {"Description", &out.Description}})
        if (const char* value = root->Attribute(attribute))
            *field = value;
    // The item is known by its name in the game's lists and in reports: the
    // same rule as the names of the sources its files are named after.
    if (const char* why = out.Name.empty() ? nullptr : ImporterFiles_WhyNotEngineName(out.Name))
    {
        *error = "Name \"" + ImporterFiles_Printable(out.Name) + "\" is refused: " + why;
        return false;
    }
    // A repeated element is read again over the same fields, so of two Mesh elements the later
    // File stands.
    for (const XMLElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
        if (!ReadElement(child, out, error))
            return false;
    // ReadFile refuses an empty File, so an empty MeshFile at this point means that no Mesh
    // element was read.
    if (out.MeshFile.empty())
    {
        *error = "Item has no Mesh";
        return false;
    }
    return true;
}

namespace
{

} // namespace

CMwNodRef ImporterItem_Make(const SImporterItemDescription& description, const std::string& stem,
                            const std::vector<SImporterMeshFile>& files)
{
    CGameItemModel* item = new CGameItemModel();
    // The new item goes into a reference at once, and that reference is what the function returns;
    // the raw pointer only gives typed access to it.
    CMwNodRef held(item);
    CFastStringInt name;
    SetText(name, description.Name.empty() ? stem : description.Name);
    CFastString page;
    if (!description.PageName.empty())
        page.Set(description.PageName.data(), u32(description.PageName.size()));
    CMwId author;
    if (!description.Author.empty())
        author.SetFromName(description.Author.c_str());
    // Author and page name are passed as null when the description has none, instead of as an
    // empty id or string. The call comes before the steps below because they change the item it
    // has set up.
    item->InitNewItem(description.Type, description.Collection, description.Author.empty() ? nullptr : &author, description.PageName.empty() ? nullptr : &page, &name,
                      nullptr);
    SetText(item->Description, description.Description);
    // The edition a new entity item gets is for editors, and while it is held
    // the item lists no dependencies: the item is saved with its models only.
    MwNod_SetRef(item->EntityModelEdition, nullptr);

    CGameObjectVisModel* vis = new CGameObjectVisModel();
    MwNod_SetRef(item->VisModel, vis);
    SetPath(vis->Mesh, stem + ".Mesh.hvk");
    CGameObjectPhyModel* phy = new CGameObjectPhyModel();
    MwNod_SetRef(item->PhyModel, phy);
    // A direct link from the visual model to the physics model, besides the one the item has to
    // each of them.
    vis->PhyCompanion = phy;
    // The shapes are named only when the import made the file; otherwise the item would point at
    // an output that does not exist. One surface serves both movement and hits.
    if (HasFile(files, stem + ".Shape.hvk"))
    {
        SetPath(phy->MoveShape, stem + ".Shape.hvk");
        SetPath(phy->HitShape, stem + ".Shape.hvk");
    }
    // "Trigger" follows the stem with no dot between them: the stem "Car" gives
    // "CarTrigger.Shape.hvk".
    if (HasFile(files, stem + "Trigger.Shape.hvk"))
        SetPath(phy->TriggerShape, stem + "Trigger.Shape.hvk");
    // The item may have no placement parameters, and without a Placement element those it has stay
    // as they are.
    if (CGameItemPlacementParam* placement = item->GetPlacement(); placement && description.HasPlacement)
    {
        const f32* c = description.PlacementCubeCenter;
        placement->Cube_Center = {c[0], c[1], c[2]};
        f32* values[] = {&placement->Cube_Size,        &placement->GridSnap_HStep,   &placement->GridSnap_VStep,
                         &placement->GridSnap_HOffset, &placement->GridSnap_VOffset, &placement->FlyVStep,
                         &placement->FlyVOffset,       &placement->PivotSnap_Distance};
        // All eight are written once there was a Placement element, so an attribute left out gives
        // the description's default (-1 for PivotSnap_Distance), not the value the item had.
        for (u32 i = 0; i < 8; i++)
            *values[i] = description.PlacementValues[i];
        // Clearing comes last, and bits in neither mask are kept. With flags 5, set mask 2 and
        // clear mask 1: 5 | 2 is 7, and 7 without bit 1 is 6. The arithmetic is done in int, hence
        // the cast back to u16.
        placement->PlacementFlags =
            u16((placement->PlacementFlags | description.PlacementFlagsSet) & ~description.PlacementFlagsClear);
    }
    // The values are applied only when the item's custom physics node is of this class; otherwise
    // the cast gives null and the block is skipped.
    if (auto* custom = MwNod_Cast<CPlugCharPhyModelCustom>(item->PhyModelCustom); custom && description.HasCharPhy)
    {
        custom->EyesHeight = description.CharPhyEyesHeight;
        custom->SpeedCoef = description.CharPhySpeedCoef;
    }
    if (!description.ParticleAliveFile.empty())
    {
        // The description may use either separator, but the stored path has backslashes only:
        // "Effects/Smoke.Particle.hvk" becomes "Effects\Smoke.Particle.hvk".
        std::string path = description.ParticleAliveFile;
        std::replace(path.begin(), path.end(), '/', '\\');
        SetText(vis->ParticlePathAlive, path);
        const f32* p = description.ParticleAlivePos;
        vis->ParticleModelPos_Alive = {p[0], p[1], p[2]};
    }
    if (description.HasLocAnim)
    {
        CPlugAnimLocSimple* anim = new CPlugAnimLocSimple();
        MwNod_SetRef(vis->LocAnim, anim);
        // These indexes are the positions in ReadElement's name list, so LocAnim[3] is
        // TransPeriod.
        anim->Axis = description.LocAnim[0];
        anim->RotPeriod = description.LocAnim[1];
        anim->RotPeriodMax = description.LocAnim[2];
        anim->TransPeriod = description.LocAnim[3];
        anim->TransPeriodMax = description.LocAnim[4];
        anim->TransY = description.LocAnimTransY;
    }
    if (description.HasDynaPoint)
    {
        // This model hangs from the physics model, whereas the animation above hangs from the
        // visual one.
        CPlugDynaPointModel* dyna = new CPlugDynaPointModel();
        MwNod_SetRef(phy->DynaPointModel, dyna);
        dyna->Center = {description.DynaCenter[0], description.DynaCenter[1], description.DynaCenter[2]};
        dyna->Radius = description.DynaValues[0];
        dyna->Restitution = description.DynaValues[1];
        dyna->Friction = description.DynaValues[2];
        dyna->GravityCoef = description.DynaValues[3];
    }
    return held;
}
