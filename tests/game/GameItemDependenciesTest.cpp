// A saved item lists, in the header of its file, the folders of the files its
// visual and physics models use: the reader finds them before the body.
#include "GameItemModel.h"

#include "../system/SystemEngineFixture.h"
#include "GameObjectPhyModel.h"
#include "GameObjectVisModel.h"
#include "GameTestEnvironment.h"
#include "MwNodRef.h"
#include "PlugFileText.h"
#include "PlugMaterial.h"
#include "PlugSolid2Model.h"
#include "PlugSound.h"
#include "PlugSurface.h"
#include "SystemFid.h"
#include "SystemFids.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameEngineEnvironment());

std::string Narrow(const CFastStringInt& text)
{
    std::string out;
    for (u32 i = 0; i < text.GetLength(); i++)
        out.push_back(char(text.GetText()[i]));
    return out;
}

class GameItemDependenciesTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        Engine->SetGameDataFolder(RootOf(SystemFidRoot_User));
    }
    void TearDown() override
    {
        for (CMwNod* nod : Saved)
        {
            Engine->DetachNodFromItsFid(nod);
            nod->Release();
        }
        SystemEngineFixture::TearDown();
    }

    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, TestWide(path).GetView()); }

    // nod saved at path and kept on its fid, as a command's outputs are.
    CMwNod* SaveHeld(const std::string& path, CMwNod* nod)
    {
        nod->AddRef();
        Saved.push_back(nod);
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(path), nod, 0, false)) << path;
        return nod;
    }

    // The folder paths of the saved file's dependency list, in order.
    std::vector<std::string> ListedFolders(CSystemFid* fid)
    {
        std::vector<std::string> folders;
        CClassicArchive* chunk = fid->GetHeaderChunk(0x01001000, false);
        if (!chunk)
            return folders;
        u32 count = 0;
        EXPECT_TRUE(chunk->ReadNat32(&count));
        for (u32 i = 0; i < count && i < 16; i++)
        {
            CFastStringInt path;
            EXPECT_TRUE(chunk->ReadStringInt(&path));
            folders.push_back(Narrow(path));
        }
        CSystemFid::ReleaseHeaderChunk(chunk);
        return folders;
    }

    std::vector<CMwNod*> Saved;
};

TEST_F(GameItemDependenciesTest, ASavedItemListsTheFoldersOfItsMeshAndShapes)
{
    CMwNod* mesh = SaveHeld(":user:\\Props\\Meshes\\Crate.Mesh.hvk", new CPlugSolid2Model());
    CMwNod* move = SaveHeld(":user:\\Props\\Shapes\\Crate.Shape.hvk", new CPlugSurface());
    CMwNod* hit = SaveHeld(":user:\\Props\\Shapes\\CrateHit.Shape.hvk", new CPlugSurface());

    CMwNodRef itemRef(new CGameItemModel());
    CGameItemModel* item = static_cast<CGameItemModel*>(itemRef.Nod);
    item->ItemType = GameItemType_Ornament;
    CMwNodRef visRef(new CGameObjectVisModel());
    CMwNodRef phyRef(new CGameObjectPhyModel());
    CGameObjectVisModel* vis = static_cast<CGameObjectVisModel*>(visRef.Nod);
    CGameObjectPhyModel* phy = static_cast<CGameObjectPhyModel*>(phyRef.Nod);
    vis->Mesh.SetNod(mesh);
    phy->MoveShape.SetNod(move);
    phy->HitShape.SetNod(hit);
    MwNod_SetRef(item->VisModel, vis);
    MwNod_SetRef(item->PhyModel, phy);

    CSystemFid* file = Fid(":user:\\Props\\Crate.Item.hvk");
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(file, item, 0, false));
    // One line per folder, each once: the physics model's shapes come first.
    const std::vector<std::string> expected = {"Props\\Shapes\\", "Props\\Meshes\\"};
    EXPECT_EQ(ListedFolders(file), expected);

    // The same item without parts lists nothing: the list is the parts' own.
    MwNod_SetRef(item->VisModel, nullptr);
    MwNod_SetRef(item->PhyModel, nullptr);
    CSystemFid* bare = Fid(":user:\\Props\\Bare.Item.hvk");
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(bare, item, 0, false));
    EXPECT_TRUE(ListedFolders(bare).empty());
    Engine->DetachNodFromItsFid(item);
}

// A sound is listed by the file it plays, and only when its reference names
// one; a shaded mesh by the files its geometries draw from.
TEST_F(GameItemDependenciesTest, AVisualModelListsTheSoundFilesAndTheShadedMeshsFiles)
{
    CMwNodRef visRef(new CGameObjectVisModel());
    CGameObjectVisModel* vis = static_cast<CGameObjectVisModel*>(visRef.Nod);
    std::vector<CMwNodRef> held;
    auto onFile = [&](CMwNod* nod, const std::string& path) {
        held.emplace_back(nod);
        nod->Fid = Fid(path);
        return nod;
    };
    struct SCase
    {
        const char* Ref;
        bool WithFile;
    };
    const SCase sounds[] = {{"Spawn.Sound.hvk", true}, {"NONE", true}, {"", true}, {"Grab.Sound.hvk", false}};
    for (u32 i = 0; i < 4; i++)
    {
        const std::string name = ":user:\\S" + std::to_string(i);
        CPlugSound* sound = static_cast<CPlugSound*>(onFile(new CPlugSound(), name + ".Sound.hvk"));
        if (sounds[i].WithFile)
            sound->SetPlugFile(onFile(new CPlugFileText(), name + ".wav"));
        vis->SoundRefs[i] = TestWide(sounds[i].Ref);
        MwNod_SetRef(vis->Sounds[i], sound);
    }
    CMwNodRef shadedRef(new CPlugSolid2Model());
    CPlugSolid2Model* shaded = static_cast<CPlugSolid2Model*>(shadedRef.Nod);
    onFile(shaded, ":user:\\Shaded.Mesh.hvk");
    CMwNod* material = onFile(new CPlugMaterial(), ":user:\\Wood.Material.hvk");
    material->AddRef();
    shaded->Materials.Add(material);
    CPlugSolid2Model_ShadedGeom geom;
    geom.MaterialIndex = 0;
    shaded->ShadedGeoms.Add(geom);
    shaded->ShadedGeoms.Add(geom); // the same material twice is listed once
    MwNod_SetRef(vis->MeshShaded, shaded);

    CFastBuffer<CSystemFid*> fids;
    vis->CollectDependencies(fids);
    std::vector<std::string> names;
    for (CSystemFid* fid : fids)
    {
        CFastStringInt name;
        EXPECT_TRUE(fid->GetRelativeName(name, RootOf(SystemFidRoot_User)));
        names.push_back(Narrow(name));
    }
    const std::vector<std::string> expected = {"Wood.Material.hvk", "S0.wav"};
    EXPECT_EQ(names, expected);
    for (CMwNodRef& nod : held)
        nod.Nod->Fid = nullptr;
}

} // namespace
