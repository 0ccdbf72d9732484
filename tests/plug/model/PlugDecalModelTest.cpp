// Decal models: angle members kept as cosines, the chunks written by hand
// (the 3-D chunk with its groups and sub-model indices, an old bitmap chunk),
// index references and the placement records of the bitmap decal set.
#include "PlugDecalModel.h"

#include "../../system/SystemEngineFixture.h"
#include "PlugDiskTestSupport.h"
#include "ArchiveTestSupport.h"
#include "ChunkStreamTestSupport.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugBitmap.h"
#include "PlugFileSvg.h"
#include "PlugMaterialPack.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugTestEnvironment.h"
#include "SystemArchiveNod.h"
#include "SystemFids.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Copies the bits of the float into a u32 so that Word can write them; memcpy does this without
// breaking the aliasing rules, and the value stays bit-exact for the byte comparisons below.
void RealWord(Bytes& bytes, f32 value)
{
    u32 word;
    std::memcpy(&word, &value, 4);
    Word(bytes, word);
}

// Linear search by exact name through the class's member table. An unknown name gives null, and
// GetMember and SetMember pass that straight to PushMember.
const CMwMemberInfo* Member(const char* name)
{
    const CMwClassInfo& info = CPlugDecalModel::ClassInfo;
    for (u32 i = 0; i < info.MemberCount; i++)
        if (std::strcmp(info.Members[i]->Name, name) == 0)
            return info.Members[i];
    return nullptr;
}

// T must be the type the member is read as, because the result comes back through an untyped
// pointer that is cast to it: f32 for angles in degrees, u32 for MinAngleN3d and IsObsolete. A
// null value pointer gives T(). The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value.
template <class T>
T GetMember(CPlugDecalModel& model, const char* name)
{
    CMwParamPath path;
    EXPECT_TRUE(path.PushMember(Member(name)));
    CMwParamValue value;
    EXPECT_EQ(model.GetParam(&path, &value), 0u);
    return value.Value ? *static_cast<const T*>(value.Value) : T();
}

// ASSERT_TRUE leaves only this helper when the path cannot be built; the calling test goes on.
template <class T>
void SetMember(CPlugDecalModel& model, const char* name, const T& value)
{
    CMwParamPath path;
    ASSERT_TRUE(path.PushMember(Member(name)));
    EXPECT_EQ(model.SetParam(&path, &value), 0u);
}

// The caller owns the one reference taken here and must Release it. Tests count on this starting
// value of 1 when they check what an owner adds and gives back.
CPlugDecalModel* NewModel()
{
    CPlugDecalModel* model = new CPlugDecalModel();
    model->AddRef();
    return model;
}

// Adds one instance per listed model, in list order and with duplicates kept. Only Values[0] is
// set, which is why each written instance ends in 2, 0, 0. The owner's list keeps the returned
// pointer, so callers may still edit the group but must not delete it.
SPlugDecalGroup* AddGroup(CPlugDecalModel& owner, std::initializer_list<CPlugDecalModel*> models)
{
    SPlugDecalGroup* group = new SPlugDecalGroup();
    for (CPlugDecalModel* m : models)
    {
        SPlugDecalInstance instance;
        instance.Model = m;
        instance.Values[0] = 2.0f;
        group->Instances.Add(instance);
    }
    owner.Groups.Add(group);
    return group;
}

