// Member paths as text, the checks and the member-access functions behind them:
// a nod class of the tests' own with one member of each family, path texts
// resolved against it, written back as text, and evaluated with value texts.

#include "FastArray.h"
#include "FastBuffer.h"
#include "GmIso4.h"
#include "MwArrayContainer.h"
#include "MwClassInfoViewer.h"
#include "MwCmdBuffer.h"
#include "MwCmdBufferCore.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPathText.h"
#include "MwParamPrototypeSet.h"
#include "MwRefBuffer.h"
#include "MwRefBufferSelect.h"
#include "MwTestEnvironment.h"
#include "MwTestPathNod.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// A class of its own, for members met on the wrong nod.
class CTestOtherNod : public CMwNod
{
    // CTestOtherNod shares only the base CMwNod with CTestPathNod, so its member "Other" cannot be
    // found in CTestPathNod and "Speed" cannot be found here.
    MW_DECLARE_CLASS(CTestOtherNod, CMwNod)
public:
    f32 Other = 0.0f;
};

// The class id differs from 0x2D0B1000, the id of CTestPathNod that Resolve uses by default.
MW_DEFINE_CLASS(CTestOtherNod, 0x2D0B2000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestOtherNod);

MW_BEGIN_MEMBERS(CTestOtherNod)
    MW_MEMBER(0, Real, "Other", Other, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CTestOtherNod);

namespace {

::testing::Environment* const Environment =
    ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment({&CTestPathNod::ClassInfo, &CTestOtherNod::ClassInfo}));

// Looks the member up in CTestPathNod and its base classes. The result points at the class's own
// descriptor, so two lookups of one name can be compared by address, as ExpectEntries does.
const CMwMemberInfo* Member(const char* name)
{
    return CMwClassInfo_FindMemberByNameInherited(&CTestPathNod::ClassInfo, name);
}

// An identifier made from a name. Equal names must give equal values, since the tests compare
// these with identifiers made elsewhere from path texts.
CMwId IdOf(const char* name)
{
    CMwId id;
    id.SetFromName(name);
    return id;
}

// An expected entry: a member by name, an index, or an identifier by name.
struct SEntry
{
    // Selects which of the two fields below counts: Name for a member or an identifier, Index for
    // an index.
    u32 Kind;
    const char* Name;
    u32 Index;
};
SEntry M(const char* name)
{
    return {MwParamPathKind_Member, name, 0};
}
SEntry I(u32 index)
{
    return {MwParamPathKind_Index, nullptr, index};
}
SEntry Id(const char* name)
{
    return {MwParamPathKind_Id, name, 0};
}

// The text without the '>' position mark, so a failure message does not depend on where Position
// stands.
std::string Describe(const CMwParamPath& path)
{
    CFastString text;
    path.GetText(&text, false);
    return text.GetText();
}

// Compares a path with its expected entries. A fatal check leaves this helper but not the calling
// test, so a table loop goes on with its next case; the text in each message tells which case
// failed.
void ExpectEntries(const CMwParamPath& path, const std::vector<SEntry>& entries, const char* text)
{
    // The counts must agree before the loop, which reads as many entries of the path as are
    // expected.
    ASSERT_EQ(path.Count, entries.size()) << text << " gave " << Describe(path);
    for (u32 i = 0; i < entries.size(); i++)
    {
        const SMwParamPathEntry* entry = path.GetEntry(i);
        // The kind is checked first because it decides how Value is read: as a descriptor's
        // address for a member, as a 32-bit number for an index or an identifier.
        ASSERT_EQ(entry->Kind, entries[i].Kind) << text << " entry " << i;
        if (entries[i].Kind == MwParamPathKind_Member)
            EXPECT_EQ(reinterpret_cast<const CMwMemberInfo*>(entry->Value), Member(entries[i].Name)) << text;
        else if (entries[i].Kind == MwParamPathKind_Index)
            EXPECT_EQ(u32(entry->Value), entries[i].Index) << text << " entry " << i;
        else
            EXPECT_EQ(u32(entry->Value), IdOf(entries[i].Name).Value) << text << " entry " << i;
    }
}

// Returns the answer of SetFromText: 0 when the text resolves, otherwise the number of the
// offending token counted from 1. The default id is that of CTestPathNod, so most texts resolve by
// class alone, with no nod.
u32 Resolve(CMwParamPath* path, const char* text, CMwNod* nod = nullptr, u32 classId = 0x2D0B1000u)
{
    const CFastString pathText(text);
    return path->SetFromText(classId, nod, &pathText);
}

// A new nod starts with a count of 0, so AddRef makes the caller the owner of one reference, to be
// given back with Release or handed on to an owner.
CTestPathNod* NewCounted()
{
    CTestPathNod* nod = new CTestPathNod;
    nod->AddRef();
    return nod;
}

// A test nod with a linked nod, a child and three items (the second named
// "Wheel"); the live-nod count is compared at the end.
class MwParamPathTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the first nod is made, so TearDown can expect exactly this count again.
        LiveBefore = CMwNod_GetLiveCount();
        Nod = NewCounted();
        // Child is a counted reference and becomes the sole owner of the new nod.
        MwNod_SetRef(Nod->Child, new CTestPathNod);
        // Link is a plain pointer to the same nod and adds no reference. A test that clears Child
        // must therefore clear Link too, or Link is left pointing at a freed nod.
        Nod->Link = Nod->Child;
        for (u32 i = 0; i < 3; i++)
        {
            CTestPathNod* item = new CTestPathNod;
            ASSERT_TRUE(MwNodBuffer_AddNod(Nod->Nods, item));
        }
        // The items are numbered from 0, so "Nods[1]" and "Nods[##Wheel]" name the same nod.
        static_cast<CTestPathNod*>(Nod->Nods[1])->Id = IdOf("Wheel");
        Nod->Values.Add(1.0f);
        Nod->Values.Add(2.0f);
        Nod->Points.Add({1.0f, 2.0f, 3.0f});
        Nod->Points.Add({4.0f, 5.0f, 6.0f});
    }
    void TearDown() override
    {
        // Drops the one reference from NewCounted. The child and the items must go with the nod
        // for the live count to match.
        Nod->Release();
        EXPECT_EQ(CMwNod_GetLiveCount(), LiveBefore) << "every nod of the test was freed";
    }

    // Resolves and evaluates in one call on the fixture's nod. The value is decoded from UTF-8
    // into a CFastStringInt, with the length in bytes and without the terminating zero.
    u32 Eval(const char* pathText, const char* valueText)
    {
        const CFastString path(pathText);
        CFastStringInt value;
        value.SetUtf8(valueText, u32(std::strlen(valueText)));
        return CMwNod_EvalParamPathText(Nod, &path, &value);
    }
    // The cast is unchecked: it holds because SetUp stores CTestPathNod items. After a test clears
    // a slot, the result is null.
    CTestPathNod* Item(u32 i) { return static_cast<CTestPathNod*>(Nod->Nods[i]); }
    CTestPathNod* Child() { return static_cast<CTestPathNod*>(Nod->Child); }

    CTestPathNod* Nod = nullptr;
    // Set by SetUp and compared in TearDown.
    u32 LiveBefore = 0;
};

} // namespace

