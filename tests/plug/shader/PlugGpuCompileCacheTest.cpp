// Compile caches beside their programs in a data tree on disk: the chunk forms,
// binary lookups by context, the format check and the lookup messages.
#include "PlugGpuCompileCache.h"

#include "../../system/SystemEngineFixture.h"
#include "ChunkStreamTestSupport.h"
#include "GpuCacheBytes.h"
#include "LogTestSupport.h"
#include "PlugFileGPU.h"
#include "PlugMessageContext.h"
#include "PlugTestEnvironment.h"
#include "gpu/GpuDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

CMwId Id(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
u32 CountOf(const std::string& text, const std::string& what)
{
    u32 count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

// One context as a cache stores it. The default version 0x0500 with debug 0 fits the vs_5_0
// profile with shader debug off, so a plain Context matches a program whose defines are the same.
const SCacheContextBytes Context(std::vector<std::pair<std::string, std::string>> defines, std::string code,
                                 u16 version = 0x0500, u32 debug = 0)
{
    // This define is part of the context a lookup compares, even for a program that sets none. It
    // goes last because order counts: a program with DFoo=1 is looked up as DFoo=1, DHvkVersion=2.
    defines.push_back({"DHvkVersion", "2"});
    return SCacheContextBytes{defines, code, version, debug};
}

// Gives each test a disk tree with programs and caches in it, and owns the programs it made until
// TearDown.
class PlugGpuCompileCacheTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
        // The profile, the debug state and the message counters live outside the fixture, so
        // values left by an earlier test would carry over. The test that expects ten lines from
        // twelve misses needs its counter to start at zero.
        GpuDevice_ResetProfile();
        PlugFileGPU_SetShaderDebug(0);
        PlugGpuCompileCache_GetState().NoCacheCounter = 0;
        PlugGpuCompileCache_GetState().NoMatchCounter = 0;
    }
    void TearDown() override
    {
        for (CPlugFileGPU* program : Programs)
        {
            // The program is taken off its fid before it is deleted, so the fid is not left with a
            // dead node. Both steps use Engine and therefore come before the base TearDown.
            Engine->DetachNodFromItsFid(program);
            delete program;
        }
        SystemEngineFixture::TearDown();
    }

    // A vertex program at Resource/Shaders/<name>, its cache written beside it.
    CPlugFileGPU* Program(const std::string& name, const CCacheBytes* cache)
    {
        // The program is listed in Programs at once, so TearDown frees it even when an ASSERT ends
        // the test early.
        CPlugFileGPU* program = new CPlugFileGPU();
        program->Stage = PlugGpuStage_Vertex;
        Programs.push_back(program);
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(":resource:\\Shaders\\" + name).GetView());
        Engine->AttachNodToFid(program, fid);
        // With a null cache no file is written, which sets up the missing-cache case. The tests
        // compile only after this returns, so the file is in place for the first lookup.
        if (cache)
            WriteNative("Resource/Shaders/" + name + ".GpuCache.Hvk", cache->File());
        return program;
    }

    // The cast is unchecked and the slot may still be empty, so call this only after a Compile has
    // filled CompileCache.
    CPlugGpuCompileCache* CacheOf(CPlugFileGPU* program)
    {
        return static_cast<CPlugGpuCompileCache*>(program->CompileCache.Get());
    }

    // Raw pointers owned by the fixture. A test that makes its own program adds it here and must
    // not delete it.
    std::vector<CPlugFileGPU*> Programs;
};

} // namespace

