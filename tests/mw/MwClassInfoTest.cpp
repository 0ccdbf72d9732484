// The class registry: lookup and creation by identifier, the "not available"
// line and its cache, legacy identifiers, names, subclass lists, and the
// start-up checks of the registration lists.
#include "MwClassInfo.h"

#include "ClassicLog.h"
#include "FastString.h"
#include "MwEngine.h"
#include "MwId.h"
#include "MwNod.h"
#include "StreamBuf.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registered below with MwClass_Abstract, so a lookup finds its record while creation by
// identifier gives null. With CTestLeafNod under it, the tests have a chain of three classes:
// leaf, this one, CMwNod.
class CTestAbstractNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestAbstractNod, CMwNod)
};

class CTestLeafNod : public CTestAbstractNod
{
    MW_DECLARE_CLASS(CTestLeafNod, CTestAbstractNod)
};

// Registered under the current identifier of a retired one.
class CTestMovedNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestMovedNod, CMwNod)
};

// Its name does not begin with C, which gives FindByName a second accepted form of name. It is
// also the one test class registered with a file suffix.
class GxTestLight : public CMwNod
{
    MW_DECLARE_CLASS(GxTestLight, CMwNod)
};

class CTestNamelessNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestNamelessNod, CMwNod)
};

// Classes that take something from a parametrization set, or inherit it.
class CTestSetNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestSetNod, CMwNod)
public:
    // The empty body is enough, because what is tested is whether the class chain has an override,
    // not what the override does.
    void ApplyParametrization(const CSystemParametrization*, CSystemParametrization*,
                              CFastBuffer<SFileDependency>*) override
    {
    }
};

class CTestSetLeafNod : public CTestSetNod
{
    MW_DECLARE_CLASS(CTestSetLeafNod, CTestSetNod)
};

// Unlike CTestSetNod, this class has no public: before its override. It stands for an override the
// check cannot see, and such a class must be treated as one that applies parametrization, or its
// override would be skipped.
class CTestHiddenSetNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestHiddenSetNod, CMwNod)
    void ApplyParametrization(const CSystemParametrization*, CSystemParametrization*,
                              CFastBuffer<SFileDependency>*) override
    {
    }
};

} // namespace

// An identifier holds the engine in its top byte, the class index in the next 12 bits and zeros in
// the low 12 bits. 0x2D011000 is thus class 0x011 of engine 0x2D. A new test class needs an unused
// index, since the start-up check refuses two classes with one identifier.
MW_DEFINE_CLASS(CTestAbstractNod, 0x2D010000, MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CTestAbstractNod);
MW_DEFINE_CLASS(CTestLeafNod, 0x2D011000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestLeafNod);
MW_DEFINE_CLASS(CTestMovedNod, 0x090E5000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestMovedNod);
// The fourth argument ends up in ClassInfo.FileSuffix. Where it is left out, as for CTestLeafNod,
// that field is null.
MW_DEFINE_CLASS(GxTestLight, 0x2D012000, MwClass_Creatable, "Light.Hvk");
MW_DEFINE_NO_CHUNKS(GxTestLight);
MW_DEFINE_NAMELESS_CLASS(CTestNamelessNod, 0x2D013000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestNamelessNod);
MW_DEFINE_CLASS(CTestSetNod, 0x2D014000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestSetNod);
MW_DEFINE_CLASS(CTestSetLeafNod, 0x2D015000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestSetLeafNod);
MW_DEFINE_CLASS(CTestHiddenSetNod, 0x2D016000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestHiddenSetNod);

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(
    new CMwTestEnvironment({&CTestAbstractNod::ClassInfo, &CTestLeafNod::ClassInfo, &CTestMovedNod::ClassInfo,
                            &GxTestLight::ClassInfo, &CTestNamelessNod::ClassInfo}));

// Copies the log by its stored length, so the result stays valid while later lines are added to
// the buffer.
std::string LogText()
{
    const CFastString& text = ClassicLog_GetMemoryBuffer().GetText();
    return std::string(text.GetText(), text.GetLength());
}

// Log lines written while f runs.
template <class F>
std::string Logged(F f)
{
    // Only the length of the log is remembered, and the text after it is returned. This holds as
    // long as f does not clear or shorten the log; with a log shorter than before, substr would
    // throw.
    const size_t before = LogText().size();
    f();
    return LogText().substr(before);
}

} // namespace