// Resolution

TEST(MwParamPathTextResolve, TextsAgainstTheClass)
{
    // The entry value that stands for "length", kept apart from the real component indexes.
    const u32 L = MwParamPath_LengthIndex;
    struct SCase
    {
        const char* Text;
        // 0 for success, otherwise the token's number. In "Points[1].q" the tokens are Points, 1
        // and q, so the misspelt q answers 3.
        u32 Answer;
        // Left empty for the error rows: a text that fails must leave no entries behind, not even
        // those of the tokens that did resolve.
        std::vector<SEntry> Entries;
    };
    // Components become indexes in storage order: "Rot.w" is 0 because w comes first in the
    // quaternion, and "Loc.tz" is 11 because the nine rotation values 0 to 8 come before tx, ty
    // and tz. Repeated dots are skipped. The selectors "count", "add" and "remove" add no entry,
    // so "Values.count" yields the array alone. 4294967296 is one more than a 32-bit index can
    // hold.
    const std::vector<SCase> cases = {
        {"Speed", 0, {M("Speed")}},
        {"IdName", 0, {M("IdName")}},
        {"Pos", 0, {M("Pos")}},
        {"Pos.y", 0, {M("Pos"), I(1)}},
        {"Pos.length", 0, {M("Pos"), I(L)}},
        {"Pos.1", 0, {M("Pos"), I(1)}},
        {"Pos.[2]", 0, {M("Pos"), I(2)}},
        {"Size.z", 0, {M("Size"), I(2)}},
        {"Tint.g", 0, {M("Tint"), I(1)}},
        {"Rot.w", 0, {M("Rot"), I(0)}},
        {"Loc.AxeYx", 0, {M("Loc"), I(3)}},
        {"Loc.tz", 0, {M("Loc"), I(11)}},
        {"Plane.w", 0, {M("Plane"), I(3)}},
        {"Plane.length", 0, {M("Plane"), I(L)}},
        {"Nods", 0, {M("Nods")}},
        {"Nods[3].Pos", 0, {M("Nods"), I(3), M("Pos")}},
        {"Nods..[3]..Pos.x", 0, {M("Nods"), I(3), M("Pos"), I(0)}},
        {"Nods[##Wheel].Name", 0, {M("Nods"), Id("Wheel"), M("Name")}},
        {"Nods.count", 0, {M("Nods")}},
        {"Values.count", 0, {M("Values")}},
        {"Values.add", 0, {M("Values")}},
        {"Values.remove", 0, {M("Values")}},
        {"Values[2]", 0, {M("Values"), I(2)}},
        {"Points[1].y", 0, {M("Points"), I(1), I(1)}},
        {"Child.Speed", 0, {M("Child"), M("Speed")}},
        {"Link.Child.Pos.z", 0, {M("Link"), M("Child"), M("Pos"), I(2)}},
        {"Link", 0, {M("Link")}},
        {"", 0, {}},
        // Errors: the offending token's number (1 also for no class).
        {"Nope", 1, {}},
        {"Speed.x", 1, {}},
        {"Reset.x", 1, {}},
        {"Pos.q", 2, {}},          // a misspelt component is an error
        {"Pos.Y", 2, {}},          // names compare exactly
        {"Pos.3", 2, {}},          // beyond the components
        {"Size.length", 2, {}},    // only vectors have a length
        {"Pos.x.y", 1, {}},
        {"Nods[x]", 2, {}},
        {"Nods[#x]", 2, {}},
        {"Nods[##]", 2, {}},
        {"Nods[-1]", 2, {}},
        {"Nods[4294967296]", 2, {}},
        {"Values.count.x", 2, {}}, // two tokens after the array: "count" is a selector
        {"Values[1].x", 1, {}},    // a number item takes no component
        {"Points[1].q", 3, {}},
        {"Child.Nope", 2, {}},
        {"Strided", 1, {}},
        {"Strided[0]", 1, {}},
        {"Modes", 1, {}},
        {"Ref", 1, {}},
        {"Ptr", 1, {}},
        {"Speed.Pos", 1, {}},
    };
    for (const SCase& c : cases)
    {
        // A new path for each row, so no entry or position of one case can reach the next.
        CMwParamPath path;
        EXPECT_EQ(Resolve(&path, c.Text), c.Answer) << c.Text;
        ExpectEntries(path, c.Entries, c.Text);
        if (c.Answer != 0)
        {
            // A failed text also leaves no position, as for a path that was never filled.
            EXPECT_EQ(path.Position, MwParamPath_NoPosition) << c.Text;
        }
    }
}

TEST(MwParamPathTextResolve, ClassesAndNods)
{
    CMwParamPath path;
    // With neither a class id nor a nod there is no member table to search, so the first token
    // already fails.
    EXPECT_EQ(Resolve(&path, "Speed", nullptr, MwClassId_None), 1u) << "no class";
    CTestOtherNod* other = new CTestOtherNod;
    other->AddRef();
    // When both are given, the nod must belong to the class. The member exists in the nod's own
    // class, yet the answer is an error.
    EXPECT_EQ(Resolve(&path, "Other", other, 0x2D0B1000u), 1u) << "the nod is not of the class";
    EXPECT_EQ(Resolve(&path, "Other", other, MwClassId_None), 0u) << "the nod's own class";
    EXPECT_EQ(Resolve(&path, "Speed", other, MwClassId_None), 1u);

    // A nod reference that names a nod of another class continues in that class.
    CTestPathNod* nod = NewCounted();
    // Stored without a reference, so other has to stay alive for as long as nod is resolved
    // through Link.
    nod->Link = other;
    EXPECT_EQ(Resolve(&path, "Link.Other", nod, MwClassId_None), 0u);
    // Without a nod only the declared class of Link is known. It has no "Other", so the second
    // token is the offending one.
    EXPECT_EQ(Resolve(&path, "Link.Other", nullptr), 2u) << "by class, Link is a CTestPathNod";
    // A nod item of another class than its array's item class.
    MwNodBuffer_AddNod(nod->Nods, other);
    // Differs from the reference case above: an item whose class is not the array's item class is
    // refused, and the answer is 1 for the array's token although the item does have "Other".
    EXPECT_EQ(Resolve(&path, "Nods[0].Other", nod, MwClassId_None), 1u);
    // Resolution does not need the item to exist. The missing item is found later, when the path
    // is evaluated: "Nods[5].Speed" then answers 2.
    EXPECT_EQ(Resolve(&path, "Nods[5].Speed", nod, MwClassId_None), 0u) << "a missing item resolves by class";
    nod->Release();
    other->Release();
}

