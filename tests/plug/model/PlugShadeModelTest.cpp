// Shading of solid models on models in temporary folders: library materials
// with material files, texture lookups by kind, the energy material, private
// materials per call, material files, lights on skeleton nodes and the
// teleport material.
#include "PlugModelShading.h"

#include "../../system/SystemEngineFixture.h"
#include "GxLightSpot.h"
#include "LogTestSupport.h"
#include "PlugFile.h"
#include "PlugFileClassTable.h"
#include "PlugFileImg.h"
#include "PlugLight.h"
#include "PlugLightUserModel.h"
#include "PlugMaterial.h"
#include "PlugMaterialCustom.h"
#include "PlugMaterialUserInst.h"
#include "../shader/PlugShaderTestSupport.h"
#include "PlugSkel.h"
#include "PlugSolid2Model.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemFid.h"
#include "SystemFids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

// Turns a readable name into the identifier form the models store, so that test names can be
// compared with PlugLibIds entries by ==.
CMwId Id(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// Fids of one file may be several objects in the tree: they compare by name.
std::string NameOf(const CSystemFid* fid)
{
    // A null fid gets a printable name, so a comparison reports a missing texture as text instead
    // of reading through a null pointer.
    if (!fid)
        return "(none)";
    CFastStringInt wide;
    fid->GetFullName(wide, false, false);
    CFastString text;
    wide.GetUtf8(text);
    return text.GetText();
}

// Finds the layer index behind a bitmap's name by a linear search of the library's layer names,
// the reverse of the lookup in LibraryFile. An unknown name yields PlugTextureLayer_Count, which
// is no layer: Default adds the result to a slot number, so callers must pass the name of a real
// layer.
u32 LayerOf(const CMwId& name)
{
    for (u32 layer = 0; layer < PlugTextureLayer_Count; layer++)
        if (PlugLibIds.TextureLayers[layer] == name)
            return layer;
    return PlugTextureLayer_Count;
}

class PlugShadeModelTest : public SystemEngineFixture
{
protected:
    // The order matters. The engine and its disk roots come first because File and Fid need them,
    // then the default images, because LibraryFile binds them into the materials it saves, and
    // BuildLibMaterials last, because it works from the slots filled before it.
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        // Image files are known by their extensions.
        PlugFile_InitExtensionTable();
        PlugFile_RegisterFileClass(".dds", PlugClassId_FileImg);
        // Each layer gets an image of its own, so a bitmap that falls back to the default of the
        // wrong layer shows up as a different file name.
        for (u32 layer = 0; layer < PlugTextureLayer_Count; layer++)
            Shading.Slots[PlugShadingSlot_DefaultImages + layer] =
                File(std::string("Lib\\Default") + PlugTextureLayer_Names[layer] + ".dds");
        // The order of the layers here becomes the order of the material's bitmaps. The tests
        // below rely on it when they list expected files as diffuse, specular, normal.
        Shading.Slots[PlugShadingSlot_Static + 0] = LibraryFile("TDSN", {PlugTextureLayer_Diffuse,
                                                                        PlugTextureLayer_Specular,
                                                                        PlugTextureLayer_Normal});
        Shading.Slots[PlugShadingSlot_Vehicle + 0] =
            LibraryFile("Skin", {PlugTextureLayer_DiffuseOpacity, PlugTextureLayer_Damage, PlugTextureLayer_Dirt});
        Shading.Slots[PlugShadingSlot_Char + 0] =
            LibraryFile("TDSNEM", {PlugTextureLayer_Diffuse, PlugTextureLayer_Specular, PlugTextureLayer_Normal,
                                   PlugTextureLayer_Energy, PlugTextureLayer_TeamMask});
        // A fatal failure in SetUp keeps the test body from running, so no test works with groups
        // that were not built.
        ASSERT_EQ(CPlugModelShading::BuildLibMaterials(&Shading, Shading.Groups), 1u);
    }

    // A file on disk below ":user:\" and its fid.
    CSystemFid* File(const std::string& path)
    {
        // The same path is needed in two spellings: "Lib\\A.dds" is written to disk as
        // "User/Lib/A.dds" but looked up as ":user:\\Lib\\A.dds". The content is just a word and
        // no picture, since the tests check which file is bound and not what it shows.
        std::string native = "User/" + path;
        for (char& c : native)
            if (c == '\\')
                c = '/';
        WriteNative(native, "image");
        return Fid(":user:\\" + path);
    }
    // Unlike File, this writes nothing to disk itself, so it also serves to name the file a test
    // expects.
    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, TestWide(path).GetView()); }
    CSystemFids* Folder(const std::string& path)
    {
        // The directory is made on disk before the tree is asked for it, so a folder without files
        // exists in both places.
        std::filesystem::create_directories(NativePath("User/" + path));
        return RootOf(SystemFidRoot_User)->GetFolderByPath(TestWide(path).GetView(), true);
    }

    // A library material file whose custom material shows the default image
    // of each layer.
    CSystemFid* LibraryFile(const char* name, std::initializer_list<u32> layers)
    {
        // The suffix belongs to the file only; a model that wants this material names it without,
        // as "Rock" for "Rock.Material.Hvk".
        CSystemFid* fid = Fid(std::string(":user:\\Lib\\") + name + ".Material.Hvk");
        CPlugMaterial* material = new CPlugMaterial();
        material->AddRef();
        CPlugMaterialCustom* custom = new CPlugMaterialCustom();
        for (u32 layer : layers)
            custom->Bitmaps.Add(SPlugCustomBitmap{PlugLibIds.TextureLayers[layer],
                                                  Shading.Slots[PlugShadingSlot_DefaultImages + layer]});
        material->SetCustomMaterial(custom);
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, material, 0, false));
        // The material served only to write the file. It is taken off its fid before the reference
        // from above is dropped, so the fid is not left tied to a released nod.
        Engine->DetachNodFromItsFid(material);
        material->Release();
        return fid;
    }

    // The fid each bitmap of the slot's material shows.
    std::vector<CSystemFid*> Bitmaps(const CPlugSolid2Model& model, u32 slot)
    {
        std::vector<CSystemFid*> fids;
        // A slot out of range, a null slot, a nod of another class and a material without custom
        // material all end in an empty list. The tests therefore tell "no material" from "default
        // texture" by the size.
        const CPlugMaterial* material = slot < model.Materials.Count ? MwNod_Cast<CPlugMaterial>(model.Materials.Items[slot]) : nullptr;
        const CPlugMaterialCustom* custom = material ? material->GetCustomMaterial() : nullptr;
        if (custom)
            for (const SPlugCustomBitmap& bitmap : custom->Bitmaps)
                fids.push_back(bitmap.Fid);
        return fids;
    }
    CSystemFid* Default(u32 layer) const { return Shading.Slots[PlugShadingSlot_DefaultImages + layer]; }

    // Undoes the extension registration of SetUp while the engine is still up, then lets the base
    // fixture take the engine down.
    void TearDown() override
    {
        PlugFile_ClearFileClasses();
        SystemEngineFixture::TearDown();
    }

    // Built anew for each test, as the framework makes a fresh fixture object per test. Changing a
    // slot in one test, as the teleport test does, leaves the others alone.
    CPlugModelShading Shading;
};

