// Shader function lists, the value function and the bone-translation tweak:
// children and their states, cycles and nesting refused, removal of layer
// functions by name, counted key functions, and the GPU constants written.
#include "FuncKeysTrans.h"
#include "FuncPlugDoubles.h"
#include "FuncShaderFxFactor.h"
#include "FuncShaderLayerUV.h"
#include "FuncShaderTweakKeysTranss.h"
#include "FuncShaders.h"
#include "FunctionTestSupport.h"
#include "MwParam.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment({FuncPlugDoubles_Classes}));

// A layer function on the named layer, counted by the caller.
CMwNodRef LayerFunc(const char* layer)
{
    CFuncShaderLayerUV* func = new CFuncShaderLayerUV();
    func->SetLayerName(layer);
    // A new nod starts uncounted, and the holder takes the first count. With only the holder left,
    // the count reads 1, which is what the tests below rely on.
    return CMwNodRef(func);
}

CFuncShaders* List(CMwNodRef& holder)
{
    // The cast is unchecked, so the holder must contain a CFuncShaders.
    return static_cast<CFuncShaders*>(holder.Get());
}

// The list's chunk: the count, then the references.
Bytes ListStream(std::initializer_list<u32> references)
{
    // Each reference is a place, counted from 1, in the list of nods given to the load.
    Bytes bytes;
    Word(bytes, 0x05014000);
    Word(bytes, u32(references.size()));
    for (u32 reference : references)
        Word(bytes, reference);
    EndMarker(bytes);
    return bytes;
}

TEST(FuncShaders, AddingTwiceKeepsOneEntryAndOneReference)
{
    CMwNodRef list(new CFuncShaders());
    CMwNodRef child = LayerFunc("Diffuse");
    List(list)->AddShaderFunc(static_cast<CFuncShader*>(child.Get()));
    List(list)->AddShaderFunc(static_cast<CFuncShader*>(child.Get()));
    EXPECT_EQ(List(list)->FuncShaders.Count, 1u);
    // One count is held by this test and one by the list. The second call must not add another,
    // because the single entry would release only one of them.
    EXPECT_EQ(child->RefCount, 2u);
}

TEST(FuncShaders, MembersRefuseNestedListsCyclesAndIndexesPastTheChildren)
{
    CMwNodRef list(new CFuncShaders());
    CMwNodRef inner(new CFuncShaders());
    CMwNodRef child = LayerFunc("Diffuse");
    CMwParamPath path;

    FuncTest_MakePath(path, CFuncShaders::ClassInfo, "FuncShaders");
    // The call reports success although the nested list is not added, so the number of children
    // has to be checked.
    EXPECT_EQ(list->AddParamItem(&path, inner.Get()), MwParam_Ok);
    EXPECT_EQ(List(list)->FuncShaders.Count, 0u); // no nesting through members
    FuncTest_MakePath(path, CFuncShaders::ClassInfo, "FuncShaders");
    EXPECT_EQ(list->AddParamItem(&path, child.Get()), MwParam_Ok);
    ASSERT_EQ(List(list)->FuncShaders.Count, 1u);

    // A list may not take itself, nor a list that holds it.
    List(inner)->AddShaderFunc(static_cast<CFuncShader*>(list.Get()));
    ASSERT_EQ(List(inner)->FuncShaders.Count, 1u);
    // From here inner holds list, so putting inner into list would close a circle through two
    // lists. Both this and the list itself are refused, and the old child stays in its slot.
    FuncTest_MakePath(path, CFuncShaders::ClassInfo, "FuncShaders", {0});
    EXPECT_EQ(list->SetParam(&path, list.Get()), MwParam_UnknownMember);
    EXPECT_EQ(list->SetParam(&path, inner.Get()), MwParam_UnknownMember);
    EXPECT_EQ(List(list)->FuncShaders[0], child.Get());

    // With one child, index 1 is the first one past the end.
    FuncTest_MakePath(path, CFuncShaders::ClassInfo, "FuncShaders", {1});
    EXPECT_EQ(list->SetParam(&path, child.Get()), MwParam_UnknownMember);
    // The refused call leaves the path at its start.
    EXPECT_EQ(path.Position, 0u);
    FuncTest_MakePath(path, CFuncShaders::ClassInfo, "FuncShaders", {0});
    // Null is a valid value for a slot: it releases the child, whose count drops from 2 to 1.
    EXPECT_EQ(list->SetParam(&path, nullptr), MwParam_Ok);
    EXPECT_EQ(child->RefCount, 1u);
}

