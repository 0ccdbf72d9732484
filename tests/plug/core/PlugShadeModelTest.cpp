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
#include "PlugShaderTestSupport.h"
#include "PlugSkel.h"
#include "PlugSolid2Model.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemFid.h"
#include "SystemFids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

CMwId Id(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// Fids of one file may be several objects in the tree: they compare by name.
std::string NameOf(const CSystemFid* fid)
{
    if (!fid)
        return "(none)";
    CFastStringInt wide;
    fid->GetFullName(wide, false, false);
    CFastString text;
    wide.GetUtf8(text);
    return text.GetText();
}

// Returns PlugTextureLayer_Count when no layer has the name. That value is one past the last layer
// and must not be passed on to Default.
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
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        // The roots have to be in place before File and LibraryFile below write to the user
        // folder.
        SetDiskRoots();
        // Image files are known by their extensions.
        PlugFile_InitExtensionTable();
        PlugFile_RegisterFileClass(".dds", PlugClassId_FileImg);
        // The default images come before the library files, because LibraryFile copies their fids
        // out of these slots into the materials it saves.
        for (u32 layer = 0; layer < PlugTextureLayer_Count; layer++)
            Shading.Slots[PlugShadingSlot_DefaultImages + layer] =
                File(std::string("Lib\\Default") + PlugTextureLayer_Names[layer] + ".dds");
        Shading.Slots[PlugShadingSlot_Static + 0] = LibraryFile("TDSN", {PlugTextureLayer_Diffuse,
                                                                        PlugTextureLayer_Specular,
                                                                        PlugTextureLayer_Normal});
        Shading.Slots[PlugShadingSlot_Vehicle + 0] =
            LibraryFile("Skin", {PlugTextureLayer_DiffuseOpacity, PlugTextureLayer_Damage, PlugTextureLayer_Dirt});
        Shading.Slots[PlugShadingSlot_Char + 0] =
            LibraryFile("TDSNEM", {PlugTextureLayer_Diffuse, PlugTextureLayer_Specular, PlugTextureLayer_Normal,
                                   PlugTextureLayer_Energy, PlugTextureLayer_TeamMask});
        // Comes last, since it builds the groups from the slots filled above. The tests shade with
        // these groups, so a failure here stops the set-up.
        ASSERT_EQ(CPlugModelShading::BuildLibMaterials(&Shading, Shading.Groups), 1u);
    }

    // A file on disk below ":user:\" and its fid.
    CSystemFid* File(const std::string& path)
    {
        // The disk path uses forward slashes and the fid path backslashes: "Lib\a.dds" is written
        // as "User/Lib/a.dds" and its fid is made from ":user:\Lib\a.dds".
        std::string native = "User/" + path;
        for (char& c : native)
            if (c == '\\')
                c = '/';
        // The content is no real image. The tests compare only which file a bitmap names, so
        // nothing here may depend on decoding one.
        WriteNative(native, "image");
        return Fid(":user:\\" + path);
    }
    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, TestWide(path).GetView()); }
    CSystemFids* Folder(const std::string& path)
    {
        // The folder is made on disk first, so that it exists even for a model without any texture
        // files.
        std::filesystem::create_directories(NativePath("User/" + path));
        return RootOf(SystemFidRoot_User)->GetFolderByPath(TestWide(path).GetView(), true);
    }

    // A library material file whose custom material shows the default image
    // of each layer.
    CSystemFid* LibraryFile(const char* name, std::initializer_list<u32> layers)
    {
        CSystemFid* fid = Fid(std::string(":user:\\Lib\\") + name + ".Material.Hvk");
        CPlugMaterial* material = new CPlugMaterial();
        // This reference keeps the material alive through saving and detaching; the Release at the
        // end gives it up.
        material->AddRef();
        CPlugMaterialCustom* custom = new CPlugMaterialCustom();
        // The order of the layers becomes the order of the bitmaps in the material, and the
        // expected lists of the cases below follow it.
        for (u32 layer : layers)
            custom->Bitmaps.Add(SPlugCustomBitmap{PlugLibIds.TextureLayers[layer],
                                                  Shading.Slots[PlugShadingSlot_DefaultImages + layer]});
        material->SetCustomMaterial(custom);
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, material, 0, false));
        // Without this the fid would keep the material just built. Detached, it has to be read
        // back from the saved file.
        Engine->DetachNodFromItsFid(material);
        material->Release();
        return fid;
    }

    // The fid each bitmap of the slot's material shows.
    std::vector<CSystemFid*> Bitmaps(const CPlugSolid2Model& model, u32 slot)
    {
        std::vector<CSystemFid*> fids;
        // A missing slot, a nod of another class or a material without a custom part all end in an
        // empty list, so the caller's size check fails instead of a null being followed.
        const CPlugMaterial* material = slot < model.Materials.Count ? MwNod_Cast<CPlugMaterial>(model.Materials.Items[slot]) : nullptr;
        const CPlugMaterialCustom* custom = material ? material->GetCustomMaterial() : nullptr;
        if (custom)
            for (const SPlugCustomBitmap& bitmap : custom->Bitmaps)
                fids.push_back(bitmap.Fid);
        return fids;
    }
    CSystemFid* Default(u32 layer) const { return Shading.Slots[PlugShadingSlot_DefaultImages + layer]; }

    void TearDown() override
    {
        // The file classes registered in SetUp are not part of the fixture object, so they have to
        // be cleared by hand.
        PlugFile_ClearFileClasses();
        SystemEngineFixture::TearDown();
    }

    CPlugModelShading Shading;
};