// One model with a single named material: the files put on disk and the file each bitmap should
// show afterwards. Expected follows the bitmap order of the library material, so it needs one
// entry per layer of that library.
struct SNamedModelCase
{
    const char* What;
    u32 Kind;
    const char* Name;
    std::vector<std::string> Files; // below the model folder "M"
    std::vector<std::string> Expected; // per bitmap: a file below "M", or "" for the default
};

// In a name such as "_TDSN_Wall" the first part picks the library material and the rest is the
// stem of the texture files, so the diffuse layer looks for "Wall_D.dds". "Diff_Energy" has no
// such stem and takes files named after whole layers, such as "Energy.dds".
TEST_F(PlugShadeModelTest, NamedMaterialsTakeTheirTexturesFromTheFolderOfTheirKind)
{
    // Kinds 1, 3 and 4 are the static, vehicle and character cases. In the vehicle case
    // Car_Dmg.dds does exist, but in the Texture sub-folder, which this kind does not search:
    // damage stays at its default, as does dirt, which has no file at all.
    const SNamedModelCase cases[] = {
        {"static: the Texture sub-folder", 1, "_TDSN_Wall",
         {"Texture\\Wall_D.dds", "Texture\\Wall_S.dds", "Texture\\Wall_N.dds"},
         {"Texture\\Wall_D.dds", "Texture\\Wall_S.dds", "Texture\\Wall_N.dds"}},
        {"static: no specular file", 1, "_TDSN_Wall", {"Texture\\Wall_D.dds", "Texture\\Wall_N.dds"},
         {"Texture\\Wall_D.dds", "", "Texture\\Wall_N.dds"}},
        {"static: files beside the model are not looked at", 1, "_TDSN_Wall", {"Wall_D.dds"}, {"", "", ""}},
        {"vehicle: the folder itself", 3, "_Skin_Car", {"Car_D.dds", "Texture\\Car_Dmg.dds"},
         {"Car_D.dds", "", ""}},
        {"character: the energy material", 4, "Diff_Energy",
         {"Diffuse.dds", "Specular.dds", "Normal.dds", "Energy.dds", "TeamMask.dds"},
         {"Diffuse.dds", "Specular.dds", "Normal.dds", "Energy.dds", "TeamMask.dds"}},
    };
    u32 n = 0;
    for (const SNamedModelCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        // Every case gets a numbered folder of its own. In a shared one the Wall_S.dds of the
        // first case would still be there for the second, which expects the specular default.
        const std::string folder = "M" + std::to_string(n++);
        CSystemFids* modelFolder = Folder(folder);
        for (const std::string& file : c.Files)
            File(folder + "\\" + file);
        CPlugSolid2Model model;
        model.Kind = c.Kind;
        model.MaterialIds.Add(Id(c.Name));
        CPlugModelShading::ShadeModelTree(&Shading, nullptr, 0, modelFolder, &model);
        ASSERT_EQ(model.Materials.Count, 1u);
        const std::vector<CSystemFid*> shown = Bitmaps(model, 0);
        // Must stop the test on a mismatch, because the loop below indexes Expected by the number
        // of bitmaps shown.
        ASSERT_EQ(shown.size(), c.Expected.size());
        const CPlugMaterial* material = MwNod_Cast<CPlugMaterial>(model.Materials.Items[0]);
        const CPlugMaterialCustom* custom = material->GetCustomMaterial();
        for (u32 i = 0; i < shown.size(); i++)
        {
            SCOPED_TRACE(i);
            // For an empty entry the default is chosen by the bitmap's own name and not by its
            // position, so the check also holds for libraries with other layers than diffuse,
            // specular and normal.
            CSystemFid* expected = c.Expected[i].empty()
                                       ? Default(LayerOf(custom->Bitmaps.Items[i].Name))
                                       : Fid(":user:\\" + folder + "\\" + c.Expected[i]);
            EXPECT_EQ(NameOf(shown[i]), NameOf(expected));
        }
    }
}

