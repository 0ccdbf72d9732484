// Sprite shaders: the colour channels a new one starts with, the vertex
// inputs every load gives it, its default content from the built-in
// resources, and the path shader's member and chunk.
#include "PlugShaderSpritePath.h"

#include "ChunkStreamTestSupport.h"
#include "FuncKeysPath.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugEngine.h"
#include "PlugFileGPUV.h"
#include "PlugResource.h"
#include "PlugShaderPass.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The tests mask OptionWord3 with both bits at once: comparing with the whole mask needs both set,
// comparing with 0 needs both clear.
constexpr u32 SpriteInputs = (1u << 8) | (1u << 9);

TEST(PlugShaderSpriteTest, ANewSpriteHasItsChannelsOffAndItsStatePending)
{
    CPlugShaderSprite sprite;
    // Only the low twelve bits are compared, so the rest of StateBits may change without breaking
    // this check.
    EXPECT_EQ(sprite.RenderState.StateBits & 0xFFFu, PlugGenericState_Pending);

    CPlugShaderSpritePath path;
    // The ids run from the path shader's own class up to the root. 0x09069000 and 0x01001000 come
    // back below as member ids, and the first also as a chunk id.
    for (u32 id : {0x09069000u, 0x09068000u, 0x09026000u, 0x09004000u, 0x09002000u, 0x0902B000u, 0x01001000u})
        EXPECT_TRUE(path.IsA(id)) << std::hex << id;
    EXPECT_FALSE(sprite.IsA(0x09069000u));
    EXPECT_EQ(path.GetFuncKeysPath(), nullptr);
}

TEST(PlugShaderSpriteTest, EveryLoadGivesTheSpriteVertexInputs)
{
    for (bool withPath : {false, true})
    {
        CMwNodRef shader(withPath ? new CPlugShaderSpritePath() : new CPlugShaderSprite());
        auto* sprite = static_cast<CPlugShaderSprite*>(shader.Get());
        CPlugFileGPUV* vertex = new CPlugFileGPUV();
        vertex->SetCompiledRecordForTest(SGpuCompileRecord());
        // The program itself asks for neither tested bit, so finding them after the load shows
        // that the sprite adds them.
        vertex->InputFlags = 1; // positions only
        sprite->SetPassVertexProgram(0, vertex, nullptr);
        // Cleared after the program is set, so that bits left by the constructor or by
        // SetPassVertexProgram cannot pass for the work of OnArchiveLoaded.
        sprite->OptionWord3 = 0;
        sprite->OnArchiveLoaded();
        EXPECT_EQ(sprite->OptionWord3 & SpriteInputs, SpriteInputs) << withPath;
    }
    CPlugShaderApply apply;
    apply.OnArchiveLoaded();
    EXPECT_EQ(apply.OptionWord3 & SpriteInputs, 0u) << "only sprites take them";
}

TEST(PlugShaderSpriteTest, DefaultContentIsTheBuiltInSpriteProgram)
{
    // This half needs PlugResource_Current to be null on entry, which is why the test clears it
    // again further down.
    CPlugShaderSprite alone;
    alone.SetDefaultContent();
    EXPECT_EQ(alone.GetPassCount(), 0u) << "no built-in resources";

    CMwNodRef resources(new CPlugResource());
    CPlugFileGPUV* program = new CPlugFileGPUV();
    program->SetCompiledRecordForTest(SGpuCompileRecord());
    static_cast<CPlugResource*>(resources.Get())->Entries[PlugRes_VHlslDefaultSprites].SetNod(program);
    PlugResource_Current = resources.Get();
    CPlugShaderSprite sprite;
    sprite.SetDefaultContent();
    // Reset before the first ASSERT: a failing ASSERT leaves the function, and the global would
    // then point at resources that their reference has already released.
    PlugResource_Current = nullptr;
    ASSERT_EQ(sprite.GetPassCount(), 1u);
    // The pass holds the very program object of the resource entry, not a copy of it.
    EXPECT_EQ(sprite.GetPass(0)->GetProgram(0), program);
    EXPECT_TRUE(sprite.HasSpriteMark()) << "the trees know it by its first pass";
    EXPECT_EQ(sprite.GetSpriteLevel(), 0u);
}

// The member record of "FuncKeysPath", then whatever follows.
u32 SetPath(CMwNod* shader, const void* value, const CMwMemberInfo* below = nullptr)
{
    // One step makes the value the new held path; with a second step the value goes to that member
    // of the path already held. EXPECT is used because gtest's ASSERT cannot return from a
    // function with a result.
    CMwParamPath path;
    EXPECT_TRUE(path.PushMember(CMwClassInfo_GetMemberById(0x09069000)));
    if (below)
    {
        EXPECT_TRUE(path.PushMember(below));
    }
    return CMwNod_SetParamByPath(shader, &path, value);
}

