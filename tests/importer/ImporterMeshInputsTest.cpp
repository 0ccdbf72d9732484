// The Mesh command's own inputs read in this process: the known collections,
// the material library text and the mesh parameter file.
#include "ClassicColor.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GameCollection.h"
#include "ImporterMaterialLib.h"
#include "MwId.h"
#include "PlugImportMeshParam.h"
#include "PlugMaterialUserInst.h"
#include "PlugTestEnvironment.h"

#include <gtest/gtest.h>

#include <bit>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The tests dereference the result without checking it, even for a name that matches no row, so a
// failed lookup has to come back as an unassigned identifier and not as null.
const CMwId* Find(const char* name)
{
    return GameCollection_FindByName(CFastString(name));
}

// Fetches the folder as a CFastStringInt and converts it to UTF-8. The returned std::string holds
// its own copy of the characters, so it outlives the two local strings.
std::string Folder(const CMwId* id)
{
    CFastStringInt folder;
    GameCollection_GetMaterialFolder(id, folder);
    CFastString text;
    folder.GetUtf8(text);
    return text.GetText();
}

TEST(ImporterCollectionsTest, NamesAndIdentifiersFindEachOther)
{
    CMwId pellor;
    pellor.SetFromName("Pellor");
    // A row's name and its identifier need not be spelt alike: looking up "Vumbra" must give the
    // identifier that SetFromName makes from "Pellor".
    EXPECT_EQ(*Find("Vumbra"), pellor);
    EXPECT_TRUE(Find("vumbra")->IsUnassigned()) << "letter case counts";
    // Two rows share this name and the search stops at the first, so both the index 20 and the
    // value 103 on the next line belong to that row.
    EXPECT_EQ(GameCollection_GetIndex(Find("Test1")), 20) << "the first of two rows named alike";
    EXPECT_EQ(Find("Test1")->Value, 103u);

    CMwId number;
    // Here the lookup goes the other way, from a bare number to a name. 10003 is a known value,
    // while 18 is not and gets the fallback text instead of null or an empty name.
    number.Value = 10003;
    EXPECT_STREQ(GameCollection_GetName(&number), "Common");
    number.Value = 18;
    EXPECT_STREQ(GameCollection_GetName(&number), "Unknown Collection");

    // GetIdPtr takes a row index, not an identifier's value: Common is row 17 here but has the
    // value 10003 above.
    EXPECT_EQ(Folder(GameCollection_GetIdPtr(8)), "Mesquar\\Media\\Material\\");
    EXPECT_EQ(Folder(GameCollection_GetIdPtr(17)), "") << "Common has no folder of its own";
    // The number still holds 18, so this covers the unknown identifier: its folder is empty, just
    // like that of a known collection without one.
    EXPECT_EQ(Folder(&number), "");
}

