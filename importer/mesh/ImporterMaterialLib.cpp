/*
 * Keeps materials in named groups, fills them from the engine's built-in library or from a text of
 * keyword lines, and finds a material by name. Three tables go with the groups: GroupIndex gives a
 * group's position by its id, GroupMaterials holds the names already used in the group at the same
 * position, and FirstMaterial gives the place of a name in the earliest group that has it.
 * GroupNamed and AddMaterial keep these tables in step, so new groups and materials must go
 * through them.
 */
#include "ImporterMaterialLib.h"

#include "PlugModelShading.h"
#include "PlugShared.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{

// Indexed by the PlugLibGroup_ values, so the order must follow theirs.
const char* const BuiltInGroupNames[PlugLibGroup_Count] = {"Dyna0", "Static", "Char", "Vehicle", "MenuBox3d"};

// The index of the match is the value the engine calls expect. Case counts, and *out is left alone
// when nothing matches.
template <size_t N>
bool FindName(const char* const (&names)[N], const std::string& word, u32* out)
{
    for (u32 i = 0; i < N; i++)
        if (word == names[i])
        {
            *out = i;
            return true;
        }
    return false;
}

// The empty word needs its own test: strtoul stops at once on its terminating NUL, so *end alone
// would pass it as 0. "-1" wraps to the largest unsigned long and fails the limit, as does a
// number too large to hold.
bool ReadNumber(const std::string& word, u32 limit, u32* out)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(word.c_str(), &end, 10);
    if (word.empty() || *end || value > limit)
        return false;
    *out = u32(value);
    return true;
}

// Why a word cannot name a material (the identifier would be unassigned,
// which means no material), or empty.
std::string WhyNotMaterialName(const std::string& word)
{
    CMwId id;
    id.SetFromName(word.c_str());
    // c_str() ends at the first NUL for SetFromName, so a name with one inside would silently be
    // taken as the part before it.
    if (word.find('\0') != std::string::npos)
        return "a material name holds a NUL character";
    if (id.IsUnassigned())
        return "\"" + word + "\" cannot name a material: it reads as no name";
    return "";
}

// One keyword line for the material; an empty answer is success.
std::string ApplyKeyword(SImporterLibGroup& group, SPlugLibMaterial* material, const std::vector<std::string>& words)
{
    const std::string& key = words[0];
    // Tested before the keyword itself, so that no branch below has to deal with a null material.
    if (!material)
        return key + " comes before any DMaterial";
    const std::string arg = words.size() > 1 ? words[1] : std::string();
    // The second argument is optional and counts as 0: a DUvLayer line without it means channel 0,
    // and a DCustomTexture line means not mandatory.
    const std::string arg2 = words.size() > 2 ? words[2] : std::string("0");
    u32 a = 0, b = 0;
    if (key == "DUvLayer")
    {
        if (!FindName(PlugUvLayer_Names, arg, &a))
            return "bad DUvLayer \"" + arg + "\"";
        if (!ReadNumber(arg2, 255, &b))
            return "DUvLayer channel \"" + arg2 + "\" is not a whole number from 0 to 255";
        return CPlugModelShading::AddUvLayer(material, a, u8(b)) ? "" : "too many UV layers";
    }
    if (key == "DCustomTexture")
    {
        if (!FindName(PlugTextureLayer_Names, arg, &a))
            return "bad DCustomTexture \"" + arg + "\"";
        if (!ReadNumber(arg2, 1, &b))
            return "DCustomTexture mandatory flag \"" + arg2 + "\" is not 0 or 1";
        return CPlugModelShading::AddCustomTexture(material, a, b) ? "" : "too many texture layers";
    }
    if (key == "DTexture")
    {
        if (arg.empty())
            return "DTexture without a name";
        if (const char* why = PlugName_WhyNotPlainFileName(arg.c_str(), u32(arg.size())))
        {
            CFastString message;
            PlugName_FormatRefusedName(message, "texture name", arg.c_str(), why);
            return message.GetText();
        }
        // The pointer handed on is into the group's own copy of the name, not into arg, which ends
        // with this call.
        group.TextureNames.push_back(arg);
        return CPlugModelShading::AddTextureName(material, group.TextureNames.back().c_str()) ? ""
                                                                                            : "too many textures";
    }
    if (key == "DSurfaceId")
    {
        a = PlugSurfaceId_FromName(arg.c_str(), u32(arg.size()));
        // The lookup answers PlugSurfaceId_Null for a name it does not know, so that value is
        // never stored from here.
        if (a == PlugSurfaceId_Null)
            return "unknown surface \"" + arg + "\"";
        material->SurfaceId = a;
        return "";
    }
    if (key == "DPerVertexInfluenceCount")
    {
        if (!ReadNumber(arg, 8, &a))
            return "DPerVertexInfluenceCount \"" + arg + "\" is not a whole number from 0 to 8";
        material->PerVertexInfluenceCount = a;
        return "";
    }
    return "unknown keyword \"" + key + "\"";
}

} // namespace

SImporterLibGroup& SImporterMaterialLib::GroupNamed(const std::string& name)
{
    CMwId id;
    id.SetFromName(name.c_str());
    // The size before the append is the position the new group will get: with 5 groups, a new name
    // is entered as 5. A known name keeps its entry, so a group header that comes again in the
    // text reopens its group.
    const auto [at, added] = GroupIndex.emplace(id.Value, Groups.size());
    if (added)
    {
        Groups.emplace_back();
        Groups.back().Name = id;
        // One name table is added per group, so that both lists stay indexed by the same position.
        GroupMaterials.emplace_back();
    }
    return Groups[at->second];
}

