// Identifiers: interning, the name table's limits, the text forms in and out, the
// static hooks, and the archive forms of every version against hand-written bytes.
#include "MwId.h"

#include "ArchiveTestSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicPrime.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GoldenBytesTestSupport.h"
#include "LogTestSupport.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A module's predefined identifiers, set and reset through two static hooks; the
// order of the calls is recorded.
CMwId HookedId;
std::string HookCalls;
void FirstHook(s32 start)
{
    HookCalls += start ? "first+" : "first-";
    if (start)
        HookedId.SetName("HookedName", 10);
    else
        HookedId.Value = CMwId_Unassigned;
}
void SecondHook(s32 start)
{
    HookCalls += start ? "second+" : "second-";
}
SMwIdStaticInitHook FirstHookNode;
SMwIdStaticInitHook SecondHookNode;
const bool HooksAdded = (CMwId_AddStaticInitHook(&FirstHookNode, FirstHook),
                         CMwId_AddStaticInitHook(&SecondHookNode, SecondHook), true);

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CMwIdTestEnvironment);

CMwId Name(const char* text)
{
    CMwId id;
    id.SetName(text, u32(std::strlen(text)));
    return id;
}

std::string TextOf(const CMwId& id, bool emptyIfUnassigned = false)
{
    CFastString text("stale");
    id.AppendText(&text, emptyIfUnassigned);
    return std::string(text.GetText(), text.GetLength());
}

// The shared archive over memory, binary unless told otherwise, that reads
// identifiers; reading archives start from the given bytes.
struct CIdArchiveOver : CArchiveOver
{
    explicit CIdArchiveOver(bool writing, const Bytes& bytes = {}, bool text = false)
        : CArchiveOver(writing, text, bytes)
    {
    }
    CMwId Read()
    {
        CMwId id(0x12345678u);
        id.Archive(&Archive);
        return id;
    }
};

// Interning.

TEST(MwIdName, SameNameSameValueAndStoredOnce)
{
    const u32 storeBefore = CMwId_GetStoreSize();
    const CMwId first = Name("InternMe");
    EXPECT_EQ(first.GetKind(), CMwId_KindName);
    EXPECT_EQ(CMwId_GetStoreSize(), storeBefore + 9);
    EXPECT_EQ(Name("InternMe"), first);
    EXPECT_EQ(CMwId_GetStoreSize(), storeBefore + 9);
    EXPECT_NE(Name("InternMe2"), first);
    EXPECT_NE(Name("internme"), first); // names are case-sensitive
    EXPECT_STREQ(first.GetName(), "InternMe");
    EXPECT_TRUE(first.EqualsName("InternMe", 8));
    EXPECT_FALSE(first.EqualsName("InternM", 7));
    EXPECT_FALSE(first.EqualsName("InternMe!", 9));
}

TEST(MwIdName, SetNameAnswers)
{
    CMwId id;
    const u32 answer = id.SetName("Answer", 6);
    EXPECT_EQ(answer, id.Value);
    EXPECT_EQ(id.Value & CMwId_KindMask, CMwId_KindName);

    // The unassigned spellings answer nonzero and are never interned.
    for (const char* spelling : {"", "Unassigned", "NullId"})
    {
        CMwId other = Name("Before");
        EXPECT_NE(other.SetName(spelling, u32(std::strlen(spelling))), 0u) << spelling;
        EXPECT_EQ(other.Value, CMwId_Unassigned) << spelling;
    }
    id.SetFromName(nullptr);
    EXPECT_EQ(id.Value, CMwId_Unassigned);
    id.SetFromName("Answer");
    EXPECT_EQ(id.Value, answer);
}