TEST(MwParamPathTextResolve, TooLongAPathIsRefused)
{
    // 300 links and "Speed" make 301 tokens. A path holds 255 entries, so token 256 is the first
    // without room, and the entries already stored are dropped.
    std::string text;
    for (u32 i = 0; i < 300; i++)
        text += "Link.";
    text += "Speed";
    CMwParamPath path;
    EXPECT_EQ(Resolve(&path, text.c_str()), 256u) << "the 256th entry does not fit";
    EXPECT_EQ(path.Count, 0u);

    text.clear();
    // 254 links and "Speed" give exactly 255 entries, the longest path that fits.
    for (u32 i = 0; i < 254; i++)
        text += "Link.";
    text += "Speed";
    EXPECT_EQ(Resolve(&path, text.c_str()), 0u);
    EXPECT_EQ(path.Count, 255u);
}

// ParseComponent appends one index entry when the name suits the value type and appends nothing
// when it refuses. Eight calls with four successes therefore leave four entries, in the order of
// the successful calls.
TEST(MwParamPathTextResolve, ParseComponent)
{
    CMwParamPath path;
    const CFastString y("y"), length("length"), two("2"), nine("9"), q("q"), axe("AxeZz");
    EXPECT_TRUE(path.ParseComponent(MwMemberType_Vec3, &y));
    EXPECT_TRUE(path.ParseComponent(MwMemberType_Vec2, &length));
    EXPECT_TRUE(path.ParseComponent(MwMemberType_Nat3, &two));
    EXPECT_TRUE(path.ParseComponent(MwMemberType_Iso4, &axe));
    // A length belongs to real vectors such as Vec2 and Vec3; an Int3 has three components but no
    // length.
    EXPECT_FALSE(path.ParseComponent(MwMemberType_Int3, &length));
    EXPECT_FALSE(path.ParseComponent(MwMemberType_Vec3, &nine));
    EXPECT_FALSE(path.ParseComponent(MwMemberType_Quat, &q));
    EXPECT_FALSE(path.ParseComponent(MwMemberType_Real, &y));
    ASSERT_EQ(path.Count, 4u);
    EXPECT_EQ(path.GetEntry(0)->Value, 1u);
    EXPECT_EQ(path.GetEntry(1)->Value, MwParamPath_LengthIndex);
    EXPECT_EQ(path.GetEntry(2)->Value, 2u);
    // AxeZz is the last of the nine rotation values, hence index 8.
    EXPECT_EQ(path.GetEntry(3)->Value, 8u);
}

// Path texts

TEST(MwParamPathTextResolve, PathsAsText)
{
    CMwParamPath path;
    CFastString text;
    // An empty path still gives a text, so a message never shows a blank in its place.
    path.GetText(&text, true);
    EXPECT_STREQ(text.GetText(), "<EmptyStack>");

    ASSERT_EQ(Resolve(&path, "Nods[3].Pos"), 0u);
    // Cleared before each call, so the expectations hold whether GetText replaces the text or adds
    // to it.
    text.Clear();
    path.GetText(&text, false);
    EXPECT_STREQ(text.GetText(), "Nods[3].Pos");
    // The mark stands in front of the entry at Position. Entry 1 is the index, so '>' comes before
    // "[3]"; with Position 2 it comes before ".Pos".
    path.Position = 1;
    text.Clear();
    path.GetText(&text, true);
    EXPECT_STREQ(text.GetText(), "Nods>[3].Pos");
    path.Position = 2;
    text.Clear();
    path.GetText(&text, true);
    EXPECT_STREQ(text.GetText(), "Nods[3]>.Pos");

    CMwParamPath named;
    // The length is written as the index -1, not by its name, while the identifier keeps its "##"
    // form.
    ASSERT_EQ(Resolve(&named, "Nods[##Wheel].Pos.length"), 0u);
    text.Clear();
    named.GetText(&text, false);
    EXPECT_STREQ(text.GetText(), "Nods[##Wheel].Pos[-1]");
    // Proc arguments have no text.
    const f32 factor = 2.0f;
    // The argument is an entry of the path, but the text must stay as it was without it.
    named.PushArgument(&factor, MwParamPathKind_Argument);
    text.Clear();
    named.GetText(&text, false);
    EXPECT_STREQ(text.GetText(), "Nods[##Wheel].Pos[-1]");
}

// Target descriptors

