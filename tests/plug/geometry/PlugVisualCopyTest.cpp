// Copies of visuals (CreateCopy) and the rest copy a visual function deforms
// from: both go through a memory object file, so they need the System engine
// and carry the nods the visual refers to.
#include "ChunkStreamTestSupport.h"
#include "EngineTestEnvironment.h"
#include "FuncVisualShiver.h"
#include "FunctionEngine.h"
#include "HeldNodsTestSupport.h"
#include "MwEngineMain.h"
#include "MwNodRef.h"
#include "PlugBlendShapes.h"
#include "PlugEngine.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualTriangles.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"
#include "SystemParametrizationStack.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CEngineTestEnvironment(
    {SystemEngine_RegisterClasses, PlugEngine_RegisterClasses, FunctionEngine_RegisterClasses}, {}));

// Fixture that gives each test a main engine with a System engine in it. Nods that a test makes
// with new and passes to Own are kept until TearDown, so an ASSERT that ends the test early still
// has them released.
class PlugVisualCopyTest : public ::testing::Test, protected CTestHeldNods
{
protected:
    void SetUp() override
    {
        SystemParametrization_ClearNonParametrizedClasses();
        Main = new CMwEngineMain();
        Main->AddRef();
        // A failure here ends SetUp and gtest skips the test body, but TearDown still runs and
        // uses Main, which is set by then.
        ASSERT_TRUE(Main->AddEngine(MwEngineId_System, new CSystemEngine()));
    }
    void TearDown() override
    {
        // Order matters: the held nods are dropped while the engines still exist, then the engines
        // are shut down, and the Release that pairs with SetUp's AddRef comes last because
        // Shutdown still needs the object.
        Held.Free();
        Main->Shutdown();
        Main->Release();
    }

    CMwEngineMain* Main = nullptr;
};