TEST(PlugDecalModel, AnglesAreMembersInDegreesKeptAsCosines)
{
    EXPECT_EQ(CPlugDecalModel::ClassInfo.MemberCount, 18u);
    CPlugDecalModel model;
    // The degrees are recomputed from a stored cosine, so a tolerance is needed here.
    EXPECT_NEAR(GetMember<f32>(model, "MaxAngleN"), 85.0f, 1e-3f);
    EXPECT_NEAR(GetMember<f32>(model, "MaxAngleN3d"), 60.0f, 1e-3f);
    EXPECT_EQ(model.MinAngleN3d, 0u);
    // The cosine of the minimum angle is kept with 0.00001 added: cos 0 = 1 becomes 1.00001.
    EXPECT_FLOAT_EQ(model.MinAngleN3dCos, 1.00001f);

    // 200 is above the range and is clamped to 180, so the cosine becomes -1 + 0.00001 = -0.99999.
    SetMember<u32>(model, "MinAngleN3d", 200);
    EXPECT_EQ(model.MinAngleN3d, 180u);
    EXPECT_FLOAT_EQ(model.MinAngleN3dCos, -1.0f + 0.00001f);
    SetMember<f32>(model, "MaxAngleN3d", 180.0f);
    // The end values 180 and 0 have the exact cosines -1 and 1 and must come back without error;
    // an arc cosine of anything slightly outside that range would be NaN.
    EXPECT_EQ(GetMember<f32>(model, "MaxAngleN3d"), 180.0f);
    SetMember<f32>(model, "MaxAngleN", 0.0f);
    EXPECT_EQ(GetMember<f32>(model, "MaxAngleN"), 0.0f);
    SetMember<u32>(model, "IsObsolete", 1);
    // Compares the whole word, so setting this member must leave every other flag bit clear.
    EXPECT_EQ(model.Flags, PlugDecalFlag_IsObsolete);
    EXPECT_EQ(GetMember<u32>(model, "IsObsolete"), 1u);
}

TEST(PlugDecalModel, GroupsWriteTheirModelsOnceInOrderOfFirstPlacement)
{
    CPlugDecalModel* a = NewModel();
    CPlugDecalModel* b = NewModel();
    Bytes expected;
    {
        CPlugDecalModel owner;
        // The order b, a, b gives b index 0 and a index 1, the reverse of their order in
        // writer.Nods, so the two kinds of index cannot be confused unnoticed.
        SPlugDecalGroup* group = AddGroup(owner, {b, a, b});
        group->Name.SetFromName("Row");
        // A stale list: rebuilt from the groups when written.
        owner.SubModels.Add(a);
        // The list's reference is supplied by hand, as adding the raw pointer does not take one.
        a->AddRef();

        CIdBytes ids;
        Word(expected, 8);           // version
        Word(expected, 0xFFFFFFFF);  // Solid
        Word(expected, 1);           // RandomInstances
        // The default of 60 degrees is stored as its cosine, 0.5.
        RealWord(expected, 0.5f);    // cos MaxAngleN3d
        Word(expected, 0xFFFFFFFF);  // _3dSpriteBitmap
        ids.Unassigned(expected);    // _3dSpriteGroupId
        Word(expected, 0);           // Svg path, empty ...
        Word(expected, 0xFFFFFFFF);  // ... so its nod
        RealWord(expected, 1.0f);    // SvgSize
        RealWord(expected, 1.0f);    // SvgAlpha
        Word(expected, 0);           // MinAngleN3d
        // The count, then one nod reference per model. These two words index writer.Nods = {a, b},
        // so b is written as 1 and a as 0.
        Word(expected, 2);           // SubModels: B, A
        Word(expected, 1);
        Word(expected, 0);
        Word(expected, 1);           // one group
        ids.Name(expected, "Row");
        // Six floats of the group that AddGroup leaves at their defaults; they are written between
        // the name and the instance count.
        for (f32 v : {0.0f, 0.0f, 0.0f, -1.0f, -1.0f, -1.0f})
            RealWord(expected, v);
        Word(expected, 3);
        // Unlike the nod references above, these index the SubModels list just written: b is 0, a
        // is 1, and b again is 0.
        for (u32 index : {0u, 1u, 0u})
        {
            Word(expected, index);
            ids.Unassigned(expected);
            for (f32 v : {2.0f, 0.0f, 0.0f})
                RealWord(expected, v);
        }
        CTestRefArchive writer(true);
        writer.Nods = {a, b};
        owner.ArchiveChunk(&writer, 0x090A7004);
        EXPECT_EQ(writer.Content(), expected);
        ASSERT_EQ(owner.SubModels.Count, 2u);
        EXPECT_EQ(owner.SubModels.Items[0], b);
        // Save indexes are needed only during the write and must be reset after it, or a later
        // write could take an old index for a valid one.
        EXPECT_EQ(a->SaveIndex, PlugDecal_NoIndex);
        // One reference is the test's and one is the owner's. Placing b twice adds nothing more,
        // so the instances themselves do not count references.
        EXPECT_EQ(b->RefCount, 2u);
    }
    // The owner is gone by now and must have given back its single reference.
    EXPECT_EQ(b->RefCount, 1u);
    {
        CPlugDecalModel loaded;
        CTestRefArchive reader(false, expected);
        reader.Nods = {a, b};
        loaded.ArchiveChunk(&reader, 0x090A7004);
        // The reader has to use up exactly the bytes the writer produced; any field read in a
        // different order or size would show here or in the values below.
        EXPECT_TRUE(reader.AtEnd());
        ASSERT_EQ(loaded.Groups.Count, 1u);
        const SPlugDecalGroup& group = *loaded.Groups.Items[0];
        ASSERT_EQ(group.Instances.Count, 3u);
        EXPECT_EQ(group.Instances.Items[0].Model, b);
        EXPECT_EQ(group.Instances.Items[1].Model, a);
        EXPECT_STREQ(group.Name.GetName(), "Row");
        // The chunk holds only the angle in degrees, so the cosine has to be derived again while
        // reading: 0 degrees gives 1.00001.
        EXPECT_EQ(loaded.MinAngleN3dCos, 1.00001f);
    }
    a->Release();
    b->Release();
}