// Shades two models through the same Shading, each with the library material in two slots. If
// shading wrote textures into the shared material, the second call would replace the first model's
// textures, and the library would end up showing Car_D.dds.
TEST_F(PlugShadeModelTest, ModelsSharingALibraryMaterialKeepTheirOwnTextures)
{
    CPlugSolid2Model a, b;
    for (CPlugSolid2Model* model : {&a, &b})
    {
        model->Kind = 3;
        model->MaterialIds.Add(Id("_Skin_Car"));
        model->MaterialIds.Add(Id("_Skin_Car")); // two slots of one library material
    }
    File("A\\Car_D.dds");
    File("B\\Car_D.dds");
    CPlugModelShading::ShadeModelTree(&Shading, nullptr, 0, Folder("A"), &a);
    CPlugModelShading::ShadeModelTree(&Shading, nullptr, 0, Folder("B"), &b);
    ASSERT_EQ(a.Materials.Count, 2u);
    ASSERT_EQ(b.Materials.Count, 2u);
    EXPECT_NE(a.Materials.Items[0], a.Materials.Items[1]) << "each slot has a material of its own";
    EXPECT_EQ(NameOf(Bitmaps(a, 0)[0]), NameOf(Fid(":user:\\A\\Car_D.dds")));
    EXPECT_EQ(NameOf(Bitmaps(a, 1)[0]), NameOf(Fid(":user:\\A\\Car_D.dds")));
    EXPECT_EQ(NameOf(Bitmaps(b, 0)[0]), NameOf(Fid(":user:\\B\\Car_D.dds")));
    // The library file's own material is left as it was.
    CMwNodRef library;
    // Fetches the library material through its slot and checks that its first bitmap still has the
    // default image bound by LibraryFile.
    ASSERT_TRUE(ArchiveNod_LoadTypedFromFid(library, Shading.Slots[PlugShadingSlot_Vehicle + 0], 7,
                                            PlugClassId_Material));
    const CPlugMaterialCustom* custom = static_cast<CPlugMaterial*>(library.Get())->GetCustomMaterial();
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->Bitmaps.Items[0].Fid, Default(PlugTextureLayer_DiffuseOpacity));
}