TEST(ImporterMaterialLibTest, KeywordsFillTheLastMaterialOfTheirGroup)
{
    SImporterMaterialLib library;
    ASSERT_TRUE(library.AddBuiltIns());
    std::string error;
    // The text leaves [Static] for [Mine] and then returns. The keywords after Rock belong to
    // Rock, Ore gets none, and the influence count at the end must land on Pebble, the last
    // material of the reopened group.
    ASSERT_TRUE(library.ReadText("# comment\n[Static]\nDMaterial Rock\nDUvLayer BaseMaterial 1\n"
                                 "DCustomTexture Normal 1\nDTexture Rock_N.dds\nDSurfaceId ResonantMetal\n"
                                 "[Mine]\nDMaterial Ore\n[Static]\nDMaterial Pebble\nDPerVertexInfluenceCount 2\n",
                                 &error))
        << error;
    // Counts the groups called Static over the whole library, built-in ones included. A second
    // [Static] header that opened a new group would make this 2. The null test comes first because
    // a std::string cannot be built from a null name.
    u32 groups = 0;
    for (const SImporterLibGroup& group : library.Groups)
        groups += group.Name.GetName() && std::string(group.Name.GetName()) == "Static";
    EXPECT_EQ(groups, 1u) << "a group named again is the same group";

    CMwId name;
    name.SetFromName("Rock");
    const SPlugLibMaterial* rock = library.Find(name, nullptr);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->SurfaceId, 22u);
    // The counts are asserted, not merely expected, because the lines after them index the arrays
    // and would read unfilled entries if a layer were absent.
    ASSERT_EQ(rock->UvLayerCount, 1u);
    EXPECT_EQ(rock->UvLayers[0].UvIndex, 1u);
    ASSERT_EQ(rock->TextureLayerCount, 1u);
    // Mandatory runs parallel to the texture layers: entry 0 is the flag 1 from "DCustomTexture
    // Normal 1".
    EXPECT_EQ(rock->Mandatory[0], 1u);
    ASSERT_EQ(rock->TextureNameCount, 1u);
    EXPECT_STREQ(rock->TextureNames[0], "Rock_N.dds");
    name.SetFromName("Pebble");
    ASSERT_NE(library.Find(name, nullptr), nullptr);
    EXPECT_EQ(library.Find(name, nullptr)->PerVertexInfluenceCount, 2u);

    const struct
    {
        const char* Text;
        const char* Error;
    } Bad[] = {
        {"DSurfaceId Concrete\n", "line 1: DSurfaceId comes before any DMaterial"},
        {"DMaterial A\nDMaterial A\n", "line 2: material \"A\" named twice"},
        {"DMaterial A\n\nDUvLayer Sideways 0\n", "line 3: bad DUvLayer \"Sideways\""},
        {"DMaterial A\nDCustomTexture Diffuse 2\n", "line 2: DCustomTexture mandatory flag \"2\" is not 0 or 1"},
        {"DMaterial A\nDCustomTexture Dusty 1\n", "line 2: bad DCustomTexture \"Dusty\""},
        // Every number of the library names its text and its keyword.
        {"DMaterial A\nDUvLayer BaseMaterial one\n",
         "line 2: DUvLayer channel \"one\" is not a whole number from 0 to 255"},
        {"DMaterial A\nDUvLayer BaseMaterial 256\n",
         "line 2: DUvLayer channel \"256\" is not a whole number from 0 to 255"},
        {"DMaterial A\nDCustomTexture Normal yes\n", "line 2: DCustomTexture mandatory flag \"yes\" is not 0 or 1"},
        {"DMaterial A\nDPerVertexInfluenceCount 2x\n",
         "line 2: DPerVertexInfluenceCount \"2x\" is not a whole number from 0 to 8"},
        {"DMaterial A\nDPerVertexInfluenceCount\n",
         "line 2: DPerVertexInfluenceCount \"\" is not a whole number from 0 to 8"},
        {"DMaterial A\nDColour red\n", "line 2: unknown keyword \"DColour\""},
    };
    for (const auto& c : Bad)
    {
        // A new library for each case keeps materials apart. Several texts define material A, and
        // in a shared library the later ones could fail as named twice instead of for their own
        // error.
        SImporterMaterialLib fresh;
        std::string message;
        EXPECT_FALSE(fresh.ReadText(c.Text, &message)) << c.Text;
        EXPECT_EQ(message, c.Error);
    }
}

TEST(PlugImportMeshParamTest, MaterialsAndLightsAreRead)
{
    CPlugImportMeshParam params;
    std::string error;
    // The text mixes in an element the reader does not know, Other, which must neither fail the
    // read nor add a material. No warning list is passed here, so that argument is optional.
    ASSERT_TRUE(params.ReadXml("<MeshParams><Material Name=\"Body\" Link=\"Metal\" BaseTexture=\"Car\" "
                               "Input=\"TurboRoulette\"/><Other/><Light Name=\"Lamp\" Type=\"Spot\" Color=\"FFE0C0\" "
                               "sRGB=\"1\" Intensity=\"2.5\" SpotOuterAngle=\"40\" NightOnly=\"1\"/><Light Name=\"Plain\" "
                               "Color=\"808080\" sRGB=\"0\"/></MeshParams>",
                               &error))
        << error;
    ASSERT_EQ(params.Materials.size(), 1u);
    CMwId body;
    body.SetFromName("Body");
    const CPlugMaterialUserInst* material = params.FindMaterial(body);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->Link.GetName(), "Metal");
    EXPECT_EQ(material->BaseTexture.GetLength(), 3u);
    // MaterialInputs is indexed in step with Materials, so entry 0 is the Input of Body.
    EXPECT_STREQ(params.MaterialInputs[0].GetName(), "TurboRoulette");

    ASSERT_EQ(params.Lights.size(), 2u);
    const SGameCtnImporterMeshLight& lamp = params.Lights[0];
    // Type and NightOnly are compared as whole numbers straight from Params, while the real-valued
    // settings go through GetReal. Spot is 1, and the second light, which names no Type, gets 0.
    EXPECT_EQ(lamp.Params[GameCtnImporterLight_Type], 1u);
    EXPECT_EQ(lamp.GetReal(GameCtnImporterLight_ColorR), 1.f);
    // The green digits E0 are 224, which is the index into the sRGB table. Red, FF, comes out as
    // exactly 1.
    EXPECT_EQ(lamp.GetReal(GameCtnImporterLight_ColorG), GmColor_GetSrgbToLinearTable()[224]) << "sRGB made linear";
    EXPECT_EQ(lamp.GetReal(GameCtnImporterLight_Intensity), 2.5f);
    EXPECT_EQ(lamp.GetReal(GameCtnImporterLight_SpotOuterAngle), 40.f);
    EXPECT_EQ(lamp.Params[GameCtnImporterLight_NightOnly], 1u);
    EXPECT_EQ(lamp.GetReal(GameCtnImporterLight_Distance), 20.f) << "absent attributes keep the light's defaults";
    EXPECT_EQ(lamp.GetReal(GameCtnImporterLight_SpotInnerAngle), 40.f);
    const SGameCtnImporterMeshLight& plain = params.Lights[1];
    EXPECT_EQ(plain.Params[GameCtnImporterLight_Type], 0u);
    EXPECT_EQ(plain.GetReal(GameCtnImporterLight_ColorB), 128.f / 255.f) << "sRGB=\"0\": the digits as they stand";
    EXPECT_EQ(plain.GetReal(GameCtnImporterLight_Intensity), 1.f);

    // An attribute that is present but empty is an error, unlike an absent one, which keeps its
    // default. "1e31" does parse as a number, so it is refused with the bad value wording and not
    // as something that is not a number.
    const struct
    {
        const char* Text;
        const char* Error;
    } Bad[] = {
        {"<MeshParams><Material Link=\"Metal\"/></MeshParams>", "Material (line 1) has no Name"},
        {"<MeshParams><Material Name=\"A\" Input=\"Clock\"/></MeshParams>",
         "Material (line 1): bad value of Input: \"Clock\""},
        {"<MeshParams><Light Name=\"L\" Intensity=\"bright\"/></MeshParams>",
         "Light (line 1): Intensity \"bright\" is not a number"},
        {"<MeshParams><Light Name=\"L\" Distance=\"12abc\"/></MeshParams>",
         "Light (line 1): Distance \"12abc\" is not a number"},
        {"<MeshParams><Light Name=\"L\" SpotOuterAngle=\"\"/></MeshParams>",
         "Light (line 1): SpotOuterAngle \"\" is not a number"},
        {"<MeshParams><Light Name=\"L\" SpotEmissionSizeY=\"nan\"/></MeshParams>",
         "Light (line 1): SpotEmissionSizeY \"nan\" is not a number"},
        {"<MeshParams><Light Name=\"L\" Intensity=\"1e31\"/></MeshParams>",
         "Light (line 1): bad value of Intensity: \"1e31\""},
        {"", "not well-formed XML"},
    };
    for (const auto& c : Bad)
    {
        CPlugImportMeshParam fresh;
        std::string message;
        EXPECT_FALSE(fresh.ReadXml(c.Text, &message)) << c.Text;
        // Only a part of the message is matched, so the reader may put other text around it. The
        // library test above compares whole messages instead.
        EXPECT_NE(message.find(c.Error), std::string::npos) << message;
    }
}