TEST(MwIdName, NameEndsAtItsZeroByte)
{
    // Stored names end at their zero: the bytes after it are no part of the name,
    // and interning the same text again must not add a copy.
    const CMwId plain = Name("Zeroed");
    const u32 store = CMwId_GetStoreSize();
    CMwId withZero;
    withZero.SetName("Zeroed\0tail", 11);
    EXPECT_EQ(withZero, plain);
    EXPECT_EQ(CMwId_GetStoreSize(), store);
    withZero.SetName("\0tail", 5);
    EXPECT_EQ(withZero.Value, CMwId_Unassigned);
}

TEST(MwIdName, StoredTextNeverMoves)
{
    // The text of a name stays valid while further names fill and pass the
    // store's first block, including a name longer than the block and a name
    // interned from another name's own stored text.
    const CMwId early = Name("EarlyName");
    const char* earlyText = early.GetName();
    std::string longName(CMwId_StoreReserve + 10, 'x');
    const CMwId big = Name(longName.c_str());
    ASSERT_TRUE(big.IsName());
    EXPECT_EQ(std::strlen(big.GetName()), longName.size());
    for (u32 i = 0; i < 2000; i++)
        Name(("filler" + std::to_string(i)).c_str());
    EXPECT_EQ(early.GetName(), earlyText);
    EXPECT_STREQ(earlyText, "EarlyName");

    longName[5] = 'y';
    const CMwId big2 = Name(longName.c_str());
    CMwId copy;
    copy.SetName(big2.GetName(), u32(longName.size()));
    EXPECT_EQ(copy, big2);
    EXPECT_EQ(big.GetName()[5], 'x');
}

TEST(MwIdName, GetNameOfOtherKindsAndForeignValues)
{
    EXPECT_EQ(CMwId(42).GetName(), nullptr);
    EXPECT_EQ(CMwId(CMwId_Unassigned).GetName(), nullptr);
    EXPECT_EQ(CMwId(0x80000005u).GetName(), nullptr);
    // Name values that the table never handed out have no text, whatever their
    // page and slot.
    EXPECT_EQ(CMwId(0x7FFFFFFFu).GetName(), nullptr);
    EXPECT_EQ(CMwId(0x401F0000u | (CMwId_PageSlots - 1)).GetName(), nullptr);
    EXPECT_EQ(CMwId(0x40000000u | CMwId_PageSlots).GetName(), nullptr);
    EXPECT_EQ(TextOf(CMwId(0x7FFFFFFFu)), "");
    EXPECT_FALSE(CMwId(42).EqualsName("#42", 3));
}

TEST(MwIdName, PageSizeIsTheHashSizeFor20000Names)
{
    EXPECT_EQ(FastHashTable_ComputeSize(20000), CMwId_PageSlots);
}

TEST(MwIdName, SharedUnassignedIdentifier)
{
    CMwId* shared = CMwId_GetUnassigned();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Value, CMwId_Unassigned);
    EXPECT_EQ(CMwId_GetUnassigned(), shared);
}

// Text forms.

struct STextCase
{
    const char* Text;
    u32 Value; // CMwId_KindName: interned as the text itself
};

TEST(MwIdText, SetFromText)
{
    const STextCase cases[] = {
        {"#42", 42},
        {"#0", 0},
        {"# 7", 7},
        {"#\t12\r\n", 12},
        {"#12abc", 12},
        {"#x", 0},
        {"#", 0},
        {"#1073741823", 0x3FFFFFFF},
        {"#1073741824", 0},          // 30 bits kept
        {"#4294967295", 0x3FFFFFFF}, // the 32-bit maximum, masked
        {"#4294967296", 0},          // 32-bit wrap, not a 64-bit read
        {"#4294967301", 5},
        {"", CMwId_Unassigned},
        {"Unassigned", CMwId_Unassigned},
        {"NullId", CMwId_Unassigned},
        {"unassigned", CMwId_KindName},
        {"NULLID", CMwId_KindName},
        {"Unassigned ", CMwId_KindName},
        {"Plain", CMwId_KindName},
        {"a#1", CMwId_KindName},
    };
    for (const STextCase& c : cases)
    {
        CMwId id(0x1234u);
        EXPECT_TRUE(id.SetFromText(c.Text, u32(std::strlen(c.Text)))) << c.Text;
        if (c.Value == CMwId_KindName)
            EXPECT_EQ(id, Name(c.Text)) << c.Text;
        else
            EXPECT_EQ(id.Value, c.Value) << c.Text;
    }
    CMwId id(5);
    EXPECT_TRUE(id.SetFromChars(nullptr, 3));
    EXPECT_EQ(id.Value, CMwId_Unassigned);
}