TEST(PlugDecalModel, InstanceIndicesBeyondTheListFailTheRead)
{
    CPlugDecalModel* a = NewModel();
    Bytes chunk;
    CIdBytes ids;
    Word(chunk, 8);
    Word(chunk, 0xFFFFFFFF);
    Word(chunk, 1);
    RealWord(chunk, 0.5f);
    Word(chunk, 0xFFFFFFFF);
    ids.Unassigned(chunk);
    Word(chunk, 0);
    Word(chunk, 0xFFFFFFFF);
    RealWord(chunk, 1.0f);
    RealWord(chunk, 1.0f);
    Word(chunk, 0);
    // A list of one model makes 0 the only valid instance index; the word after the count is the
    // reference to a in reader.Nods.
    Word(chunk, 1); // one sub-model
    Word(chunk, 0);
    Word(chunk, 1); // one group of two instances
    ids.Unassigned(chunk);
    for (u32 i = 0; i < 6; i++)
        RealWord(chunk, 0.0f);
    Word(chunk, 2);
    // The bytes up to the instance count are shared. This copy gets two complete instances, while
    // the original later gets an index out of range.
    Bytes noModel = chunk;
    // 0xFFFFFFFF means an instance without a model and is legal input: it reads as null without a
    // failure, and the instance after it still resolves to a.
    for (u32 index : {0xFFFFFFFFu, 0u})
    {
        Word(noModel, index);
        ids.Unassigned(noModel);
        for (u32 i = 0; i < 3; i++)
            RealWord(noModel, 0.0f);
    }
    {
        CPlugDecalModel loaded;
        // Created before the read so that it sees its failures; the enclosing scope ends it before
        // the second counter below starts.
        CReadFailureCounter failures;
        CTestRefArchive reader(false, noModel);
        reader.Nods = {a};
        loaded.ArchiveChunk(&reader, 0x090A7004);
        EXPECT_EQ(failures.Calls(), 0u);
        ASSERT_EQ(loaded.Groups.Items[0]->Instances.Count, 2u);
        EXPECT_EQ(loaded.Groups.Items[0]->Instances.Items[0].Model, nullptr);
        EXPECT_EQ(loaded.Groups.Items[0]->Instances.Items[1].Model, a);
    }
    Word(chunk, 1); // beyond the one-model list
    CPlugDecalModel broken;
    CReadFailureCounter failures;
    CTestRefArchive reader(false, chunk);
    reader.Nods = {a};
    broken.ArchiveChunk(&reader, 0x090A7004);
    EXPECT_GE(failures.Calls(), 1u);
    a->Release();
}