TEST(MwParamPathTextResolve, TargetDescriptors)
{
    struct SCase
    {
        const char* Text;
        // The type of the value the whole path ends at, not of the member it begins with: "Size.z"
        // is an Integer and "Points[1]" a Vec3.
        u32 Type;
        // A component or an item keeps the name of the member that holds it; a path through an
        // item to a member takes that member's name.
        const char* Name;
        // For a component this tells which one is meant: "Pos.y" has the name "Pos" and the
        // comment "PosY".
        const char* Comment;
        // A component has the access of its member, so "Fixed.z" stays read-only. Items and their
        // components carry the array flag instead.
        u32 Flags;
    };
    const SCase cases[] = {
        {"Speed", MwMemberType_Real, "Speed", "", MwMemberFlags_ReadWrite},
        {"Pos.y", MwMemberType_Real, "Pos", "PosY", MwMemberFlags_ReadWrite},
        {"Fixed.z", MwMemberType_Real, "Fixed", "z", MwMemberFlags_ReadOnly},
        {"Size.z", MwMemberType_Integer, "Size", "z", MwMemberFlags_ReadWrite},
        {"Tint.b", MwMemberType_Real, "Tint", "b", MwMemberFlags_ReadWrite},
        {"Rot.x", MwMemberType_Real, "Rot", "x", MwMemberFlags_ReadWrite},
        {"Loc.AxeYx", MwMemberType_Real, "Loc", "RotL1C2", MwMemberFlags_ReadWrite},
        {"Loc.tx", MwMemberType_Real, "Loc", "TranslX", MwMemberFlags_ReadWrite},
        {"Values[1]", MwMemberType_Real, "Values", "X", MwMemberFlags_Array},
        {"Points[1]", MwMemberType_Vec3, "Points", "Point", MwMemberFlags_Array},
        {"Points[1].z", MwMemberType_Real, "Points", "z", MwMemberFlags_Array},
        {"Nods[1]", MwMemberType_Class, "Nods", "Nod", MwMemberFlags_Array},
        {"Nods[1].Speed", MwMemberType_Real, "Speed", "", MwMemberFlags_ReadWrite},
    };
    for (const SCase& c : cases)
    {
        CMwParamPath path;
        ASSERT_EQ(Resolve(&path, c.Text), 0u) << c.Text;
        CMwMemberInfo target;
        ASSERT_EQ(path.GetTargetInfo(&target), 0u) << c.Text;
        EXPECT_EQ(target.Type, c.Type) << c.Text;
        EXPECT_STREQ(target.Name, c.Name) << c.Text;
        EXPECT_STREQ(target.Comment, c.Comment) << c.Text;
        EXPECT_EQ(target.Flags, c.Flags) << c.Text;
        // The handler must suit the reached type. Keeping the member's own handler would treat the
        // single f32 of "Pos.y" as a whole Vec3.
        EXPECT_EQ(target.Handler, MwParam_GetHandler(c.Type)) << c.Text;
    }

    // An item: no id, no field, the item class; a copied member keeps its own.
    CMwParamPath path;
    ASSERT_EQ(Resolve(&path, "Nods[1]"), 0u);
    CMwMemberInfo target;
    ASSERT_EQ(path.GetTargetInfo(&target), 0u);
    EXPECT_EQ(target.MemberId, MwClassId_None);
    EXPECT_EQ(target.FieldOffset, 0u);
    EXPECT_EQ(target.Tail.Class.ClassInfo, &CTestPathNod::ClassInfo);

    // Enum items take their labels from the array's record; the bit 0x04 goes.
    path.Clear();
    // Pushed by hand because the text "Modes" is refused by SetFromText, while the descriptor can
    // still be asked for.
    path.PushMember(Member("Modes"));
    path.PushIndex(0);
    ASSERT_EQ(path.GetTargetInfo(&target), 0u);
    EXPECT_EQ(target.Type, MwMemberType_Enum);
    EXPECT_EQ(target.Tail.Enum.ValueCount, 2u);
    EXPECT_STREQ(target.Tail.Enum.Labels[1], "BSpline");
    EXPECT_EQ(target.Tail.Enum.Record, &ModeEnum);
    EXPECT_EQ(target.Attributes & MwMemberAttr_ItemCleared, 0u);

    // Proc arguments, and a component of one.
    path.Clear();
    path.PushMember(Member("Scale"));
    // After a proc member the first index selects an argument, so 1 is the second argument,
    // "Offset".
    path.PushIndex(1);
    ASSERT_EQ(path.GetTargetInfo(&target), 0u);
    EXPECT_EQ(target.Type, MwMemberType_Vec3);
    EXPECT_STREQ(target.Name, "Offset");
    EXPECT_EQ(target.Flags, 0u);
    // The path can grow between two queries. A second index goes into the argument: component 2 of
    // the Vec3 is z.
    path.PushIndex(2);
    ASSERT_EQ(path.GetTargetInfo(&target), 0u);
    EXPECT_EQ(target.Type, MwMemberType_Real);
    EXPECT_STREQ(target.Name, "z");
    path.Clear();
    path.PushMember(Member("Scale"));
    path.PushIndex(0);
    path.PushIndex(0);
    EXPECT_EQ(path.GetTargetInfo(&target), 1u) << "a Real argument has no components";

    // A value that has no components.
    path.Clear();
    path.PushMember(Member("Speed"));
    // Index 0 is refused as well: a Real is not treated as a vector of one component.
    path.PushIndex(0);
    EXPECT_EQ(path.GetTargetInfo(&target), 1u);
}

// Checking paths before use

TEST_F(MwParamPathTextTest, CanEvalParamPath)
{
    // The entries are pushed by hand, so paths that SetFromText would refuse, such as Speed with
    // an index, reach the check too. The check must find them itself, using the nod's present
    // contents.
    struct SCase
    {
        std::vector<SEntry> Entries;
        // 0 when the path can be used, 2 when it cannot. Unlike the answers of SetFromText, the 2
        // is not a token number: Speed with an index and the four-entry Scale path both answer 2.
        u32 Answer;
    };
    // The limits come from SetUp: Values holds two numbers, so index 1 passes and 2 does not; Nods
    // holds three items, so 2 passes and 3 does not. Scale has two arguments. Scale with the
    // indexes 0 and 0 passes here, while GetTargetInfo answers 1 for the same path.
    const std::vector<SCase> cases = {
        {{}, 0},
        {{M("Speed")}, 0},
        {{M("Pos"), I(2)}, 0},
        {{M("Pos"), I(3)}, 2},
        {{M("Pos"), I(MwParamPath_LengthIndex)}, 0},
        {{M("Speed"), I(0)}, 2},
        {{M("Values"), I(1)}, 0},
        {{M("Values"), I(2)}, 2},
        {{M("Nods"), I(2), M("Pos"), I(1)}, 0},
        {{M("Nods"), I(3), M("Speed")}, 2},
        {{M("Nods"), Id("Wheel"), M("Speed")}, 0},
        {{M("Nods"), Id("Nobody"), M("Speed")}, 2},
        {{M("Child"), M("Pos"), I(5)}, 2},
        {{M("Scale")}, 0},
        {{M("Scale"), I(0)}, 0},
        {{M("Scale"), I(1)}, 0},
        {{M("Scale"), I(2)}, 2},
        {{M("Scale"), I(0), I(0)}, 0},
        {{M("Scale"), I(0), I(0), I(0)}, 2},
    };
    for (u32 n = 0; n < cases.size(); n++)
    {
        CMwParamPath path;
        for (const SEntry& e : cases[n].Entries)
        {
            if (e.Kind == MwParamPathKind_Member)
                path.PushMember(Member(e.Name));
            else if (e.Kind == MwParamPathKind_Index)
                path.PushIndex(e.Index);
            else
                path.PushId(IdOf(e.Name));
        }
        EXPECT_EQ(Nod->CanEvalParamPath(&path), cases[n].Answer) << "case " << n;
        // Pushing the first entry sets Position to 0. The check must leave it there, so that the
        // same path can be evaluated right after.
        EXPECT_EQ(path.Position, cases[n].Entries.empty() ? MwParamPath_NoPosition : 0) << "position kept";
    }

    // A member of another class, and a null nod on the way.
    CMwParamPath path;
    // The descriptor is valid but belongs to CTestOtherNod. Its field offset means nothing in a
    // CTestPathNod, so the path has to be refused before any access.
    path.PushMember(CMwClassInfo_FindMemberByName(&CTestOtherNod::ClassInfo, "Other"));
    EXPECT_EQ(Nod->CanEvalParamPath(&path), 2u);
    MwNod_SetRef(Nod->Child, nullptr);
    // Child held the only reference to this nod, so Link now points at freed memory and must be
    // cleared before anything follows it.
    Nod->Link = nullptr;
    path.Clear();
    path.PushMember(Member("Child"));
    path.PushMember(Member("Speed"));
    EXPECT_EQ(Nod->CanEvalParamPath(&path), 2u);
}

