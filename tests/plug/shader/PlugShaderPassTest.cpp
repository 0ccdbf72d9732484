// Shader passes: defaults, the written chunks, the old tweak names, programs
// taken and their constants kept across a recompile, and the stored bindings
// that cannot be trusted.
#include "PlugShaderPass.h"

#include "ChunkStreamTestSupport.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugBitmapSampler.h"
#include "PlugParamVector.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

// Stands in a chunk for a slot without a program.
constexpr u32 None = 0xFFFFFFFFu;

CPlugFileGPU* Gpu(const CMwNodRef& ref)
{
    // The cast is unchecked and takes no reference, so the node must be a GPU program and the ref
    // must outlive the pointer.
    return static_cast<CPlugFileGPU*>(ref.Get());
}

// The chunk must start with its id. References inside it are indices: a program word of 0 means
// nods[0], a file word of 0 means fids[0]. The result is 0 when the read succeeds.
u32 Read(CMwNod& nod, const Bytes& chunk, const std::vector<CMwNod*>& nods = {},
         const std::vector<CSystemFid*>& fids = {})
{
    return RefArchive_ReadChunk(nod, chunk, nods, fids);
}

// A stored binding.
void Binding(Bytes& bytes, CIdBytes& ids, const char* name, u32 type, u32 rows, u32 count, u32 reg)
{
    ids.Name(bytes, name);
    Word(bytes, type);
    Word(bytes, rows);
    Word(bytes, count);
    Word(bytes, reg);
}

// The count is in registers of four words, so a count of 9 writes the count and 36 zeros.
void Values(Bytes& bytes, u32 count)
{
    Word(bytes, count);
    for (u32 i = 0; i < count * 4; i++)
        Word(bytes, 0);
}

} // namespace

TEST(PlugShaderPassTest, ANewPassWritesItsChunks)
{
    CPlugShaderPass pass;
    EXPECT_EQ(pass.GetBlendSrc(), 1u);
    EXPECT_EQ(pass.GetBlendDst(), 0u);
    EXPECT_EQ(pass.GetCullMode(), 0u);
    EXPECT_FALSE(pass.GetWriteZ());
    EXPECT_TRUE(pass.IsValid());
    EXPECT_TRUE(pass.IsBlendPreset(0));
    // Blend 1 and 0 is preset 0, and 4 and 5 is preset 1. The second pair stays in place for the
    // state word checked below.
    pass.SetBlend(4, 5);
    EXPECT_TRUE(pass.IsBlendPreset(1));

    Bytes expected;
    Word(expected, 0x09067006);
    Word(expected, 0); // no vertex textures
    Word(expected, 0x09067007);
    // The source blend 4 sits in the low four bits and the destination blend 5 in the next four: 4
    // + (5 << 4) = 0x54. Cull mode and depth writing are off and add nothing.
    Word(expected, 0x54);
    Word(expected, 0x0906700A);
    Word(expected, 0); // no skip maps
    // An empty slot takes two words, the by-file flag and the missing reference, with no binding
    // or value lists after them. This chunk holds slots 0 and 1, the next one slots 2 and 3.
    for (u32 slot = 0; slot < 2; slot++)
    {
        Word(expected, 0); // not by file
        Word(expected, None);
    }
    Word(expected, 0x0906700B);
    Word(expected, 0);
    for (u32 slot = 0; slot < 2; slot++)
    {
        Word(expected, 0);
        Word(expected, None);
    }
    expected = CatBytes({expected, ChunkStreamEnd});
    CTestRefArchive writer(true);
    EXPECT_EQ(pass.Archive(&writer), 0u);
    EXPECT_EQ(writer.Content(), expected);
}