TEST(MwIdText, TextForms)
{
    EXPECT_EQ(TextOf(CMwId(42)), "#42");
    EXPECT_EQ(TextOf(CMwId(0)), "#0");
    EXPECT_EQ(TextOf(CMwId(0x3FFFFFFF)), "#1073741823");
    EXPECT_EQ(TextOf(CMwId(CMwId_Unassigned)), "Unassigned");
    EXPECT_EQ(TextOf(CMwId(CMwId_Unassigned), true), "");
    EXPECT_EQ(TextOf(CMwId(0xC0000001u)), "Unassigned");
    EXPECT_EQ(TextOf(CMwId(0x80000005u)), "Internal Error");
    EXPECT_EQ(TextOf(CMwId(0x80000005u), true), "Internal Error");
    EXPECT_EQ(TextOf(Name("Spoken")), "Spoken");

    const CFastString text = CMwId(7).GetText();
    EXPECT_STREQ(text.GetText(), "#7");

    CFastString appended("x=");
    Name("Spoken").AppendTextTo(&appended, false);
    CMwId(9).AppendTextTo(&appended, false);
    CMwId().AppendTextTo(&appended, true);
    CMwId().AppendTextTo(&appended, false);
    EXPECT_STREQ(appended.GetText(), "x=Spoken#9Unassigned");

    // Every text form reads back as the identifier it came from.
    for (const CMwId id : {CMwId(42), CMwId(0), Name("Spoken"), CMwId(CMwId_Unassigned)})
    {
        const CFastString form = id.GetText();
        CMwId back;
        back.SetFromText(form.GetText(), form.GetLength());
        EXPECT_EQ(back, id) << form.GetText();
    }
}

TEST(MwIdText, SetFromStringInt)
{
    const u16 wide[] = {'W', 'i', 'd', 'e', 0xE9};
    CMwId id;
    id.SetFromStringInt(CFastStringInt(wide, 5));
    EXPECT_EQ(id, Name("Wide\xC3\xA9"));
    const u16 number[] = {'#', '1', '5'};
    id.SetFromStringInt(CFastStringInt(number, 3));
    EXPECT_EQ(id.Value, 15u);
    id.SetFromStringInt(CFastStringInt());
    EXPECT_EQ(id.Value, CMwId_Unassigned);
}

// Static hooks and the table's lifetime.

TEST(MwIdLifetime, HooksRunAtStartAndStopMostRecentFirst)
{
    ASSERT_TRUE(HooksAdded);
    EXPECT_EQ(HookedId, Name("HookedName")); // set by the environment's start

    HookCalls.clear();
    CMwId::StaticShutdown();
    EXPECT_EQ(HookCalls, "second-first-");
    EXPECT_EQ(HookedId.Value, CMwId_Unassigned);
    CMwId id;
    EXPECT_EQ(id.SetName("NoTable", 7), 0u);
    EXPECT_EQ(id.Value, CMwId_Unassigned);
    EXPECT_EQ(Name("HookedName").GetName(), nullptr);
    ASSERT_NE(CMwId_GetUnassigned(), nullptr);
    EXPECT_EQ(CMwId_GetUnassigned()->Value, CMwId_Unassigned);

    CMwId::StaticInit();
    EXPECT_EQ(HookCalls, "second-first-second+first+");
    EXPECT_EQ(CMwId_GetPagesMade(), 1u);
    EXPECT_STREQ(HookedId.GetName(), "HookedName");
    CMwId::StaticInit(); // a second start changes nothing
    EXPECT_EQ(HookCalls, "second-first-second+first+");
}

