// Model trees converted into solids: the working copy's steps (surface merge,
// quantisation, grid split), the surfaces of the export, the sprite export,
// and a converted solid saved and loaded back.
#include "ModelTreeExport.h"

#include "../../system/SystemEngineFixture.h"
#include "CrystalConvertParams.h"
#include "GmSurfCompound.h"
#include "HeldNodsTestSupport.h"
#include "IClassicLog.h"
#include "MeshBuilder.h"
#include "ModelTestSupport.h"
#include "MwNodRef.h"
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugEngine.h"
#include "PlugLight.h"
#include "PlugMaterial.h"
#include "PlugMaterialCustom.h"
#include "PlugModel.h"
#include "PlugModelExport.h"
#include "PlugModelLodMesh.h"
#include "PlugModelTree.h"
#include "PlugSolid.h"
#include "PlugSurface.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugTreeLight.h"
#include "PlugTreeVisualMip.h"
#include "PlugSpriteParam.h"
#include "PlugVisualSprite.h"
#include "StringLogTestSupport.h"
#include "SystemArchiveNod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

void ConsoleToLines(void* context, u32, const char*, const char* text)
{
    static_cast<std::vector<std::string>*>(context)->push_back(text);
}

GmIso4 At(f32 x, f32 y, f32 z)
{
    GmIso4 iso = IdentityIso();
    iso.trans = {x, y, z};
    return iso;
}

class ModelTreeSolidTest : public SystemEngineFixture, protected CTestHeldNods
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
        SetDiskRoots();
        PlugModelExport_SetConsoleHook(ConsoleToLines, &Console);
        Model.Set(new CPlugModel());
        Root = Own(new CPlugModelTree());
        Root->Id = MeshId("Car");
        static_cast<CPlugModel*>(Model.Get())->SetModelTree(Root);
    }
    void TearDown() override
    {
        PlugModelExport_SetConsoleHook(nullptr, nullptr);
        Model.Set(nullptr);
        Held.Clear();
        SystemEngineFixture::TearDown();
    }

    CPlugModel* TheModel() { return static_cast<CPlugModel*>(Model.Get()); }

    // A w x 1 grid drawn (and collided with) with a plain material.
    CPlugModelMesh* Grid(u32 w = 1)
    {
        CPlugModelMesh* mesh = Own(BuildGrid(w, 1));
        mesh->SetMaterialCount(1);
        mesh->SetMaterial(0, Own(new CPlugMaterial()));
        return mesh;
    }

    CPlugModelLodMesh* Levels(u32 count)
    {
        CPlugModelLodMesh* lod = Own(new CPlugModelLodMesh());
        lod->SetLevelCount(count);
        for (u32 l = 0; l < count; l++)
        {
            lod->SetLevelMeshCount(l, 1);
            lod->SetLevelMesh(l, 0, Grid(count - l));
            lod->SetLevelDistance(l, f32(10 * (l + 1)));
        }
        return lod;
    }

    void AddSurface(CPlugModelTree* node, CPlugModelMesh* mesh, const GmIso4& location)
    {
        const u32 i = node->AddSurface();
        node->SetSurface(i, mesh);
        node->SetSurfaceLoc(i, location);
    }

    CPlugSolid* Convert() { return Own(ModelTree_ConvertToSolid(TheModel(), &Params, &Log)); }

    CMwNodRef SaveAndLoad(CMwNod* nod, const char* path)
    {
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(path).GetView());
        EXPECT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, nod, 0, false));
        Engine->DetachNodFromItsFid(nod);
        CMwNod* loaded = nullptr;
        CSystemArchiveNod archive;
        archive.LoadMode = 7;
        archive.Fid = fid;
        EXPECT_TRUE(archive.LoadFromFidIfNeeded(&loaded));
        return CMwNodRef(loaded);
    }

    CMwNodRef Model;
    CPlugModelTree* Root = nullptr;
    CrystalConvertParams Params;
    CStringLog Log;
    std::vector<std::string> Console;
};

u32 CompoundChildren(const CPlugSolid* solid)
{
    const auto* surface = static_cast<const CPlugSurface*>(solid->Surface);
    if (!surface || !surface->GetGeom() || surface->GetGeom()->Type != GmSurfType_Compound)
        return 0;
    return static_cast<const GmSurfCompound*>(surface->GetGeom())->Children.Count;
}