TEST(FuncShaders, FilesWithAListOfTheWrongClassOrAListHoldingItselfFail)
{
    CMwNodRef list(new CFuncShaders());
    CMwNodRef keys(new CFuncKeysTrans());
    CMwNodRef child = LayerFunc("Diffuse");
    // In the streams below, 1 is the list itself, 2 the key function of the wrong class and 3 a
    // proper child.
    const std::vector<CMwNod*> nods = {list.Get(), keys.Get(), child.Get()};

    EXPECT_EQ(FuncTest_LoadFailures(list.Get(), ListStream({3, 2}), nods), 1u);
    ASSERT_EQ(List(list)->FuncShaders.Count, 2u);
    EXPECT_EQ(List(list)->FuncShaders[0], child.Get());
    // A refused reference leaves a null entry in its slot instead of closing the gap, so code that
    // walks the children must expect null.
    EXPECT_EQ(List(list)->FuncShaders[1], nullptr);
    EXPECT_EQ(keys->RefCount, 1u);

    EXPECT_EQ(FuncTest_LoadFailures(list.Get(), ListStream({1, 3}), nods), 1u);
    EXPECT_EQ(List(list)->FuncShaders[0], nullptr);
    // The child was in the list before this load and is in it again afterwards, in another slot. A
    // count of 2, one for this test and one for the list, shows that the old entry was released.
    EXPECT_EQ(child->RefCount, 2u);
}

TEST(FuncShaders, ACycleMadeBehindTheChecksEndsTheWalk)
{
    // Two lists read in an order that hid the cycle from the checks.
    CMwNodRef outer(new CFuncShaders());
    CMwNodRef inner(new CFuncShaders());
    CMwNodRef shader(new CTestPlugShader());
    // Written straight into the arrays, past AddShaderFunc and its checks, and without taking a
    // count.
    List(outer)->FuncShaders.Add(inner.Get());
    List(inner)->FuncShaders.Add(outer.Get());
    CFuncShaderState* state = nullptr;
    // These calls have no expected result. What matters is that they return at all, instead of
    // following the two lists round until the stack is full.
    List(outer)->ApplyPhase(0.5f, shader.Get(), &state);
    List(outer)->ApplyAtTime(10, shader.Get(), &state);
    List(outer)->InitState(shader.Get(), &state);
    CMwId name;
    name.SetFromName("Diffuse");
    CFuncShader* root = List(outer);
    EXPECT_EQ(CFuncShader_RemoveLayerFunc(&root, name), 0u);
    delete state;
    // Unlinked by hand: neither holds a count on the other.
    List(outer)->FuncShaders.Free();
    // The arrays must be emptied before the holders go, or each list would release a count on the
    // other that was never taken.
    List(inner)->FuncShaders.Free();
}

TEST(FuncShaders, ResizedStatesAreDeletedAndForeignStatesReplaced)
{
    CTestPlugSeam plug;
    CMwNodRef shader(new CTestPlugShader());
    static_cast<CTestPlugShader*>(shader.Get())->Layers.resize(2);
    static_cast<CTestPlugShader*>(shader.Get())->Layers[0].Name = "A";
    CMwNodRef list(new CFuncShaders());
    CMwNodRef tweak(new CFuncShaderTweakKeysTranss());
    CMwNodRef layer = LayerFunc("A");
    // The order matters: the tweak gets slot 0 and the layer function slot 1, and the states
    // follow the same slots.
    List(list)->AddShaderFunc(static_cast<CFuncShader*>(tweak.Get()));
    List(list)->AddShaderFunc(static_cast<CFuncShader*>(layer.Get()));

    CFuncShaderState* state = nullptr;
    List(list)->ApplyPhase(0.5f, shader.Get(), &state);
    ASSERT_NE(state, nullptr);
    CFuncShadersState* states = static_cast<CFuncShadersState*>(state);
    ASSERT_EQ(states->Children.size(), 2u);
    EXPECT_EQ(states->Children[0]->GetKind(), FuncShaderState_BoneTweak);
    EXPECT_EQ(states->Children[1]->GetKind(), FuncShaderState_LayerUV);

    // The first child goes: the layer function now sits in the slot of the
    // tweak's state, which it must not take for its own.
    List(list)->RemoveChild(0);
    // The states match the children by position only. Slot 0 now holds the tweak's state, so the
    // layer function must check its kind before casting and put a new state there. The spare
    // second state has to be deleted as well. The list's own state is reused, which keeps the
    // pointer in states valid.
    List(list)->ApplyPhase(0.5f, shader.Get(), &state);
    ASSERT_EQ(states->Children.size(), 1u);
    EXPECT_EQ(states->Children[0]->GetKind(), FuncShaderState_LayerUV);
    EXPECT_EQ(static_cast<CFuncShaderLayerUVState*>(states->Children[0])->LayerIndex, 0u);
    delete state;
}

