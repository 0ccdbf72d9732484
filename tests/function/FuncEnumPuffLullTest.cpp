// Enum and puff-lull functions: entries with their shader handles and
// resolved values, the older enum layouts, the puff-lull members and its
// chunks (golden bytes), with the strength value the format stores twice.
#include "AllocationTestSupport.h"
#include "FastString.h"
#include "FuncEnum.h"
#include "FuncPlugDoubles.h"
#include "FuncPuffLull.h"
#include "FunctionTestSupport.h"
#include "LogTestSupport.h"
#include "MwParam.h"
#include "MwParamValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment({FuncPlugDoubles_Classes}));

class FuncEnumTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static_cast<CTestPlugBitmap*>(Bitmap.Get())->Value = 11;
        CTestPlugShader* shader = static_cast<CTestPlugShader*>(Shader.Get());
        shader->Layers.resize(3);
        shader->Layers[1].Value = 22;
        shader->Layers[2].Value = 23;
        static_cast<CTestPlugShader*>(MaterialShader.Get())->Layers.resize(1);
        static_cast<CTestPlugShader*>(MaterialShader.Get())->Layers[0].Value = 33;
        static_cast<CTestPlugMaterial*>(Material.Get())->Shader = MaterialShader.Get();
    }
    // Legacy chunk 0x0500E001 with three entries: selection a, then the
    // entries.
    Bytes Legacy()
    {
        Bytes bytes;
        Word(bytes, 0x0500E001);
        Word(bytes, 2);
        Word(bytes, 3);
        Word(bytes, 1);
        Word(bytes, 2);
        Word(bytes, 3);
        return bytes;
    }
    std::vector<CMwNod*> Nods() { return {Bitmap.Get(), Shader.Get(), Material.Get()}; }

    CTestPlugSeam Plug;
    CMwNodRef Bitmap{new CTestPlugBitmap()};
    CMwNodRef Shader{new CTestPlugShader()};
    CMwNodRef MaterialShader{new CTestPlugShader()};
    CMwNodRef Material{new CTestPlugMaterial()};
};

TEST_F(FuncEnumTest, LegacyEntriesResolveAfterLoading)
{
    Bytes bytes = Legacy();
    Word(bytes, 0x0500E003);
    Word(bytes, 0); // selection b: 0 reads as 1
    EndMarker(bytes);
    CMwNodRef func(new CFuncEnum());
    CFuncEnum* e = static_cast<CFuncEnum*>(func.Get());
    ASSERT_EQ(FuncTest_Load(func.Get(), bytes, Nods()), 0u);
    EXPECT_EQ(e->SelectionA, 2u);
    EXPECT_EQ(e->SelectionB, 1u);
    ASSERT_EQ(e->EntryWords.Count, 3u);
    for (u32 word : e->EntryWords)
        EXPECT_EQ(word, 0xFFFFFFFFu);

    ASSERT_EQ(Plug.HeldHandles.size(), 1u);
    EXPECT_EQ(e->Handles[0], Plug.HeldHandles[0]);
    EXPECT_EQ(static_cast<CTestPlugShader*>(Shader.Get())->Options & 0x7FF0u, 0u);
    EXPECT_EQ(e->ResolvedShaders[0], Plug.HeldHandles[0]);
    EXPECT_EQ(e->ResolvedValues[0], 11u);
    EXPECT_EQ(e->ResolvedValues[1], 22u);
    EXPECT_EQ(e->ResolvedShaders[2], reinterpret_cast<uintptr_t>(MaterialShader.Get()));
    EXPECT_EQ(e->ResolvedValues[2], 33u);

    e->SetEntry(nullptr, 0);
    EXPECT_TRUE(Plug.HeldHandles.empty());
    EXPECT_EQ(Bitmap->RefCount, 1u);
}

TEST_F(FuncEnumTest, HandlesFollowTheEntriesAcrossReads)
{
    Bytes bytes = Legacy();
    EndMarker(bytes);
    {
        CMwNodRef func(new CFuncEnum());
        CFuncEnum* e = static_cast<CFuncEnum*>(func.Get());
        ASSERT_EQ(FuncTest_Load(func.Get(), bytes, Nods()), 0u);
        ASSERT_EQ(e->Handles.Count, 3u);
        EXPECT_EQ(Plug.HeldHandles.size(), 1u);
        e->SetEntry(Bitmap.Get(), 2);
        e->SetEntry(Bitmap.Get(), 7); // beyond the entries: nothing
        EXPECT_EQ(Plug.HeldHandles.size(), 2u);
        // Read again: the handles of the old entries go back first.
        ASSERT_EQ(FuncTest_Load(func.Get(), bytes, Nods()), 0u);
        EXPECT_EQ(Plug.HeldHandles.size(), 1u);
    }
    EXPECT_TRUE(Plug.HeldHandles.empty());
    EXPECT_EQ(Plug.ForeignReleases, 0u);
    EXPECT_EQ(Bitmap->RefCount, 1u);
}