TEST_F(ModelTreeSolidTest, ConvertedModelSavesAndLoadsBackAsASolid)
{
    // A body with three levels, a model placed on the root, a light, a
    // generator of no supported class, and three surfaces that merge.
    CPlugModelTree* body = Own(new CPlugModelTree());
    body->Id = MeshId("Body");
    body->SetLodMesh(body->AddLodMesh(), Levels(3));
    Root->AddChild(body);
    CPlugModel* wheel = Own(new CPlugModel());
    CPlugModelTree* wheelTree = Own(new CPlugModelTree());
    wheelTree->SetLodMesh(wheelTree->AddLodMesh(), Levels(1));
    wheel->SetModelTree(wheelTree);
    for (CMwNod* generator : {static_cast<CMwNod*>(wheel), static_cast<CMwNod*>(Own(new CPlugLight())),
                              static_cast<CMwNod*>(Own(new CPlugMaterial()))})
    {
        const u32 i = Root->AddChildGen();
        Root->SetChildGen(i, generator);
        Root->SetChildGenId(i, MeshId(("Gen" + std::to_string(i)).c_str()));
        Root->SetChildGenLoc(i, At(0.f, 0.f, 3.f));
    }
    for (f32 x : {0.f, 5.f, 10.f})
        AddSurface(Root, Grid(), At(x, 0.f, 0.f));

    CPlugSolid* solid = Convert();
    CPlugTree* tree = solid->Tree;
    ASSERT_NE(tree, nullptr);
    // The body, the light, then the placed model's part: its copy was
    // flattened into the root. The unsupported generator was only warned of.
    ASSERT_EQ(tree->Childs.Count, 3u);
    ASSERT_EQ(tree->Childs[0]->Childs.Count, 1u);
    ASSERT_TRUE(tree->Childs[0]->Childs[0]->IsA(PlugClassId_TreeVisualMip));
    EXPECT_TRUE(tree->Childs[1]->IsA(PlugClassId_TreeLight));
    ASSERT_NE(tree->Childs[2]->Visual, nullptr);
    EXPECT_NEAR(tree->Childs[2]->Visual->GetBoundingBox().Center.z, 3.f, 1e-6f);
    ASSERT_EQ(Console.size(), 1u);
    EXPECT_NE(Console[0].find("gen of unsupported classid ( " + std::to_string(PlugClassId_Material) + ")"),
              std::string::npos);
    // The three surfaces merged into one at the identity: the root takes it.
    ASSERT_NE(tree->Surface, nullptr);
    EXPECT_TRUE(tree->Flags & PlugTreeFlag_IsCollidable);
    // The model's own surfaces stay as they were.
    EXPECT_EQ(Root->Surfaces.Count, 3u);

    CMwNodRef loaded = SaveAndLoad(solid, ":user:\\Car.Solid.hvk");
    auto* back = MwNod_Cast<CPlugSolid>(loaded.Get());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->Tree, nullptr);
    ASSERT_EQ(back->Tree->Childs.Count, 3u);
    ASSERT_EQ(back->Tree->Childs[0]->Childs.Count, 1u);
    auto* mip = MwNod_Cast<CPlugTreeVisualMip>(back->Tree->Childs[0]->Childs[0]);
    ASSERT_NE(mip, nullptr);
    EXPECT_EQ(mip->LevelsTree.Count, 3u);
    EXPECT_TRUE(back->Tree->Childs[1]->IsA(PlugClassId_TreeLight));
    EXPECT_EQ(back->StoredWord, 1u);
    // Loading builds the compound surface of the collidable tree.
    EXPECT_EQ(CompoundChildren(back), 1u);
}