// The old chunk lists tweak names of several kinds. A DTwkVSkipMap_ name is kept without its
// prefix, so the first becomes Foo; the pixel one and the unrelated one are dropped, and the slots
// after them must still be read.
TEST(PlugShaderPassTest, OnlyVertexSkipMapsSurviveTheOldTweaks)
{
    Bytes chunk;
    CIdBytes ids;
    Word(chunk, 0x09067009);
    Word(chunk, 3);
    ids.Name(chunk, "DTwkVSkipMap_Foo");
    ids.Name(chunk, "DTwkPSkipMap_Bar");
    ids.Name(chunk, "Other");
    for (u32 slot = 0; slot < 2; slot++)
    {
        Word(chunk, 0);
        Word(chunk, None);
    }
    CPlugShaderPass pass;
    ASSERT_EQ(Read(pass, chunk), 0u);
    ASSERT_EQ(pass.VertexSkipMaps.size(), 1u);
    EXPECT_STREQ(pass.VertexSkipMaps[0].GetName(), "Foo");
}

TEST(PlugShaderPassTest, ASlotIsSavedByFileOrInside)
{
    CSystemFid* file = new CSystemFid();
    file->Kind = SystemFidKind_File;
    CMwNodRef filed(MakeProgram<CPlugFileGPUV>({{"A", 1, 1, 1, 0}}, 1));
    CMwNodRef inside(MakeProgram<CPlugFileGPUP>({}, 0));
    // A program with a Fid is stored as a reference to its file, one without as a node inside the
    // archive. This line alone decides which way slot 0 goes.
    filed->Fid = file;
    CPlugShaderPass pass;
    pass.SetProgram(0, Gpu(filed), nullptr);
    pass.SetProgram(1, Gpu(inside), nullptr);

    CTestRefArchive writer(true);
    // The writer turns a pointer into its position in these lists. Both programs are first in
    // their own list, so both are written as 0 and only the by-file flag tells the lists apart.
    writer.Nods = {inside.Get()};
    writer.Fids = {file};
    pass.ArchiveChunk(&writer, 0x0906700A);
    Bytes expected;
    CIdBytes ids;
    Word(expected, 0);
    Word(expected, 1); // by file
    Word(expected, 0);
    Word(expected, 1);
    Binding(expected, ids, "A", 1, 1, 1, 0);
    Word(expected, 1);
    for (u32 i = 0; i < 4; i++)
        Word(expected, 0); // default register 0 holds zeros
    Word(expected, 0); // inside
    Word(expected, 0);
    Word(expected, 0); // no bindings
    Word(expected, 0); // no values
    EXPECT_EQ(writer.Content(), expected);
    EXPECT_EQ(pass.ProgramFiles[0], file);
    // The pass and the program let go of the file before it is deleted.
    pass.SetProgram(0, nullptr, nullptr);
    filed->Fid = nullptr;
    file->Delete(1);
}