TEST_F(PlugGpuCompileCacheTest, TheContextOfTheProfileAndDefinesGivesItsBinary)
{
    CCacheBytes cache;
    cache.Header(44, 1, {":resource:\\Shaders\\Common.hlsl"});
    // Both contexts have the same defines and differ in version and code, so only the profile
    // version can choose between them: vs_5_0 takes the second, "sm5!".
    cache.Contexts(8, {Context({{"DFoo", "1"}}, "sm4", 0x0400), Context({{"DFoo", "1"}}, "sm5!")});
    cache.End();
    CPlugFileGPU* program = Program("Foo_vs.hlsl", &cache);
    program->SetDefine(Id("DFoo"), "1");

    ASSERT_EQ(program->Compile(0, nullptr, 0), PlugGpuCompile_Ok);
    SGpuCompiledProgram* compiled = program->GetCompiled();
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(std::string(compiled->Code.begin(), compiled->Code.end()), "sm5!");
    EXPECT_STREQ(compiled->Profile.Name, "vs_5_0");
    EXPECT_EQ(compiled->Word1, 0x101u) << "the second context's word";
    EXPECT_EQ(compiled->Word2, 0x77u) << "the cache word";
    EXPECT_TRUE(compiled->Record.ParamTable.empty()) << "caches store no compile records";
    EXPECT_EQ(program->LookupCount, 1u);
    ASSERT_EQ(program->IncludeFiles.size(), 1u);
    CFastStringInt include;
    program->IncludeFiles[0]->GetFullName(include, false, false);
    EXPECT_NE(TestUtf8(include).find("Common.hlsl"), std::string::npos);

    SGpuCompileCacheContent& content = CacheOf(program)->GetContent();
    ASSERT_EQ(content.Contexts.size(), 2u);
    // The first word is 0x200 plus the context's index in these test bytes: index 1 gives 0x201,
    // and a lone context has 0x200.
    EXPECT_EQ(content.Contexts[1].Word0, 0x201u);
    EXPECT_EQ(content.Contexts[1].RecordIndex, 0u);
    EXPECT_EQ(content.HasDefineNames, 1u);
    // The two contexts hold four defines between them but only two different names, DFoo and
    // DHvkVersion, and each name is listed once.
    EXPECT_EQ(content.DefineNames.size(), 2u);
    EXPECT_EQ(content.Stamp, 0x1122334455667788ull);

    // A repeated compile counts as another lookup but returns the same record, so a pointer from
    // GetCompiled stays good across it.
    EXPECT_EQ(program->Compile(0, nullptr, 0), PlugGpuCompile_Ok);
    EXPECT_EQ(program->GetCompiled(), compiled) << "one record, reused";
    EXPECT_EQ(program->LookupCount, 2u);
}

TEST_F(PlugGpuCompileCacheTest, AMissOnTheHighestProfileTriesNoLowerOne)
{
    CCacheBytes cache;
    cache.Header(44, 1);
    // The only context has version 0x0400 while the program is looked up at 0x0500. The defines
    // agree, so a search that went down to lower profiles would find "sm4only" and fail the test.
    cache.Contexts(8, {Context({}, "sm4only", 0x0400)});
    cache.End();
    CPlugFileGPU* program = Program("Low_vs.hlsl", &cache);
    CLogCapture log;
    EXPECT_EQ(program->Compile(0, nullptr, 0), PlugGpuCompile_NoBinary);
    EXPECT_EQ(program->GetCompiled(), nullptr);
    EXPECT_NE(log.Get().find("None of 1 contexts in GPU binary cache match current context #defines:"),
              std::string::npos);
    // The wanted defines and the candidate's read the same, because the mismatch lies in the
    // version, which these lines do not show.
    EXPECT_NE(log.Get().find("DHvkVersion=2\nCandidates(1) : \n    DHvkVersion=2"), std::string::npos);
    EXPECT_NE(log.Get().find("MISSING new \"//ContextDefineBegin\" syntax"), std::string::npos);
    EXPECT_NE(log.Get().find("Low_vs.hlsl"), std::string::npos);
}