// Returns null in two cases that *twice tells apart: true when the group already has the name,
// false when the material could not be appended.
SPlugLibMaterial* SImporterMaterialLib::AddMaterial(size_t position, const CMwId& name, bool* twice)
{
    SImporterLibGroup& group = Groups[position];
    *twice = !GroupMaterials[position].emplace(name.Value, group.Materials.Count).second;
    if (*twice)
        return nullptr;
    SPlugLibMaterial* material = CPlugModelShading::AppendLibMaterial(group.Materials, name);
    if (!material)
    {
        // Takes the name back, so that the table does not list a material the group does not have.
        GroupMaterials[position].erase(name.Value);
        return nullptr;
    }
    // The search goes through the groups in their order: an earlier group's
    // material of the name comes first, whenever it was added.
    const auto [at, added] = FirstMaterial.emplace(name.Value, std::pair{position, group.Materials.Count - 1});
    // For a name first added to group 3 and then to group 1, the entry moves to group 1, since 3 >
    // 1. Added in the other order, it stays. The stored places are positions, not pointers, so
    // they still hold when the lists grow.
    if (!added && at->second.first > position)
        at->second = {position, group.Materials.Count - 1};
    return material;
}

// A material the group already has is skipped and keeps its values. Filling in the built-ins after
// a text therefore leaves the text's materials as they are, while a text read afterwards fails if
// it names a built-in again in the same group.
bool SImporterMaterialLib::AddBuiltIns()
{
    CPlugLibMaterialGroup builtIns[PlugLibGroup_Count];
    if (!CPlugModelShading::BuildLibMaterials(nullptr, builtIns))
        return false;
    for (u32 g = 0; g < PlugLibGroup_Count; g++)
    {
        SImporterLibGroup& group = GroupNamed(BuiltInGroupNames[g]);
        const size_t position = GroupIndex[group.Name.Value];
        for (const SPlugLibMaterial& builtIn : builtIns[g])
        {
            bool twice = false;
            SPlugLibMaterial* material = AddMaterial(position, builtIn.Name, &twice);
            if (!material && !twice)
                return false;
            // AddMaterial sets up an entry by name; this assignment brings over the rest of the
            // built-in's values.
            if (material)
                *material = builtIn;
        }
    }
    return true;
}

// Lines before any "[group]" header go to the Static group. Reading stops at the first bad line,
// and what the lines before it added stays in the library.
bool SImporterMaterialLib::ReadText(const std::string& text, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    SImporterLibGroup* group = &GroupNamed(BuiltInGroupNames[PlugLibGroup_Static]);
    SPlugLibMaterial* material = nullptr;
    for (u32 number = 1; std::getline(lines, line); number++)
    {
        std::istringstream in(line);
        std::vector<std::string> words;
        // Splitting on white space also drops the carriage return of a Windows line end.
        for (std::string word; in >> word;)
            words.push_back(word);
        if (words.empty() || words[0][0] == '#' || words[0].rfind("//", 0) == 0)
            continue;
        std::string problem;
        // The header must be a single word: "[My Group]" is split in two and is not taken as one.
        // The length test keeps "[]" from opening a group with an empty name.
        if (words[0].size() > 2 && words[0].front() == '[' && words[0].back() == ']')
        {
            group = &GroupNamed(words[0].substr(1, words[0].size() - 2));
            // A keyword after a header needs a new DMaterial; without this reset it would change
            // the last material of the previous group.
            material = nullptr;
        }
        else if (words[0] == "DMaterial")
        {
            material = nullptr;
            bool twice = false;
            if (words.size() < 2)
                problem = "DMaterial without a name";
            else if ((problem = WhyNotMaterialName(words[1])).empty())
            {
                CMwId id;
                id.SetFromName(words[1].c_str());
                material = AddMaterial(GroupIndex[group->Name.Value], id, &twice);
                if (!material)
                    problem = twice ? "material \"" + words[1] + "\" named twice" : "the library does not fit in memory";
            }
        }
        else
            problem = ApplyKeyword(*group, material, words);
        if (!problem.empty())
        {
            *error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    return true;
}

const SPlugLibMaterial* SImporterMaterialLib::Find(const CMwId& name, u32* outSurfaceId) const
{
    // A plain name is a table look-up; a "_Material_Texture_Surface" name is
    // parsed by the library search, group by group.
    const char* text = name.GetName();
    if (text && text[0] != '_')
    {
        // A name that is not found returns null and leaves *outSurfaceId as it was.
        const auto found = FirstMaterial.find(name.Value);
        if (found == FirstMaterial.end())
            return nullptr;
        const SPlugLibMaterial& material = Groups[found->second.first].Materials[found->second.second];
        if (outSurfaceId)
            *outSurfaceId = material.SurfaceId;
        return &material;
    }
    // The first group with a match wins, the same order of preference that FirstMaterial keeps for
    // plain names. A name without text also ends up here.
    for (const SImporterLibGroup& group : Groups)
    {
        u32 index = 0;
        if (CPlugModelShading::FindMaterialInLibrary(&name, group.Materials.Items, group.Materials.Count, &index,
                                                     nullptr, outSurfaceId, nullptr))
            return &group.Materials[index];
    }
    return nullptr;
}