// A stored binding, written by hand with a different value in each of its
// fields (name, type, rows, count, register) and a value list of distinct
// reals: saving gives these bytes and reading them gives each field back.
TEST(PlugShaderPassTest, ABindingStoresEachOfItsFieldsInItsPlace)
{
    // The binding starts at register 5 and covers 3 * 4 = 12 more, so 17 registers is the smallest
    // list that holds it.
    constexpr u32 Registers = 5 + 3 * 4; // the binding's register, then its rows times its count
    CMwNodRef program(MakeProgram<CPlugFileGPUV>({{"Glow", 2, 3, 4, 5}}, Registers));
    CPlugShaderPass pass;
    pass.SetProgram(0, Gpu(program), nullptr);
    ASSERT_EQ(pass.Values[0].size(), Registers);
    for (u32 i = 0; i < Registers; i++)
        for (u32 j = 0; j < 4; j++)
            pass.Values[0][i].V[j] = f32(i * 4 + j + 1);

    Bytes expected;
    CIdBytes ids;
    Word(expected, 0); // no skip maps
    Word(expected, 0); // the vertex program inside
    Word(expected, 0);
    Word(expected, 1);
    Binding(expected, ids, "Glow", 2, 3, 4, 5);
    Word(expected, Registers);
    for (u32 i = 0; i < Registers * 4; i++)
        Real(expected, f32(i + 1));
    Word(expected, 0); // no pixel program
    Word(expected, None);
    CTestRefArchive writer(true);
    writer.Nods = {program.Get()};
    pass.ArchiveChunk(&writer, 0x0906700A);
    EXPECT_EQ(writer.Content(), expected);

    Bytes chunk;
    // ArchiveChunk writes the body without the chunk id, but reading needs it in front.
    Word(chunk, 0x0906700A);
    chunk.insert(chunk.end(), expected.begin(), expected.end());
    CPlugShaderPass back;
    ASSERT_EQ(Read(back, chunk, {program.Get()}), 0u);
    ASSERT_EQ(back.Bindings[0].size(), 1u);
    const SPlugGpuParamBinding& binding = back.Bindings[0][0];
    EXPECT_STREQ(binding.Name.GetName(), "Glow");
    EXPECT_EQ(binding.Type(), 2u);
    EXPECT_EQ(binding.Rows(), 3u);
    EXPECT_EQ(binding.Count(), 4u);
    EXPECT_EQ(binding.Register(), 5u);
    ASSERT_EQ(back.Values[0].size(), Registers);
    EXPECT_EQ(back.Values[0][Registers - 1].V[3], f32(Registers * 4));
    pass.SetProgram(0, nullptr, nullptr);
    back.SetProgram(0, nullptr, nullptr);
}

TEST(PlugShaderPassTest, ConstantsKeepTheirValuesWhenTheyMove)
{
    CMwNodRef program(MakeProgram<CPlugFileGPUV>({{"A", 1, 2, 1, 0}, {"B", 1, 1, 1, 2}}, 3));
    CPlugShaderPass pass;
    pass.SetProgram(0, Gpu(program), nullptr);
    ASSERT_EQ(pass.Values[0].size(), 3u);
    pass.Values[0][0].V[0] = 10;
    pass.Values[0][1].V[0] = 11;
    pass.Values[0][2].V[0] = 12;

    // Recompiled: A (2 registers) moves to 4, B changes its count.
    Gpu(program)->SetCompiledRecordForTest(MakeRecord({{"B", 1, 1, 2, 0}, {"A", 1, 2, 1, 4}}, 6));
    // The pass still holds bindings and values of the old record. The resync matches constants by
    // name and carries values over when the layout is the same; the register alone may differ.
    pass.ResyncSlot(Gpu(program));
    ASSERT_EQ(pass.Values[0].size(), 6u);
    // A had registers 0 and 1 and now has 4 and 5, so its 10 and 11 move up by four.
    EXPECT_EQ(pass.Values[0][4].V[0], 10);
    EXPECT_EQ(pass.Values[0][5].V[0], 11);
    // B went from one register to two, so its old 12 is dropped rather than put in part of the new
    // range. The default of register 0 starts with 0 and that of register 1 with 1.
    EXPECT_EQ(pass.Values[0][0].V[0], 0) << "B changed its layout: the program's defaults";
    EXPECT_EQ(pass.Values[0][1].V[0], 1);
    // Bindings follow the order of the new record, where A comes second.
    EXPECT_EQ(pass.Bindings[0][1].Register(), 4u);

    // Another program of another layout brings its own defaults.
    CMwNodRef other(MakeProgram<CPlugFileGPUV>({{"C", 1, 1, 1, 1}}, 2));
    pass.SetProgram(0, Gpu(other), nullptr);
    ASSERT_EQ(pass.Values[0].size(), 2u);
    EXPECT_EQ(pass.Values[0][1].V[0], 1);
    // A program lists the passes that use it, and replacing it in the slot must take this pass off
    // the list.
    EXPECT_TRUE(Gpu(program)->Users.empty());
    pass.SetProgram(0, nullptr, nullptr);
}