// Evaluation

TEST_F(MwParamPathTextTest, EvaluationAnswers)
{
    struct SCase
    {
        const char* Path;
        const char* Value;
        // The low answers have two sources. "Pos.q" gives 2 because its second token does not
        // resolve; "Nods[5].Speed" resolves and gives 2 when the item is missing. 5 is the empty
        // path, and 7 a value text that the target does not take.
        u32 Answer;
    };
    // No row succeeds, so the order of the rows does not matter. "Pos" with "1 2" has one number
    // too few for three components.
    const SCase cases[] = {
        {"", "1", 5},
        {"Nope", "1", 1},
        {"Speed.Nope", "1", 1},
        {"Pos.q", "1", 2},
        {"Pos", "1 2", 7},
        {"Mode", "Spline", 7},
        {"Fixed", "1 2 3", 2},
        {"Fixed.x", "1", 2},         // read-only through a component
        {"Id", "Gear", 2},           // read-only
        {"Link", "Other", 7},        // a nod reference takes only the empty text
        {"Ref", "x", 1},
        {"Ptr", "", 1},
        {"Scale", "", 7},            // a proc has no text form
        {"Nods[5].Speed", "1", 2},
        {"Values[2]", "1", 2},
        {"Points[2].x", "1", 2},
        {"Nods[##Nobody].Speed", "1", 2},
        {"Nods", "", 7},             // an array has no text form
        {"Values.count", "3", 7},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Eval(c.Path, c.Value), c.Answer) << c.Path << " = " << c.Value;
}

TEST_F(MwParamPathTextTest, EvaluationSetsMembers)
{
    EXPECT_EQ(Eval("Speed", "2.5"), 0u);
    EXPECT_EQ(Nod->Speed, 2.5f);
    // Blanks inside a single integer are skipped, so the text reads as -12345. In a value of
    // several integers, such as "1 -2 3" for Size below, they separate the numbers.
    EXPECT_EQ(Eval("Count", "-12 345"), 0u);
    EXPECT_EQ(Nod->Count, -12345);
    // Set to 1 first, so that the 0 afterwards can only come from "Off".
    Nod->Flag = 1;
    EXPECT_EQ(Eval("Flag", "Off"), 0u);
    EXPECT_EQ(Nod->Flag, 0u);
    // Labels compare without regard to case: "bspline" finds "BSpline", label 1. Member and
    // component names in a path must match exactly.
    EXPECT_EQ(Eval("Mode", "bspline"), 0u);
    EXPECT_EQ(Nod->Mode, 1u);
    EXPECT_EQ(Eval("Limited", "7"), 0u);
    EXPECT_EQ(Nod->Limited, 7u);
    EXPECT_EQ(Eval("Tag", "Gear"), 0u);
    EXPECT_EQ(Nod->Tag, IdOf("Gear"));
    // Name stores UTF-8, so its two bytes for the accented letter come back unchanged.
    EXPECT_EQ(Eval("Name", "Zo\xC3\xA9"), 0u);
    EXPECT_STREQ(Nod->Name.GetText(), "Zo\xC3\xA9");
    // Title stores characters, not bytes: the two bytes C3 9C decode to the single character
    // U+00DC, hence length 1.
    EXPECT_EQ(Eval("Title", "\xC3\x9C"), 0u);
    ASSERT_EQ(Nod->Title.GetLength(), 1u);
    EXPECT_EQ(Nod->Title.GetText()[0], 0xDCu);
    EXPECT_EQ(Eval("Pos.y", "7"), 0u);
    EXPECT_EQ(Nod->Pos.y, 7.0f);
    EXPECT_EQ(Eval("Size", "1 -2 3"), 0u);
    EXPECT_EQ(Nod->Size.y, -2);
    // Twelve numbers, the rotation first and the translation last, with line ends accepted as
    // separators. The last row is 4 5 6, so trans.y is 5.
    EXPECT_EQ(Eval("Loc", "1 0 0\r\n0 1 0\r\n0 0 1\r\n4 5 6"), 0u);
    EXPECT_EQ(Nod->Loc.trans.y, 5.0f);
    EXPECT_EQ(Eval("Rot.z", "0.5"), 0u);
    EXPECT_EQ(Nod->Rot.z, 0.5f);
    // The empty text runs this proc once. The same text for Scale, which takes arguments, answers
    // 7.
    EXPECT_EQ(Eval("Reset", ""), 0u);
    EXPECT_EQ(Nod->ResetCount, 1u);

    // The identifier, through the class's own SetParam.
    EXPECT_EQ(Eval("IdName", "Wheel"), 0u);
    // The write goes through IdName, since a direct write to the member "Id" is refused as
    // read-only.
    EXPECT_EQ(Nod->Id, IdOf("Wheel"));

    // Through references and items.
    EXPECT_EQ(Eval("Child.Speed", "3"), 0u);
    EXPECT_EQ(Child()->Speed, 3.0f);
    EXPECT_EQ(Eval("Link.Pos.z", "4"), 0u);
    // Link and Child are still the same nod, so a write through one is seen through the other.
    EXPECT_EQ(Child()->Pos.z, 4.0f);
    EXPECT_EQ(Eval("Nods[2].Speed", "4"), 0u);
    EXPECT_EQ(Item(2)->Speed, 4.0f);
    EXPECT_EQ(Eval("Nods[##Wheel].Count", "9"), 0u);
    EXPECT_EQ(Item(1)->Count, 9);
    EXPECT_EQ(Eval("Values[1]", "2.5"), 0u);
    EXPECT_EQ(Nod->Values[1], 2.5f);
    EXPECT_EQ(Eval("Points[0].z", "8"), 0u);
    EXPECT_EQ(Nod->Points[0].z, 8.0f);

    // The empty text clears nod references, counted ones with their reference.
    EXPECT_EQ(Eval("Link", ""), 0u);
    EXPECT_EQ(Nod->Link, nullptr);
    EXPECT_EQ(Eval("Nods[0]", ""), 0u);
    // The slot stays in the array and becomes null; the items after it keep their indexes.
    EXPECT_EQ(Nod->Nods[0], nullptr);
    EXPECT_EQ(Eval("Child", ""), 0u);
    EXPECT_EQ(Nod->Child, nullptr);
    // Runs last because it needs the null Child. The path still resolves by class, and evaluation
    // stops at the null reference.
    EXPECT_EQ(Eval("Child.Speed", "3"), 2u) << "a null nod on the way";
}

