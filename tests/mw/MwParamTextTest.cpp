// Member values as text: the text form of every value type through its
// handler's ToText and FromText, their round trips, and millisecond times.

#include "FastString.h"
#include "FastStringInt.h"
#include "GmIso4.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwParamNods.h"
#include "MwParamPrototypeSet.h"
#include "MwParamStructs.h"
#include "MwParamText.h"
#include "MwParamTextTime.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment());

// The position in this array is the enum value: 0 is "Line" and 1 is "BSpline". The record below
// gives the count as 2, so both must change together when a label is added.
const char* const CurveLabels[] = {"Line", "BSpline"};
constexpr SMwEnumRecord CurveEnum = {"ECurve::", 2, CurveLabels};
// The enum handler gets its labels from this descriptor, so it is passed along in the enum cases;
// without it the text "Line" is refused.
const CMwMemberInfo CurveMember = MwMember_Enum(0, 0, "Curve", MwMemberFlags_ReadWrite, CurveEnum);

// Builds the result from pointer and length, so the comparison covers the whole text and does not
// stop at the first zero byte.
std::string Utf8(const CFastStringInt& text)
{
    CFastString utf8;
    text.GetUtf8(utf8, false);
    return std::string(utf8.GetText(), utf8.GetLength());
}

// Runs the type's handler on an empty wide string and returns UTF-8, so results compare with plain
// literals. The pointer is untyped: it must address an object of the layout that the type stands
// for, as nothing here checks it.
std::string ToText(u32 type, const void* value, const CMwMemberInfo* member = nullptr)
{
    CFastStringInt out;
    MwParam_GetHandler(type)->ToText(&out, value, member);
    return Utf8(out);
}

// The wide text read by the type's handler; text stays alive for StringInt
// values, which point at it.
bool FromText(u32 type, const char* utf8, CMwParamValue* value, CFastStringInt* text,
              const CMwMemberInfo* member = nullptr)
{
    // The length is in bytes, not characters: "Zo\xC3\xA9" passes 4 for three characters.
    text->SetUtf8(utf8, u32(std::strlen(utf8)));
    return MwParam_GetHandler(type)->FromText(value, text, member);
}

// Returns a copy of the value because a handler may leave Value pointing at the local text or at a
// shared buffer, and the local text is gone after the return. T must be plainly copyable and no
// larger than the object Value points at, since sizeof(T) bytes are copied.
template <class T>
T Read(u32 type, const char* utf8, bool* accepted, const CMwMemberInfo* member = nullptr)
{
    CMwParamValue value;
    CFastStringInt text;
    *accepted = FromText(type, utf8, &value, &text, member);
    // Zeroed first, so a read that leaves Value null gives zeros and not leftover stack bytes. The
    // refused enum label is expected to read as 0 through this function.
    T result{};
    if (value.Value)
        std::memcpy(&result, value.Value, sizeof(T));
    return result;
}

GmIso4 IdentityAt(f32 x, f32 y, f32 z)
{
    GmIso4 iso;
    iso.SetIdentity();
    iso.trans = {x, y, z};
    return iso;
}

} // namespace

// Writing