TEST_F(FuncEnumTest, CurrentChunksRoundTrip)
{
    CMwNodRef func(new CFuncEnum());
    CFuncEnum* e = static_cast<CFuncEnum*>(func.Get());
    ASSERT_EQ(FuncTest_Load(func.Get(), [&] {
        Bytes bytes = Legacy();
        EndMarker(bytes);
        return bytes;
    }(), Nods()), 0u);
    e->Rect[2] = 0.5f;
    e->Offset[1] = 3.0f;
    MwNod_SetRef(e->Source, Shader.Get());
    std::vector<CMwNod*> nods;
    const Bytes saved = FuncTest_Save(func.Get(), &nods);
    CMwNodRef back(new CFuncEnum());
    ASSERT_EQ(FuncTest_Load(back.Get(), saved, nods), 0u);
    EXPECT_EQ(FuncTest_Save(back.Get()), saved);
    EXPECT_EQ(static_cast<CFuncEnum*>(back.Get())->Source, Shader.Get());
}

// A count of entries beyond what the stream holds is refused before any room
// is made for it, in both forms (a reference takes at least two bytes of the
// text form).
TEST_F(FuncEnumTest, AnEntryCountBeyondTheStreamIsRefusedBeforeRoomIsMade)
{
    for (const bool text : {false, true})
    {
        SCOPED_TRACE(text ? "text" : "binary");
        CFuncTestArchive archive(false);
        archive.IsText = text;
        CMwNodRef func(new CFuncEnum());
        CFuncEnum* e = static_cast<CFuncEnum*>(func.Get());
        // Chunk 0x0500E000: the entries, then a few references of them.
        const char* stream = text ? "500e000\r\n268435455\r\n1\r\n2\r\n" : nullptr;
        Bytes bytes;
        if (text)
            bytes.assign(stream, stream + std::strlen(stream));
        else
        {
            Word(bytes, 0x0500E000);
            Word(bytes, 0x0FFFFFFF);
            Word(bytes, 1);
            Word(bytes, 2);
        }
        archive.Memory.Write(bytes.data(), u32(bytes.size()));
        archive.Memory.Rewind();
        archive.Nods = Nods();
        CAllocationRecorder recorder;
        recorder.RefuseAll();
        const u32 failures = ClassicArchive_GetReadFailureCount();
        func->Archive(&archive);
        EXPECT_NE(ClassicArchive_GetReadFailureCount(), failures);
        EXPECT_LT(recorder.Largest(), 1u << 16);
        EXPECT_EQ(e->Entries.Count, 0u);
    }
}

// The common fields of the puff-lull chunks.
void Common(Bytes& bytes)
{
    Real(bytes, 0.3f);   // puff blend
    Real(bytes, 0.2f);   // lull blend
    Real(bytes, 500.0f); // tile size
    Word(bytes, 12);
    Real(bytes, 0.25f);
    Real(bytes, 100.0f);
    Real(bytes, 150.0f);
    for (f32 v : {0.1f, 0.2f, 0.3f, 0.4f})
        Real(bytes, v);
    Word(bytes, 1000);
    Word(bytes, 2000);
}

TEST(FuncPuffLull, CurrentChunkKeepsTheLullMaximumOutOfTheFile)
{
    CMwNodRef puffMaterial(new CTestPlugMaterial());
    CMwNodRef lullMaterial(new CTestPlugMaterial());
    Bytes bytes;
    Word(bytes, 0x05035002);
    Word(bytes, 1);
    Word(bytes, 2);
    Common(bytes);
    Real(bytes, 0.6f);
    Real(bytes, 0.7f); // the puff maximum again: this one stays
    EndMarker(bytes);
    CMwNodRef func(new CFuncPuffLull());
    CFuncPuffLull* p = static_cast<CFuncPuffLull*>(func.Get());
    p->LullWDMax = 0.9f;
    ASSERT_EQ(FuncTest_Load(func.Get(), bytes, {puffMaterial.Get(), lullMaterial.Get()}), 0u);
    EXPECT_EQ(p->MaterialLull, lullMaterial.Get());
    EXPECT_EQ(p->TileSizeInWorld, 500.0f);
    EXPECT_FLOAT_EQ(p->InvTileSizeInWorld, 0.002f);
    EXPECT_EQ(p->GenLullWDMax, 0.4f);
    EXPECT_EQ(p->GenLifeTimeMax, 2000u);
    EXPECT_EQ(p->PuffWDMax, 0.7f);
    EXPECT_EQ(p->LullWDMax, 0.9f);

    std::vector<CMwNod*> nods;
    const Bytes saved = FuncTest_Save(func.Get(), &nods);
    Bytes tail;
    Word(tail, 0x05035002);
    Word(tail, 1);
    Word(tail, 2);
    Common(tail);
    Real(tail, 0.7f);
    Real(tail, 0.7f);
    EndMarker(tail);
    ASSERT_GE(saved.size(), tail.size());
    EXPECT_EQ(Bytes(saved.end() - long(tail.size()), saved.end()), tail);

    CMwNodRef notMaterial(new CTestPlugBitmap());
    CMwNodRef wrong(new CFuncPuffLull());
    EXPECT_EQ(FuncTest_LoadFailures(wrong.Get(), bytes, {notMaterial.Get(), lullMaterial.Get()}), 1u);
    EXPECT_EQ(static_cast<CFuncPuffLull*>(wrong.Get())->MaterialPuff, nullptr);
}