TEST(FuncShaders, RemoveLayerFuncRemovesTheFirstMatchOnly)
{
    CMwNodRef list(new CFuncShaders());
    CMwNodRef inner(new CFuncShaders());
    CMwNodRef first = LayerFunc("Diffuse");
    CMwNodRef second = LayerFunc("Diffuse");
    CMwNodRef other = LayerFunc("Normal");
    // The nested list comes first but holds only "Normal", so the search for "Diffuse" has to go
    // into it, come back without a match and carry on with the outer list.
    List(inner)->AddShaderFunc(static_cast<CFuncShader*>(other.Get()));
    List(list)->AddShaderFunc(static_cast<CFuncShader*>(inner.Get()));
    List(list)->AddShaderFunc(static_cast<CFuncShader*>(first.Get()));
    List(list)->AddShaderFunc(static_cast<CFuncShader*>(second.Get()));

    CMwId diffuse;
    diffuse.SetFromName("Diffuse");
    CFuncShader* root = List(list);
    EXPECT_EQ(CFuncShader_RemoveLayerFunc(&root, diffuse), 1u);
    // The inner list and the second "Diffuse" remain. The search stops at the first match, so one
    // call removes one function.
    ASSERT_EQ(List(list)->FuncShaders.Count, 2u);
    EXPECT_EQ(List(list)->FuncShaders[1], second.Get());
    EXPECT_EQ(first->RefCount, 1u);

    // A nested match is removed from its own list.
    CMwId normal;
    normal.SetFromName("Normal");
    // The root's address is passed because the root itself may be the match. Here the match lies
    // deeper, so the inner list loses its child and the caller's pointer stays as it was.
    EXPECT_EQ(CFuncShader_RemoveLayerFunc(&root, normal), 1u);
    EXPECT_EQ(List(inner)->FuncShaders.Count, 0u);
    EXPECT_EQ(root, list.Get());

    // A matching root is handed back to its caller.
    CFuncShader* alone = static_cast<CFuncShader*>(second.Get());
    // The matching function is the root, so there is no list to take it from, and the caller's
    // pointer is cleared instead.
    EXPECT_EQ(CFuncShader_RemoveLayerFunc(&alone, diffuse), 1u);
    EXPECT_EQ(alone, nullptr);
}

TEST(FuncShaderFxFactor, LegacyChunkSetsThePeriod)
{
    Bytes bytes;
    Word(bytes, 0x05016000);
    Word(bytes, 1); // LightMapIntensity
    Word(bytes, 2); // Refresh glow
    Real(bytes, 0.25f);
    Real(bytes, 2.0f);
    Real(bytes, 0.5f);
    // The last real of this chunk is the period, which is read back through GetPeriod rather than
    // from a field of its own. Each number differs from the others, so two fields read in the
    // wrong order would show.
    Real(bytes, 4.0f);
    EndMarker(bytes);
    CMwNodRef func(new CFuncShaderFxFactor());
    ASSERT_EQ(FuncTest_Load(func.Get(), bytes), 0u);
    const CFuncShaderFxFactor* fx = static_cast<CFuncShaderFxFactor*>(func.Get());
    EXPECT_EQ(fx->MapFx, 1u);
    EXPECT_EQ(fx->Type, 2u);
    EXPECT_EQ(fx->Base, 0.25f);
    EXPECT_EQ(fx->Amplitude, 2.0f);
    EXPECT_EQ(fx->Offset, 0.5f);
    EXPECT_EQ(fx->GetPeriod(), 4.0f);
}