// Member-access functions for classes

TEST_F(MwParamPathTextTest, NodReferenceAccessFunctions)
{
    // An empty path means the slot itself; a path with entries is passed on into the nod that the
    // slot refers to.
    CMwParamPath end;
    CMwParamValue value;
    CMwNod* slot = nullptr;
    // Reading a null slot succeeds with a null value. A null slot is an error when the path goes
    // on, as the last check of this test shows.
    EXPECT_EQ(CMwParamNodRef_GetByPath(&slot, &end, &value), 0u);
    EXPECT_EQ(value.Value, nullptr);

    // Counted: the slot holds one reference, the old nod is released.
    CTestPathNod* first = new CTestPathNod;
    // The slot takes the first and only reference here, so the nod is freed when second replaces
    // it, and first must not be used after that.
    EXPECT_EQ(CMwParamNodRef_SetByPath(&slot, &end, first), 0u);
    EXPECT_EQ(first->RefCount, 1u);
    CTestPathNod* second = NewCounted();
    EXPECT_EQ(CMwParamNodRef_SetByPath(&slot, &end, second), 0u);
    // One reference is the test's own from NewCounted, the other is the slot's.
    EXPECT_EQ(second->RefCount, 2u);
    EXPECT_EQ(CMwParamNodRef_SetByPath(&slot, &end, second), 0u);
    EXPECT_EQ(second->RefCount, 2u) << "storing the same nod changes nothing";

    // Forwarded into the referenced nod when the path goes on.
    CMwParamPath speed;
    speed.PushMember(Member("Speed"));
    const f32 fast = 9.0f;
    EXPECT_EQ(CMwParamNodRef_SetByPath(&slot, &speed, &fast), 0u);
    EXPECT_EQ(second->Speed, 9.0f);
    // A call moves Position along the path as it walks it. It has to go back to 0 before the same
    // path is used again.
    speed.Position = 0;
    EXPECT_EQ(CMwParamNodRef_GetByPath(&slot, &speed, &value), 0u);
    EXPECT_EQ(*value.As<f32>(), 9.0f);
    CMwParamPath values;
    values.PushMember(Member("Values"));
    EXPECT_EQ(CMwParamNodRef_AddByPath(&slot, &values, &fast), 0u);
    EXPECT_EQ(second->Values.Count, 1u);
    values.Position = 0;
    // A removal takes the address of the index, not the item itself.
    const u32 zero = 0;
    EXPECT_EQ(CMwParamNodRef_RemoveByPath(&slot, &values, &zero), 0u);
    EXPECT_EQ(second->Values.Count, 0u);

    EXPECT_EQ(CMwParamNodRef_SetByPath(&slot, &end, nullptr), 0u);
    // Storing null gives back the slot's reference and leaves the test's own, which the next line
    // drops.
    EXPECT_EQ(second->RefCount, 1u);
    second->Release();

    // Not counted.
    CMwNod* plain = nullptr;
    // The variant for plain pointers: the count stays 1, so plain does not keep the nod alive.
    EXPECT_EQ(CMwParamNodRef_SetByPathNoRef(&plain, &end, Nod), 0u);
    EXPECT_EQ(plain, Nod);
    EXPECT_EQ(Nod->RefCount, 1u);
    speed.Position = 0;
    CMwNod* none = nullptr;
    EXPECT_EQ(CMwParamNodRef_SetByPath(&none, &speed, &fast), 2u) << "a null nod with a path that goes on";
}

TEST_F(MwParamPathTextTest, NodArrayAccessFunctions)
{
    CTestPathNod* a = NewCounted();
    CTestPathNod* b = NewCounted();
    b->Id = IdOf("Bee");
    // This array holds plain pointers: additions, replacements and removals leave the counts
    // alone. The test keeps its own references to a and b until the end.
    CFastArray<CMwNod*> array;
    CMwParamPath end;
    EXPECT_EQ(CMwParamNodArray_AddByPath(&array, &end, a), 0u);
    EXPECT_EQ(CMwParamNodArray_AddByPath(&array, &end, b), 0u);
    EXPECT_EQ(a->RefCount, 1u) << "no reference is added";
    ASSERT_EQ(array.Count, 2u);

    CMwParamValue value;
    EXPECT_EQ(CMwParamNodArray_GetByPath(&array, &end, &value), 0u);
    EXPECT_EQ(value.Value, &array);
    CMwParamPath byId;
    byId.PushId(IdOf("Bee"));
    byId.Position = 0;
    EXPECT_EQ(CMwParamNodArray_GetByPath(&array, &byId, &value), 0u);
    // For an item the value is the address of its slot, not the nod. The identifier "Bee" belongs
    // to b, which was added second, hence slot 1.
    EXPECT_EQ(value.Value, &array.Items[1]);
    CMwParamPath beyond;
    beyond.PushIndex(2);
    EXPECT_EQ(CMwParamNodArray_GetByPath(&array, &beyond, &value), 2u);

    // Into an item's member, or the slot itself.
    CMwParamPath speed;
    // An index alone selects the slot; an index followed by a member goes on into the nod in that
    // slot.
    speed.PushIndex(0);
    speed.PushMember(Member("Speed"));
    const f32 fast = 5.0f;
    EXPECT_EQ(CMwParamNodArray_SetByPath(&array, &speed, &fast), 0u);
    EXPECT_EQ(a->Speed, 5.0f);
    CMwParamPath slot1;
    slot1.PushIndex(1);
    EXPECT_EQ(CMwParamNodArray_SetByPath(&array, &slot1, a), 0u);
    // Both slots now hold a. The pointer to b was overwritten without a release, and b is still
    // owned by the test.
    EXPECT_EQ(array.Items[1], a);
    // The answer is 0 although nothing is stored, so a caller cannot take it as proof of a change.
    EXPECT_EQ(CMwParamNodArray_SetByPath(&array, &end, b), 0u) << "nothing at the array itself";

    // Additions into an item's array; the removal of an item by index.
    CMwParamPath values;
    values.PushIndex(0);
    values.PushMember(Member("Values"));
    EXPECT_EQ(CMwParamNodArray_AddByPath(&array, &values, &fast), 0u);
    EXPECT_EQ(a->Values.Count, 1u);
    const u32 two = 2, zero = 0;
    EXPECT_EQ(CMwParamNodArray_RemoveItemByPath(&array, &end, &two), 2u) << "beyond the count: refused";
    EXPECT_EQ(array.Count, 2u);
    EXPECT_EQ(CMwParamNodArray_RemoveItemByPath(&array, &end, &zero), 0u);
    EXPECT_EQ(array.Count, 1u);

    CFastArray<CMwNod*> counted;
    // The reference from NewCounted passes to the array, and ReleaseAll gives it back. The null
    // entry after it must be skipped.
    counted.Add(NewCounted());
    counted.Add(nullptr);
    MwNodArray_ReleaseAll(counted);
    EXPECT_EQ(counted.Count, 0u);

    CFastBuffer<CMwNod*> buffer;
    // With an empty path the nod is added at the end; the removal below works on a CFastBuffer as
    // it does on a CFastArray.
    EXPECT_EQ(MwParamPath_SetNodOrAdd(&buffer, &end, b), 0u);
    EXPECT_EQ(buffer.Count, 1u);
    EXPECT_EQ(CMwParamNodArray_RemoveItemByPath(&buffer, &end, &zero), 0u);
    EXPECT_EQ(buffer.Count, 0u);
    a->Release();
    b->Release();
}