TEST(MwIdLifetime, FullTableFailsCleanly)
{
    // A fresh table, filled until a name finds neither a free nor an equal slot
    // along its probes in all 32 pages.
    CMwId::StaticShutdown();
    CMwId::StaticInit();
    std::vector<CMwId> made;
    made.reserve(CMwId_PageCount * CMwId_PageSlots);
    CMwId failed;
    std::string failedName;
    char name[16];
    for (u32 i = 0; i < 2 * CMwId_PageCount * CMwId_PageSlots; i++)
    {
        const int length = std::snprintf(name, sizeof(name), "n%u", i);
        CMwId id;
        CLogCapture log;
        if (id.SetName(name, u32(length)) == 0)
        {
            EXPECT_EQ(id.Value, CMwId_Unassigned);
            EXPECT_NE(log.Get().find("CMwId: the name table is full, \""), std::string::npos);
            failedName = name;
            break;
        }
        made.push_back(id);
    }
    ASSERT_FALSE(failedName.empty());
    EXPECT_EQ(CMwId_GetPagesMade(), CMwId_PageCount);
    EXPECT_LE(made.size(), size_t(CMwId_PageCount) * CMwId_PageSlots);
    // Every name made keeps its identifier and text, and still interns to it.
    for (u32 i = 0; i < made.size(); i += 997)
    {
        const std::string expected = "n" + std::to_string(i);
        EXPECT_STREQ(made[i].GetName(), expected.c_str());
        EXPECT_EQ(Name(expected.c_str()), made[i]);
    }
    CMwId::StaticShutdown();
    CMwId::StaticInit();
}

// Archive forms.

TEST(MwIdArchive, FreshArchiveWritesNamesOnceThenBackReferences)
{
    CIdArchiveOver out(true);
    for (CMwId id : {Name("A"), Name("B"), Name("A"), CMwId(7)})
        id.Archive(&out.Archive);

    Bytes expected;
    Word(expected, 3);
    Word(expected, 0x40000000);
    String(expected, "A");
    Word(expected, 0x40000000);
    String(expected, "B");
    Word(expected, 0x40000001);
    Word(expected, 7);
    EXPECT_EQ(out.Content(), expected);

    CIdArchiveOver in(false, expected);
    EXPECT_EQ(in.Read(), Name("A"));
    EXPECT_EQ(in.Read(), Name("B"));
    EXPECT_EQ(in.Read(), Name("A"));
    EXPECT_EQ(in.Read(), CMwId(7));
    EXPECT_TRUE(in.AtEnd());
}

TEST(MwIdArchive, UnassignedAndNumbersTravelAsThemselves)
{
    CIdArchiveOver out(true);
    for (CMwId id : {CMwId(CMwId_Unassigned), CMwId(0x3FFFFFFF), CMwId(0)})
        id.Archive(&out.Archive);
    Bytes expected;
    Word(expected, 3);
    Word(expected, 0xFFFFFFFF);
    Word(expected, 0x3FFFFFFF);
    Word(expected, 0);
    EXPECT_EQ(out.Content(), expected);

    CIdArchiveOver in(false, expected);
    EXPECT_EQ(in.Read().Value, CMwId_Unassigned);
    EXPECT_EQ(in.Read().Value, 0x3FFFFFFFu);
    EXPECT_EQ(in.Read().Value, 0u);
    EXPECT_TRUE(in.AtEnd());
}

TEST(MwIdArchive, BackReferencesAreCountedPerArchive)
{
    // A second archive starts its own list: the name is written in full again.
    for (int pass = 0; pass < 2; pass++)
    {
        CIdArchiveOver out(true);
        Name("Again").Archive(&out.Archive);
        Bytes expected;
        Word(expected, 3);
        Word(expected, 0x40000000);
        String(expected, "Again");
        EXPECT_EQ(out.Content(), expected);
        ASSERT_NE(out.Archive.IdTable, nullptr);
        EXPECT_EQ(out.Archive.IdTable->Ids.Count, 1u);
        out.Archive.DetachBuffer(true);
        EXPECT_EQ(out.Archive.IdTable, nullptr);
    }
}