// In each row the program asks for DA=1, DB=2, DHvkVersion=2 at version 0x0500, and the row
// departs from that in one respect. The two debug rows test both directions: stored on but asked
// off, and stored off but asked on.
TEST_F(PlugGpuCompileCacheTest, ContextsThatDifferInAnyPartDoNotMatch)
{
    const struct
    {
        const char* What;
        SCacheContextBytes Stored;
        // The debug state the program asks with. The stored state is the last argument of Context.
        bool Debug;
    } cases[] = {
        {"profile version", Context({{"DA", "1"}, {"DB", "2"}}, "x", 0x0400), false},
        {"debug state", Context({{"DA", "1"}, {"DB", "2"}}, "x", 0x0500, 1), false},
        {"debug state asked", Context({{"DA", "1"}, {"DB", "2"}}, "x", 0x0500, 0), true},
        {"order", Context({{"DB", "2"}, {"DA", "1"}}, "x"), false},
        {"longer list", Context({{"DA", "1"}, {"DB", "2"}, {"DC", "3"}}, "x"), false},
        {"text", Context({{"DA", "1"}, {"DB", "22"}}, "x"), false},
    };
    u32 index = 0;
    for (const auto& c : cases)
    {
        CCacheBytes cache;
        cache.Header(44, 1);
        cache.Contexts(8, {c.Stored});
        cache.End();
        // The running index gives each row its own program and cache file, so no row can be
        // answered from the cache of the one before.
        CPlugFileGPU* program = Program("Case" + std::to_string(index++) + "_vs.hlsl", &cache);
        program->SetDefine(Id("DA"), "1");
        program->SetDefine(Id("DB"), "2");
        PlugFileGPU_SetShaderDebug(c.Debug ? 1 : 0);
        EXPECT_EQ(program->Compile(0, nullptr, 0), PlugGpuCompile_NoBinary) << c.What;
        PlugFileGPU_SetShaderDebug(0);
    }
    // And the debug view on finds the context made with it.
    CCacheBytes cache;
    cache.Header(44, 1);
    cache.Contexts(8, {Context({}, "plain"), Context({}, "debug", 0x0500, 1)});
    cache.End();
    CPlugFileGPU* program = Program("Debug_vs.hlsl", &cache);
    // The value 5 finds the context stored with debug 1, so a non-zero setting counts simply as on
    // and is not compared as a number.
    PlugFileGPU_SetShaderDebug(5);
    ASSERT_EQ(program->Compile(0, nullptr, 0), PlugGpuCompile_Ok);
    EXPECT_EQ(std::string(program->GetCompiled()->Code.begin(), program->GetCompiled()->Code.end()), "debug");
    PlugFileGPU_SetShaderDebug(0);
}

// The version 43 cache holds a context that would otherwise match. It is emptied before the
// lookup, which is why the log counts Candidates(0) and not 1.
TEST_F(PlugGpuCompileCacheTest, AnOldFormatIsClearedAndItsShaderDatabaseKept)
{
    CCacheBytes cache;
    cache.Header(43, 1);
    cache.Contexts(8, {Context({}, "old")});
    cache.End();
    CPlugFileGPU* program = Program("Old_vs.hlsl", &cache);
    // Written before the compile so that it is there when the old cache is cleared. The file must
    // survive, and the log only names it.
    WriteNative("Resource/Shaders_SDB/decoy.sdb", "not ours");
    CLogCapture log;

    EXPECT_EQ(program->Compile(0, nullptr, 0), PlugGpuCompile_NoBinary);
    EXPECT_NE(log.Get().find("!!!!  Version Changed (Cached=43, Expected=44)  !!!!"), std::string::npos);
    EXPECT_NE(log.Get().find("Candidates(0)"), std::string::npos);
    SGpuCompileCacheContent& content = CacheOf(program)->GetContent();
    // Clearing also brings the format number up to 44, so the emptied content counts as current.
    EXPECT_EQ(content.Format, 44u);
    EXPECT_TRUE(content.Contexts.empty() && content.Defines.empty() && content.Code.empty());
    EXPECT_EQ(content.HasDefineNames, 0u);
    EXPECT_TRUE(ExistsNative("Resource/Shaders_SDB/decoy.sdb"));
    EXPECT_NE(log.Get().find("decoy.sdb"), std::string::npos) << "named in the log";
}

TEST_F(PlugGpuCompileCacheTest, AnotherPlatformIsClearedToo)
{
    CCacheBytes cache;
    // The format is the expected 44, so the platform number 2 alone causes the clearing.
    // Afterwards the content carries platform 1.
    cache.Header(44, 2);
    cache.Contexts(8, {Context({}, "p2")});
    cache.End();
    CPlugFileGPU* program = Program("Plat_vs.hlsl", &cache);
    CLogCapture log;
    EXPECT_EQ(program->Compile(0, nullptr, 0), PlugGpuCompile_NoBinary);
    EXPECT_NE(log.Get().find("Platform Changed ?!"), std::string::npos);
    EXPECT_EQ(CacheOf(program)->GetContent().Platform, 1u);
}