// A misspelt attribute or element is passed over as before, with one
// warning each: the file imports as it did.
TEST(PlugImportMeshParamTest, UnknownNamesAreWarnings)
{
    CPlugImportMeshParam params;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(params.ReadXml("<MeshParams Version=\"2\">\n<Material Name=\"Body\" BaseTextrue=\"Car\" Lnk=\"M\">"
                               "<UvAnim/></Material>\n<Materail Name=\"X\"/>\n"
                               "<Light Name=\"L\" Intensty=\"2\"/>\n</MeshParams>",
                               &error, &warnings))
        << error;
    const std::vector<std::string> expected = {
        "line 1: unknown attribute \"Version\" of MeshParams (ignored)",
        "line 2: unknown attribute \"BaseTextrue\" of Material (ignored)",
        "line 2: unknown attribute \"Lnk\" of Material (ignored)",
        "line 2: unknown element \"UvAnim\" in Material (ignored)",
        "line 3: unknown element \"Materail\" in MeshParams (ignored)",
        "line 4: unknown attribute \"Intensty\" of Light (ignored)",
    };
    EXPECT_EQ(warnings, expected);
    // The misspelt names must leave no trace in the result: "Materail" adds no second material,
    // BaseTextrue leaves the base texture empty, and Intensty="2" leaves the intensity at its
    // default of 1.
    ASSERT_EQ(params.Materials.size(), 1u);
    EXPECT_EQ(static_cast<const CPlugMaterialUserInst*>(params.Materials[0].Get())->BaseTexture.GetLength(), 0u);
    EXPECT_EQ(params.Lights[0].GetReal(GameCtnImporterLight_Intensity), 1.f);

    // Every name the readers take passes without a word.
    warnings.clear();
    // This second read reuses params, so only its success and its warnings are checked, not the
    // contents. The list is emptied beforehand so that the six earlier warnings cannot fail the
    // check.
    ASSERT_TRUE(params.ReadXml("<MeshParams><Material Name=\"A\" Link=\"M\" Model=\"M\" BaseTexture=\"T\" "
                               "Input=\"GameTime\"/><Light Name=\"L\" Type=\"Spot\" Color=\"FFFFFF\" sRGB=\"1\" "
                               "Intensity=\"1\" Distance=\"2\" PointEmissionRadius=\"0\" PointEmissionLength=\"0\" "
                               "SpotInnerAngle=\"20\" SpotOuterAngle=\"40\" SpotEmissionSizeX=\"0\" "
                               "SpotEmissionSizeY=\"0\" NightOnly=\"0\"/></MeshParams>",
                               &error, &warnings))
        << error;
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

} // namespace