TEST(PlugShaderPassTest, StoredBindingsMustFitTheirFieldsAndValues)
{
    CMwNodRef program(MakeProgram<CPlugFileGPUV>({}, 0));
    CMwNodRef pixel(MakeProgram<CPlugFileGPUP>({}, 0));
    struct SCase
    {
        const char* What;
        u32 Type, Rows, Count, Register, ValueCount;
        bool Loads;
    };
    // Fields are checked before they are packed. Cut to 10 bits, a count of 1024 would read 0, and
    // so would register 8192 in 13 bits; both would then seem to fit. In the first case registers
    // 2 to 8 just fit 9 values; in the last, 1 + 2 * 2 = 5 exceeds 4.
    const SCase cases[] = {
        {"fits", 7, 7, 1, 2, 9, true},     {"type of 3 bits", 8, 1, 1, 0, 1, false},
        {"rows of 3 bits", 1, 8, 1, 0, 8, false}, {"count of 10 bits", 1, 1, 1024, 0, 1, false},
        {"register of 13 bits", 1, 1, 1, 8192, 1, false}, {"beyond the values", 1, 2, 2, 1, 4, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        Bytes chunk;
        CIdBytes ids;
        Word(chunk, 0x09067008);
        // This chunk has neither skip maps nor a by-file flag: the program index comes first, then
        // the bindings and their values. Since the value count follows the bindings, their range
        // can be checked only once it has been read.
        Word(chunk, 0); // the vertex program
        Word(chunk, 1);
        Binding(chunk, ids, "K", c.Type, c.Rows, c.Count, c.Register);
        Values(chunk, c.ValueCount);
        Word(chunk, None); // no pixel program
        CPlugShaderPass pass;
        EXPECT_EQ(Read(pass, chunk, {program.Get()}) == 0, c.Loads);
        if (!c.Loads)
        {
            EXPECT_TRUE(pass.Bindings[0].empty());
        }
        pass.SetProgram(0, nullptr, nullptr);
    }

    // A pixel program in the vertex slot is not taken.
    Bytes chunk;
    Word(chunk, 0x09067008);
    Word(chunk, 0);
    // The next slot follows at once, because a program that is not taken has no lists in the
    // chunk. The read still succeeds, and the slot stays empty.
    Word(chunk, None);
    CPlugShaderPass pass;
    ASSERT_EQ(Read(pass, chunk, {pixel.Get()}), 0u);
    EXPECT_EQ(pass.GetProgram(0), nullptr);
}

TEST(PlugShaderPassTest, PendingValuesStayInsideTheConstant)
{
    CMwNodRef program(MakeProgram<CPlugFileGPUV>({{"A", 1, 1, 1, 1}}, 2));
    CPlugShaderPass pass;
    pass.SetProgram(0, Gpu(program), nullptr);
    SPlugPendingValue pending;
    pending.Name.SetFromName("A");
    // Five registers are offered for a constant with one. Only the first may be copied, into
    // register 1; the rest would run past the two registers of the slot.
    pending.Values.resize(5);
    for (SGpuRegister& value : pending.Values)
        value.V[0] = 42;
    pass.PendingParams.push_back(pending);
    pass.ApplyPendingValues(0);
    EXPECT_EQ(pass.Values[0][1].V[0], 42);
    EXPECT_EQ(pass.Values[0][0].V[0], 0) << "only the constant's register";
    EXPECT_EQ(pass.Values[0].size(), 2u);
    pass.SetProgram(0, nullptr, nullptr);
}

TEST(PlugShaderPassTest, DomainAndGeometrySlotsTakeTheirStageOnly)
{
    CMwNodRef domain(MakeProgram<CPlugFileGPU>({}, 0));
    // The class is the same for both stages here, so the slot can go only by this field.
    Gpu(domain)->Stage = PlugGpuStage_Domain;
    Bytes chunk;
    Word(chunk, 0x0906700B);
    Word(chunk, 0);
    Word(chunk, 0);
    Word(chunk, 0); // the domain program, taken: its lists follow
    Word(chunk, 0);
    Word(chunk, 0);
    Word(chunk, 0);
    // The chunk ends here. A reader that expected binding and value lists for the dropped program
    // would run past the end.
    Word(chunk, 0); // the same in the geometry slot: dropped, no lists
    CPlugShaderPass pass;
    ASSERT_EQ(Read(pass, chunk, {domain.Get()}), 0u);
    EXPECT_EQ(pass.GetProgram(2), domain.Get());
    EXPECT_EQ(pass.GetProgram(3), nullptr);
    pass.SetProgram(2, nullptr, nullptr);
}

TEST(PlugShaderPassTest, ASetGivesConstantsTheirValues)
{
    CMwNodRef program(MakeProgram<CPlugFileGPUV>({{"A", 1, 1, 1, 1}}, 2));
    CPlugShaderPass pass;
    pass.SetProgram(0, Gpu(program), nullptr);
    pass.LoadedPrograms[0].Set(program.Get());
    CMwId a;
    a.SetFromName("A");

    CSystemParametrization none;
    CSystemParametrization recorded;
    // An empty set leaves nothing to apply, yet the constant is recorded as looked up, so that a
    // set which gives it later is known to matter to this pass.
    pass.ApplyParametrization(&none, &recorded, nullptr);
    EXPECT_TRUE(pass.PendingParams.empty()) << "the defaults are no values";
    EXPECT_EQ(recorded.GetKindCount(PlugParamKind_Vector), 1u) << "the pass depends on the constant";

    SGpuRegister seven;
    for (f32& v : seven.V)
        v = 7.0f;
    CPlugParamVector given(a, 4u << 2 | 1u << 5, {seven});
    CSystemParametrization in;
    in.AddEntry(&given);
    pass.ApplyParametrization(&in, nullptr, nullptr);
    ASSERT_EQ(pass.PendingParams.size(), 1u);
    // Values from a set wait in PendingParams and reach the registers only through this call.
    // Register 0 belongs to no constant and keeps its zero.
    pass.ApplyPendingValues(0);
    EXPECT_EQ(pass.Values[0][1].V[3], 7.0f);
    EXPECT_EQ(pass.Values[0][0].V[0], 0.0f);
    pass.SetProgram(0, nullptr, nullptr);
}

namespace
{
// Reads a member by its index in the class table, so the numbers in the test depend on the order
// of that table. It suits members of four bytes; a null value comes back as 0xFFFFFFFF.
u32 Member(CPlugShaderPass& pass, u32 index)
{
    CMwParamPath path;
    EXPECT_TRUE(path.PushMember(CPlugShaderPass::ClassInfo.Members[index]));
    CMwParamValue value;
    EXPECT_EQ(CMwNod_GetParamByPath(&pass, &path, &value), 0u);
    return value.Value ? *static_cast<const u32*>(value.Value) : 0xFFFFFFFFu;
}

// The pointer must lead to what the member holds: a u32 for the state, a CMwNod pointer for a
// program slot, hence the address of a pointer in the calls below.
u32 SetMember(CPlugShaderPass& pass, u32 index, const void* value)
{
    CMwParamPath path;
    EXPECT_TRUE(path.PushMember(CPlugShaderPass::ClassInfo.Members[index]));
    return pass.SetParam(&path, value);
}
} // namespace

TEST(PlugShaderPassTest, MembersServeTheStateAndTheSlots)
{
    CPlugShaderPass pass;
    EXPECT_EQ(Member(pass, 5), 1u) << "IsValid";
    const u32 srcAlpha = 4;
    EXPECT_EQ(SetMember(pass, 1, &srcAlpha), 0u);
    const u32 on = 1;
    EXPECT_EQ(SetMember(pass, 4, &on), 0u);
    EXPECT_EQ(Member(pass, 1), 4u);
    // Setting the source blend through member 1 must leave the destination in member 2 at its
    // default of 0.
    EXPECT_EQ(Member(pass, 2), 0u);
    EXPECT_EQ(Member(pass, 4), 1u);
    EXPECT_TRUE(pass.GetWriteZ());

    // The domain slot takes a domain program only.
    CMwNodRef domain(MakeProgram<CPlugFileGPU>({}, 0));
    CMwNodRef geometry(MakeProgram<CPlugFileGPU>({}, 0));
    Gpu(domain)->Stage = PlugGpuStage_Domain;
    Gpu(geometry)->Stage = PlugGpuStage_Geometry;
    CMwNod* nod = geometry.Get();
    // A program of the wrong stage is refused without an error code. The call gives 0 all the
    // same, so only the slot shows whether it was taken.
    EXPECT_EQ(SetMember(pass, 8, &nod), 0u);
    EXPECT_EQ(pass.GetProgram(2), nullptr);
    nod = domain.Get();
    EXPECT_EQ(SetMember(pass, 8, &nod), 0u);
    EXPECT_EQ(pass.GetProgram(2), domain.Get());
    nod = nullptr;
    // A null node empties the slot; it is not refused like a program of another stage.
    EXPECT_EQ(SetMember(pass, 8, &nod), 0u);
    EXPECT_EQ(pass.GetProgram(2), nullptr);
}

namespace
{

u32 IdValue(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id.Value;
}

} // namespace

TEST(PlugShaderPassTest, VertexTexturesFollowTheVertexProgramsBindingTable)
{
    auto withTextures = [](std::initializer_list<const char*> names) {
        // The record also has a constant, which must not count: only the names in the binding
        // table make vertex textures, so T0 and T1 give two.
        SGpuCompileRecord record = MakeRecord({{"A", 1, 1, 1, 0}}, 1);
        for (const char* name : names)
            record.BindingTable.push_back({IdValue(name), 0});
        return record;
    };
    CMwNodRef program(MakeProgram<CPlugFileGPUV>({}, 0));
    Gpu(program)->SetCompiledRecordForTest(withTextures({"T0", "T1"}));
    CPlugShaderPass pass;
    pass.SetProgram(0, Gpu(program), nullptr);
    ASSERT_EQ(pass.VertexTextures.Count, 2u);
    // Looks the sampler up anew on each call, so it also shows the list after a resync.
    auto sampler = [&](u32 i) { return MwNod_Cast<CPlugBitmapSampler>(pass.VertexTextures[i]); };
    ASSERT_NE(sampler(0), nullptr);
    ASSERT_NE(sampler(1), nullptr);
    EXPECT_EQ(sampler(0)->GetWantedFiltering(), 0u);
    EXPECT_EQ(sampler(0)->GetRegisterWord(), IdValue("T0"));
    EXPECT_EQ(sampler(1)->GetRegisterWord(), IdValue("T1"));

    // Recompiled with one texture: the first sampler stays, renamed.
    const CPlugBitmapSampler* first = sampler(0);
    Gpu(program)->SetCompiledRecordForTest(withTextures({"T9"}));
    pass.ResyncSlot(Gpu(program));
    ASSERT_EQ(pass.VertexTextures.Count, 1u);
    // Samplers are matched by position, not by name: T9 takes over the object that served T0, so
    // settings made on it survive a recompile.
    EXPECT_EQ(sampler(0), first);
    EXPECT_EQ(sampler(0)->GetRegisterWord(), IdValue("T9"));

    // A pixel program has no say in them.
    CMwNodRef pixel(MakeProgram<CPlugFileGPUP>({}, 0));
    pass.SetProgram(1, Gpu(pixel), nullptr);
    // Slot 1 takes a program with no textures, and the list must not be rebuilt or emptied from
    // it.
    EXPECT_EQ(pass.VertexTextures.Count, 1u);
    pass.SetProgram(0, nullptr, nullptr);
    pass.SetProgram(1, nullptr, nullptr);
}
