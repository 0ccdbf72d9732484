// Solids whose model lives in a file of its own, and the load of a solid.
#include "../../system/SystemEngineFixture.h"
#include "ChunkStreamTestSupport.h"
#include "MwNodRef.h"
#include "PlugBitmap.h"
#include "PlugBitmapAddress.h"
#include "PlugBitmapAtlas.h"
#include "PlugEngine.h"
#include "PlugResource.h"
#include "PlugShaderApply.h"
#include "PlugSolid.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugVisualQuads.h"
#include "PlugVisualSprite.h"
#include "RefArchiveTestSupport.h"
#include "PlugShared.h"
#include "SystemArchiveNod.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

class PlugSolidFileTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
        SetDiskRoots();
    }

    // A model solid of a root and two children saved at path; the fid keeps
    // no nod afterwards.
    CSystemFid* SavedModel(const std::string& path)
    {
        CMwNodRef model(new CPlugSolid());
        CPlugTree* root = new CPlugTree();
        root->AddNewChild(nullptr, nullptr);
        root->AddNewChild(nullptr, nullptr);
        static_cast<CPlugSolid*>(model.Get())->SetTree(root, true);
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(path).GetView());
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, model.Get(), 0, false));
        Engine->DetachNodFromItsFid(model.Get());
        return fid;
    }

    CMwNodRef Load(CSystemFid* fid)
    {
        CMwNod* nod = nullptr;
        CSystemArchiveNod archive;
        archive.LoadMode = 7;
        archive.Fid = fid;
        EXPECT_TRUE(archive.LoadFromFidIfNeeded(&nod));
        return CMwNodRef(nod);
    }
};

Bytes ModelByFileChunk(u32 useModel)
{
    Bytes b;
    Word(b, 0x09005011);
    Word(b, useModel);
    Word(b, 1); // has a model
    Word(b, 1); // by file
    Word(b, 0); // the file reference
    return b;
}

TEST_F(PlugSolidFileTest, AModelByFileIsLoadedFromItsFileAndWrittenAsIt)
{
    CSystemFid* modelFile = SavedModel(":user:\\Wheel.Solid.hvk");
    for (const u32 useModel : {1u, 0u})
    {
        CPlugSolid solid;
        CTestRefArchive reading(false, CatBytes({ModelByFileChunk(useModel), ChunkStreamEnd}));
        reading.Fids = {modelFile};
        ASSERT_EQ(solid.Archive(&reading), 0u) << useModel;
        ASSERT_NE(solid.Model, nullptr);
        EXPECT_EQ(solid.Model->Fid, modelFile);
        EXPECT_EQ(solid.IsUsingModel(), bool(useModel));
        // The tree is the model's clone either way.
        ASSERT_NE(solid.Tree, nullptr);
        EXPECT_NE(solid.Tree, solid.Model->Tree);
        EXPECT_EQ(solid.Tree->Childs.Count, 2u);

        // Written back as the same file reference; the tree is not written.
        CTestRefArchive writing(true);
        writing.Fids = {modelFile};
        solid.ArchiveChunk(&writing, 0x09005011);
        Bytes expected = ModelByFileChunk(useModel);
        expected.erase(expected.begin(), expected.begin() + 4);
        EXPECT_EQ(writing.Content(), expected);
    }

    // A file that holds no solid leaves the solid without a model.
    CSystemFid* missing = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Missing.Solid.hvk").GetView());
    CPlugSolid orphan;
    CTestRefArchive reading(false, CatBytes({ModelByFileChunk(1), ChunkStreamEnd}));
    reading.Fids = {missing};
    orphan.Archive(&reading);
    EXPECT_EQ(orphan.Model, nullptr);
}