// Here the material is described by a CPlugMaterialUserInst, whose Link names the library
// directly, instead of by a composed identifier.
TEST_F(PlugShadeModelTest, ParameterMaterialsNameTheirTexturesByLayerOrBaseTexture)
{
    CSystemFids* folder = Folder("P");
    File("P\\Wood_D.dds");
    File("P\\Wood_N.dds");
    File("P\\Moss.dds");
    // This file really exists one level above the model's folder. The "..\\Outside" case can thus
    // only show the default because the name is refused, not because nothing was found.
    File("Outside_D.dds");
    struct SCase
    {
        const char* What;
        const char* BaseTexture;
        std::vector<std::pair<u32, const char*>> Textures;
        std::vector<std::string> Expected; // D, S, N; "" = default
    };
    // The second case shows that one explicit texture switches the base texture off for all
    // layers: Wood_D.dds exists, yet diffuse stays at its default. An explicit name is also taken
    // without a layer suffix, so "Moss" means Moss.dds and not Moss_N.dds.
    const SCase cases[] = {
        {"from the base texture", "Wood", {}, {"P\\Wood_D.dds", "", "P\\Wood_N.dds"}},
        {"a texture per layer, none for the others", "Wood", {{PlugTextureLayer_Normal, "Moss"}},
         {"", "", "P\\Moss.dds"}},
        {"a name that climbs out of the folder", "..\\Outside", {}, {"", "", ""}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        CMwNodRef keep(new CPlugMaterialUserInst());
        CPlugMaterialUserInst* p = static_cast<CPlugMaterialUserInst*>(keep.Get());
        p->Link = Id("TDSN");
        p->BaseTexture.SetAscii(c.BaseTexture, 0xFFFFFFFFu);
        for (const auto& [layer, name] : c.Textures)
        {
            // The count is raised only with the second assignment, so that layer and name land in
            // the same entry.
            p->Textures[p->TextureCount].Layer = layer;
            p->Textures[p->TextureCount++].Name.SetAscii(name, 0xFFFFFFFFu);
        }
        CPlugSolid2Model model;
        model.Kind = 1;
        model.MaterialUsers.Add(p);
        // The entry in the model's list gets a reference of its own, beside the one that keep
        // holds until the end of the iteration.
        p->AddRef();
        // Names are searched below the file-name roots, at the place of the
        // model's folder.
        CSystemFids* roots[] = {RootOf(SystemFidRoot_User)};
        CPlugModelShading::ShadeModelTree(&Shading, roots, 1, folder, &model);
        const std::vector<CSystemFid*> shown = Bitmaps(model, 0);
        ASSERT_EQ(shown.size(), 3u);
        const u32 layers[3] = {PlugTextureLayer_Diffuse, PlugTextureLayer_Specular, PlugTextureLayer_Normal};
        for (u32 i = 0; i < 3; i++)
            EXPECT_EQ(NameOf(shown[i]),
                      NameOf(c.Expected[i].empty() ? Default(layers[i]) : Fid(":user:\\" + c.Expected[i])))
                << i;
    }
}

// Covers two material folders in turn: one that names a drive, where no search takes place, and
// one below the resource root, where "Rock" is found and the other names are logged as missing.
TEST_F(PlugShadeModelTest, NamesOutsideTheLibraryAreMaterialFilesOfTheMaterialFolder)
{
    Folder("Mat");
    CSystemFid* file = LibraryFile("Rock", {PlugTextureLayer_Diffuse});
    // Makes sure the file is on disk, so that the null material below comes from the folder being
    // turned down and not from a missing file.
    ASSERT_TRUE(std::filesystem::exists(NativePath("User/Lib/Rock.Material.Hvk")));
    CPlugSolid2Model model;
    model.Kind = 1;
    model.MaterialFolder.SetAscii(":user:\\Lib", 0xFFFFFFFFu);
    model.MaterialIds.Add(Id("Rock"));
    model.MaterialIds.Add(Id("Nowhere"));
    (void)file;
    // The material folder is looked up from the System engine's root for
    // names: a folder that names a drive counts as missing.
    CLogCapture log;
    CPlugModelShading::ShadeModelTree(&Shading, nullptr, 0, Folder("Mat"), &model);
    // Unresolved names still take up a slot, holding null, so that material indices keep matching
    // the identifiers.
    ASSERT_EQ(model.Materials.Count, 2u);
    EXPECT_EQ(model.Materials.Items[0], nullptr);
    EXPECT_EQ(model.Materials.Items[1], nullptr) << "no built-in resources: no default material";
    EXPECT_EQ(log.Get().find("Material not found"), std::string::npos) << "no material folder was searched";

    // Below the root for names, in its folder tree.
    RootOf(SystemFidRoot_Resource)->GetFolderByPath(TestWide("Materials").GetView(), true);
    const std::string resource = "Resource/Materials/Rock.Material.Hvk";
    std::filesystem::create_directories(std::filesystem::path(NativePath(resource)).parent_path());
    // LibraryFile writes only below the user root, so the saved file is copied to where the
    // material folder "Materials" is looked up.
    std::filesystem::copy_file(NativePath("User/Lib/Rock.Material.Hvk"), NativePath(resource));
    CPlugSolid2Model named;
    named.Kind = 1;
    named.MaterialFolder.SetAscii("Materials", 0xFFFFFFFFu);
    named.MaterialIds.Add(Id("Rock"));
    named.MaterialIds.Add(Id("Nowhere"));
    // Followed literally, this path leads back to the Rock file that the first name finds. A null
    // result shows that the name itself is refused; it is then logged like a missing material.
    named.MaterialIds.Add(Id("..\\Materials\\Rock"));
    CLogCapture found;
    CPlugModelShading::ShadeModelTree(&Shading, nullptr, 0, Folder("Mat"), &named);
    ASSERT_EQ(named.Materials.Count, 3u);
    EXPECT_NE(MwNod_Cast<CPlugMaterial>(named.Materials.Items[0]), nullptr);
    EXPECT_EQ(named.Materials.Items[1], nullptr);
    EXPECT_EQ(named.Materials.Items[2], nullptr);
    EXPECT_NE(found.Get().find("Material not found : Nowhere\r\n"), std::string::npos) << found.Get();
    EXPECT_NE(found.Get().find("Material not found : ..\\Materials\\Rock\r\n"), std::string::npos);
}

// Five pairs of description and joint give five lights. The first two name description 0 and must
// share one CPlugLight, the third names description 1 and gets another, and the last two point
// outside the lists and keep an entry without a light.
TEST_F(PlugShadeModelTest, PlacementsOfOneDescriptionShareALight)
{
    CPlugSolid2Model model;
    CMwNodRef skelRef(new CPlugSkel());
    CPlugSkel* skel = static_cast<CPlugSkel*>(skelRef.Get());
    GmIso4 bind;
    bind.SetIdentity();
    bind.trans = {1, 2, 3};
    skel->AddJoint(Id("Root"), bind, PlugSkel_NoJoint);
    bind.trans = {0, 5, 0};
    // The parent is given by index, so Root has to be added first to be joint 0; Lamp then becomes
    // joint 1, the highest valid joint in the pairs below.
    skel->AddJoint(Id("Lamp"), bind, 0);
    MwNod_SetRef(model.Skel, skel);
    // The order of the types fixes the description indices used by the pairs: the spot is 0 and
    // night-only, the point light is 1 and is not.
    for (u32 type : {u32(EPlugLightUserModelType_Spot), u32(EPlugLightUserModelType_Point)})
    {
        CPlugLightUserModel* desc = new CPlugLightUserModel();
        desc->Type = type;
        desc->NightOnly = type == EPlugLightUserModelType_Spot ? 1 : 0;
        desc->Intensity = 2.0f;
        desc->AddRef();
        model.LightUserModels.Add(desc);
    }
    model.LightJoints.Add({0, 1});
    model.LightJoints.Add({0, 0});
    model.LightJoints.Add({1, 1});
    model.LightJoints.Add({5, 1}); // no such description
    model.LightJoints.Add({1, 9}); // no such node
    model.Materials.Add(nullptr); // materials already there: only the lights change
    {
        CLogCapture log;
        CPlugModelShading::ShadeSolid(&Shading, nullptr, 0, nullptr, 0, nullptr, &model);
        EXPECT_NE(log.Get().find("skipped"), std::string::npos);
    }
    // One entry per pair, including the two that are skipped, so a light can be matched to its
    // pair by index.
    ASSERT_EQ(model.Lights.Count, 5u);
    CMwNod* spot = model.Lights.Items[0]->Light;
    // Checks the class before the static_cast further down, which would not notice a wrong one.
    ASSERT_NE(MwNod_Cast<CPlugLight>(spot), nullptr);
    EXPECT_EQ(model.Lights.Items[1]->Light, spot);
    EXPECT_NE(model.Lights.Items[2]->Light, spot);
    EXPECT_EQ(model.Lights.Items[3]->Light, nullptr);
    EXPECT_EQ(model.Lights.Items[4]->Light, nullptr);
    const CPlugLight* light = static_cast<CPlugLight*>(spot);
    EXPECT_EQ(light->Flags & PlugLightFlag_NightOnly, PlugLightFlag_NightOnly);
    EXPECT_NE(MwNod_Cast<GxLightSpot>(light->GetLight()), nullptr);
    EXPECT_EQ(static_cast<CPlugLight*>(model.Lights.Items[2]->Light)->Flags & PlugLightFlag_NightOnly, 0u);
    EXPECT_EQ(model.Lights.Items[0]->Flags[0], 1u);
    EXPECT_EQ(model.Lights.Items[0]->Flags[2], 0u);
    EXPECT_EQ(model.Materials.Count, 1u);
}

TEST_F(PlugShadeModelTest, TheTeleportMaterialIsAddedOnce)
{
    // Set after SetUp has built the library groups, so this material can reach the model only
    // through the slot at the time of the call below.
    Shading.Slots[PlugShadingSlot_VehicleTeleport] = LibraryFile("Teleport", {PlugTextureLayer_Diffuse});
    CPlugSolid2Model model;
    CMwNodRef own(new CPlugMaterial());
    model.Materials.Add(own.Get());
    // Balances the reference the model's material list gives up later; own keeps its separate one.
    own.Get()->AddRef();
    CPlugSolid2Model_ShadedGeom geom;
    geom.VisualIndex = 0;
    geom.MaterialIndex = 0;
    model.ShadedGeoms.Add(geom);
    // The second call has to find the work done and change nothing. Without that, the counts
    // checked below would be three instead of two.
    CPlugModelShading::AddTeleportMaterial(&Shading, &model);
    CPlugModelShading::AddTeleportMaterial(&Shading, &model);
    EXPECT_EQ(model.FlagsWord & 8u, 8u);
    ASSERT_EQ(model.Materials.Count, 2u);
    ASSERT_EQ(model.MaterialIds.Count, 2u);
    // The model started with one material and no identifiers. An unassigned one is filled in for
    // slot 0, so that the teleport identifier gets index 1, the same as its material.
    EXPECT_TRUE(model.MaterialIds.Items[0].IsUnassigned());
    EXPECT_EQ(model.MaterialIds.Items[1], PlugLibIds.Teleport);
    ASSERT_EQ(model.ShadedGeoms.Count, 2u);
    // The added geometry draws the same visual 0 with the new material 1. It starts disabled, so
    // the model's look does not change until it is switched on.
    EXPECT_EQ(model.ShadedGeoms.Items[1].Enabled, 0u);
    EXPECT_EQ(model.ShadedGeoms.Items[1].MaterialIndex, 1u);
    EXPECT_EQ(model.ShadedGeoms.Items[1].VisualIndex, 0u);
}

// A constant may ask for more words than the buffer has left. Tint needs eight words from position
// 3 of a five-word buffer, so only 4 and 5 are available: element 0 becomes 4, 5, 0, 0 and element
// 1 is all zeros.
TEST(PlugShadeModelConstants, WordsBeyondTheValueBufferAreZeros)
{
    CMwNodRef vertex(MakeProgram<CPlugFileGPUV>({{"Tint", 1, 1, 2, 0}}, 2));
    CMwNodRef shader(new CTestShader());
    static_cast<CPlugShader*>(shader.Get())->SetPassVertexProgram(0, static_cast<CPlugFileGPU*>(vertex.Get()), nullptr);
    CPlugMaterial material(static_cast<CPlugShader*>(shader.Get()));
    CMwNodRef keep(new CPlugMaterialCustom());
    CPlugMaterialCustom* custom = static_cast<CPlugMaterialCustom*>(keep.Get());
    ASSERT_TRUE(material.SetCustomMaterial(custom));
    SPlugCustomVector tint;
    tint.Name = Id("Tint");
    tint.SetCounts(4, 2); // two elements: eight words
    custom->Vectors[1].push_back(tint);

    CPlugMaterialUserInst p;
    p.Constants[0].Name = Id("Tint");
    p.Constants[0].FirstValue = 3;
    p.ConstantCount = 1;
    for (f32 v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
    {
        u32 word;
        // The buffer stores plain words, so the float's bits are copied. An assignment would
        // convert the number instead, turning 1.0f into the integer 1.
        std::memcpy(&word, &v, 4);
        p.Values.Add(word);
    }
    CPlugModelShading::SetCustomConstants(custom, &p);
    // Read back from the custom material, because push_back stored a copy and the local tint does
    // not see the change.
    const SPlugCustomVector& set = custom->Vectors[1][0];
    EXPECT_EQ(set.Elements[0].V[0], 4.0f);
    EXPECT_EQ(set.Elements[0].V[1], 5.0f);
    EXPECT_EQ(set.Elements[0].V[2], 0.0f);
    EXPECT_EQ(set.Elements[1].V[0], 0.0f);
    // Takes the custom material off while keep still holds it: locals are destroyed in reverse
    // order, so keep goes before material does.
    material.SetCustomMaterial(nullptr);
}

// Checks the name rule alone, without files. A ".." counts only as a whole path segment, with
// either slash, so "a..b.dds" passes. It is refused wherever it stands: "Texture/../x.dds" is
// turned down although it would end up inside the folder. A leading slash, a drive and a root name
// such as ":user:" are refused too.
TEST(PlugShadeModelNames, NamesThatLeaveTheirFolderAreRefused)
{
    const std::pair<const char*, bool> cases[] = {
        {"Wall_D.dds", true},       {"Texture\\Wall_D.dds", true}, {"a..b.dds", true},
        {"..\\Wall_D.dds", false},  {"Texture\\..\\..\\x.dds", false}, {"Texture/../x.dds", false},
        {"..", false},              {"\\Skins\\x.dds", false},     {"/etc/passwd", false},
        {"C:\\Windows\\x.dds", false}, {":user:\\x.dds", false},
    };
    for (const auto& [name, safe] : cases)
    {
        CFastStringInt wide;
        wide.SetAscii(name, 0xFFFFFFFFu);
        EXPECT_EQ(CPlugModelShading::IsSafeFileName(wide.GetView()), safe) << name;
    }
}

} // namespace