TEST(MwIdArchive, KindTenIsWrittenByItsText)
{
    CIdArchiveOver out(true);
    CMwId(0x80000005u).Archive(&out.Archive);
    CMwId(0x80000005u).Archive(&out.Archive);
    Bytes expected;
    Word(expected, 3);
    Word(expected, 0x80000000);
    String(expected, "Internal Error");
    Word(expected, 0x80000001);
    EXPECT_EQ(out.Content(), expected);

    CIdArchiveOver in(false, expected);
    EXPECT_EQ(in.Read(), Name("Internal Error"));
    EXPECT_EQ(in.Read(), Name("Internal Error"));
}

TEST(MwIdArchive, BackReferenceBeyondTheListFailsTheRead)
{
    Bytes bytes;
    Word(bytes, 3);
    Word(bytes, 0x40000000);
    String(bytes, "Only");
    Word(bytes, 0x40000002); // one past the single name read
    Word(bytes, 0x4FFFFFFF);
    Word(bytes, 0x40000001);
    CReadFailureCounter failures;
    CLogCapture log;
    CIdArchiveOver in(false, bytes);
    EXPECT_EQ(in.Read(), Name("Only"));
    EXPECT_EQ(failures.Calls(), 0u);
    EXPECT_EQ(in.Read().Value, CMwId_Unassigned);
    EXPECT_EQ(failures.Calls(), 1u);
    EXPECT_EQ(in.Read().Value, CMwId_Unassigned);
    EXPECT_EQ(failures.Calls(), 2u);
    EXPECT_NE(log.Get().find("[CrashInfo] Corrupted CMwId::Archive? (back-reference 2, 1 known)"), std::string::npos);
    // Only the low 28 bits count as the reference.
    EXPECT_EQ(in.Read(), Name("Only"));
    EXPECT_TRUE(in.AtEnd());
}

TEST(MwIdArchive, ShortStreams)
{
    // Cut inside a name: the identifier is unassigned and the read has failed.
    Bytes bytes;
    Word(bytes, 3);
    Word(bytes, 0x40000000);
    Word(bytes, 10);
    bytes.push_back('a');
    CReadFailureCounter failures;
    CIdArchiveOver in(false, bytes);
    EXPECT_EQ(in.Read().Value, CMwId_Unassigned);
    EXPECT_GE(failures.Calls(), 1u);

    CIdArchiveOver empty(false);
    const u32 before = failures.Calls();
    EXPECT_EQ(empty.Read().Value, 0x12345678u); // version 0: nothing is read
    EXPECT_GT(failures.Calls(), before);
}

TEST(MwIdArchive, UnknownVersionLeavesIdentifiersAsTheyAre)
{
    Bytes bytes;
    Word(bytes, 4);
    Word(bytes, 0x40000000);
    CReadFailureCounter failures;
    CLogCapture log;
    CIdArchiveOver in(false, bytes);
    EXPECT_EQ(in.Read().Value, 0x12345678u);
    EXPECT_EQ(in.Read().Value, 0x12345678u);
    EXPECT_EQ(failures.Calls(), 1u);
    EXPECT_NE(log.Get().find("[CrashInfo] Corrupted CMwId::Archive? (table version 4, 3 known)"), std::string::npos);
    EXPECT_EQ(in.Memory.Position, 4u);
}