TEST_F(PlugSolidFileTest, ASolidSavedWithItsModelFileLoadsBackWithTheModel)
{
    CSystemFid* modelFile = SavedModel(":user:\\Body.Solid.hvk");
    CMwNodRef model = Load(modelFile);
    ASSERT_NE(model.Get(), nullptr);
    CMwNodRef outer(new CPlugSolid());
    auto* solid = static_cast<CPlugSolid*>(outer.Get());
    ASSERT_TRUE(solid->SetModel(static_cast<CPlugSolid*>(model.Get())));
    CSystemFid* outerFile = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Car.Solid.hvk").GetView());
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(outerFile, solid, 0, false));
    Engine->DetachNodFromItsFid(solid);

    CMwNodRef loaded = Load(outerFile);
    auto* back = MwNod_Cast<CPlugSolid>(loaded.Get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Model, model.Get()); // the model already loaded from its file
    EXPECT_EQ(back->SourceFid, outerFile);
    ASSERT_NE(back->Tree, nullptr);
    EXPECT_EQ(back->Tree->Childs.Count, 2u);

    // The model's file is a dependency; the keys its file was loaded under
    // (none: every key, as looked at) are the solid's too.
    CFastBuffer<SFileDependency> dependencies;
    CSystemParametrization recorded(1);
    back->ApplyParametrization(nullptr, &recorded, &dependencies);
    ASSERT_EQ(dependencies.Count, 1u);
    EXPECT_EQ(dependencies[0].Fid, modelFile);
    CSystemParamSwitch night(CPlug_IdIsNight.Value, 0);
    EXPECT_TRUE(recorded.FindEntry(night));
}

TEST_F(PlugSolidFileTest, ModelFilesThatNameEachOtherEndTheLoad)
{
    // Car names Body by file and Body names Car: written one after the other,
    // read back as a loop.
    CSystemFid* carFile = SavedModel(":user:\\Car.Solid.hvk");
    CMwNodRef car = Load(carFile);
    CMwNodRef body(new CPlugSolid());
    ASSERT_TRUE(static_cast<CPlugSolid*>(body.Get())->SetModel(static_cast<CPlugSolid*>(car.Get())));
    CSystemFid* bodyFile = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Body.Solid.hvk").GetView());
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(bodyFile, body.Get(), 0, false));
    CMwNodRef loop(new CPlugSolid());
    ASSERT_TRUE(static_cast<CPlugSolid*>(loop.Get())->SetModel(static_cast<CPlugSolid*>(body.Get())));
    Engine->DetachNodFromItsFid(car.Get());
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(carFile, loop.Get(), 0, false));
    Engine->DetachNodFromItsFid(loop.Get());
    Engine->DetachNodFromItsFid(body.Get());

    CMwNod* nod = nullptr;
    CSystemArchiveNod archive;
    archive.LoadMode = 7;
    archive.Fid = carFile;
    archive.LoadFromFidIfNeeded(&nod);
    CMwNodRef loaded(nod);
    // The load ends (here it fails), and whatever it read holds no loop of models.
    u32 steps = 0;
    for (const CPlugSolid* m = MwNod_Cast<CPlugSolid>(nod); m && steps < 8; m = m->Model)
        steps++;
    EXPECT_LT(steps, 8u);
}

TEST_F(PlugSolidFileTest, ASolidThatStopsFollowingItsModelOwnsWhatItsTreeDraws)
{
    CMwNodRef modelRef(new CPlugSolid());
    auto* model = static_cast<CPlugSolid*>(modelRef.Get());
    model->SetDefaultContent();
    ASSERT_NE(model->Tree, nullptr);
    auto* cube = MwNod_Cast<CPlugVisualQuads>(model->Tree->Visual);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetVertexCount(), 24u);
    EXPECT_TRUE(cube->UsesVertexColor());

    CPlugSolid solid;
    ASSERT_TRUE(solid.SetModel(model));
    ASSERT_NE(solid.Tree, nullptr);
    EXPECT_EQ(solid.Tree->Visual, cube); // a clone drawing the model's visual
    solid.SetUseModel(false);
    ASSERT_NE(solid.Tree->Visual, nullptr);
    EXPECT_NE(solid.Tree->Visual, cube);
    EXPECT_EQ(solid.Tree->Visual->GetVertexCount(), 24u);
    EXPECT_EQ(model->Tree->Visual, cube);
}