TEST(MwClassInfoTest, ClassesAreFoundAndCreatedByIdentifier)
{
    EXPECT_EQ(CMwEngineManager_FindClassInfo(0x01001000), &CMwNod::ClassInfo);
    EXPECT_EQ(CMwEngineManager_FindClassInfo(0x01003000), &CMwEngine::ClassInfo);

    // A created object has a count of 0 and belongs to nobody yet. The AddRef and Release pair
    // takes the count from 0 to 1 and back to 0, which disposes of the engine. The leaf further
    // down never gets a reference and is removed with Delete(1) instead.
    CMwNod* engine = CMwNod_CreateByClassId(0x01003000);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetClassId(), 0x01003000u);
    EXPECT_TRUE(engine->IsA(0x01001000));
    EXPECT_FALSE(engine->IsA(MwClassId_None));
    EXPECT_EQ(engine->RefCount, 0u);
    engine->AddRef();
    engine->Release();

    CMwNod* leaf = CMwNod_CreateByClassId(0x2D011000);
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(leaf->IsA(0x2D010000));
    EXPECT_FALSE(leaf->IsA(0x01003000));
    leaf->Delete(1);

    const std::string lines = Logged([] { EXPECT_EQ(CMwNod_CreateByClassId(0x2D010000), nullptr); });
    EXPECT_EQ(lines, "") << "an abstract class is found but not created, silently";
}

TEST(MwClassInfoTest, MissingClassIsLoggedOnceWhileItStaysInTheCache)
{
    // The whole line is compared, including the lower-case hexadecimal digits and the CR LF at its
    // end. The engine is shown as "?" because byte 0x30 lies beyond the engine table and has no
    // name to give.
    const char* missing = "Trying to use a class (0x30001000) from engine \"?\", which is not available in this exe.\r\n";
    EXPECT_EQ(Logged([] { EXPECT_EQ(CMwEngineManager_FindClassInfo(0x30001000), nullptr); }), missing);
    EXPECT_EQ(Logged([] { EXPECT_EQ(CMwEngineManager_FindClassInfo(0x30001000), nullptr); }), "");
    // Two other lookups push it out of the cache.
    CMwEngineManager_FindClassInfo(0x01001000);
    // Both of these lookups succeed, so found classes take up cache room as well. A missing class
    // that is asked for in turn with others can therefore be logged more than once.
    CMwEngineManager_FindClassInfo(0x01003000);
    EXPECT_EQ(Logged([] { CMwEngineManager_FindClassInfo(0x30001000); }), missing);

    // An unregistered index in an engine that has classes names the engine.
    EXPECT_EQ(Logged([] { CMwEngineManager_FindClassInfo(0x01FFF000); }),
              "Trying to use a class (0x01fff000) from engine \"MwFoundations\", which is not available in this exe.\r\n");
}

TEST(MwClassInfoTest, RetiredIdentifiersFindTheirCurrentClass)
{
    // Two retired identifiers lead to the same class. The first is asked for again after the
    // second, so an answer kept from an earlier lookup must still be right.
    EXPECT_EQ(CMwEngineManager_FindClassInfo(0x0A06A000), &CTestMovedNod::ClassInfo);
    EXPECT_EQ(CMwEngineManager_FindClassInfo(0x08050000), &CTestMovedNod::ClassInfo);
    EXPECT_EQ(CMwEngineManager_FindClassInfo(0x0A06A000), &CTestMovedNod::ClassInfo);
    CMwNod* nod = CMwNod_CreateByClassId(0x0A06A000);
    ASSERT_NE(nod, nullptr);
    // The object reports the current identifier of its class, not the retired one it was created
    // with.
    EXPECT_EQ(nod->GetClassId(), 0x090E5000u);
    nod->Delete(1);

    // A retired id whose class is not here is reported under its current id.
    EXPECT_NE(Logged([] { CMwEngineManager_FindClassInfo(0x03074000); }).find("(0x2e005000)"), std::string::npos);
}

