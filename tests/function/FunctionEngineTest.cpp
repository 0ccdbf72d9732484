// The Function engine's classes by id (parents, creation, file suffixes, the
// family test of the curve families) and the retired creation operation of
// the engine object.
#include "Func.h"
#include "FuncCurvesReal.h"
#include "FunctionEngine.h"
#include "FunctionTestSupport.h"
#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CFunctionTestEnvironment());

// Each row is looked up by id and then created. A null Suffix means the class must have none, and
// a row that is not Creatable must give null from the creation call.
TEST(FunctionEngine, ClassesAreRegisteredWithTheirParentsAndSuffixes)
{
    struct
    {
        u32 ClassId;
        u32 ParentId;
        bool Creatable;
        const char* Suffix;
    } const cases[] = {
        {0x05010000, 0x01001000, false, "Func.Hvk"},
        {0x0500B000, 0x05010000, false, nullptr},
        {0x05011000, 0x0500B000, false, nullptr},
        {0x05018000, 0x0500B000, false, nullptr},
        {0x0501C000, 0x0500B000, false, nullptr},
        {0x0501B000, 0x0500B000, false, nullptr},
        {0x05002000, 0x05010000, false, "FuncKey.Hvk"},
        {0x05003000, 0x05002000, true, nullptr},
        {0x05004000, 0x05003000, true, "KeysTransQuat.Hvk"},
        {0x0500A000, 0x05004000, true, "KeysPath.Hvk"},
        {0x05012000, 0x05002000, true, nullptr},
        {0x0501A000, 0x05002000, true, "FuncKeysReals.Hvk"},
        {0x05036000, 0x05010000, true, nullptr},
        {0x05038000, 0x05010000, true, "FuncColorGradient.Hvk"},
        {0x05039000, 0x05010000, true, "FuncFullColorGradient.Hvk"},
        {0x05044000, 0x05010000, true, nullptr},
        {0x05042000, 0x01001000, true, nullptr},
        {0x05043000, 0x01001000, true, nullptr},
    };
    for (const auto& c : cases)
    {
        // Adds the class id in hex to any failure below, since the line number alone would not
        // tell which row failed.
        SCOPED_TRACE(::testing::Message() << std::hex << c.ClassId);
        const CMwClassInfo* info = CMwEngineManager_FindClassInfo(c.ClassId);
        // A failed ASSERT leaves the whole test, so the remaining rows go unchecked; the lines
        // after it need the pointer.
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->Parent, nullptr);
        EXPECT_EQ(info->Parent->ClassId, c.ParentId);
        if (c.Suffix)
            EXPECT_STREQ(info->FileSuffix, c.Suffix);
        else
            EXPECT_EQ(info->FileSuffix, nullptr);
        CMwNod* nod = CMwNod_CreateByClassId(c.ClassId);
        EXPECT_EQ(nod != nullptr, c.Creatable);
        // Classes that cannot be created end here, because the checks below call the nod.
        if (!nod)
            continue;
        EXPECT_EQ(nod->GetClassId(), c.ClassId);
        EXPECT_TRUE(nod->IsA(c.ParentId));
        // Also holds for 0x05042000 and 0x05043000, whose registered parent is the root and not
        // the function class.
        EXPECT_TRUE(nod->IsA(FuncClassId_Func));
        EXPECT_TRUE(nod->IsA(0x01001000));
        // No reference was taken on the nod, so the test deletes it itself.
        delete nod;
    }
}