// A visual of three vertices of its own, rising along x.
CPlugVisualTriangles* Triangle()
{
    // Comes back as a bare pointer, so the caller takes charge of it, as the rest copy test does
    // with Own. Vertex i sits at (i, 0, 0), which lets a test tell the vertices apart by x alone.
    auto* visual = new CPlugVisualTriangles();
    visual->SetVertexCount(3);
    for (u32 i = 0; i < 3; i++)
        visual->Vertices[i] = {{f32(i), 0.f, 0.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
    return visual;
}

CFuncVisualShiver* Shiver(f32 amplitude)
{
    auto* shiver = new CFuncVisualShiver();
    shiver->Amplitude = amplitude;
    return shiver;
}

void FillIndexed(CPlugVisualIndexedTriangles& visual)
{
    visual.SetVertexCount(3);
    for (u32 i = 0; i < 3; i++)
        visual.Vertices[i] = {{f32(i), f32(i % 2), 0.f}, {0.f, 0.f, 1.f}, {1.f, 1.f, 1.f, 1.f}};
    const u16 indices[3] = {0, 1, 2};
    visual.GetIndexBuffer()->CopyIndices(indices, 3, 0, 0);
}

} // namespace

TEST_F(PlugVisualCopyTest, CopyOfAStreamVisualSharesStreamsAndIndices)
{
    CPlugVisualIndexedTriangles own;
    FillIndexed(own);
    // With vertices in its own array and no stream, the visual gives no copy for this argument;
    // callers have to expect null.
    EXPECT_EQ(own.CreateCopy(1), nullptr);

    CPlugVisualIndexedTriangles visual;
    auto* stream = new CPlugVertexStream();
    const u32 mask = PlugVertexMask_Position;
    stream->SetFormat(&mask, 3, nullptr);
    ASSERT_TRUE(visual.AddVertexStream(stream, 0));
    const u16 indices[3] = {0, 1, 2};
    visual.GetIndexBuffer()->CopyIndices(indices, 3, 0, 0);
    CPlugVisual* copy = visual.CreateCopy(1);
    ASSERT_NE(copy, nullptr);
    copy->AddRef();
    // The pointers themselves are compared: the copy refers to the same stream and index buffer
    // objects, so a change made through either visual shows in both.
    EXPECT_EQ(copy->GetStream(0), stream);
    EXPECT_EQ(static_cast<CPlugVisualIndexed*>(copy)->GetIndexBuffer(), visual.GetIndexBuffer());
    EXPECT_EQ(copy->GetVertexCount(), 3u);
    copy->Release();
    // Four slots: a fifth stream is refused.
    for (u32 i = 0; i < 3; i++)
        EXPECT_TRUE(visual.AddVertexStream(new CPlugVertexStream(), 0));
    CPlugVertexStream* fifth = new CPlugVertexStream();
    // The visual does not take a refused stream, so the test holds a reference of its own to keep
    // the object valid through the call and to dispose of it after.
    fifth->AddRef();
    EXPECT_FALSE(visual.AddVertexStream(fifth, 0));
    fifth->Release();
}

TEST_F(PlugVisualCopyTest, ACopyKeepsTheFunctionAndTheBlendShapesOfItsVisual)
{
    auto* visual = Own(new CPlugVisualIndexedTriangles());
    auto* stream = new CPlugVertexStream();
    const u32 mask = PlugVertexMask_Position;
    stream->SetFormat(&mask, 3, nullptr);
    ASSERT_TRUE(visual->AddVertexStream(stream, 0));
    visual->SetFuncVisual(Shiver(0.5f));
    auto* shapes = new CPlugBlendShapes();
    shapes->NormalizeNormals = 0;
    visual->SetBlendShapes(shapes);

    auto* copy = static_cast<CPlugVisualIndexedTriangles*>(Own(visual->CreateCopy(1)));
    ASSERT_NE(copy, nullptr);
    CMwNod* function = copy->GetFuncVisual();
    ASSERT_NE(function, nullptr);
    ASSERT_TRUE(function->IsA(CFuncVisualShiver::ClassInfo.ClassId));
    EXPECT_EQ(static_cast<CFuncVisualShiver*>(function)->Amplitude, 0.5f);
    CPlugBlendShapes* copiedShapes = copy->GetBlendShapes();
    ASSERT_NE(copiedShapes, nullptr);
    EXPECT_NE(copiedShapes, shapes) << "a visual owns its blend shapes outright";
    EXPECT_EQ(copiedShapes->NormalizeNormals, 0u);
    // The back pointer has to name the copy; carried over unchanged it would still name the
    // original.
    EXPECT_EQ(copiedShapes->Visual, copy);
    EXPECT_EQ(copy->GetStream(0), stream);
    EXPECT_EQ(shapes->Visual, visual) << "the original keeps its own";
}

TEST_F(PlugVisualCopyTest, TheRestCopyIsTheUndeformedGeometryAndIsWhatASaveWrites)
{
    CPlugVisualTriangles* visual = Own(Triangle());
    visual->TakeRestCopy();
    EXPECT_EQ(visual->GetRestCopy(), nullptr) << "no function, no rest copy";

    // The function has to be set first: the call above, made without one, left no rest copy.
    visual->SetFuncVisual(Shiver(0.1f));
    visual->TakeRestCopy();
    CPlugVisual* rest = visual->GetRestCopy();
    ASSERT_NE(rest, nullptr);
    ASSERT_EQ(rest->GetClassId(), visual->GetClassId());
    auto* restTriangles = static_cast<CPlugVisualTriangles*>(rest);
    EXPECT_EQ(restTriangles->GetFuncVisual(), nullptr) << "the rest copy is plain geometry";
    ASSERT_EQ(restTriangles->Vertices.Count, 3u);
    EXPECT_EQ(restTriangles->Vertices[2].Position.x, 2.f);

    // The function moves a vertex; a save writes the geometry at rest, and
    // the visual in memory takes it back.
    visual->Vertices[2].Position = {7.f, 8.f, 9.f};
    const Bytes saved = WriteChunkStream(*visual);
    EXPECT_EQ(visual->Vertices[2].Position.x, 2.f);
    CPlugVisualTriangles* read = Own(new CPlugVisualTriangles());
    ASSERT_EQ(ReadChunkStream(*read, saved), 0u);
    ASSERT_EQ(read->Vertices.Count, 3u);
    // Triangle put vertex 2 at (2, 0, 0). Had the deformed position been written, x would read 7
    // here and z 9.
    EXPECT_EQ(read->Vertices[2].Position.x, 2.f);
    EXPECT_EQ(read->Vertices[2].Position.z, 0.f);

    // A second rest copy replaces the first.
    visual->Vertices[1].Position = {5.f, 0.f, 0.f};
    // The rest copy is a snapshot of the vertices as they stand at the call, here with the 5 just
    // written, so it must be taken before the function deforms them.
    visual->TakeRestCopy();
    ASSERT_NE(visual->GetRestCopy(), nullptr);
    EXPECT_EQ(static_cast<CPlugVisualTriangles*>(visual->GetRestCopy())->Vertices[1].Position.x, 5.f);
}