// Of eight names only Good.hlsl is kept. The other seven have a parent step, a "." step, an empty
// step at the start or in the middle, a drive path with or without a root before it, or no root at
// all. A dropped name costs only itself: the compile still succeeds.
TEST_F(PlugGpuCompileCacheTest, IncludeNamesOutsideTheRootsAreDropped)
{
    CCacheBytes cache;
    cache.Header(44, 1,
                 {":resource:\\Shaders\\Good.hlsl", ":resource:\\..\\Evil.hlsl", ":resource:\\Shaders\\.\\Dot.hlsl",
                  ":resource:\\\\Lead.hlsl", ":resource:\\A\\\\B.hlsl", "C:\\Windows\\x.hlsl", ":data:\\D:\\x.hlsl",
                  "Plain\\x.hlsl"});
    cache.Contexts(8, {Context({}, "c")});
    cache.End();
    CPlugFileGPU* program = Program("Inc_vs.hlsl", &cache);
    CLogCapture log;
    ASSERT_EQ(program->Compile(0, nullptr, 0), PlugGpuCompile_Ok);
    ASSERT_EQ(program->IncludeFiles.size(), 1u);
    EXPECT_EQ(CountOf(log.Get(), "include name dropped"), 7u);
    // The name with the parent step would land one level above Resource, which is the place looked
    // at here.
    EXPECT_FALSE(ExistsNative("Evil.hlsl"));
}

TEST_F(PlugGpuCompileCacheTest, ContextsOutsideTheTablesNeverMatchNorAreRead)
{
    CCacheBytes cache;
    cache.Header(44, 1);
    // The third argument, 1000, puts the context outside the stored tables, though its defines and
    // version would fit.
    cache.Contexts(8, {Context({}, "c")}, 1000);
    cache.End();
    CPlugFileGPU* program = Program("Range_vs.hlsl", &cache);
    CLogCapture log;
    EXPECT_EQ(program->Compile(0, nullptr, 0), PlugGpuCompile_NoBinary);
    EXPECT_EQ(CountOf(log.Get(), "contexts lie outside the cache's tables"), 1u);
    // The context is still counted as a candidate in the message; it is only kept from matching.
    EXPECT_NE(log.Get().find("Candidates(1)"), std::string::npos);
}

// The limit is on the messages, not on the result: the last two compiles still return NoBinary but
// add no line. The count starts from zero because SetUp resets it.
TEST_F(PlugGpuCompileCacheTest, TwelveMissingCachesLogTenLines)
{
    CPlugFileGPU* program = Program("None_vs.hlsl", nullptr);
    CLogCapture log;
    for (u32 i = 0; i < 12; i++)
        EXPECT_EQ(program->Compile(0, nullptr, 0), PlugGpuCompile_NoBinary);
    EXPECT_EQ(CountOf(log.Get(), "!!! No GPU binary cache found: \""), 10u);
    EXPECT_NE(log.Get().find("None_vs.hlsl.GpuCache.Hvk\" !!!"), std::string::npos);
}

TEST_F(PlugGpuCompileCacheTest, ProgramNamesThatLeaveTheirFolderFindNoCache)
{
    CPlugFileGPU program;
    program.Stage = PlugGpuStage_Pixel;
    // This program has no fid, so the cache name has to come from FixedStageName, and the parent
    // steps in it must be refused before any path is made.
    program.FixedStageName.Set("..\\..\\Escape");
    CLogCapture log;
    CMwNodRef slot;
    EXPECT_EQ(PlugGpuCompileCache_GetForProgram(slot, &program, 1, 0x0500, 0), nullptr);
    EXPECT_NE(log.Get().find("GPU program name refused"), std::string::npos);

    program.FixedStageName.Set("Sub\\Fixed");
    // The test writes no such file, so a non-null result depends on the name being acceptable and
    // not on the cache being there.
    EXPECT_NE(PlugGpuCompileCache_GetForProgram(slot, &program, 1, 0x0500, 0), nullptr)
        << "a plain name below its folder names a cache file";
}