// Three key functions meet a program built for two bones, with the bone parameter at register 1.
// Four constants are just enough, since 1 + 3 = 4, and tests can take one away to see the refusal.
class FuncShaderTweak : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Shader.Set(new CTestPlugShader());
        Program.Set(new CTestGpuProgram());
        shader()->Program = Program.Get();
        program()->Defines["DBoneCount"] = 2;
        program()->Params["BoneTransInVisuals"] = 1;
        // The nines stand for untouched constants: none of the bones' translations contains a 9.
        shader()->Constants.assign(4, GmVec4{9, 9, 9, 9});
        for (u32 i = 0; i < 3; i++)
        {
            CFuncKeysTrans* keys = new CFuncKeysTrans();
            keys->InsertKey(0.0f);
            keys->InsertKey(1.0f);
            keys->Trans[0] = GmVec3{f32(i), 0, 0};
            // Each bone moves from (i, 0, 0) to (i, 2, 0), so x tells which bone was written and y
            // how far the phase had come.
            keys->Trans[1] = GmVec3{f32(i), 2, 0};
            Keys[i].Set(keys);
            tweak()->KeysTranss.Add(keys);
            // KeysTranss stores the bare pointer, so the tweak's count is taken by hand. Each key
            // function now has two: one in Keys and one for the tweak.
            keys->AddRef();
        }
    }
    CTestPlugShader* shader() { return static_cast<CTestPlugShader*>(Shader.Get()); }
    CTestGpuProgram* program() { return static_cast<CTestGpuProgram*>(Program.Get()); }
    CFuncShaderTweakKeysTranss* tweak() { return static_cast<CFuncShaderTweakKeysTranss*>(Tweak.Get()); }

    CTestPlugSeam Plug;
    CMwNodRef Shader, Program, Keys[3];
    CMwNodRef Tweak{new CFuncShaderTweakKeysTranss()};
};

TEST_F(FuncShaderTweak, RaisesTheBoneCountAndWritesEachBone)
{
    CFuncShaderState* state = nullptr;
    tweak()->ApplyPhase(0.5f, Shader.Get(), &state);
    // The program was made for two bones. Its define is raised to the number of key functions, and
    // the program is updated once for it, not once per bone.
    EXPECT_EQ(program()->Defines["DBoneCount"], 3u);
    EXPECT_EQ(program()->Updates, 1u);
    EXPECT_EQ(shader()->Constants[0].x, 9.0f); // before the parameter's register
    for (u32 i = 0; i < 3; i++)
    {
        const GmVec4& c = shader()->Constants[1 + i];
        EXPECT_NEAR(c.x, f32(i), 1e-6f);
        // Halfway from 0 to 2. The fourth component is written as 0, so the 9 is gone there as
        // well.
        EXPECT_NEAR(c.y, 1.0f, 1e-6f);
        EXPECT_EQ(c.w, 0.0f);
    }
    ASSERT_NE(state, nullptr);
    // One hint is kept per key function, since each has its own keys to search.
    EXPECT_EQ(static_cast<CFuncTweakKeysTranssState*>(state)->Hints.size(), 3u);
    delete state;
}

TEST_F(FuncShaderTweak, NothingWithoutRoomForEveryBoneOrWithoutTheParameter)
{
    // Bones start at register 1, so three constants have room for two of the three. Nothing is
    // written then, not even the bones that would fit. The null state pointer is accepted too.
    shader()->Constants.resize(3);
    tweak()->ApplyPhase(0.5f, Shader.Get(), nullptr);
    for (const GmVec4& c : shader()->Constants)
        EXPECT_EQ(c.x, 9.0f);
    // Only the added constant is filled by this, while the others still hold their nines from the
    // start.
    shader()->Constants.resize(4, GmVec4{9, 9, 9, 9});
    program()->Params.clear();
    tweak()->ApplyPhase(0.5f, Shader.Get(), nullptr);
    EXPECT_EQ(shader()->Constants[1].x, 9.0f);
}

TEST_F(FuncShaderTweak, AKeyFunctionNamedTwiceIsCountedTwiceAndTheWrongClassFails)
{
    Bytes bytes;
    Word(bytes, 0x05033000);
    Word(bytes, 3);
    // Two references to the first key function, then one to the shader, which is of the wrong
    // class. That slot stays as a null entry, so the list keeps its length of three.
    Word(bytes, 1);
    Word(bytes, 1);
    Word(bytes, 2);
    EndMarker(bytes);
    CMwNodRef loaded(new CFuncShaderTweakKeysTranss());
    EXPECT_EQ(FuncTest_LoadFailures(loaded.Get(), bytes, {Keys[0].Get(), Shader.Get()}), 1u);
    const CFuncShaderTweakKeysTranss* read = static_cast<CFuncShaderTweakKeysTranss*>(loaded.Get());
    ASSERT_EQ(read->KeysTranss.Count, 3u);
    EXPECT_EQ(read->KeysTranss[2], nullptr);
    EXPECT_EQ(Keys[0]->RefCount, 4u); // this test, the fixture's tweak, twice here
    loaded.Set(nullptr);
    EXPECT_EQ(Keys[0]->RefCount, 2u);
}

} // namespace