TEST(PlugDecalModel, AVersion4BitmapChunkHoldsItsSpecularAsANod)
{
    CPlug* diffuse = new CPlug();
    CPlug* normal = new CPlug();
    CPlug* specular = new CPlug();
    for (CPlug* nod : {diffuse, normal, specular})
        nod->AddRef();
    Bytes chunk;
    Word(chunk, 4);
    // In version 4 the slots are bare nod references, with no path before them. Each number is an
    // index into reader.Nods.
    Word(chunk, 0); // DiffuseA
    Word(chunk, 1); // Normal
    RealWord(chunk, 512.0f);
    Word(chunk, 0);
    // Stored as a cosine already, so it goes into MaxAngleNCos unchanged.
    RealWord(chunk, 0.25f);
    Word(chunk, 2); // Specular
    {
        CPlugDecalModel model;
        CTestRefArchive reader(false, chunk);
        reader.Nods = {diffuse, normal, specular};
        model.ArchiveChunk(&reader, 0x090A7002);
        EXPECT_TRUE(reader.AtEnd());
        EXPECT_EQ(model.DiffuseA.Nod, diffuse);
        EXPECT_EQ(model.Normal.Nod, normal);
        EXPECT_EQ(model.Specular.Nod, specular);
        EXPECT_EQ(model.Specular.Text.GetLength(), 0u);
        EXPECT_EQ(model.TexelByMeter, 512.0f);
        EXPECT_EQ(model.FadeNormalAndZ, 0u);
        EXPECT_EQ(model.MaxAngleNCos, 0.25f);
        // One reference from the test and one from the slot that now holds the nod.
        EXPECT_EQ(specular->RefCount, 2u);

        // Written back in the current form: paths, and nods where they are empty.
        model.DiffuseA.Text.SetAscii("Decals\\Leaf.dds", 0xFFFFFFFFu);
        // With a path set and no nod, this slot shows the path form, while Normal and Specular
        // keep empty paths and show the nod form.
        model.DiffuseA.SetNod(nullptr);
        CTestRefArchive writer(true);
        writer.Nods = {diffuse, normal, specular};
        model.ArchiveChunk(&writer, 0x090A7002);
        Bytes expected;
        // Version 5 is written whatever version was read, and its order differs: the three numeric
        // fields come first, then the slots.
        Word(expected, 5);
        RealWord(expected, 512.0f);
        Word(expected, 0);
        RealWord(expected, 0.25f);
        // A path that is not empty stands alone, with no nod reference after it.
        String(expected, "Decals\\Leaf.dds");
        // An empty path is written as length 0 and followed by the nod reference, here 1 for
        // normal; specular follows in the same way with 2.
        Word(expected, 0);
        Word(expected, 1);
        Word(expected, 0);
        Word(expected, 2);
        EXPECT_EQ(writer.Content(), expected);
    }
    EXPECT_EQ(specular->RefCount, 1u);
    for (CPlug* nod : {diffuse, normal, specular})
        nod->Release();
}