TEST(FuncPuffLull, TheOldestLayoutsMakeBothMaterialsFromTheirBitmap)
{
    CTestPlugSeam plug;
    CMwNodRef bitmap(new CTestPlugBitmap());
    for (u32 chunkId : {0x05035000u, 0x05035001u})
    {
        Bytes bytes;
        Word(bytes, chunkId);
        Word(bytes, 1);
        Common(bytes);
        if (chunkId == 0x05035001u)
        {
            Real(bytes, 0.6f);
            Real(bytes, 0.7f);
        }
        EndMarker(bytes);
        plug.WindMaterialRequests.clear();
        CMwNodRef func(new CFuncPuffLull());
        CFuncPuffLull* p = static_cast<CFuncPuffLull*>(func.Get());
        ASSERT_EQ(FuncTest_Load(func.Get(), bytes, {bitmap.Get()}), 0u) << std::hex << chunkId;
        ASSERT_NE(p->MaterialPuff, nullptr);
        ASSERT_NE(p->MaterialLull, nullptr);
        EXPECT_NE(p->MaterialPuff, p->MaterialLull);
        EXPECT_EQ(p->MaterialPuff->RefCount, 1u);
        const std::vector<std::pair<CMwNod*, bool>> expected = {{bitmap.Get(), false}, {bitmap.Get(), true}};
        EXPECT_EQ(plug.WindMaterialRequests, expected);
        EXPECT_EQ(p->BlendPuff, 0.3f);
        EXPECT_EQ(bitmap->RefCount, 1u) << "the bitmap itself is not kept";
    }
}

TEST(FuncPuffLull, OldBitmapIsDroppedWithALine)
{
    CMwNodRef bitmap(new CTestPlugBitmap());
    Bytes bytes;
    Word(bytes, 0x05035000);
    Word(bytes, 1);
    Common(bytes);
    EndMarker(bytes);
    CLogCapture log;
    CMwNodRef func(new CFuncPuffLull());
    ASSERT_EQ(FuncTest_Load(func.Get(), bytes, {bitmap.Get()}), 0u);
    EXPECT_EQ(static_cast<CFuncPuffLull*>(func.Get())->MaterialPuff, nullptr);
    EXPECT_EQ(static_cast<CFuncPuffLull*>(func.Get())->BlendPuff, 0.3f);
    EXPECT_EQ(bitmap->RefCount, 1u);
    EXPECT_NE(log.Get().find("CFuncPuffLull"), std::string::npos);
}

TEST(FuncPuffLull, TileSizeAndLifetimeMembers)
{
    CMwNodRef func(new CFuncPuffLull());
    CFuncPuffLull* p = static_cast<CFuncPuffLull*>(func.Get());
    CMwParamPath path;
    const f32 zero = 0.0f;
    FuncTest_MakePath(path, CFuncPuffLull::ClassInfo, "TileSizeInWorld");
    ASSERT_EQ(func->SetParam(&path, &zero), MwParam_Ok);
    EXPECT_FLOAT_EQ(p->TileSizeInWorld, 0.0001f);
    EXPECT_NEAR(p->InvTileSizeInWorld, 10000.0f, 0.01f);

    CMwParamValue value;
    FuncTest_MakePath(path, CFuncPuffLull::ClassInfo, "GenLifeTimeMin");
    ASSERT_EQ(func->GetParam(&path, &value), MwParam_Ok);
    EXPECT_STREQ(static_cast<const CFastString*>(value.Value)->GetText(), "0:01:00");

    const CFastString text("0:01:30");
    FuncTest_MakePath(path, CFuncPuffLull::ClassInfo, "GenLifeTimeMin");
    ASSERT_EQ(func->SetParam(&path, &text), MwParam_Ok);
    EXPECT_EQ(p->GenLifeTimeMin, 90000u);
    const CFastString noNumber("later");
    FuncTest_MakePath(path, CFuncPuffLull::ClassInfo, "GenLifeTimeMin");
    ASSERT_EQ(func->SetParam(&path, &noNumber), MwParam_Ok);
    EXPECT_EQ(p->GenLifeTimeMin, 90000u);
}

} // namespace