TEST(MwIdArchive, Version2)
{
    // The version word ahead of every identifier; names by kind bits and text.
    Bytes bytes;
    Word(bytes, 2);
    Word(bytes, 7);
    Word(bytes, 2);
    Word(bytes, 0x40000000);
    String(bytes, "Foo");
    Word(bytes, 2);
    Word(bytes, 0xFFFFFFFF);
    Word(bytes, 2);
    Word(bytes, 0x40000000);
    String(bytes, "Foo");
    CIdArchiveOver in(false, bytes);
    EXPECT_EQ(in.Read(), CMwId(7));
    EXPECT_EQ(in.Read(), Name("Foo"));
    EXPECT_EQ(in.Read().Value, CMwId_Unassigned);
    EXPECT_EQ(in.Read(), Name("Foo"));
    EXPECT_TRUE(in.AtEnd());

    // An archive that met a version-2 table writes that form.
    CIdArchiveOver out(true);
    out.Archive.IdTable = new CMwIdArchiveTable;
    out.Archive.IdTable->Version = 2;
    for (CMwId id : {CMwId(7), Name("Foo"), CMwId(CMwId_Unassigned), Name("Foo")})
        id.Archive(&out.Archive);
    Bytes written;
    Word(written, 2);
    Word(written, 7);
    Word(written, 2);
    Word(written, 0x40000000);
    String(written, "Foo");
    Word(written, 2);
    Word(written, 0xFFFFFFFF);
    Word(written, 2);
    Word(written, 0x40000000);
    String(written, "Foo");
    EXPECT_EQ(out.Content(), written);
}

TEST(MwIdArchive, Version1)
{
    Bytes bytes;
    Word(bytes, 1);
    Word(bytes, 0);
    Word(bytes, 1);
    Word(bytes, 3);
    String(bytes, "12");
    Word(bytes, 1);
    Word(bytes, 1);
    String(bytes, "Foo");
    Word(bytes, 1);
    Word(bytes, 7); // any code but 0 and 3 is a name
    String(bytes, "Bar");
    Word(bytes, 1);
    Word(bytes, 3);
    String(bytes, "4294967297");
    CIdArchiveOver in(false, bytes);
    EXPECT_EQ(in.Read().Value, CMwId_Unassigned);
    EXPECT_EQ(in.Read(), CMwId(12));
    EXPECT_EQ(in.Read(), Name("Foo"));
    EXPECT_EQ(in.Read(), Name("Bar"));
    EXPECT_EQ(in.Read(), CMwId(1));
    EXPECT_TRUE(in.AtEnd());
}

TEST(MwIdArchive, TextFormRoundTrip)
{
    CIdArchiveOver out(true, {}, true);
    const CMwId ids[] = {Name("A"), Name("With space"), Name("A"), CMwId(7), CMwId(CMwId_Unassigned)};
    for (CMwId id : ids)
        id.Archive(&out.Archive);
    const Bytes content = out.Content();
    const std::string text(content.begin(), content.end());
    EXPECT_EQ(text.rfind("3\r\n40000000\r\n", 0), 0u) << text;

    CIdArchiveOver in(false, content, true);
    for (const CMwId& id : ids)
        EXPECT_EQ(in.Read(), id);
    EXPECT_TRUE(in.AtEnd());
}

TEST(MwIdArchive, TextFormOfAFreshArchive)
{
    // One line per word: the version in decimal, the identifier words in hex,
    // each new name as a string line after its word.
    CIdArchiveOver out(true, {}, true);
    for (CMwId id : {Name("A"), Name("B"), Name("A"), CMwId(7)})
        id.Archive(&out.Archive);
    const char golden[] = "3\r\n"
                          "40000000\r\nA\r\n"
                          "40000000\r\nB\r\n"
                          "40000001\r\n"
                          "7\r\n";
    const Bytes expected(golden, golden + sizeof(golden) - 1);
    EXPECT_EQ(out.Content(), expected);

    CIdArchiveOver in(false, expected, true);
    EXPECT_EQ(in.Read(), Name("A"));
    EXPECT_EQ(in.Read(), Name("B"));
    EXPECT_EQ(in.Read(), Name("A"));
    EXPECT_EQ(in.Read(), CMwId(7));
    EXPECT_TRUE(in.AtEnd());
}

} // namespace