// The chunk forms of older caches, read as chunk streams.
class PlugGpuCompileCacheChunkTest : public PlugGpuCompileCacheTest
{
};

TEST_F(PlugGpuCompileCacheChunkTest, VersionSevenContextsHaveNoRecordIndex)
{
    CCacheBytes bytes;
    bytes.Contexts(7, {Context({{"DA", "1"}}, "ab"), Context({}, "c")});
    bytes.End();
    CPlugGpuCompileCache cache;
    // Starts at 1 so that the 0 expected below must have been written by the read.
    u32 left = 1;
    ASSERT_EQ(ReadChunkStream(cache, bytes.Data, &left), 0u);
    EXPECT_EQ(left, 0u);
    const SGpuCompileCacheContent& content = cache.GetContent();
    ASSERT_EQ(content.Contexts.size(), 2u);
    // Version seven stores no record index, and the reader fills in 0xFFFFFFFF. A version eight
    // context in these tests reads back 0 instead.
    for (const SGpuCacheContext& context : content.Contexts)
        EXPECT_EQ(context.RecordIndex, 0xFFFFFFFFu);
    // The two defines are DA and the DHvkVersion that Context adds. With the second context's
    // single define the table holds 3. The code "ab" takes bytes 0 and 1, so the next code starts
    // at offset 2.
    EXPECT_EQ(content.Contexts[0].DefineCount, 2u);
    EXPECT_EQ(content.Contexts[1].CodeOffset, 2u);
    EXPECT_EQ(content.Defines.size(), 3u);
    EXPECT_EQ(content.HasDefineNames, 1u);
}

// Four names go in and one comes out, but only one drop is logged: the repeated name and the empty
// one are passed over without a message.
TEST_F(PlugGpuCompileCacheChunkTest, VersionFiveKeepsItsCheckedIncludeList)
{
    CCacheBytes bytes;
    bytes.Contexts(5, {Context({}, "c")}, 0,
                   {":resource:\\Shaders\\A.hlsl", ":resource:\\Shaders\\A.hlsl", ":resource:\\..\\B.hlsl", ""});
    bytes.End();
    CPlugGpuCompileCache cache;
    CLogCapture log;
    ASSERT_EQ(ReadChunkStream(cache, bytes.Data), 0u);
    const SGpuCompileCacheContent& content = cache.GetContent();
    EXPECT_EQ(content.Includes.size(), 1u) << "the same file once, the escaping name dropped";
    EXPECT_EQ(CountOf(log.Get(), "include name dropped"), 1u);
    EXPECT_EQ(content.HasDefineNames, 0u);
    ASSERT_EQ(content.Contexts.size(), 1u);
    EXPECT_EQ(content.Contexts[0].Word0, 0x200u);
}

TEST_F(PlugGpuCompileCacheChunkTest, TheOldestContextChunkReadsItsFileReferences)
{
    // 0x09053005: per context the four words, two dropped words and the flag;
    // then defines, code and the include list as file references and times.
    Bytes bytes;
    Word(bytes, 0x09053005);
    Word(bytes, 1);
    // The fourth word, 3, is the code size and equals the length of "xyz". The two sevens are the
    // dropped words and the last 1 is the flag.
    for (u32 value : {0u, 1u, 0u, 3u, 7u, 7u, 1u})
        Word(bytes, value);
    Word(bytes, 1);
    Word(bytes, 3);
    Word(bytes, 0x40000000u);
    String(bytes, "DOld");
    String(bytes, "on");
    String(bytes, "xyz");
    Word(bytes, 1); // one include: its file reference (which the plain archive
                    // carries as nothing) and its time
    Word(bytes, 4);
    Word(bytes, 0);
    Word(bytes, 0xFACADE01u);
    CPlugGpuCompileCache cache;
    u32 left = 1;
    ASSERT_EQ(ReadChunkStream(cache, bytes, &left), 0u);
    // Nothing left over shows that the include's reference and time were consumed, although no
    // include is checked.
    EXPECT_EQ(left, 0u);
    const SGpuCompileCacheContent& content = cache.GetContent();
    ASSERT_EQ(content.Contexts.size(), 1u);
    EXPECT_EQ(content.Contexts[0].CodeSize, 3u);
    // This form carries neither version nor record index, so the reader sets 0 and 0xFFFFFFFF.
    EXPECT_EQ(content.Contexts[0].Version, 0u);
    EXPECT_EQ(content.Contexts[0].RecordIndex, 0xFFFFFFFFu);
    ASSERT_EQ(content.Defines.size(), 1u);
    EXPECT_EQ(content.Defines[0].Name, Id("DOld"));
    EXPECT_EQ(std::string(content.Code.begin(), content.Code.end()), "xyz");
}