TEST(MwParamPathTextAccess, SetValue8)
{
    // Two 32-bit words fill the eight bytes exactly. An empty path copies both; index 0 or 1
    // writes one word.
    u32 storage[2] = {1, 2};
    const u32 whole[2] = {7, 8};
    const u32 word = 9;
    CMwParamPath end;
    EXPECT_EQ(MwParamPath_SetValue8(storage, &end, whole), 0u);
    EXPECT_EQ(storage[1], 8u);
    CMwParamPath second;
    second.PushIndex(1);
    EXPECT_EQ(MwParamPath_SetValue8(storage, &second, &word), 0u);
    EXPECT_EQ(storage[1], 9u);
    CMwParamPath third;
    // Word 2 would begin at byte 8, just past the storage. It is refused, and the words stay 7 and
    // 9.
    third.PushIndex(2);
    EXPECT_EQ(MwParamPath_SetValue8(storage, &third, &word), 2u) << "never beyond the 8 bytes";
    EXPECT_EQ(storage[0], 7u);

    GmVec3 v = {1.0f, 2.0f, 3.0f};
    const f32 z = 9.0f;
    // The same path, rewound, is valid here: a Vec3 has a component 2, which the eight-byte value
    // does not.
    third.Position = 0;
    EXPECT_EQ(MwParam_SetVec3(&v, &third, &z), 0u);
    EXPECT_EQ(v.z, 9.0f);
    CMwParamPath fourth;
    fourth.PushIndex(3);
    EXPECT_EQ(MwParam_SetVec3(&v, &fourth, &z), 2u);
    const GmVec3 whole3 = {4.0f, 5.0f, 6.0f};
    EXPECT_EQ(MwParam_SetVec3(&v, &end, &whole3), 0u);
    EXPECT_EQ(v.x, 4.0f);
}

// The Foundations classes' members

namespace {

// Resolves the text against the nod's own class and reads the value it ends at. On success out
// refers to the value, which callers read through As with the matching type.
u32 GetByText(CMwNod* nod, const char* text, CMwParamValue* out)
{
    CMwParamPath path;
    const CFastString pathText(text);
    if (const u32 result = path.SetFromText(MwClassId_None, nod, &pathText))
        return result + 100;
    // Reading starts from the first entry.
    path.Position = 0;
    return CMwNod_GetParamByPath(nod, &path, out);
}

// The same steps as the fixture's Eval, for a nod of any class.
u32 EvalText(CMwNod* nod, const char* pathText, const char* valueText)
{
    const CFastString path(pathText);
    CFastStringInt value;
    value.SetUtf8(valueText, u32(std::strlen(valueText)));
    return CMwNod_EvalParamPathText(nod, &path, &value);
}

// Rebuilds the path as one member with its position at the start, and returns it so that the call
// can stand in an argument list. The name must exist in the nod's class or a base class, as the
// lookup result is pushed unchecked.
CMwParamPath* MemberPath(CMwParamPath* path, CMwNod* nod, const char* name)
{
    path->Clear();
    path->PushMember(CMwClassInfo_FindMemberByNameInherited(nod->GetClassInfo(), name));
    return path;
}

} // namespace

TEST(MwParamPathTextFoundations, RefBufferMembers)
{
    const u32 live = CMwNod_GetLiveCount();
    CMwRefBuffer* buffer = new CMwRefBuffer;
    buffer->AddRef();
    CTestPathNod* item = NewCounted();
    item->Id = IdOf("Gear");

    CMwParamPath path;
    EXPECT_EQ(CMwNod_AddParamItemByPath(buffer, MemberPath(&path, buffer, "Nods"), item), 0u);
    // One reference from NewCounted and one from the buffer.
    EXPECT_EQ(item->RefCount, 2u) << "the buffer counts its nods";
    CMwParamValue value;
    ASSERT_EQ(GetByText(buffer, "Count", &value), 0u);
    EXPECT_EQ(*value.As<u32>(), 1u);
    ASSERT_EQ(GetByText(buffer, "Nods[##Gear].Speed", &value), 0u);
    EXPECT_EQ(EvalText(buffer, "Nods[0].Speed", "1.5"), 0u);
    EXPECT_EQ(item->Speed, 1.5f);
    // The text is decimal: 16777216 is 0x01000000.
    EXPECT_EQ(EvalText(buffer, "NodClassId", "16777216"), 0u);
    EXPECT_EQ(buffer->NodClassId, 0x01000000u);
    EXPECT_EQ(EvalText(buffer, "UseAddRefRelease", "False"), 2u) << "read only";

    const u32 beyond = 1, first = 0;
    // The buffer holds one nod, so index 1 is just past the end and must not change anything.
    EXPECT_EQ(CMwNod_RemoveParamItemByPath(buffer, MemberPath(&path, buffer, "Nods"), &beyond), 2u);
    EXPECT_EQ(CMwNod_RemoveParamItemByPath(buffer, MemberPath(&path, buffer, "Nods"), &first), 0u);
    // The removal gave back the buffer's reference, so item outlives the buffer and needs its own
    // Release.
    EXPECT_EQ(item->RefCount, 1u);
    buffer->Release();
    item->Release();
    EXPECT_EQ(CMwNod_GetLiveCount(), live);
}