TEST_F(ModelTreeSolidTest, SurfacesMergeOrGoOntoNodesOfTheirOwn)
{
    for (f32 x : {0.f, 5.f, 10.f})
        AddSurface(Root, Grid(), At(x, 0.f, 0.f));
    Params.IsMergeSurfaces = 0;
    CPlugSolid* apart = Convert();
    // The first (at the identity) on the root, the others on children at their places.
    ASSERT_NE(apart->Tree->Surface, nullptr);
    ASSERT_EQ(apart->Tree->Childs.Count, 2u);
    EXPECT_EQ(apart->Tree->Childs[1]->Location.trans.x, 10.f);
    EXPECT_NE(apart->Tree->Childs[1]->Surface, nullptr);
    EXPECT_TRUE(apart->Tree->Childs[1]->Flags & PlugTreeFlag_IsCollidable);

    Params.IsMergeSurfaces = 1;
    CPlugSolid* merged = Convert();
    EXPECT_NE(merged->Tree->Surface, nullptr);
    EXPECT_EQ(merged->Tree->Childs.Count, 0u);

    // Surfaces that merge into nothing stay as they are, with one log line.
    Root->SetSurfaceCount(0);
    AddSurface(Root, Own(new CPlugModelMesh()), IdentityIso());
    AddSurface(Root, Own(new CPlugModelMesh()), IdentityIso());
    CPlugSolid* empty = Convert();
    EXPECT_EQ(empty->Tree->Surface, nullptr);
    EXPECT_EQ(Log.Text, "surfaces of Car not merged\r\n");

    // A bare node with one surface carries it itself, at the surface's place.
    CPlugModelTree* bare = Own(new CPlugModelTree());
    bare->Location = At(0.f, 2.f, 0.f);
    AddSurface(bare, Grid(), At(3.f, 0.f, 0.f));
    CPlugTree* node = ModelTree_ExportToPlugTree(bare, &Params, &Log);
    Own(node);
    EXPECT_NE(node->Surface, nullptr);
    EXPECT_EQ(node->Childs.Count, 0u);
    EXPECT_EQ(node->Location.trans.x, 3.f);
    EXPECT_EQ(node->Location.trans.y, 2.f);
}

TEST_F(ModelTreeSolidTest, QuantisationWorksOnCopiesAndGridSplitsCutLodMeshes)
{
    // A grid moved by 0.3 along x: with a step of 0.5 its exported corners
    // fall onto the half-units; the model's mesh keeps its positions.
    CPlugModelLodMesh* lod = Levels(1);
    auto* mesh = static_cast<CPlugModelMesh*>(lod->Levels[0].Meshes[0]);
    Root->SetLodMesh(Root->AddLodMesh(), lod);
    Root->SetLodMeshLoc(0, At(0.3f, 0.f, 0.f));
    TheModel()->VertexPositionsQuantize = 0.5f;
    CPlugSolid* solid = Convert();
    ASSERT_NE(solid->Tree->Visual, nullptr);
    const GmBox& box = solid->Tree->Visual->GetBoundingBox();
    EXPECT_NEAR(box.GetMin().x, 0.5f, 1e-6f);
    EXPECT_NEAR(box.GetMax().x, 1.5f, 1e-6f);
    EXPECT_EQ(mesh->Positions[1].x, 1.f);
    EXPECT_EQ(lod->Levels[0].Meshes[0], mesh);

    // A two-cell grid split into cells one unit wide gives two visual nodes.
    TheModel()->VertexPositionsQuantize = 0.f;
    Root->SetLodMeshCount(0);
    CPlugModelLodMesh* wide = Own(new CPlugModelLodMesh());
    wide->SetLevelCount(1);
    wide->SetLevelMeshCount(0, 1);
    wide->SetLevelMesh(0, 0, Grid(2));
    wide->OptimSplitGridCellSize = {1.f, 100.f, 100.f};
    Root->SetLodMesh(Root->AddLodMesh(), wide);
    CPlugSolid* split = Convert();
    // The first cell's part on the root itself, the second on a child.
    EXPECT_NE(split->Tree->Visual, nullptr);
    EXPECT_EQ(split->Tree->Childs.Count, 1u);
    wide->OptimSplitGridCellSize = {0.f, 0.f, 0.f};
    CPlugSolid* whole = Convert();
    EXPECT_EQ(whole->Tree->Childs.Count, 0u); // one part, on the root itself
    EXPECT_NE(whole->Tree->Visual, nullptr);
}