TEST(PlugDecalModel, ImpactSizeIsReadButNeverSaved)
{
    CPlugDecalModel model;
    model.ImpactSize = 3.0f;
    const Bytes saved = WriteChunkStream(model);
    // Chunk ids present in the stream, read whole.
    CPlugDecalModel loaded;
    ASSERT_EQ(ReadChunkStream(loaded, saved), 0u);
    // 0.1 is what a fresh model holds, so the 3.0 set before saving did not travel through the
    // stream.
    EXPECT_EQ(loaded.ImpactSize, 0.1f);
    // Looks for the four bytes of the id at any offset in the saved bytes; it does not walk the
    // chunk structure.
    auto has = [&](u32 id) {
        Bytes word;
        Word(word, id);
        return std::search(saved.begin(), saved.end(), word.begin(), word.end()) != saved.end();
    };
    for (u32 id : {0x090A7002u, 0x090A7003u, 0x090A7004u, 0x090A7006u})
        EXPECT_TRUE(has(id)) << std::hex << id;
    for (u32 id : {0x090A7000u, 0x090A7001u, 0x090A7005u})
        EXPECT_FALSE(has(id)) << std::hex << id;

    Bytes old;
    // The old chunk is a version word of 0 followed by the size. It is fed to ArchiveChunk
    // directly because saving no longer produces it.
    Word(old, 0);
    RealWord(old, 0.5f);
    CTestRefArchive reader(false, old);
    loaded.ArchiveChunk(&reader, 0x090A7005);
    EXPECT_EQ(loaded.ImpactSize, 0.5f);
}

TEST(PlugDecalPlacements, Version0RotationsAreConvertedAndMissingModelsWriteNoIndex)
{
    CPlugDecalModel* model = NewModel();
    CMwNod* models[] = {model};
    Bytes bytes;
    CIdBytes ids;
    // The data begins with the record count and holds no version, so the caller has to pass the
    // version as the last argument.
    Word(bytes, 2);
    for (u32 record = 0; record < 2; record++)
    {
        // The first record refers to models[0]; the second has no model.
        Word(bytes, record == 0 ? 0u : 0xFFFFFFFFu);
        ids.Unassigned(bytes);
        for (f32 v : {0.0f, 0.0f, 0.0f, 1.0f, 4.0f, 5.0f})
            RealWord(bytes, v);
        for (u32 i = 1; i <= 9; i++)
            RealWord(bytes, f32(i));
    }
    CFastBuffer<SPlugDecalPlacement> placements;
    CTestRefArchive reader(false, bytes);
    ASSERT_TRUE(PlugDecalPlacements_Archive(&reader, placements, models, 1, 0));
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_EQ(placements.Count, 2u);
    EXPECT_EQ(placements.Items[0].Model, model);
    EXPECT_EQ(placements.Items[1].Model, nullptr);
    // The last of the six floats, 5, arrives at Pos[1], so positions from version 0 are reordered
    // as well as rotations.
    EXPECT_EQ(placements.Items[0].Pos[1], 5.0f);
    // Rows 1..9 with Y and Z swapped, then X mirrored and rows 1 and 2 swapped.
    const GmMat3& r = placements.Items[0].Rotation;
    // Worked through: the rows 1 2 3, 4 5 6, 7 8 9 become 1 3 2, 4 6 5, 7 9 8 by the column swap;
    // mirroring X negates the first row to -1 -3 -2; then the last two rows change places.
    const f32 expected[9] = {-1, -3, -2, 7, 9, 8, 4, 6, 5};
    // Walks all nine floats from m00, which relies on the matrix being stored row by row without
    // gaps.
    const f32* got = &r.m00;
    for (u32 i = 0; i < 9; i++)
        EXPECT_EQ(got[i], expected[i]) << i;

    // Written with the models' save indexes; the record without a model
    // writes 0xFFFFFFFF.
    PlugDecalModels_SetSaveIndexes(models, 1);
    CTestRefArchive writer(true);
    ASSERT_TRUE(PlugDecalPlacements_Archive(&writer, placements, models, 1, 2));
    // Indexes belong to one write with one model list, so they are cleared as soon as it ends.
    PlugDecalModels_ClearSaveIndexes(models, 1);
    const Bytes written = writer.Content();
    // Guards the iterator arithmetic below, which would run past the end of a shorter buffer.
    ASSERT_GE(written.size(), 12u);
    Bytes head(written.begin(), written.begin() + 8);
    Bytes expectedHead;
    Word(expectedHead, 2);
    Word(expectedHead, 0);
    EXPECT_EQ(head, expectedHead);
    CFastBuffer<SPlugDecalPlacement> back;
    CTestRefArchive rereader(false, written);
    ASSERT_TRUE(PlugDecalPlacements_Archive(&rereader, back, models, 1, 2));
    EXPECT_TRUE(rereader.AtEnd());
    EXPECT_EQ(back.Items[1].Model, nullptr);
    // Version 2 rotations are taken as stored. Converting a second time would mirror X again and
    // turn this -1 into 1.
    EXPECT_EQ(back.Items[0].Rotation.m00, -1.0f);
    model->Release();
}