TEST(PlugShaderSpriteTest, SettingThePathTwiceKeepsOneReference)
{
    const CMwMemberInfo* member = CMwClassInfo_GetMemberById(0x09069000);
    ASSERT_NE(member, nullptr);
    EXPECT_STREQ(member->Name, "FuncKeysPath");
    EXPECT_EQ(member->Flags, 0x23u);

    CMwNodRef keys(new CFuncKeysPath());
    CMwNodRef shader(new CPlugShaderSpritePath());
    auto* sprite = static_cast<CPlugShaderSpritePath*>(shader.Get());
    EXPECT_EQ(SetPath(sprite, keys.Get()), 0u);
    EXPECT_EQ(SetPath(sprite, keys.Get()), 0u);
    EXPECT_EQ(sprite->GetFuncKeysPath(), keys.Get());
    // One reference is the test's and one the shader's. A setter that added a reference without
    // releasing the old one would show 3 after the second call.
    EXPECT_EQ(keys->RefCount, 2u);

    // A path that goes on below the member writes into the held path.
    const CFastString name("Orbit");
    EXPECT_EQ(SetPath(sprite, &name, CMwClassInfo_GetMemberById(0x01001000)), 0u);
    ASSERT_NE(keys->GetIdPtr(), nullptr);
    EXPECT_STREQ(keys->GetIdPtr()->GetName(), "Orbit");

    // A refused value must give a nonzero answer and leave the held path alone, while null is
    // accepted and releases it: the count goes from 2 to 1.
    CMwNodRef other(new CPlugShaderApply());
    EXPECT_NE(SetPath(sprite, other.Get()), 0u) << "a nod that is no keys path";
    EXPECT_EQ(sprite->GetFuncKeysPath(), keys.Get());
    EXPECT_EQ(SetPath(sprite, nullptr), 0u);
    EXPECT_EQ(keys->RefCount, 1u);
}

TEST(PlugShaderSpriteTest, ThePathChunkHoldsOneReference)
{
    // The apply shader's chunks, then the path's.
    CPlugShaderSpritePath sprite;
    CPlugShaderSprite plain;
    CPlugShaderApply apply;
    EXPECT_EQ(plain.GetChunkCount(), apply.GetChunkCount());
    // An ASSERT, since the last index is worked out from this count; the path's chunk has to come
    // after all the inherited ones.
    ASSERT_EQ(sprite.GetChunkCount(), apply.GetChunkCount() + 1);
    EXPECT_EQ(sprite.GetChunkId(sprite.GetChunkCount() - 1), 0x09069000u);
    EXPECT_EQ(sprite.GetChunkFlags(0x09069000), 3u);

    CTestRefArchive empty(true);
    sprite.ArchiveChunk(&empty, 0x09069000);
    EXPECT_EQ(empty.Content(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF})) << "no path: a null reference";

    CMwNodRef keys(new CFuncKeysPath());
    // Four zero bytes are index 0 into Nods, the list that stands in for the file's nod table.
    // ArchiveChunk handles the chunk's body alone, so no id or end marker appears here.
    CTestRefArchive reader(false, Bytes{0x00, 0x00, 0x00, 0x00});
    reader.Nods = {keys.Get()};
    sprite.ArchiveChunk(&reader, 0x09069000);
    EXPECT_EQ(sprite.GetFuncKeysPath(), keys.Get());
    EXPECT_EQ(keys->RefCount, 2u);

    CTestRefArchive writer(true);
    writer.Nods = {keys.Get()};
    sprite.ArchiveChunk(&writer, 0x09069000);
    EXPECT_EQ(writer.Content(), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

TEST(PlugShaderSpriteTest, APathOfAnotherClassFailsTheLoad)
{
    CMwNodRef stray(new CPlugShaderApply());
    CMwNodRef keys(new CFuncKeysPath());
    CPlugShaderSpritePath sprite;
    // A path is set beforehand so that the failed load has something it could wrongly replace.
    sprite.SetFuncKeysPath(static_cast<CFuncKeysPath*>(keys.Get()));
    // The stream is the id 0x09069000 with its low byte first, then nod index 0, which is the
    // stray, then the end marker that Archive reads up to.
    CTestRefArchive reader(false, CatBytes({Bytes{0x00, 0x90, 0x06, 0x09, 0x00, 0x00, 0x00, 0x00}, ChunkStreamEnd}));
    reader.Nods = {stray.Get()};
    EXPECT_NE(sprite.Archive(&reader), 0u);
    EXPECT_EQ(sprite.GetFuncKeysPath(), keys.Get()) << "the held path stays";
    // The count is back to the test's own reference: the failed load keeps none on the nod it
    // refused.
    EXPECT_EQ(stray->RefCount, 1u);
}

} // namespace