TEST(MwParamText, ScalarsAsText)
{
    // The enum has two labels, so 1 is its last valid value and 5 lies past the end.
    const u32 yes = 1, no = 0, curve = 1, beyond = 5;
    const s32 negative = -12345, big = 1234567;
    const u32 natural = 4000000;
    const f32 half = 12.5f, third = 2.0f / 3.0f, tenth = 0.1f;
    CMwId wheel;
    wheel.SetFromName("Wheel");
    // Eight bytes for five characters: the accented letter takes two and the euro sign three.
    const CFastString name("Zo\xC3\xA9 \xE2\x82\xAC", 8);
    const CFastStringInt title("Title", 5);
    struct SCase
    {
        u32 Type;
        const void* Value;
        const char* Text;
    };
    // Scalar integers are written with a space between groups of three digits, counted from the
    // right: 1234567 becomes "1 234 567", and the minus sign stays attached to the first group.
    // The range variants are written like their plain types.
    const SCase cases[] = {
        {MwMemberType_Bool, &yes, "True"},
        {MwMemberType_Bool, &no, "False"},
        {MwMemberType_Integer, &negative, "-12 345"},
        {MwMemberType_Integer, &big, "1 234 567"},
        {MwMemberType_IntegerRange, &big, "1 234 567"},
        {MwMemberType_Natural, &natural, "4 000 000"},
        {MwMemberType_NaturalRange, &natural, "4 000 000"},
        {MwMemberType_Real, &half, "12.5"},
        {MwMemberType_RealRange, &half, "12.5"},
        {MwMemberType_Real, &tenth, "0.1"},
        // Three digits would lose the value: as many as it takes to read it back.
        {MwMemberType_Real, &third, "0.6666667"},
        {MwMemberType_MwId, &wheel, "Wheel"},
        {MwMemberType_MwId, CMwId_GetUnassigned(), "Unassigned"},
        {MwMemberType_String, &name, "Zo\xC3\xA9 \xE2\x82\xAC"},
        {MwMemberType_StringInt, &title, "Title"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ToText(c.Type, c.Value), c.Text) << "type " << c.Type;

    EXPECT_EQ(ToText(MwMemberType_Enum, &curve, &CurveMember), "BSpline");
    // A value past the last label gives this fixed text instead of an access beyond the label
    // array.
    EXPECT_EQ(ToText(MwMemberType_Enum, &beyond, &CurveMember), "Index hors limite!!");
}

TEST(MwParamText, StructsAsText)
{
    const GmVec3 pos = {1.0f, 0.5f, 2.0f};
    const SMwInt3 size = {1, -2, 3};
    // Unlike a lone Natural, the components are written without digit grouping. A space separates
    // components here, so "4 294 967 295" would read back as four tokens.
    const SMwNat3 cells = {7, 0, 4294967295u};
    const GmQuat rot = {1.0f, 0.0f, 0.0f, 0.0f};
    const GmVec2 uv = {0.1f, -3.0f};
    // Nine significant digits are enough to restore any finite 32-bit float, and this one needs
    // all nine.
    const GmVec3 nine = {0.100246795f, 0.0f, 0.0f};
    EXPECT_EQ(ToText(MwMemberType_Vec3, &pos), "1 0.5 2");
    EXPECT_EQ(ToText(MwMemberType_Color, &pos), "1 0.5 2");
    EXPECT_EQ(ToText(MwMemberType_Int3, &size), "1 -2 3");
    EXPECT_EQ(ToText(MwMemberType_Nat3, &cells), "7 0 4294967295");
    EXPECT_EQ(ToText(MwMemberType_Quat, &rot), "1 0 0 0");
    EXPECT_EQ(ToText(MwMemberType_Vec2, &uv), "0.1 -3");
    EXPECT_EQ(ToText(MwMemberType_Vec3, &nine), "0.100246795 0 0") << "nine digits where eight lose the value";

    // The rotation's columns, then the translation: four lines.
    const GmIso4 placed = IdentityAt(1, 2, 3);
    // The line breaks stand between the lines only; there is none after the translation.
    EXPECT_EQ(ToText(MwMemberType_Iso4, &placed), "1 0 0\r\n0 1 0\r\n0 0 1\r\n1 2 3");
    GmIso4 turned = IdentityAt(0, 0, 0);
    turned.rot.m01 = 5.0f; // row 0, column 1: the first value of the second line
    EXPECT_EQ(ToText(MwMemberType_Iso4, &turned), "1 0 0\r\n5 1 0\r\n0 0 1\r\n0 0 0");
}

// Reading

TEST(MwParamText, ScalarsFromText)
{
    struct SCase
    {
        u32 Type;
        const char* Text;
        u32 Bits;      // the value read, as its 32 bits
        bool Accepted;
    };
    // Real results are given as bit patterns so that one 32-bit read serves all the types. Refusal
    // depends on the type: Integer takes "abc" as 0, while Natural and Real refuse text without a
    // number. Bool refuses nothing listed here, and words it does not know, such as "yes", read as
    // false.
    const SCase cases[] = {
        {MwMemberType_Bool, "on", 1, true},
        {MwMemberType_Bool, "Oui", 1, true},
        {MwMemberType_Bool, "true", 1, true},
        {MwMemberType_Bool, "1", 1, true},
        {MwMemberType_Bool, "yes", 0, true},
        {MwMemberType_Bool, "", 0, true},
        {MwMemberType_Bool, "False", 0, true},
        {MwMemberType_Bool, "Off", 0, true}, // not true because it starts with 'O'
        {MwMemberType_Bool, "off", 0, true},
        {MwMemberType_Bool, "OFF", 0, true},
        {MwMemberType_Integer, "42abc", 42, true},
        {MwMemberType_Integer, "-12 345", u32(-12345), true}, // grouped digits read whole
        {MwMemberType_Integer, "  -7", u32(-7), true},
        {MwMemberType_Integer, "abc", 0, true},
        {MwMemberType_IntegerRange, "1 234 567", 1234567, true},
        {MwMemberType_Natural, "4 000 000", 4000000, true},
        {MwMemberType_Natural, "x", 0, false},
        // Text forms do not apply the range.
        {MwMemberType_NaturalRange, "7", 7, true},
        {MwMemberType_Real, "0.5", std::bit_cast<u32>(0.5f), true},
        {MwMemberType_Real, "-2.25", std::bit_cast<u32>(-2.25f), true},
        {MwMemberType_Real, "abc", 0, false},
    };
    for (const SCase& c : cases)
    {
        bool accepted = false;
        EXPECT_EQ(Read<u32>(c.Type, c.Text, &accepted), c.Bits) << c.Type << " \"" << c.Text << "\"";
        EXPECT_EQ(accepted, c.Accepted) << c.Type << " \"" << c.Text << "\"";
    }
}

TEST(MwParamText, EnumsMatchTheirLabelsIgnoringCase)
{
    bool accepted = false;
    EXPECT_EQ(Read<u32>(MwMemberType_Enum, "bspline", &accepted, &CurveMember), 1u);
    EXPECT_TRUE(accepted);
    // "Spline" is only the tail of "BSpline": a label must match as a whole. The 0 is the zeroed
    // result, not a match with "Line", which is why the accepted flag has to be checked too.
    EXPECT_EQ(Read<u32>(MwMemberType_Enum, "Spline", &accepted, &CurveMember), 0u);
    EXPECT_FALSE(accepted);
    Read<u32>(MwMemberType_Enum, "Line", &accepted, nullptr);
    EXPECT_FALSE(accepted) << "no descriptor, no labels";
}

TEST(MwParamText, StringsAndIdentifiers)
{
    CMwParamValue value;
    CFastStringInt text;
    // A fatal check, because the lines after it dereference the value. The String result lives in
    // one shared buffer, so it has to be used before another read overwrites that buffer.
    ASSERT_TRUE(FromText(MwMemberType_String, "Zo\xC3\xA9", &value, &text));
    EXPECT_EQ(value.Value, &MwParamText_GetBuffer()) << "the string read is the shared buffer";
    EXPECT_STREQ(value.As<CFastString>()->GetText(), "Zo\xC3\xA9") << "non-ASCII text is kept";

    ASSERT_TRUE(FromText(MwMemberType_StringInt, "Title", &value, &text));
    EXPECT_EQ(value.Value, &text) << "the wide string read is the given text itself";

    ASSERT_TRUE(FromText(MwMemberType_MwId, "Wheel", &value, &text));
    EXPECT_STREQ(value.As<CMwId>()->GetText().GetText(), "Wheel");
    // Empty text reads as the unassigned identifier, although that identifier is written as
    // "Unassigned".
    ASSERT_TRUE(FromText(MwMemberType_MwId, "", &value, &text));
    EXPECT_TRUE(value.As<CMwId>()->IsUnassigned());
}

TEST(MwParamText, StructsFromText)
{
    bool accepted = false;
    // A run of spaces counts as one separator, so no empty tokens appear between the numbers.
    const GmVec3 spaced = Read<GmVec3>(MwMemberType_Vec3, "1  2   3", &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(spaced.x, 1.0f);
    EXPECT_EQ(spaced.y, 2.0f);
    EXPECT_EQ(spaced.z, 3.0f);
    Read<GmVec3>(MwMemberType_Vec3, "1 2", &accepted);
    EXPECT_FALSE(accepted) << "fewer tokens than components";
    // The bad token still takes its place: x becomes 0 for y, and 3 lands in z. This is looser
    // than a lone Real, which refuses "abc".
    const GmVec3 partly = Read<GmVec3>(MwMemberType_Vec3, "1 x 3 9", &accepted);
    EXPECT_TRUE(accepted) << "a token that is no number reads 0; extra tokens are ignored";
    EXPECT_EQ(partly.y, 0.0f);
    EXPECT_EQ(partly.z, 3.0f);

    const SMwInt3 size = Read<SMwInt3>(MwMemberType_Int3, "1 -2 3", &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(size.y, -2);
    // The minus one wraps around modulo 2^32, which gives 4294967295.
    const SMwNat3 cells = Read<SMwNat3>(MwMemberType_Nat3, "1 -1 3", &accepted);
    EXPECT_EQ(cells.y, 4294967295u) << "as %u reads it";

    // Line breaks separate tokens just as spaces do. The twelve numbers fill the rotation column
    // by column and then the translation, so "5 1 0" goes to m01, m11 and m21.
    GmIso4 iso = Read<GmIso4>(MwMemberType_Iso4, "1 0 0\r\n5 1 0\r\n0 0 1\r\n7 8 9", &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(iso.rot.m01, 5.0f) << "the second line is the rotation's second column";
    // Together with the check on m01, this one fails if rows and columns are swapped, since the 5
    // would then land here.
    EXPECT_EQ(iso.rot.m10, 0.0f);
    EXPECT_EQ(iso.trans.z, 9.0f);
    Read<GmIso4>(MwMemberType_Iso4, "1 0 0 0 1 0 0 0 1 1 2", &accepted);
    EXPECT_FALSE(accepted) << "eleven values";
}

// Round trips: what a value's text reads back as is the value.

namespace {

// Compares bytes, not numbers, so even 0 and -0 count as different. It suits values that are plain
// data of the given size; identifiers and strings are compared by their own means further down.
void ExpectRoundTrip(u32 type, const void* value, u32 size, const CMwMemberInfo* member = nullptr)
{
    CFastStringInt text;
    MwParam_GetHandler(type)->ToText(&text, value, member);
    CMwParamValue back;
    // A fatal check leaves only this helper, before the null or stale value could be compared; the
    // calling test goes on with its next value.
    ASSERT_TRUE(MwParam_GetHandler(type)->FromText(&back, &text, member)) << type << " " << Utf8(text);
    EXPECT_EQ(std::memcmp(back.Value, value, size), 0) << type << " " << Utf8(text);
}

} // namespace

TEST(MwParamText, EveryValueTypeRoundTrips)
{
    const u32 yes = 1, no = 0, curve = 1;
    // The smallest value is written as a subtraction because 2147483648 does not fit a 32-bit int,
    // so negating that literal would not have type int.
    const s32 integers[] = {0, -12345, 2147483647, -2147483647 - 1};
    const u32 naturals[] = {0, 4000000, 4294967295u};
    // Serves several types: Vec2 takes the first 8 bytes, Vec3 and Color 12, Vec4 and Quat all 16.
    // The magnitudes run from 1e-7 to nearly the largest float, to exercise very small and very
    // large numbers.
    const GmVec4 v4 = {0.3f, -1e-7f, 123456.789f, 3.4e38f};
    const SMwInt3 i3 = {-2147483647 - 1, 0, 2147483647};
    const SMwInt2 i2 = {-5, 6};
    const SMwNat3 n3 = {0, 1, 4294967295u};
    GmIso4 iso = IdentityAt(1.5f, -2.25f, 1e-3f);
    // The matrix need not be a true rotation, as the text carries the entries as they are.
    iso.rot.m01 = 0.7f;
    iso.rot.m12 = -0.123456789f;
    const GmIso3 place = {{0.6f, -0.8f, 0.8f, 0.6f}, {10.1f, -20.2f}};
    for (u32 v : {yes, no})
        ExpectRoundTrip(MwMemberType_Bool, &v, 4);
    ExpectRoundTrip(MwMemberType_Enum, &curve, 4, &CurveMember);
    for (s32 v : integers)
        ExpectRoundTrip(MwMemberType_Integer, &v, 4);
    for (u32 v : naturals)
        ExpectRoundTrip(MwMemberType_Natural, &v, 4);
    ExpectRoundTrip(MwMemberType_Vec2, &v4, 8);
    ExpectRoundTrip(MwMemberType_Vec3, &v4, 12);
    ExpectRoundTrip(MwMemberType_Color, &v4, 12);
    ExpectRoundTrip(MwMemberType_Vec4, &v4, 16);
    ExpectRoundTrip(MwMemberType_Quat, &v4, 16);
    ExpectRoundTrip(MwMemberType_Int2, &i2, 8);
    ExpectRoundTrip(MwMemberType_Int3, &i3, 12);
    ExpectRoundTrip(MwMemberType_Nat3, &n3, 12);
    ExpectRoundTrip(MwMemberType_Iso3, &place, sizeof(place));
    ExpectRoundTrip(MwMemberType_Iso4, &iso, sizeof(iso));

    CMwId wheel;
    // The literal is split because a hex escape takes in all hex digits that follow: unsplit, the
    // "d" and "e" of "der" would become part of it.
    wheel.SetFromName("R\xC3\xA4""der");
    CFastStringInt text;
    MwParam_GetHandler(MwMemberType_MwId)->ToText(&text, &wheel, nullptr);
    CMwParamValue back;
    ASSERT_TRUE(MwParam_GetHandler(MwMemberType_MwId)->FromText(&back, &text, nullptr));
    EXPECT_EQ(*back.As<CMwId>(), wheel) << "a non-ASCII name reads back as the same identifier";

    const CFastString name("\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9", 12);
    // The text still holds the identifier's name here, so the handler must replace the old
    // content; appending would break the comparison below.
    MwParam_GetHandler(MwMemberType_String)->ToText(&text, &name, nullptr);
    ASSERT_TRUE(MwParam_GetHandler(MwMemberType_String)->FromText(&back, &text, nullptr));
    EXPECT_STREQ(back.As<CFastString>()->GetText(), name.GetText());
}

TEST(MwParamText, EveryFloatRoundTrips)
{
    // A spread of bit patterns, finite ones only: Real and every component.
    u32 bits = 0x3F800001u;
    for (u32 i = 0; i < 2000; i++)
    {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed start value gives the same 2000
        // patterns on each run, so a failure can be reproduced.
        bits = bits * 1664525u + 1013904223u;
        const f32 value = std::bit_cast<f32>(bits);
        // Infinities and NaNs are the patterns with all eight exponent bits set, about one in 256.
        // The step comes before this test, so skipping one does not stall the sequence.
        if (!std::isfinite(value))
            continue;
        ExpectRoundTrip(MwMemberType_Real, &value, 4);
        const GmVec2 pair = {value, -value};
        ExpectRoundTrip(MwMemberType_Vec2, &pair, 8);
    }
}

TEST(MwParamText, TypesWithoutATextForm)
{
    CFastStringInt text;
    text.SetAscii("5", 1);
    CMwParamValue value;
    for (u32 type : {MwMemberType_Action, MwMemberType_Class, MwMemberType_Proc, MwMemberType_Ptr})
    {
        // The order matters: this refused read still puts "5" into the shared buffer, and the
        // write below is expected to return it.
        EXPECT_FALSE(MwParam_GetHandler(type)->FromText(&value, &text, nullptr)) << type;
        // Writing gives the shared buffer as the refused read left it.
        CFastStringInt out;
        CMwNod* nod = nullptr;
        MwParam_GetHandler(type)->ToText(&out, &nod, nullptr);
        EXPECT_EQ(Utf8(out), "5") << type;
    }
    // A braced list in a range loop needs a single element type, hence the cast to u32 beside the
    // two computed types.
    for (u32 type : {u32(MwMemberType_DataRef), MwMemberType_FastArrayOf(MwMemberType_Real),
                     MwMemberType_FastBufferOf(MwMemberType_Vec3)})
    {
        EXPECT_FALSE(MwParam_GetHandler(type)->FromText(&value, &text, nullptr)) << type;
        CFastStringInt out;
        // Filled beforehand to show that writing these types leaves the output untouched, whereas
        // the types above overwrite it.
        out.SetAscii("kept", 4);
        SMwParamDataRef record;
        MwParam_GetHandler(type)->ToText(&out, &record, nullptr);
        EXPECT_EQ(Utf8(out), "kept") << type;
    }
}

// Millisecond times

TEST(MwParamText, TimesAsText)
{
    CFastString text;
    // This is 3723456 ms. The 456 ms are dropped, the hours are not padded, and minutes and
    // seconds take two digits.
    MwTime_ToText((3600 + 2 * 60 + 3) * 1000 + 456, &text);
    EXPECT_STREQ(text.GetText(), "1:02:03");
    // Minus one alone stands for an unknown time; other negative times are written by their size,
    // so -61000 ms gives 61 seconds.
    MwTime_ToText(-1, &text);
    EXPECT_STREQ(text.GetText(), "???");
    MwTime_ToText(-61000, &text);
    EXPECT_STREQ(text.GetText(), "0:01:01") << "no sign";

    bool negative = false;
    u32 h = 0, m = 0, s = 0, c = 0;
    // The sign comes back separately and the parts are those of the absolute value. The last part
    // counts hundredths, cut off and not rounded: 456 ms gives 45.
    MwTime_Split(-3723456, &negative, &h, &m, &s, &c);
    EXPECT_TRUE(negative);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(m, 2u);
    EXPECT_EQ(s, 3u);
    EXPECT_EQ(c, 45u);

    struct SCase
    {
        const char* Text;
        bool Read;
        s32 Ms;
    };
    // Fields count from the hours down, so "1:30" is 3600000 + 30 * 60000 = 5400000 ms and "2" is
    // two hours. The first field must hold a number; a later one that does not counts as 0, as in
    // "1:x".
    const SCase cases[] = {
        {"1:30", true, 5400000}, {"2", true, 7200000},  {"1:02:03", true, 3723000},
        {" 0:0:5", true, 5000},  {"1:x", true, 3600000}, {"x", false, 99},
        {"", false, 99},
    };
    for (const SCase& k : cases)
    {
        // Reset to 99 for each case, so that a refused text can be seen to leave the caller's
        // value alone.
        s32 ms = 99;
        EXPECT_EQ(MwTime_FromText(k.Text, &ms), k.Read) << k.Text;
        EXPECT_EQ(ms, k.Ms) << k.Text;
    }
}