TEST_F(PlugSolidFileTest, TheDefaultCubeIsDrawnWithTheBuiltInShaderOrAnApplyShaderOfVertexColours)
{
    // No resources (the importer never loads them): a new apply shader whose
    // colour channels come from the vertices.
    ASSERT_EQ(PlugResource_Current, nullptr);
    CPlugSolid plain;
    plain.SetDefaultContent();
    ASSERT_NE(plain.Tree, nullptr);
    auto* made = MwNod_Cast<CPlugShaderApply>(plain.Tree->Shader);
    ASSERT_NE(made, nullptr);
    constexpr u32 channelsFromVertices = 0xFu; // A and B on, both from the vertices
    EXPECT_EQ(made->RenderState.StateBits & 0xFFFu, channelsFromVertices);
    EXPECT_EQ(made->RefCount, 1u); // the node's only

    // With resources that hold a built-in shader, the cube shares it.
    CMwNodRef resources(new CPlugResource());
    CMwNodRef builtIn(new CPlugShaderApply());
    static_cast<CPlugResource*>(resources.Get())->PlainApplyShader.Set(builtIn.Get());
    PlugResource_Current = resources.Get();
    CPlugSolid solid;
    solid.SetDefaultContent();
    PlugResource_Current = nullptr;
    ASSERT_NE(solid.Tree, nullptr);
    EXPECT_EQ(solid.Tree->Shader, builtIn.Get());
}

TEST_F(PlugSolidFileTest, ALoadedSolidsSpritesTakeTheAtlasItsDiffuseLayersBitmapStores)
{
    CMwNodRef atlasRef(new CPlugBitmapAtlas());
    auto* atlas = static_cast<CPlugBitmapAtlas*>(atlasRef.Get());
    CMwId leaf;
    leaf.SetFromName("Leaf");
    atlas->AddEntry({0.f, 0.f, 0.5f, 0.5f}, CMwId());
    atlas->AddEntry({0.5f, 0.f, 1.f, 0.5f}, CMwId());
    atlas->AddEntry({0.f, 0.5f, 1.f, 1.f}, leaf);
    CMwNodRef bitmap(new CPlugBitmap());
    static_cast<CPlugBitmap*>(bitmap.Get())->Atlas.Set(atlas);
    CMwNodRef shader(new CPlugShaderApply());
    CMwId diffuse;
    diffuse.SetFromName("Diffuse");
    static_cast<CPlugShaderApply*>(shader.Get())->AddBitmapLayer(bitmap.Get(), 0)->SetName(diffuse);

    CMwNodRef solidRef(new CPlugSolid());
    CPlugTree* root = new CPlugTree();
    CPlugTree* node = root->AddNewChild(nullptr, nullptr);
    node->SetVisual(new CPlugVisualSprite(), nullptr, nullptr, false);
    MwNod_SetRef(node->Shader, shader.Get());
    static_cast<CPlugSolid*>(solidRef.Get())->SetTree(root, true);
    CSystemFid* file = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Leaves.Solid.hvk").GetView());
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(file, solidRef.Get(), 0, false));
    Engine->DetachNodFromItsFid(solidRef.Get());

    CMwNodRef loaded = Load(file);
    auto* back = MwNod_Cast<CPlugSolid>(loaded.Get());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->Tree, nullptr);
    ASSERT_EQ(back->Tree->Childs.Count, 1u);
    auto* sprite = MwNod_Cast<CPlugVisualSprite>(back->Tree->Childs[0]->Visual);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->BitmapAtlas, nullptr);
    EXPECT_NE(sprite->BitmapAtlas, atlas); // the one read from the file
    ASSERT_EQ(sprite->AtlasRects.Count, 3u);
    EXPECT_EQ(sprite->AtlasRects[2].V0, 0.5f);
    EXPECT_EQ(CPlugBitmapAtlas::FindIndex(static_cast<CPlugBitmapAtlas*>(sprite->BitmapAtlas), &leaf), 2u);
}

} // namespace