TEST_F(ModelTreeSolidTest, AModelPlacedInsideItselfIsPassedOver)
{
    Root->SetLodMesh(Root->AddLodMesh(), Levels(1));
    Root->SetChildGen(Root->AddChildGen(), TheModel());
    CPlugSolid* solid = Convert();
    ASSERT_NE(solid->Tree, nullptr);
    EXPECT_EQ(solid->Tree->Childs.Count, 0u);
    EXPECT_NE(solid->Tree->Visual, nullptr); // the rest of the model is kept
    EXPECT_NE(Log.Text.find("nested too deep"), std::string::npos) << Log.Text;
    EXPECT_EQ(Console, std::vector<std::string>{" while exporting tree(Car), gen of unsupported classid ( " +
                                                std::to_string(PlugClassId_Model) + ")\r\n"});
    Root->SetChildGen(0, nullptr); // the model holds itself: let it go
}

// A sprite mesh of three sprites; sub-identifiers "Leaf", "Bud", "Stone".
CPlugModelMesh* SpriteMesh(CPlugMaterial* material)
{
    CPlugModelMesh* mesh = new CPlugModelMesh();
    mesh->SetVertexCount(3);
    for (u32 i = 0; i < 3; i++)
        mesh->SetPosition(i, {f32(i), 0.f, 0.f});
    mesh->SpriteFormat.Flags |= PlugMeshSprite_IsTextureSubId | PlugMeshSprite_IsDiameter;
    mesh->SpriteFormat.CountA = 2;
    mesh->SpriteFormat.CountB = 3;
    mesh->SetSpriteCount(3);
    const char* names[] = {"Leaf", "Bud", "Stone"};
    for (u32 i = 0; i < 3; i++)
    {
        mesh->SpriteVertices[i] = i;
        mesh->SpriteDiameters[i] = 2.f;
        mesh->SpriteTextureSubIds[i] = MeshId(names[i]);
    }
    mesh->SetMaterialCount(1);
    mesh->SetMaterial(0, material);
    return mesh;
}

// The texture value a sprite vertex carries (the atlas index).
u32 TextureValue(const CPlugVisualSprite* sprite, u32 i)
{
    u32 bits = 0;
    std::memcpy(&bits, &sprite->Vertices[i].Normal.y, 4);
    return bits;
}

TEST_F(ModelTreeSolidTest, SpritesTakeTheirRectanglesFromTheMaterialsAtlas)
{
    // The material's texture is a bitmap whose atlas names Leaf and Bud.
    CMwNodRef bitmapRef(new CPlugBitmap());
    auto* bitmap = static_cast<CPlugBitmap*>(bitmapRef.Get());
    CMwNodRef atlasRef(new CPlugBitmapAtlas());
    auto* atlas = static_cast<CPlugBitmapAtlas*>(atlasRef.Get());
    atlas->AddEntry({0.f, 0.f, 0.5f, 1.f}, MeshId("Leaf"));
    atlas->AddEntry({0.5f, 0.f, 1.f, 1.f}, MeshId("Bud"));
    bitmap->Atlas.Set(atlas);
    CSystemFid* texture = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Leaves.Texture.Hvk").GetView());
    texture->LinkNod(bitmap);
    CPlugMaterial* material = Own(new CPlugMaterial());
    CMwNodRef custom(new CPlugMaterialCustom());
    ASSERT_TRUE(material->SetCustomMaterial(static_cast<CPlugMaterialCustom*>(custom.Get())));
    static_cast<CPlugMaterialCustom*>(custom.Get())->Bitmaps.Add(SPlugCustomBitmap{MeshId("Diffuse"), texture});

    CPlugModelMesh* mesh = Own(SpriteMesh(material));
    CMwNodRef visual(CPlugModelExport::MeshExportToVisual_NewPath(mesh, &Params, &Log));
    visual.Get()->Release();
    auto* sprite = MwNod_Cast<CPlugVisualSprite>(visual.Get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->BitmapAtlas, atlas);
    ASSERT_EQ(sprite->AtlasRects.Count, 2u);
    EXPECT_EQ(sprite->AtlasRects[1].U0, 0.5f);
    ASSERT_EQ(sprite->GetVertexCount(), 3u);
    EXPECT_EQ(TextureValue(sprite, 0), 0u);
    EXPECT_EQ(TextureValue(sprite, 1), 1u);
    EXPECT_EQ(TextureValue(sprite, 2), PlugBitmapAtlas_NotFound);
    EXPECT_EQ(sprite->Vertices[2].Position.x, 2.f);
    EXPECT_EQ(sprite->Vertices[2].Normal.x, 2.f); // the diameter
    ASSERT_EQ(Console.size(), 1u);
    EXPECT_EQ(Console[0].rfind("Can't find texture sub. name \"Stone\" in atlas of texture \"", 0), 0u) << Console[0];
    EXPECT_NE(Console[0].find("Leaves.Texture.Hvk\""), std::string::npos) << Console[0];
    Engine->DetachNodFromItsFid(bitmap);

    // Without an atlas: the mesh's grid of 2 x 3 rectangles, and one line.
    Console.clear();
    CPlugModelMesh* plain = Own(SpriteMesh(Own(new CPlugMaterial())));
    CMwNodRef gridVisual(CPlugModelExport::MeshExportToVisual_NewPath(plain, &Params, &Log));
    gridVisual.Get()->Release();
    auto* grid = MwNod_Cast<CPlugVisualSprite>(gridVisual.Get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->BitmapAtlas, nullptr);
    EXPECT_EQ(grid->AtlasRects.Count, 6u);
    EXPECT_EQ(Console, std::vector<std::string>{"Can't find texture atlas in given Material.Hvk"});
}