TEST(MwClassInfoTest, FindByNameTakesOnlyPlausibleClassNames)
{
    // The second argument limits how many characters of the name are read: with 6, "CMwNodAndMore"
    // is taken as "CMwNod". 0xFFFFFFFF sets no limit, and the name runs to its terminator.
    EXPECT_EQ(CMwClassInfo_FindByName("CMwNod", 0xFFFFFFFFu), &CMwNod::ClassInfo);
    EXPECT_EQ(CMwClassInfo_FindByName("CMwNodAndMore", 6), &CMwNod::ClassInfo);
    EXPECT_EQ(CMwClassInfo_FindByName("GxTestLight", 0xFFFFFFFFu), &GxTestLight::ClassInfo);
    EXPECT_STREQ(GxTestLight::ClassInfo.FileSuffix, "Light.Hvk");
    EXPECT_EQ(CTestLeafNod::ClassInfo.FileSuffix, nullptr);
    // A name must match in full and in case. "CMwNo" is only the beginning of a registered name,
    // "cmwnod" differs in case, and "MwNod" lacks the leading C.
    EXPECT_EQ(CMwClassInfo_FindByName("CMw", 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(CMwClassInfo_FindByName("MwNod", 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(CMwClassInfo_FindByName("cmwnod", 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(CMwClassInfo_FindByName("CMwNo", 0xFFFFFFFFu), nullptr);
    // A class without a name is found by its id only.
    EXPECT_EQ(CMwEngineManager_FindClassInfo(0x2D013000), &CTestNamelessNod::ClassInfo);
    EXPECT_EQ(CMwClassInfo_FindByName("", 0xFFFFFFFFu), nullptr);
}

TEST(MwClassInfoTest, ChildListsHoldEveryDirectSubclassOnce)
{
    // The expected lists from the registry itself: every registered class
    // under its parent, in registration-list order (the last registered first).
    for (const CMwClassInfo* parent = CMwClassInfo_GetRegistryHead(); parent; parent = parent->NextInRegistry)
    {
        // The list is rebuilt with a full pass over the registry for each parent. That is slow but
        // does not depend on how Children was filled, so the two can be checked against each
        // other.
        std::vector<const CMwClassInfo*> expected;
        for (const CMwClassInfo* info = CMwClassInfo_GetRegistryHead(); info; info = info->NextInRegistry)
            if (info->Parent == parent)
                expected.push_back(info);
        // This must be an ASSERT: the loop below indexes expected up to ChildCount and would read
        // past its end if the sizes differed.
        ASSERT_EQ(parent->ChildCount, expected.size()) << parent->Name;
        // A class without subclasses has a null Children pointer, not a pointer to an empty array.
        EXPECT_EQ(parent->Children == nullptr, expected.empty()) << parent->Name;
        for (u32 i = 0; i < parent->ChildCount; i++)
            EXPECT_EQ(parent->Children[i], expected[i]) << parent->Name;
    }
    // The comparison above would also pass if a class were absent from the registry altogether,
    // since both sides would lack it. Here known classes are looked for by address, and each must
    // occur exactly once under CMwNod.
    const CMwClassInfo& root = CMwNod::ClassInfo;
    for (const CMwClassInfo* child : {&CMwEngine::ClassInfo, &CTestAbstractNod::ClassInfo, &CTestMovedNod::ClassInfo,
                                      &GxTestLight::ClassInfo, &CTestNamelessNod::ClassInfo})
    {
        u32 seen = 0;
        for (u32 i = 0; i < root.ChildCount; i++)
            seen += root.Children[i] == child;
        EXPECT_EQ(seen, 1u) << child->Name;
    }
    ASSERT_EQ(CTestAbstractNod::ClassInfo.ChildCount, 1u);
    EXPECT_EQ(CTestAbstractNod::ClassInfo.Children[0], &CTestLeafNod::ClassInfo);
    EXPECT_EQ(CTestLeafNod::ClassInfo.ChildCount, 0u);
    EXPECT_EQ(CTestLeafNod::ClassInfo.Children, nullptr);
}

// A class is asked for its parametrization only when some class of its chain
// answers it otherwise than CMwNod's empty answer (an override the check
// cannot see counts as one; a record made by hand is asked).
TEST(MwClassInfoTest, OnlyClassesThatOverrideItApplyParametrization)
{
    struct SCase
    {
        const CMwClassInfo* Info;
        u32 Applies;
    };
    // Built directly with the constructor, without the class macros, so nothing has examined its
    // chain for an override. The field must then be 1.
    const CMwClassInfo byHand(0x2D017000, &CMwNod::ClassInfo, "ByHand", nullptr, nullptr);
    // CTestSetLeafNod has no override of its own and gets its 1 from CTestSetNod, so the answer
    // must cover the whole chain and not only the last class.
    const SCase cases[] = {
        {&CTestLeafNod::ClassInfo, 0},     {&CTestAbstractNod::ClassInfo, 0}, {&GxTestLight::ClassInfo, 0},
        {&CTestSetNod::ClassInfo, 1},      {&CTestSetLeafNod::ClassInfo, 1},  {&CTestHiddenSetNod::ClassInfo, 1},
        {&byHand, 1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.Info->AppliesParametrization, c.Applies) << c.Info->Name;
}

TEST(MwClassInfoTest, ClassChainQueries)
{
    const CMwClassInfo& leaf = CTestLeafNod::ClassInfo;
    const u32 ids[] = {0x01001000, 0x2D010000, 0x12345000};
    // The order of the chain decides, not the order of the array. Going up from the leaf,
    // 0x2D010000 is met before 0x01001000, so the result is its index, 1, although index 0 would
    // match further up.
    EXPECT_EQ(leaf.FindFirstOfIds(3, ids), 1);
    // ids + 1 leaves 0x2D010000 and 0x12345000. Neither is in the chain of CMwNod, and -1 says so.
    EXPECT_EQ(CMwNod::ClassInfo.FindFirstOfIds(2, ids + 1), -1);

    EXPECT_TRUE(CMwClassId_IsA(0x2D011000, 0x01001000));
    EXPECT_TRUE(CMwClassId_IsA(0x2D011000, 0x2D011000));
    EXPECT_FALSE(CMwClassId_IsA(0x2D011000, 0x01003000));
    // The two identifiers are equal, and the answer is still no: "none" is not a class and must
    // not match itself.
    EXPECT_FALSE(CMwClassId_IsA(MwClassId_None, MwClassId_None));
    EXPECT_TRUE(CMwClassId_IsA(0x0A06A000, 0x01001000)) << "through the legacy map";

    // Extras and members on records of the test's own (never registered).
    static const SMwScriptRecord records[] = {{0x2D0F0001, "note", 0}, {0x2D0F0002, "old", 1}};
    static const SMwScriptRecordTable table = {1, records, 2};
    static int extra = 0;
    static CMwMemberInfo* const noMembers[3] = {};
    // The records form the chain derived, base, CMwNod. base must be built first and outlive
    // derived, which refers to it as its parent.
    CMwClassInfo base(0x2D0F0000, &CMwNod::ClassInfo, "CTestBase", nullptr, &CMwNod::ChunkTable);
    CMwClassInfo derived(0x2D0F1000, &base, "CTestDerived", nullptr, &CMwNod::ChunkTable);
    base.ScriptRecords = &table;
    base.ScriptExtra = &extra;
    // The entries are null pointers, so the member queries below must work from the counts and
    // class identifiers alone. The array has 3 entries, enough for the larger of the two counts.
    base.Members = noMembers;
    base.MemberCount = 2;
    derived.Members = noMembers;
    derived.MemberCount = 3;
    EXPECT_EQ(derived.GetInheritedExtra(), &extra);
    EXPECT_EQ(CMwNod::ClassInfo.GetInheritedExtra(), nullptr);
    // derived has no table of its own; the record comes from the table of base, its parent.
    EXPECT_EQ(derived.FindExtraRecord(0x2D0F0002), &records[1]);
    EXPECT_EQ(derived.FindExtraRecord(0x2D0F0003), nullptr);
    EXPECT_EQ(derived.FindExtraRecord(0x2D0F1000), nullptr);
    // CMwNod's own two members ("IdName", "Id") are bound at start-up.
    ASSERT_EQ(CMwNod::ClassInfo.MemberCount, 2u);
    // 2 members of CMwNod, 2 of base and 3 of derived make 7.
    EXPECT_EQ(derived.GetTotalMemberCount(), 7u);
    EXPECT_EQ(derived.GetMemberIdByFlatIndex(0), 0x01001000u) << "the root class's members come first";
    EXPECT_EQ(derived.GetMemberIdByFlatIndex(2), 0x2D0F0000u);
    // Flat indexes 0 and 1 belong to CMwNod, 2 and 3 to base, 4 to 6 to derived. Index 5 is thus
    // position 5 - 4 = 1 in derived, and the identifier is 0x2D0F1000 + 1. Index 7 equals the
    // total and is the first one out of range.
    EXPECT_EQ(derived.GetMemberIdByFlatIndex(5), 0x2D0F1001u);
    EXPECT_EQ(derived.GetMemberIdByFlatIndex(7), MwClassId_None);
    EXPECT_EQ(CMwClassInfo_GetMemberById(0x01001005), nullptr);
}

// The start-up checks, on registration lists of the test's own.
TEST(MwClassInfoTest, StartUpRefusesSharedIdsEngineBytesBeyondTheTableAndMissingParents)
{
    CMwClassInfo first(0x2D020000, &CMwNod::ClassInfo, "CTestFirst", nullptr, &CMwNod::ChunkTable);
    CMwClassInfo second(0x2D020000, &CMwNod::ClassInfo, "CTestSecond", nullptr, &CMwNod::ChunkTable);
    CMwClassInfo beyond(0x30001000, &CMwNod::ClassInfo, "CTestBeyond", nullptr, &CMwNod::ChunkTable);
    CMwClassInfo chunkBits(0x2D021001, &CMwNod::ClassInfo, "CTestChunkBits", nullptr, &CMwNod::ChunkTable);
    CMwClassInfo orphan(0x2D022000, &first, "CTestOrphan", nullptr, &CMwNod::ChunkTable);
    // Lists run from the last registered to the first.
    second.NextInRegistry = &first;
    {
        // Each case has its own manager, so entries left by a refused list cannot affect the next
        // case.
        CMwEngineManager manager;
        std::string lines;
        // The walk starts at second and meets first after it. The record met later must win,
        // because it was registered earlier.
        lines = Logged([&] { EXPECT_FALSE(manager.BuildEngineTable(&second)); });
        EXPECT_NE(lines.find("CTestFirst and CTestSecond share the class identifier 0x2D020000"), std::string::npos)
            << lines;
        EXPECT_EQ(manager.FindRegisteredClass(0x2D020000), &first) << "the first registered stays";
    }
    {
        CMwEngineManager manager;
        const std::string lines = Logged([&] { EXPECT_FALSE(manager.BuildEngineTable(&beyond)); });
        EXPECT_NE(lines.find("beyond the engine table"), std::string::npos) << lines;
        EXPECT_EQ(manager.FindRegisteredClass(0x30001000), nullptr);
        // A record with engine byte 0x30 must be turned down without the table growing to make
        // room for it.
        EXPECT_EQ(manager.Engines.Count, MwEngineManager_EngineCount);
    }
    {
        CMwEngineManager manager;
        // The low 12 bits of a class identifier must be zero. 0x2D021001 is refused, not rounded
        // down and filed under 0x2D021000.
        EXPECT_FALSE(manager.BuildEngineTable(&chunkBits));
        EXPECT_EQ(manager.FindRegisteredClass(0x2D021000), nullptr);
    }
    {
        CMwEngineManager manager;
        // The parent record exists in memory, but it is not part of the list passed in, and only
        // that counts.
        const std::string lines = Logged([&] { EXPECT_FALSE(manager.BuildEngineTable(&orphan)); });
        EXPECT_NE(lines.find("which is not registered"), std::string::npos) << lines;
    }
    {
        CMwEngineManager manager;
        EXPECT_TRUE(manager.BuildEngineTable(&first));
        EXPECT_EQ(manager.FindRegisteredClass(0x2D020000), &first);
        // ClassCount is the highest class index plus one, not the number of classes. The single
        // class has index 0x020, so the engine needs 0x21 slots.
        EXPECT_EQ(manager.Engines[0x2D]->ClassCount, 0x21u);
        EXPECT_STREQ(manager.Engines[0x2D]->EngineName, "Ext2D");
    }
    // The process's own table is untouched.
    EXPECT_EQ(CMwEngineManager_FindClassInfo(0x2D011000), &CTestLeafNod::ClassInfo);
}

TEST(MwClassInfoTest, EngineNameTable)
{
    EXPECT_STREQ(MwEngine_GetEngineName(0x01000000), "MwFoundations");
    EXPECT_STREQ(MwEngine_GetEngineName(0x0B000000), "System");
    EXPECT_STREQ(MwEngine_GetEngineName(0x2E000000), "GameData");
    EXPECT_STREQ(MwEngine_GetEngineName(0x00000000), "");
    // An engine byte without a name gives null, so a caller must test the result before using it
    // as text.
    EXPECT_EQ(MwEngine_GetEngineName(0x16000000), nullptr);
    EXPECT_EQ(MwEngine_GetEngineName(0x01001000), nullptr) << "looked up by exact engine identifier";
}