class PlugDecalFileTest : public SystemEngineFixture
{
protected:
    // The base SetUp has to run first, since it prepares the engine whose disk roots are then set.
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
    }
    // The temporary wide string lives until the end of the full expression, so its view is valid
    // for the call but must not be kept.
    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, TestWide(path).GetView()); }
};

TEST_F(PlugDecalFileTest, SlotsResolveTheirPathsInsideTheDataFoldersOnly)
{
    {
        CPlugBitmap* bitmap = new CPlugBitmap();
        bitmap->AddRef();
        // The same file name is saved in Decals and in its parent folder. The ".." path below
        // therefore names a file that exists, and its refusal is not simply a failed lookup.
        ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Decals\\Leaf.Texture.Hvk"), bitmap, 0, false));
        ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Leaf.Texture.Hvk"), bitmap, 0, false));
        Engine->DetachNodFromItsFid(bitmap);
        bitmap->Release();
    }
    CSystemFids* roots[] = {RootOf(SystemFidRoot_User)};
    CSystemFids* decals = RootOf(SystemFidRoot_User)->GetFolderByPath(TestWide("Decals").GetView(), true);
    CPlugDecalModel model;
    model.DiffuseA.Text.SetAscii("Leaf.Texture.Hvk", 0xFFFFFFFFu);
    model.Normal.Text.SetAscii("..\\Leaf.Texture.Hvk", 0xFFFFFFFFu);
    model.Specular.Text.SetAscii("Missing.Texture.Hvk", 0xFFFFFFFFu);
    // The result is 1 although two of the three slots stay empty, so callers have to look at each
    // slot's Nod to learn what was loaded.
    EXPECT_EQ(model.LoadResources(roots, 1, decals, 0), 1u);
    ASSERT_NE(MwNod_Cast<CPlugBitmap>(model.DiffuseA.Nod), nullptr);
    EXPECT_EQ(model.Normal.Nod, nullptr) << "a path that climbs out of its folder counts as missing";
    EXPECT_EQ(model.Specular.Nod, nullptr);
    CFastBuffer<CSystemFid*> files;
    model.CollectFiles(files);
    // Slots without a loaded nod add no entry to the list.
    ASSERT_EQ(files.Count, 1u);
    EXPECT_EQ(files.Items[0], model.DiffuseA.Nod->Fid);
}

// With the Plug engine started, files load by their extensions.
class PlugDecalDrawingTest : public PlugDiskFixture
{
protected:
    CSystemFid* Fid(const std::string& path) { return Engine->CreateFidByPath(nullptr, TestWide(path).GetView()); }
};