struct SNamedModelCase
{
    const char* What;
    u32 Kind;
    const char* Name;
    std::vector<std::string> Files; // below the model folder "M"
    std::vector<std::string> Expected; // per bitmap: a file below "M", or "" for the default
};

TEST_F(PlugShadeModelTest, NamedMaterialsTakeTheirTexturesFromTheFolderOfTheirKind)
{
    // The material name picks the library material and the stem of the files. "_TDSN_Wall" selects
    // TDSN, with diffuse, specular and normal, and looks for Wall_D, Wall_S and Wall_N. Kind 1
    // looks in the Texture sub-folder only, while kind 3 looks in the model's folder only, so
    // Texture\Car_Dmg.dds is passed over. The energy material of kind 4 has no stem: its files are
    // named after the layers alone.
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
        // Each case gets a folder of its own, M0, M1 and so on. In a shared one, Wall_S.dds of the
        // first case would be found by the second, which expects the default there.
        const std::string folder = "M" + std::to_string(n++);
        CSystemFids* modelFolder = Folder(folder);
        // The files must exist before the shading below, which chooses between a file and the
        // default by what it finds.
        for (const std::string& file : c.Files)
            File(folder + "\\" + file);
        CPlugSolid2Model model;
        model.Kind = c.Kind;
        model.MaterialIds.Add(Id(c.Name));
        CPlugModelShading::ShadeModelTree(&Shading, nullptr, 0, modelFolder, &model);
        ASSERT_EQ(model.Materials.Count, 1u);
        const std::vector<CSystemFid*> shown = Bitmaps(model, 0);
        // A layer without a file keeps its place with the default image, so the number of bitmaps
        // is that of the library material, not of the files found.
        ASSERT_EQ(shown.size(), c.Expected.size());
        const CPlugMaterial* material = MwNod_Cast<CPlugMaterial>(model.Materials.Items[0]);
        // Needs no null check: every case expects at least one bitmap, and Bitmaps returns some
        // only when the custom material exists.
        const CPlugMaterialCustom* custom = material->GetCustomMaterial();
        for (u32 i = 0; i < shown.size(); i++)
        {
            SCOPED_TRACE(i);
            // The default is looked up by the bitmap's own layer name, not by its position. For
            // the vehicle, index 1 is the damage layer and index 2 the dirt layer, each with its
            // own default image.
            CSystemFid* expected = c.Expected[i].empty()
                                       ? Default(LayerOf(custom->Bitmaps.Items[i].Name))
                                       : Fid(":user:\\" + folder + "\\" + c.Expected[i]);
            EXPECT_EQ(NameOf(shown[i]), NameOf(expected));
        }
    }
}

} // namespace