TEST_F(PlugGpuCompileCacheChunkTest, WrittenChunksReadBackTheSame)
{
    CCacheBytes bytes;
    bytes.Header(44, 1, {":resource:\\Shaders\\Common.hlsl"});
    bytes.Contexts(8, {Context({{"DA", "1"}}, "ab")});
    bytes.End();
    CPlugGpuCompileCache cache;
    ASSERT_EQ(ReadChunkStream(cache, bytes.Data), 0u);
    const Bytes written = WriteChunkStream(cache);
    CPlugGpuCompileCache back;
    ASSERT_EQ(ReadChunkStream(back, written), 0u);
    // Compares the second write with the first, not with the bytes first read. Data lost by the
    // first write would be missing from both, so the two checks below look at fields directly.
    EXPECT_EQ(WriteChunkStream(back), written);
    EXPECT_EQ(back.GetContent().Includes.size(), 1u);
    EXPECT_EQ(back.GetContent().CacheWord, 0x77u);
}

// The suffix decides the stage in either case, _PS or _ps, and the name is enough: Gone_ps.hlsl is
// never written, yet its import returns true with the stage set and only logs an error.
TEST_F(PlugGpuCompileCacheTest, ImportTakesTheStageFromTheNameAndAlwaysSucceeds)
{
    WriteNative("Resource/Shaders/Lit_PS.hlsl", "float4 main() : SV_Target { return 0; }");
    const struct
    {
        const char* Path;
        bool Logged;
    } cases[] = {{":resource:\\Shaders\\Lit_PS.hlsl", false}, {":resource:\\Shaders\\Gone_ps.hlsl", true}};
    for (const auto& c : cases)
    {
        CPlugFileGPU* program = new CPlugFileGPU();
        Programs.push_back(program);
        // Filled beforehand so that the empty name expected below proves the import cleared it.
        program->FixedStageName.Set("Old");
        CLogCapture log;
        EXPECT_TRUE(program->ImportFromFid(Engine->CreateFidByPath(nullptr, TestWide(c.Path).GetView()))) << c.Path;
        EXPECT_EQ(program->Stage, PlugGpuStage_Pixel) << c.Path;
        EXPECT_EQ(program->FixedStageName.GetLength(), 0u);
        EXPECT_EQ(log.Get().find("[PlugFile] Error in file: ") != std::string::npos, c.Logged) << c.Path;
    }
}

TEST_F(PlugGpuCompileCacheChunkTest, ANewerChunkVersionIsRefused)
{
    Bytes bytes;
    Word(bytes, 0x09053007);
    Word(bytes, 9);
    Word(bytes, 0xFACADE01u);
    CPlugGpuCompileCache cache;
    // One context is put in first, so that a reader which cleared or filled the table before
    // checking the version would be noticed.
    cache.GetContent().Contexts.resize(1);
    CLogCapture log;
    // The chunk has no size: the rest of the stream cannot be found, so the
    // read fails.
    EXPECT_EQ(ReadChunkStream(cache, bytes), 1u);
    EXPECT_EQ(cache.GetContent().Contexts.size(), 1u) << "nothing of the chunk was read";
    EXPECT_FALSE(log.Get().empty());
}