TEST_F(ModelTreeSolidTest, SpritesTakeTheAtlasAndParametersOfATextureFile)
{
    // A texture file whose bitmap carries an atlas naming Leaf and sprite
    // parameters of its own; nothing of it stays loaded.
    CMwNodRef bitmapRef(new CPlugBitmap());
    auto* bitmap = static_cast<CPlugBitmap*>(bitmapRef.Get());
    CMwNodRef atlasRef(new CPlugBitmapAtlas());
    static_cast<CPlugBitmapAtlas*>(atlasRef.Get())->AddEntry({0.f, 0.f, 0.5f, 1.f}, MeshId("Bud"));
    static_cast<CPlugBitmapAtlas*>(atlasRef.Get())->AddEntry({0.5f, 0.f, 1.f, 1.f}, MeshId("Leaf"));
    bitmap->Atlas.Set(atlasRef.Get());
    CMwNodRef paramRef(new CPlugSpriteParam());
    static_cast<CPlugSpriteParam*>(paramRef.Get())->GlobalDirection = {0.f, 0.f, 1.f};
    bitmap->SpriteParam.Set(paramRef.Get());
    CSystemFid* texture = Engine->CreateFidByPath(nullptr, TestWide(":user:\\Twigs.Texture.Hvk").GetView());
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(texture, bitmap, 0, false));
    Engine->DetachNodFromItsFid(bitmap);
    bitmapRef.Set(nullptr);
    atlasRef.Set(nullptr);
    paramRef.Set(nullptr);

    CPlugMaterial* material = Own(new CPlugMaterial());
    CMwNodRef custom(new CPlugMaterialCustom());
    ASSERT_TRUE(material->SetCustomMaterial(static_cast<CPlugMaterialCustom*>(custom.Get())));
    static_cast<CPlugMaterialCustom*>(custom.Get())->Bitmaps.Add(SPlugCustomBitmap{MeshId("Diffuse"), texture});
    CPlugModelMesh* mesh = Own(SpriteMesh(material));
    CMwNodRef visual(CPlugModelExport::MeshExportToVisual_NewPath(mesh, &Params, &Log));
    visual.Get()->Release();
    auto* sprite = MwNod_Cast<CPlugVisualSprite>(visual.Get());
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->BitmapAtlas, nullptr);
    ASSERT_EQ(sprite->AtlasRects.Count, 2u);
    EXPECT_EQ(TextureValue(sprite, 0), 1u); // Leaf
    EXPECT_EQ(TextureValue(sprite, 1), 0u); // Bud
    EXPECT_EQ(TextureValue(sprite, 2), PlugBitmapAtlas_NotFound);
    EXPECT_EQ(sprite->Param.GlobalDirection.z, 1.f);
    EXPECT_EQ(Console.size(), 1u); // Stone only
}

} // namespace
