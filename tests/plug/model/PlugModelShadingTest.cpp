// The material library: the built-in groups, the builders' limits, the name
// lookups and the chunks of the library object.
#include "PlugModelShading.h"

#include "ChunkStreamTestSupport.h"
#include "ClassicLogRingSink.h"
#include "PlugMaterialUserInst.h"
#include "PlugTestEnvironment.h"
#include "LogTestSupport.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugMaterial.h"
#include "StringLogTestSupport.h"
#include "SystemFid.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// A log that keeps what it is given.
class PlugModelShadingTest : public ::testing::Test
{
protected:
    // gtest makes a new fixture object for each TEST_F, so a test may change Groups, as the name
    // lookup test does with a surface id, without the next test seeing it. The null first argument
    // leaves the entries without a material.
    void SetUp() override { ASSERT_EQ(CPlugModelShading::BuildLibMaterials(nullptr, Groups), 1u); }

    CPlugLibMaterialGroup Groups[PlugLibGroup_Count];
};

// Library names are held as CMwId, so the tests turn their texts into ids before comparing.
CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

u32 FloatBits(float value)
{
    u32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

TEST_F(PlugModelShadingTest, TheBuiltInGroupsHoldTheirMaterialsWithTheirLayers)
{
    // One count per group, in the index order of the groups, since the loop reads counts[g]. A new
    // group or built-in material needs its count here and its row in LibRows.
    const u32 counts[] = {7, 7, 5, 3, 6};
    for (u32 g = 0; g < PlugLibGroup_Count; g++)
        EXPECT_EQ(Groups[g].Count, counts[g]) << "group " << g;

    // Dyna0 TI_AddModCV: a constant, a UV animation and a visible id.
    const SPlugLibMaterial& addModCV = Groups[PlugLibGroup_Dyna0].Items[2];
    EXPECT_EQ(addModCV.Name, Id("TI_AddModCV"));
    // The counts that guard an index are asserted, not merely expected: if one is wrong the test
    // stops before it reads list entries that were not filled in.
    ASSERT_EQ(addModCV.UvLayerCount, 1u);
    EXPECT_EQ(addModCV.UvLayers[0].Kind, u32(PlugUvLayer_BaseMaterial));
    ASSERT_EQ(addModCV.TextureLayerCount, 1u);
    EXPECT_EQ(addModCV.TextureLayers[0], u32(PlugTextureLayer_SelfIllum));
    EXPECT_EQ(addModCV.Mandatory[0], 1u);
    ASSERT_EQ(addModCV.ConstantCount, 1u);
    EXPECT_EQ(addModCV.Constants[0], 0x00000001u); // one word at 0, SelfIllumScale, real
    EXPECT_EQ(addModCV.Values[0], FloatBits(1.0f));
    EXPECT_EQ(addModCV.UvAnimLayerCount, 1u);
    EXPECT_EQ(addModCV.VisibleIdMask, 1u);
    EXPECT_EQ(addModCV.Material, nullptr);

    // Static TDSN: a lightmap channel, only its diffuse layer mandatory.
    const SPlugLibMaterial& tdsn = Groups[PlugLibGroup_Static].Items[0];
    EXPECT_EQ(tdsn.Name, Id("TDSN"));
    ASSERT_EQ(tdsn.UvLayerCount, 2u);
    EXPECT_EQ(tdsn.UvLayers[1].Kind, u32(PlugUvLayer_Lightmap));
    EXPECT_EQ(tdsn.UvLayers[1].UvIndex, 1u);
    ASSERT_EQ(tdsn.TextureLayerCount, 3u);
    // MandatoryCount is the number of flags stored, one per texture layer whether set or not. Here
    // it is 3 although a single layer is mandatory.
    EXPECT_EQ(tdsn.MandatoryCount, 3u);
    // The flags are 0 or 1, so a sum of 1 means exactly one is set, without saying which. The
    // table test pins it to the diffuse layer through the "*" in its row.
    EXPECT_EQ(tdsn.Mandatory[0] + tdsn.Mandatory[1] + tdsn.Mandatory[2], 1u);

    // Static TDSNI: SelfIllumScale 3.
    EXPECT_EQ(Groups[PlugLibGroup_Static].Items[4].Values[0], FloatBits(3.0f));

    // MenuBox3dStation: three diffuse channels, no texture.
    const SPlugLibMaterial& station = Groups[PlugLibGroup_MenuBox3d].Items[0];
    ASSERT_EQ(station.UvLayerCount, 3u);
    EXPECT_EQ(station.UvLayers[2].Kind, u32(PlugUvLayer_Diffuse3));
    EXPECT_EQ(station.UvLayers[2].UvIndex, 2u);
    EXPECT_EQ(station.TextureLayerCount, 0u);
}

namespace
{

// One built-in library material as the library's table gives it: UV layers
// as "kind->channel", texture layers in order with "*" marking a mandatory one.
struct SLibRow {
    // The group also picks the cursor by which the table test finds the entry, so a row is tied to
    // a position in its group and not only to a name.
    u32 Group;
    const char* Name;
    const char* Uv;
    const char* Textures;
    // Zero serves as the mark for "no constant", so a row cannot describe a material whose scale
    // really is 0.
    f32 SelfIllumScale;   // 0: no constant
    // Must not be null, because the test looks at the first character to decide whether an
    // animated layer is expected.
    const char* UvAnim;   // the layer taking UV animations, or ""
    bool VisibleBackground;
};

// Rows of one group must stand in the order in which the library adds them, because the test pairs
// the n-th row of a group with Items[n]. Groups could be interleaved, as each has its own cursor.
const SLibRow LibRows[] = {
    {PlugLibGroup_Dyna0, "TDSNI", "BaseMaterial->0", "Diffuse* Specular Normal SelfIllum", 0, "", false},
    {PlugLibGroup_Dyna0, "TI", "BaseMaterial->0", "SelfIllum*", 0, "", false},
    {PlugLibGroup_Dyna0, "TI_AddModCV", "BaseMaterial->0", "SelfIllum*", 1.0f, "SelfIllum", true},
    {PlugLibGroup_Dyna0, "TDSNE", "BaseMaterial->0", "Diffuse* Specular* Normal* Energy*", 0, "", false},
    {PlugLibGroup_Dyna0, "TE", "BaseMaterial->0", "Energy*", 0, "", false},
    {PlugLibGroup_Dyna0, "TIce", "BaseMaterial->0", "Normal*", 0, "", false},
    {PlugLibGroup_Dyna0, "TShield", "BaseMaterial->0", "Shield*", 0, "", false},
    {PlugLibGroup_Static, "TDSN", "BaseMaterial->0 Lightmap->1", "Diffuse* Specular Normal", 0, "", false},
    {PlugLibGroup_Static, "TDOSN", "BaseMaterial->0 Lightmap->1", "DiffuseOpacity* Specular* Normal*", 0, "", false},
    {PlugLibGroup_Static, "TDOBSN", "BaseMaterial->0 Lightmap->1", "DiffuseOpacity* Specular* Normal*", 0, "", false},
    {PlugLibGroup_Static, "TDSNE", "BaseMaterial->0 Lightmap->1", "Diffuse* Specular* Normal* Energy*", 0, "", false},
    {PlugLibGroup_Static, "TDSNI", "BaseMaterial->0 Lightmap->1", "Diffuse* Specular* Normal* SelfIllum*", 3.0f, "",
     false},
    {PlugLibGroup_Static, "TDSNI_Night", "BaseMaterial->0 Lightmap->1", "Diffuse* Specular* Normal* SelfIllum*", 3.0f,
     "", false},
    {PlugLibGroup_Static, "TIAdd", "BaseMaterial->0", "SelfIllum*", 1.0f, "SelfIllum", false},
    {PlugLibGroup_Char, "TDSNEM", "BaseMaterial->0", "Diffuse* Specular Normal Energy TeamMask", 0, "", false},
    {PlugLibGroup_Char, "TE", "BaseMaterial->0", "Energy*", 0, "", false},
    {PlugLibGroup_Char, "TDOSNEM", "BaseMaterial->0", "DiffuseOpacity* Specular Normal Energy TeamMask", 0, "", false},
    {PlugLibGroup_Char, "TDOSN", "BaseMaterial->0", "DiffuseOpacity* Specular Normal", 0, "", false},
    {PlugLibGroup_Char, "TDOS", "BaseMaterial->0", "DiffuseOpacity* Specular", 0, "", false},
    {PlugLibGroup_Vehicle, "Skin", "BaseMaterial->0", "DiffuseOpacity* Damage* Dirt*", 0, "", false},
    {PlugLibGroup_Vehicle, "Details", "BaseMaterial->0", "DiffuseOpacity* SelfIllum* Damage* Dirt*", 0, "", false},
    {PlugLibGroup_Vehicle, "Glass", "BaseMaterial->0", "DiffuseOpacity*", 0, "", false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dStation", "Diffuse1->0 Diffuse2->1 Diffuse3->2", "", 0, "", false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dBoxCase", "Diffuse1->0 Diffuse2->1 Diffuse3->2", "", 0, "", false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dMetal", "BaseMaterial->0", "", 0, "", false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dGlass", "BaseMaterial->0", "", 0, "", false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dLight", "BaseMaterial->0", "", 0, "", false},
    {PlugLibGroup_MenuBox3d, "MenuBox3dTransp", "BaseMaterial->0", "", 0, "", false},
};

// The layer and UV kind names in their index order.
const char* const LayerNames[] = {"Diffuse", "DiffuseOpacity", "Specular", "Normal", "Energy",
                                  "TeamMask", "SelfIllum", "Damage", "Dirt", "Shield"};
// Indexed directly by the Kind of a UV layer, so the order must follow the kind values. A kind
// inserted in the middle without its name here would make the later ones print under the wrong
// name.
const char* const UvKindNames[] = {"BaseMaterial", "Lightmap", "NormalSpec", "Diffuse1", "Diffuse2", "Diffuse3",
                                   "Decal"};

// The built record written back in the table's notation.
std::string UvText(const SPlugLibMaterial& m)
{
    // The separator goes before every item but the first, so the text has no trailing space and
    // can be compared whole. Kinds BaseMaterial and Lightmap on channels 0 and 1 give
    // "BaseMaterial->0 Lightmap->1".
    std::string text;
    for (u32 i = 0; i < m.UvLayerCount; i++)
        text += std::string(i ? " " : "") + UvKindNames[m.UvLayers[i].Kind] + "->" +
                std::to_string(m.UvLayers[i].UvIndex);
    return text;
}

// Works like UvText, with the flag at the same index deciding the star: flags 1, 0, 0 on Static
// TDSN give "Diffuse* Specular Normal". It relies on Mandatory running parallel to TextureLayers.
std::string TexturesText(const SPlugLibMaterial& m)
{
    std::string text;
    for (u32 i = 0; i < m.TextureLayerCount; i++)
        text += std::string(i ? " " : "") + LayerNames[m.TextureLayers[i]] + (m.Mandatory[i] ? "*" : "");
    return text;
}

} // namespace

TEST_F(PlugModelShadingTest, EveryBuiltInRowHoldsWhatTheLibraryTableSays)
{
    // One cursor per group, all starting at 0. It moves on with each row of that group and ends as
    // the number of rows seen.
    u32 next[PlugLibGroup_Count] = {};
    for (const SLibRow& row : LibRows)
    {
        SCOPED_TRACE(row.Name);
        // Must come before the lookup below: a row too many in the table would otherwise read an
        // entry past the filled part of the group.
        ASSERT_LT(next[row.Group], Groups[row.Group].Count);
        const SPlugLibMaterial& m = Groups[row.Group].Items[next[row.Group]++];
        EXPECT_EQ(m.Name, Id(row.Name));
        EXPECT_EQ(UvText(m), row.Uv);
        EXPECT_EQ(TexturesText(m), row.Textures);
        // Holds for optional layers too: Dyna0 TDSNI has four layers and four flags, though only
        // Diffuse is starred.
        EXPECT_EQ(m.MandatoryCount, m.TextureLayerCount);
        if (row.SelfIllumScale != 0)
        {
            ASSERT_EQ(m.ConstantCount, 1u);
            EXPECT_EQ(m.Constants[0], 0x00000001u); // one real word at 0, SelfIllumScale
            EXPECT_EQ(m.ValueCount, 1u);
            EXPECT_EQ(m.Values[0], FloatBits(row.SelfIllumScale));
        }
        else
        {
            EXPECT_EQ(m.ConstantCount, 0u);
            EXPECT_EQ(m.ValueCount, 0u);
        }
        ASSERT_EQ(m.UvAnimLayerCount, *row.UvAnim ? 1u : 0u);
        if (*row.UvAnim)
        {
            EXPECT_STREQ(LayerNames[m.UvAnimLayers[0]], row.UvAnim);
        }
        EXPECT_EQ(m.VisibleIdMask, row.VisibleBackground ? 1u : 0u);
        EXPECT_EQ(m.TextureNameCount, 0u);
        EXPECT_EQ(m.SurfaceId, 0u);
        EXPECT_EQ(m.PerVertexInfluenceCount, 0u);
        EXPECT_EQ(m.Material, nullptr);
    }
    // The loop above only proves that the rows exist in the library. Comparing the cursors with
    // the counts proves the reverse, that no built-in material lacks a row.
    for (u32 g = 0; g < PlugLibGroup_Count; g++)
        EXPECT_EQ(next[g], Groups[g].Count) << "group " << g;
}

TEST_F(PlugModelShadingTest, ASecondBuildStopsAtTheFirstNameAndChangesNothing)
{
    // The groups are already full from SetUp, so the first name to be added is a duplicate and the
    // build gives up with 0. The counts below show that nothing was appended before it stopped.
    EXPECT_EQ(CPlugModelShading::BuildLibMaterials(nullptr, Groups), 0u);
    EXPECT_EQ(Groups[PlugLibGroup_Dyna0].Count, 7u);
    EXPECT_EQ(Groups[PlugLibGroup_MenuBox3d].Count, 6u);

    // Names are unique within a group, not across groups. Static already holds TDSN and refuses it
    // with null, while Dyna0 has only TDSNI and TDSNE, so the same name is accepted there.
    EXPECT_EQ(CPlugModelShading::AddLibMaterial(Groups[PlugLibGroup_Static], "TDSN"), nullptr);
    SPlugLibMaterial* added = CPlugModelShading::AddLibMaterial(Groups[PlugLibGroup_Dyna0], "TDSN");
    ASSERT_NE(added, nullptr);
    // A new entry starts with surface 0, which the surface table names "Concrete". It is not the
    // "no surface" id, which is 69.
    EXPECT_EQ(added->SurfaceId, 0u);
    EXPECT_EQ(added->UvLayerCount, 0u);
}

TEST(PlugLibMaterialTest, FullListsRefuseTheNextItemWithAMessage)
{
    SPlugLibMaterial material;
    // The name is set because the refusal message quotes it; the search in the log below depends
    // on it.
    material.Name = Id("Crowded");
    CLogCapture log;
    for (u32 i = 0; i < PlugLibMaterial_MaxUvLayers; i++)
        EXPECT_EQ(CPlugModelShading::AddUvLayer(&material, PlugUvLayer_BaseMaterial, u8(i)), 1u);
    EXPECT_EQ(CPlugModelShading::AddUvLayer(&material, PlugUvLayer_Decal, 9), 0u);
    EXPECT_EQ(material.UvLayerCount, PlugLibMaterial_MaxUvLayers);
    EXPECT_NE(log.Get().find("\"Crowded\" takes at most 4 UV layers"), std::string::npos);

    // The layers are added as optional ones, and still store a flag each. After the refused call
    // the two counts must agree, so a refusal may not leave a flag without its layer.
    for (u32 i = 0; i < PlugLibMaterial_MaxTextureLayers; i++)
        EXPECT_EQ(CPlugModelShading::AddCustomTexture(&material, i, 0), 1u);
    EXPECT_EQ(CPlugModelShading::AddCustomTexture(&material, PlugTextureLayer_Shield, 1), 0u);
    EXPECT_EQ(material.MandatoryCount, material.TextureLayerCount);

    // A name with path parts is refused and takes up no place, so the loop after it can still fill
    // the whole list. That loop adds "Wall" repeatedly, which shows that duplicates are accepted
    // and that "More" fails on the limit alone.
    EXPECT_EQ(CPlugModelShading::AddTextureName(&material, "..\\Secret"), 0u);
    EXPECT_EQ(material.TextureNameCount, 0u);
    for (u32 i = 0; i < PlugLibMaterial_MaxTextureNames; i++)
        EXPECT_EQ(CPlugModelShading::AddTextureName(&material, "Wall"), 1u);
    EXPECT_EQ(CPlugModelShading::AddTextureName(&material, "More"), 0u);

    for (u32 i = 0; i < PlugLibMaterial_MaxUvAnimLayers; i++)
        EXPECT_EQ(CPlugModelShading::AddUvAnimLayer(&material, i), 1u);
    EXPECT_EQ(CPlugModelShading::AddUvAnimLayer(&material, 0), 0u);
    EXPECT_EQ(material.UvAnimLayerCount, PlugLibMaterial_MaxUvAnimLayers);

    // Constants: at most 8, and at most 32 value words in all.
    UPlugLibConstantValue words[30] = {};
    // The first word is a marker; the others stay 0. Finding the 7 again at Values[30] shows where
    // the words of the second constant were copied.
    words[0].Word = 7;
    EXPECT_EQ(CPlugModelShading::AddConstant(&material, 0, PlugLibConstantType_Int, 30, words), 1u);
    // The first constant took words 0 to 29. Three more would make 33 and are refused as a whole,
    // while two more make exactly 32 and fit.
    EXPECT_EQ(CPlugModelShading::AddConstant(&material, 0, PlugLibConstantType_Bool, 3, words), 0u);
    EXPECT_EQ(CPlugModelShading::AddConstant(&material, 0, PlugLibConstantType_Bool, 2, words), 1u);
    // The packed form has the word count in the low bits, the first word's position from bit 8 and
    // the type from bit 24: 2 words, starting at 30, of type Bool. The position is simply the
    // number of words used before.
    EXPECT_EQ(material.Constants[1], 2u | (30u << 8) | (2u << 24));
    EXPECT_EQ(material.Values[30], 7u);
    EXPECT_EQ(material.ValueCount, 32u);
    SPlugLibMaterial many;
    // Constants of no words, with a null value pointer, are valid. They use none of the 32 words,
    // so this loop reaches the limit on the number of constants by itself.
    for (u32 i = 0; i < PlugLibMaterial_MaxConstants; i++)
        EXPECT_EQ(CPlugModelShading::AddConstant(&many, 0, PlugLibConstantType_Int, 0, nullptr), 1u);
    EXPECT_EQ(CPlugModelShading::AddConstant(&many, 0, PlugLibConstantType_Int, 0, nullptr), 0u);

    // The id is reduced modulo 32 before it becomes a bit: 33 gives bit 1, hence the mask 2. Ids 1
    // and 33 therefore share a bit.
    EXPECT_EQ(CPlugModelShading::AddVisibleId(&many, 33), 1u);
    EXPECT_EQ(many.VisibleIdMask, 2u);
}

TEST_F(PlugModelShadingTest, NamesResolveToLibraryMaterialsTextureBasesAndSurfaces)
{
    CPlugLibMaterialGroup& statics = Groups[PlugLibGroup_Static];
    // A surface that differs from the 77 put in before the call, so that the plain name "TDSN" can
    // be seen to take the entry's own surface. The form "_TDSN" does not, and leaves 77.
    statics.Items[0].SurfaceId = 5; // TDSN
    struct SCase
    {
        const char* Name;
        u32 Result;
        u32 Index;
        const char* Texture; // what the texture base holds afterwards
        u32 Surface;         // what the surface id holds afterwards (77: untouched)
        const char* Logged;
    };
    // A leading underscore makes the name a list of parts: material, texture base, surface. Empty
    // parts are skipped, so "__TDSN__Wall" reads as TDSN and Wall, and parts after the third are
    // ignored. An unknown surface is no error, but an unknown material or a refused texture name
    // is, and then all outs stay as they were, even the index of a material that was found.
    const SCase cases[] = {
        {"_TDSN_Wall_Concrete", 1, 0, "Wall", PlugSurfaceId_Concrete, ""},
        {"_TDSN_Wall_concrete", 1, 0, "Wall", PlugSurfaceId_Concrete, ""},
        {"_TDOSN_Rock_TechWall_Extra", 1, 1, "Rock", 46, ""},
        {"__TDSN__Wall", 1, 0, "Wall", 77, ""},
        {"_TDSN_Wall_Nowhere", 1, 0, "Wall", 77, ""},
        {"_TDSN_Wall_Surface_03", 1, 0, "Wall", 77, ""}, // placeholders are never selected
        {"_TDSN", 1, 0, "Untouched", 77, ""},
        {"TDSN", 1, 0, "Untouched", 5, ""},
        {"_Nope_Wall", 0, 99, "Untouched", 77, "material not found : Nope\r\n"},
        {"___", 0, 99, "Untouched", 77, "material not found : ___\r\n"},
        {"_TDSN_.._Concrete", 0, 99, "Untouched", 77, "texture name not allowed : ..\r\n"},
        {"_TDSN_C:\\Windows", 0, 99, "Untouched", 77, "texture name not allowed : C:\\Windows\r\n"},
        {"_TDSN_Up/Wall", 0, 99, "Untouched", 77, "texture name not allowed : Up/Wall\r\n"},
        {"Nope", 0, 99, "Untouched", 77, "Material not found in library : Nope\r\n"},
        {nullptr, 0, 99, "Untouched", 77, "Material not found in library : Unassigned\r\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name ? c.Name : "(unassigned)");
        // Left unset for the null case. The lookup must cope with such an id, and its message then
        // says "Unassigned".
        CMwId name;
        if (c.Name)
            name.SetFromName(c.Name);
        // Start values that no lookup can produce: the group has 7 entries and the surface ids end
        // at 69. An out that was written on a failure would show.
        u32 index = 99;
        u32 surface = 77;
        CFastString texture("Untouched");
        CStringLog log;
        EXPECT_EQ(CPlugModelShading::FindMaterialInLibrary(&name, statics.Items, statics.Count, &index, &texture,
                                                           &surface, &log),
                  c.Result);
        EXPECT_EQ(index, c.Index);
        EXPECT_STREQ(texture.GetText(), c.Texture);
        EXPECT_EQ(surface, c.Surface);
        EXPECT_EQ(log.Text, c.Logged);
    }

    // Null outs and no log are allowed.
    const CMwId wall = Id("_TDSN_Wall_Concrete");
    // The name has all three parts, so the lookup has an index, a texture base and a surface to
    // hand out and meets each null pointer.
    EXPECT_EQ(CPlugModelShading::FindMaterialInLibrary(&wall, statics.Items, statics.Count, nullptr, nullptr,
                                                       nullptr, nullptr),
              1u);
}

TEST_F(PlugModelShadingTest, AParameterMaterialUsesItsLinkBeforeItsModel)
{
    const CPlugLibMaterialGroup& chars = Groups[PlugLibGroup_Char];
    CPlugMaterialUserInst material;
    // With only the model set, the lookup goes by it: TDOSN is the fourth entry of the Char group,
    // index 3.
    material.Model = Id("TDOSN");
    u32 index = 99;
    EXPECT_EQ(CPlugModelShading::GetLibraryEntryIndex(&material, chars.Items, chars.Count, &index, nullptr), 1u);
    EXPECT_EQ(index, 3u);

    material.Link = Id("TE");
    EXPECT_EQ(CPlugModelShading::GetLibraryEntryIndex(&material, chars.Items, chars.Count, &index, nullptr), 1u);
    EXPECT_EQ(index, 1u);

    // A link that is not found does not fall back to the model, although TDOSN is still set and
    // would match. The call fails, keeps the index and logs the link's name.
    material.Link = Id("Missing");
    CStringLog log;
    index = 99;
    EXPECT_EQ(CPlugModelShading::GetLibraryEntryIndex(&material, chars.Items, chars.Count, &index, &log), 0u);
    EXPECT_EQ(index, 99u);
    EXPECT_EQ(log.Text, "Material not found in library : Missing\r\n");
}

TEST(PlugSurfaceIdTest, TheTableHoldsSixtyNineSurfacesAndNoSurface)
{
    EXPECT_STREQ(PlugSurfaceId_GetName(0), "Concrete");
    EXPECT_STREQ(PlugSurfaceId_GetName(28), "NotCollidable");
    EXPECT_STREQ(PlugSurfaceId_GetName(68), "RubberBand");
    EXPECT_STREQ(PlugSurfaceId_GetName(69), "XXX Null");
    // Ids 0 to 68 are surfaces and 69 is the null entry; from 70 on there is no text but a null
    // pointer, which callers must check for.
    EXPECT_EQ(PlugSurfaceId_GetName(70), nullptr);
    EXPECT_EQ(PlugSurfaceId_FromName("rubberband", 10), 68u);
    // "Rubber" is an entry of its own at 9 and also the start of "RubberBand" at 68. A comparison
    // of only the given length could mix them up, so the lengths must match too.
    EXPECT_EQ(PlugSurfaceId_FromName("Rubber", 6), 9u); // equal lengths only
    EXPECT_EQ(PlugSurfaceId_FromName("XXX Null", 8), PlugSurfaceId_Null);
}

// The library object's chunks: version words 0, 0, 1, 2, 3, 0, a pair per set
// slot, and on reading every slot named by a pair (the others null).
TEST(PlugModelShadingChunksTest, SlotsTravelAsNamedFidPairsUnderTheirVersionWords)
{
    // These addresses hold no objects. They work as long as the slots, the archive and the
    // building of the groups pass the pointers on and do not read through them.
    CSystemFid* const diffuse = reinterpret_cast<CSystemFid*>(0x1000);
    CSystemFid* const remap = reinterpret_cast<CSystemFid*>(0x2000);
    CSystemFid* const glass = reinterpret_cast<CSystemFid*>(0x3000);

    Bytes expected;
    CIdBytes ids;
    Word(expected, 0x0900E000);
    Word(expected, 0);
    // The number of name and fid pairs that follow. Slots that are null are left out of such a
    // list, so one image gives one pair.
    Word(expected, 1);
    ids.Name(expected, "Diffuse");
    Word(expected, 0); // fid 0
    for (u32 chunk : {0x0900E001u})
    {
        Word(expected, chunk);
        Word(expected, 0);
        Word(expected, 0);
    }
    Word(expected, 0x0900E002);
    Word(expected, 1);
    Word(expected, 0);
    // A fid is written as its place in the archive's Fids list: diffuse 0, remap 1, glass 2.
    Word(expected, 1); // the remap fid
    Word(expected, 0x0900E003);
    Word(expected, 2);
    Word(expected, 0);
    // The five slots that end this chunk are written singly, without names. They cannot be left
    // out like pairs, so a null one is written as all ones.
    for (int i = 0; i < 5; i++)
        Word(expected, 0xFFFFFFFFu);
    Word(expected, 0x0900E004);
    Word(expected, 3);
    Word(expected, 1);
    ids.Name(expected, "Glass");
    Word(expected, 2);
    Word(expected, 0xFFFFFFFFu);
    Word(expected, 0x0900E005);
    Word(expected, 0);
    Word(expected, 0);
    expected.insert(expected.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());

    CPlugModelShading shading;
    // A slot number is the base of its range plus the place in it. Diffuse is the first layer,
    // which is why the loaded object is asked for the base slot itself further down.
    shading.SetSlot(PlugShadingSlot_DefaultImages + PlugTextureLayer_Diffuse, diffuse);
    shading.SetSlot(PlugShadingSlot_MaterialRemap, remap);
    shading.SetSlot(PlugShadingSlot_Vehicle + 2, glass);
    CTestRefArchive writer(true);
    writer.Fids = {diffuse, remap, glass};
    EXPECT_EQ(shading.Archive(&writer), 0u);
    EXPECT_EQ(writer.Content(), expected);

    CMwNod* nod = CMwNod_CreateByClassId(PlugClassId_ModelShading);
    ASSERT_NE(nod, nullptr);
    CPlugModelShading* loaded = static_cast<CPlugModelShading*>(nod);
    // The stream has no pair for this slot. It is filled beforehand so that the null found after
    // reading proves that old contents are cleared.
    loaded->SetSlot(PlugShadingSlot_Dyna0, glass); // read lists overwrite what was there
    CTestRefArchive reader(false, expected);
    // Must have the same order as in the writer, since the stream holds only places in this list.
    reader.Fids = {diffuse, remap, glass};
    EXPECT_EQ(loaded->Archive(&reader), 0u);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(loaded->GetSlot(PlugShadingSlot_DefaultImages), diffuse);
    EXPECT_EQ(loaded->GetSlot(PlugShadingSlot_MaterialRemap), remap);
    EXPECT_EQ(loaded->GetSlot(PlugShadingSlot_Vehicle + 2), glass);
    EXPECT_EQ(loaded->GetSlot(PlugShadingSlot_Dyna0), nullptr);
    // Loading built the groups, with the loaded slot as Glass's material.
    EXPECT_EQ(loaded->Groups[PlugLibGroup_Dyna0].Count, 7u);
    // The offset in the slot range equals the index in the group: slot Vehicle + 2 belongs to
    // Items[2], Glass. Skin at index 0 had no pair in the stream, so its material stays null.
    EXPECT_EQ(loaded->Groups[PlugLibGroup_Vehicle].Items[2].Material, glass);
    EXPECT_EQ(loaded->Groups[PlugLibGroup_Vehicle].Items[0].Material, nullptr);
    // loaded points to this same object, so neither pointer may be used afterwards.
    nod->Delete(1);
}

TEST(PlugModelShadingChunksTest, AChunkOfANewerVersionIsNotReadFurther)
{
    // The stream stops right after the version word, with no pair count and no end mark. The
    // reader must take these two words and leave the slots alone.
    Bytes bytes;
    Word(bytes, 0x0900E000);
    Word(bytes, 1); // above version 0
    CPlugModelShading shading;
    CReadFailureCounter failures;
    CTestRefArchive reader(false, bytes);
    shading.Archive(&reader);
    EXPECT_EQ(shading.GetSlot(0), nullptr);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(PlugModelShadingMembersTest, ASlotMemberKeepsTheFileOfTheObjectItIsGiven)
{
    // There is one member per slot, in slot order, so a slot number can be used as an index into
    // Members.
    ASSERT_EQ(CPlugModelShading::ClassInfo.MemberCount, PlugShadingSlot_Count);
    const CMwMemberInfo* light = CPlugModelShading::ClassInfo.Members[PlugShadingSlot_CharFakeShadowProj];
    EXPECT_STREQ(light->Name, "LightFid_Char_FakeShadowProj");
    EXPECT_EQ(light->MemberId, 0x0900E021u);
    EXPECT_EQ(light->Type, u32(MwMemberType_Class));
    const CMwMemberInfo* glass = CPlugModelShading::ClassInfo.Members[PlugShadingSlot_Vehicle + 2];
    EXPECT_STREQ(glass->Name, "MaterialVehicle_Glass");

    CSystemFid fid;
    CPlugMaterial material;
    material.Fid = &fid;
    CPlugModelShading shading;
    CMwParamPath path;
    path.PushMember(glass);
    EXPECT_EQ(CMwNod_SetParamByPath(&shading, &path, &material), 0u);
    // The slot takes the file of the material, not the material itself. The object need not
    // outlive the call, but the file must stay valid while the slot points to it.
    EXPECT_EQ(shading.GetSlot(PlugShadingSlot_Vehicle + 2), &fid);
    EXPECT_EQ(material.RefCount, 0u) << "no reference is counted";

    CMwParamPath read;
    read.PushMember(glass);
    CMwParamValue value;
    EXPECT_EQ(CMwNod_GetParamByPath(&shading, &read, &value), 0u);

    // An object without a file is accepted and sets the slot to null, replacing the file stored
    // before; the call still reports success.
    CPlugMaterial noFile;
    CMwParamPath again;
    again.PushMember(glass);
    EXPECT_EQ(CMwNod_SetParamByPath(&shading, &again, &noFile), 0u);
    EXPECT_EQ(shading.GetSlot(PlugShadingSlot_Vehicle + 2), nullptr);
    // The file is a local object, so the material lets go of it before the destructors run.
    material.Fid = nullptr;
}