TEST_F(PlugDecalDrawingTest, TheSvgSlotLoadsItsDrawingAndBuildsTheVisual)
{
    WriteNative("User/Decals/Leaf.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\">"
                                        "<rect width=\"2\" height=\"2\" fill=\"#00ff00\"/></svg>");
    WriteNative("User/Decals/Broken.svg", "<svg");
    CSystemFids* roots[] = {RootOf(SystemFidRoot_User)};
    CSystemFids* decals = RootOf(SystemFidRoot_User)->GetFolderByPath(TestWide("Decals").GetView(), true);
    CPlugDecalModel model;
    model.Svg.Text.SetAscii("Leaf.svg", 0xFFFFFFFFu);
    model.SvgSize = 2.0f;
    model.SvgAlpha = 0.5f;
    EXPECT_EQ(model.LoadResources(roots, 1, decals, 0), 1u);
    auto* svg = MwNod_Cast<CPlugFileSvg>(model.Svg.Nod);
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->Drawing.Shapes.Count, 1u);
    auto* visual = MwNod_Cast<CPlugVisualIndexedTriangles>(model.SvgVisual);
    ASSERT_NE(visual, nullptr);
    // The rectangle becomes two triangles of three indices each.
    EXPECT_EQ(visual->GetIndexCount(), 6u);
    // The square is the frame's top left quarter: (-1, 0)-(0, 1) in a decal of size 2.
    EXPECT_NEAR(visual->GetBoundingBox().Center.x, -0.5f, 1e-6f);
    EXPECT_NEAR(visual->GetBoundingBox().Center.y, 0.5f, 1e-6f);
    CFastBuffer<CSystemFid*> files;
    model.CollectFiles(files);
    ASSERT_EQ(files.Count, 1u);
    EXPECT_EQ(files.Items[0], svg->Fid);

    // Loaded again with the flag, a drawing that no longer reads leaves both empty.
    model.Svg.Text.SetAscii("Broken.svg", 0xFFFFFFFFu);
    // The result is 1 here too, though the file cannot be parsed. The old nod and the visual built
    // from it must both go, or the model would keep showing the previous drawing.
    EXPECT_EQ(model.LoadResources(roots, 1, decals, 1), 1u);
    EXPECT_EQ(model.Svg.Nod, nullptr);
    EXPECT_EQ(model.SvgVisual, nullptr);
}

TEST_F(PlugDecalDrawingTest, TheVectorImageLoaderKeepsDrawingsOnly)
{
    WriteNative("User/Leaf.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"1\"/></svg>");
    {
        // A real bitmap file is needed so that the loader finds it and has to turn it down for its
        // type, not for being absent.
        CPlugBitmap* bitmap = new CPlugBitmap();
        bitmap->AddRef();
        ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(Fid(":user:\\Leaf.Texture.Hvk"), bitmap, 0, false));
        Engine->DetachNodFromItsFid(bitmap);
        bitmap->Release();
    }
    CSystemFids* roots[] = {RootOf(SystemFidRoot_User)};
    SPlugLazyFileRef drawing;
    drawing.Name.SetAscii("Leaf.svg", 0xFFFFFFFFu);
    EXPECT_EQ(PlugLazyFileRef_LoadVectorImage(roots, 1, RootOf(SystemFidRoot_User), drawing), 1u);
    ASSERT_NE(MwNod_Cast<CPlugFileSvg>(drawing.Nod.Get()), nullptr);
    SPlugLazyFileRef bitmap;
    bitmap.Name.SetAscii("Leaf.Texture.Hvk", 0xFFFFFFFFu);
    // A nod of another type gives 0 and must not stay in the reference.
    EXPECT_EQ(PlugLazyFileRef_LoadVectorImage(roots, 1, RootOf(SystemFidRoot_User), bitmap), 0u);
    EXPECT_EQ(bitmap.Nod.Get(), nullptr);
    SPlugLazyFileRef missing;
    missing.Name.SetAscii("Missing.svg", 0xFFFFFFFFu);
    // A missing file gives the same 0 as a file of the wrong type, so the result alone does not
    // tell them apart.
    EXPECT_EQ(PlugLazyFileRef_LoadVectorImage(roots, 1, RootOf(SystemFidRoot_User), missing), 0u);
}

} // namespace