TEST(MwParamPathTextFoundations, SelectionMembers)
{
    const u32 live = CMwNod_GetLiveCount();
    CMwRefBufferSelect* select = new CMwRefBufferSelect;
    select->AddRef();
    CMwParamValue value;
    ASSERT_EQ(GetByText(select, "Cur", &value), 0u);
    // The read succeeds with a null value, so callers have to test the value before following it.
    EXPECT_EQ(value.Value, nullptr) << "an empty selection selects nothing";
    ASSERT_EQ(GetByText(select, "Crc", &value), 0u);
    EXPECT_TRUE(value.As<CFastString>()->IsEmpty());

    CMwParamPath path;
    for (const char* name : {"A", "B"})
    {
        // Created with a count of 0: the selection takes the only reference and frees the nod when
        // it lets go of it.
        CTestPathNod* nod = new CTestPathNod;
        nod->Id = IdOf(name);
        EXPECT_EQ(CMwNod_AddParamItemByPath(select, MemberPath(&path, select, "Nods"), nod), 0u);
    }
    ASSERT_EQ(select->GetCount(), 2u);

    // "Select" with its text argument, as a proc call by path.
    const CFastString name("B");
    MemberPath(&path, select, "Select");
    // The argument follows the proc member as an entry of its own, with its type added to the base
    // kind. The path refers to name, which stays alive until the call is done.
    path.PushArgument(&name, MwParamPathKind_Argument + 0x0D);
    path.Position = 0;
    // The value is null because a proc takes its arguments from the path.
    EXPECT_EQ(CMwNod_SetParamByPath(select, &path, nullptr), 0u);
    EXPECT_EQ(select->Cur, 1u);
    // Rebuilding the path drops the argument entry, so the same call now fails and the selection
    // stays on B.
    MemberPath(&path, select, "Select");
    path.Position = 0;
    EXPECT_EQ(CMwNod_SetParamByPath(select, &path, nullptr), 2u) << "no argument";
    // Cur is followed as a reference to the selected nod, so the path continues with that nod's
    // members.
    ASSERT_EQ(GetByText(select, "Cur.IdName", &value), 0u);
    EXPECT_STREQ(value.As<CFastString>()->GetText(), "B");

    // Items are set with the counted rule; removing the selected last item moves Cur back.
    CTestPathNod* other = new CTestPathNod;
    MemberPath(&path, select, "Nods");
    // Item 0 is A, whose only reference was the selection's, so replacing it frees A. The new nod
    // ends with a count of 1, owned by the selection.
    path.PushIndex(0);
    path.Position = 0;
    EXPECT_EQ(CMwNod_SetParamByPath(select, &path, other), 0u);
    EXPECT_EQ(other->RefCount, 1u);
    EXPECT_EQ(EvalText(select, "Nods[0].Speed", "3"), 0u);
    EXPECT_EQ(other->Speed, 3.0f);
    const u32 last = 1;
    EXPECT_EQ(CMwNod_RemoveParamItemByPath(select, MemberPath(&path, select, "Nods"), &last), 0u);
    // Cur was 1, the index just removed. With one item left, it has to fall back to 0.
    EXPECT_EQ(select->Cur, 0u);
    select->Release();
    EXPECT_EQ(CMwNod_GetLiveCount(), live);
}

TEST(MwParamPathTextFoundations, ViewerBufferAndCoreMembers)
{
    CMwClassInfoViewer* viewer = new CMwClassInfoViewer;
    viewer->AddRef();
    viewer->SetViewedClass(&CTestPathNod::ClassInfo);
    CMwParamValue value;
    ASSERT_EQ(GetByText(viewer, "ClassId", &value), 0u);
    EXPECT_EQ(*value.As<u32>(), 0x2D0B1000u);
    EXPECT_EQ(EvalText(viewer, "ClassId", "5"), 2u) << "read only";
    viewer->Release();

    CMwCmdBuffer* buffer = new CMwCmdBuffer;
    buffer->AddRef();
    ASSERT_EQ(GetByText(buffer, "CmdCount", &value), 0u);
    EXPECT_EQ(*value.As<u32>(), 0u);
    ASSERT_EQ(GetByText(buffer, "Cmds", &value), 0u);
    const CMwMemberInfo* cmds = CMwClassInfo_FindMemberByName(&CMwCmdBuffer::ClassInfo, "Cmds");
    EXPECT_EQ(cmds->Handler->GetItemCount(&value), 0u);
    // 2 and not 102: the text resolves by class, and the read fails because there is no item 0.
    EXPECT_EQ(GetByText(buffer, "Cmds[0]", &value), 2u);
    buffer->Release();

    // The core is a shared object that the test does not own: it is not released here, and
    // whatever is changed in it has to be put back.
    CMwCmdBufferCore* core = MwCmdBufferCore_Get();
    ASSERT_EQ(GetByText(core, "PeriodEstimated", &value), 0u);
    EXPECT_EQ(*value.As<f32>(), core->PeriodEstimated);
    const f32 smoothing = core->PeriodSmoothing;
    EXPECT_EQ(EvalText(core, "PeriodSmoothing", "0.5"), 0u);
    EXPECT_EQ(core->PeriodSmoothing, 0.5f);
    // Restored for later tests. The checks in between are not fatal, so this line is reached even
    // when one of them fails.
    core->PeriodSmoothing = smoothing;
    EXPECT_EQ(EvalText(core, "ComputerTime", "5"), 2u) << "read only";
    // Fixes the size of the member table: adding or removing a member of the core class means
    // changing this number too.
    EXPECT_EQ(CMwCmdBufferCore::ClassInfo.MemberCount, 11u);
    EXPECT_EQ(CMwClassInfo_FindMemberByName(&CMwCmdBufferCore::ClassInfo, "IsLagForbidden")->MemberId, 0x0102000Au);
}