// Every row here must be creatable, because the chunk count is asked of a live nod. A chunk added
// to or removed from a class changes its number in this table.
TEST(FunctionEngine, AnimationAndSkyFunctionsWithTheirChunkLists)
{
    struct
    {
        u32 ClassId;
        u32 ParentId;
        const char* Suffix;
        u32 ChunkCount;
    } const cases[] = {
        {0x05014000, 0x05011000, "FuncShader.Hvk", 8},  {0x05016000, 0x05011000, nullptr, 9},
        {0x05033000, 0x05011000, nullptr, 8},           {0x05015000, 0x05011000, "FuncShader.Hvk", 31},
        {0x05019000, 0x05018000, nullptr, 11},          {0x0500C000, 0x05018000, nullptr, 10},
        {0x0501E000, 0x0501C000, "FuncTree.Hvk", 9},    {0x0500D000, 0x0501C000, nullptr, 9},
        {0x0501F000, 0x0501C000, nullptr, 8},           {0x0501D000, 0x0501B000, nullptr, 9},
        {0x05020000, 0x05010000, "PathMesh.Hvk", 3},    {0x05021000, 0x05010000, nullptr, 2},
        {0x0502A000, 0x05002000, nullptr, 6},           {0x05030000, 0x05002000, nullptr, 6},
        {0x0502B000, 0x0501B000, "KeysBlendShape.Hvk", 8}, {0x05031000, 0x0501C000, nullptr, 11},
        {0x05034000, 0x05010000, "FuncWeather.Hvk", 25}, {0x0503A000, 0x05010000, "FuncClouds.Hvk", 9},
        {0x05046000, 0x05010000, "FuncCloudsParam.Hvk", 4}, {0x05047000, 0x05010000, "FuncCloudsSolids.Hvk", 3},
        {0x05045000, 0x05010000, nullptr, 10},          {0x0500E000, 0x05010000, nullptr, 9},
        {0x05035000, 0x05010000, "FuncPuffLull.Hvk", 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << std::hex << c.ClassId);
        const CMwClassInfo* info = CMwEngineManager_FindClassInfo(c.ClassId);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->Parent, nullptr);
        EXPECT_EQ(info->Parent->ClassId, c.ParentId);
        if (c.Suffix)
            EXPECT_STREQ(info->FileSuffix, c.Suffix);
        else
            EXPECT_EQ(info->FileSuffix, nullptr);
        CMwNod* nod = CMwNod_CreateByClassId(c.ClassId);
        ASSERT_NE(nod, nullptr);
        EXPECT_EQ(nod->GetChunkCount(), c.ChunkCount);
        delete nod;
    }
}

// The family's registered parent is the root class, yet the nod must still answer as a function.
// IsA therefore cannot be worked out from the registered parents alone. The check against
// 0x0500B000 makes sure it does not simply accept any id.
TEST(FunctionEngine, CurveFamiliesAreFunctionNodsRegisteredUnderTheRoot)
{
    CFuncCurvesReal family;
    EXPECT_TRUE(family.IsA(FuncClassId_Func));
    EXPECT_TRUE(family.IsA(0x05042000));
    EXPECT_FALSE(family.IsA(0x0500B000));
    // Three chunks: the root's and the two of the family.
    EXPECT_EQ(family.GetChunkCount(), 3u);
}

// The id used is one that can be created by the ordinary route, as the first test shows, so the
// null result comes from this operation and not from an unknown class.
TEST(FunctionEngine, RetiredCreationLogsTheAssertionAndCreatesNothing)
{
    CFunctionEngine engine;
    CLogCapture log;
    // A non-null start value, so that null afterwards proves the call wrote to it. The pointer is
    // just a marker and must not be used as a nod.
    CMwNod* out = reinterpret_cast<CMwNod*>(&engine);
    engine.CreateByClassId(0x0501A000, &out);
    EXPECT_EQ(out, nullptr);
    const std::string text = log.Get();
    EXPECT_NE(text.find("Assert Failed in source\\FunctionEngine Line 35"), std::string::npos) << text;
    EXPECT_NE(text.find("dead code (2015-09-25) still in use..."), std::string::npos) << text;
    // A null output pointer must be tolerated. Nothing is compared afterwards: the check is that
    // the call returns.
    engine.CreateByClassId(0x0501A000, nullptr);
}

} // namespace
