#include "PlugGeometryTestSupport.h"
#include "PlugSolid.h"
#include "PlugSolidGenInfo.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

CMwId Named(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

std::string NameOf(const CPlugTree* node)
{
    return node->Id.IsName() ? node->Id.GetName() : "#" + std::to_string(node->Id.Value);
}

TEST(PlugSolid, NodeIdsBecomeUnique)
{
    CPlugSolid solid;
    CPlugTree* root = new CPlugTree();
    for (u32 i = 0; i < 3; i++)
        root->AddNewChild(nullptr, nullptr)->Id = Named("Wheel");
    root->AddNewChild(nullptr, nullptr)->Id = CMwId(7); // at or above the next number id
    root->AddNewChild(nullptr, nullptr)->Id = CMwId(1); // the root's, once it has one
    solid.SetTree(root, false);
    EXPECT_EQ(NameOf(root), "#1");
    ASSERT_EQ(root->Childs.Count, 5u);
    EXPECT_EQ(NameOf(root->Childs[0]), "Wheel");
    EXPECT_EQ(NameOf(root->Childs[1]), "Wheel_ 1");
    EXPECT_EQ(NameOf(root->Childs[2]), "Wheel_ 2");
    EXPECT_EQ(NameOf(root->Childs[3]), "#2");
    EXPECT_EQ(NameOf(root->Childs[4]), "#3");
    EXPECT_EQ(solid.NextNumberId, 4u);
    for (CPlugTree* child : root->Childs)
        EXPECT_EQ(child->OwnerSolid, &solid);

    // A single node: only an unassigned id changes.
    CPlugSolid single;
    single.SetTree(new CPlugTree(), false);
    EXPECT_EQ(NameOf(single.Tree), "#1");
    EXPECT_EQ(single.NextNumberId, 2u);
}

Bytes ArraysChunk(const char* name)
{
    Bytes b;
    Word(b, 0x09005019);
    Word(b, 3);
    for (u32 i = 0; i < 4; i++)
        Word(b, 0); // two reference lists, two indexed-location lists
    Word(b, 0);     // the stored word
    Word(b, 0);     // ids
    Word(b, 0);     // locations
    String(b, name);
    return b;
}

TEST(PlugSolid, ReleaseSaveWritesNoNameAndKeepsIt)
{
    for (const u32 filterR : {1u, 0u})
    {
        CPlugSolid solid;
        solid.Name.Set("Car");
        CTestRefArchive archive(true);
        archive.FilterR = filterR;
        ASSERT_EQ(solid.Archive(&archive), 0u);
        const Bytes written = archive.Content();
        const Bytes tail = CatBytes({ArraysChunk(filterR ? "" : "Car"), ChunkStreamEnd});
        ASSERT_GE(written.size(), tail.size());
        EXPECT_EQ(Bytes(written.end() - tail.size(), written.end()), tail) << filterR;
        EXPECT_EQ(std::string(solid.Name.GetText()), "Car");
    }
}

TEST(PlugSolid, GenerationRecordReadFromOldAndCurrentVersions)
{
    Bytes old;
    Word(old, 0x09005017);
    Word(old, 0);     // version 0: the fields one by one
    old.push_back(2); // mode
    Real(old, 0.5f);  // meters per uv
    Word(old, 1);     // the record's flag
    for (u32 i = 0; i < 8; i++)
        Real(old, f32(i));
    Word(old, 3);
    Word(old, 4);
    CPlugSolid solid;
    ASSERT_EQ(ReadChunkStream(solid, CatBytes({old, ChunkStreamEnd})), 0u);
    EXPECT_EQ(solid.GenInfo->FlagWord, 2u | 0x100u);
    EXPECT_EQ(solid.GenInfo->MetersPerUv, 0.5f);
    EXPECT_EQ(solid.GenInfo->Ranges[1][3], 7.f);
    EXPECT_EQ(solid.GenInfo->GridColumns, 3u);
    EXPECT_EQ(solid.GenInfo->GridRows, 4u);

    // Version 3 keeps what version 0 gave, through a save and a load.
    solid.GenStamp = 0x1122334455667788ull;
    CPlugSolid copy;
    ASSERT_EQ(ReadChunkStream(copy, WriteChunkStream(solid)), 0u);
    EXPECT_EQ(copy.GenInfo->FlagWord, solid.GenInfo->FlagWord);
    EXPECT_EQ(copy.GenInfo->Ranges[1][3], 7.f);
    EXPECT_EQ(copy.GenStamp, solid.GenStamp);

    Bytes future;
    Word(future, 0x09005017);
    Word(future, 4);
    Word(future, 0); // a body this program cannot read
    CPlugSolid refused;
    EXPECT_NE(ReadChunkStream(refused, CatBytes({future, ChunkStreamEnd})), 0u);
}

Bytes TreeChunk(u32 reference)
{
    Bytes b;
    Word(b, 0x09005011);
    Word(b, 1); // UseModel
    Word(b, 0); // no model
    Word(b, reference);
    return CatBytes({b, ChunkStreamEnd});
}

TEST(PlugSolid, LoadRefusesATreeOwnedElsewhereAModelLoopAndAnUnknownKind)
{
    // One tree named by two solids of one file: the second is refused, and the
    // tree is deleted once.
    CPlugTree* tree = new CPlugTree();
    CPlugSolid first, second;
    CTestRefArchive readFirst(false, TreeChunk(0));
    readFirst.Nods = {tree};
    EXPECT_EQ(first.Archive(&readFirst), 0u);
    EXPECT_EQ(first.Tree, tree);
    CTestRefArchive readSecond(false, TreeChunk(0));
    readSecond.Nods = {tree};
    EXPECT_NE(second.Archive(&readSecond), 0u);
    EXPECT_NE(second.Tree, tree); // it made a tree of its own

    // A model whose own model is the solid being loaded.
    CPlugSolid* outer = new CPlugSolid();
    CPlugSolid* inner = new CPlugSolid();
    outer->AddRef();
    inner->AddRef();
    ASSERT_TRUE(inner->SetModel(outer));
    Bytes model;
    Word(model, 0x09005011);
    Word(model, 1);
    Word(model, 1); // a model
    Word(model, 0); // inline
    Word(model, 0);
    CTestRefArchive readModel(false, CatBytes({model, ChunkStreamEnd}));
    readModel.Nods = {inner};
    EXPECT_NE(outer->Archive(&readModel), 0u);
    EXPECT_EQ(outer->Model, nullptr);
    EXPECT_FALSE(outer->SetModel(outer));
    inner->Release();
    outer->Release();

    Bytes oldest;
    Word(oldest, 0x0900500A);
    Word(oldest, 0);
    Word(oldest, 0);
    Word(oldest, 4); // kinds end at 3
    CPlugSolid unknown;
    EXPECT_NE(ReadChunkStream(unknown, CatBytes({oldest, ChunkStreamEnd})), 0u);
}

} // namespace

namespace
{

TEST(PlugSolid, DescriptionReportsPointersThatAreNotNods)
{
    CPlugSolid solid;
    CPlugTree* root = new CPlugTree();
    CPlugTree* child = root->AddNewChild(nullptr, nullptr);
    solid.SetTree(root, false);
    u32 notANod[16] = {};
    child->Visual = reinterpret_cast<CPlugVisual*>(notANod);
    CFastString text;
    ASSERT_TRUE(solid.DescribeForDebug(text));
    child->Visual = nullptr; // never released: it is not a nod
    const std::string described = text.GetText();
    EXPECT_NE(described.find("\nTree\n"), std::string::npos) << described;
    EXPECT_NE(described.find("Child n=0"), std::string::npos) << described;
    EXPECT_NE(described.find("!! Invalid PlugVisual pointer :"), std::string::npos) << described;

    text.Set("");
    CPlugSolid::DescribeTree(text, reinterpret_cast<const CPlugTree*>(notANod));
    EXPECT_EQ(std::string(text.GetText()).rfind("!! Invalid PlugTree pointer :", 0), 0u);
}

} // namespace
