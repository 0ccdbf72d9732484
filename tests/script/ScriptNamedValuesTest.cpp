// Named value lists: the budget of accounted bytes, and the serialized form
// against hand-written bytes, with the reads that a damaged stream must fail.
#include "ArchiveTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "ScriptAttributeValues.h"
#include "ScriptNamedValues.h"
#include "ScriptTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

::testing::Environment* const Environment = ScriptTestEnvironment_Add();

// Sets the default of the type first and then writes the payload over it; a negative value is kept
// as its 32-bit two's complement pattern.
CScriptStoredValue IntegerValue(s32 value)
{
    CScriptStoredValue stored;
    CScriptType type;
    type.Init(ScriptType_Integer);
    stored.SetDefault(type);
    stored.Payload[0] = u32(value);
    return stored;
}

CScriptStoredValue TextValue(const char* text)
{
    CScriptStoredValue stored;
    CScriptType type;
    type.Init(ScriptType_Text);
    stored.SetDefault(type);
    stored.TextValue.SetUtf8(text, u32(std::strlen(text)));
    return stored;
}

// An unkeyed array of Integers.
CScriptStoredValue IntegerArray(std::initializer_list<s32> items)
{
    CScriptStoredValue stored;
    CScriptType type;
    type.Init(ScriptType_Array);
    type.GetElementType()->Init(ScriptType_Integer);
    // The key kind Void makes the array a list: its elements get a value but no key, and their
    // order is their position.
    type.GetKeyType()->Init(ScriptType_Void);
    stored.SetDefault(type);
    for (s32 item : items)
        stored.AddElement()->Value->Payload[0] = u32(item);
    return stored;
}

// The bit pattern of a float, as the stream holds it. A plain conversion would turn 1.5f into 1;
// copying the four bytes gives 0x3FC00000.
u32 Bits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST(ScriptNamedValues, AddAndSetKeepToTheBudget)
{
    CScriptNamedValues list;
    list.MaxSize = 20;
    CScriptStoredValue first = IntegerValue(1);
    EXPECT_TRUE(list.Add("abcde", 5, first)); // 5 + 4 + 4 = 13
    EXPECT_EQ(list.UsedSize, 13u);
    CScriptStoredValue second = IntegerValue(2);
    EXPECT_FALSE(list.Add("fghij", 5, second)); // 26 > 20
    // A refused Add changes neither the count nor the used size.
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.UsedSize, 13u);

    // Integer to a Text of 3 characters: the value grows by 7 - 4, the type stays 4.
    CScriptStoredValue text = TextValue("xyz");
    // With false as the last argument the entry takes the type of the new value along with the
    // value, so the Integer becomes a Text.
    EXPECT_TRUE(list.Set("abcde", 5, text, false));
    EXPECT_EQ(list.UsedSize, 16u);
    EXPECT_EQ(list.Find("abcde", 5)->Type.Kind, u32(ScriptType_Text));
    CScriptStoredValue longer = TextValue("0123456789");
    EXPECT_FALSE(list.Set("abcde", 5, longer, false)); // 5 + 4 + 14 = 23
    EXPECT_EQ(list.UsedSize, 16u);
    CScriptStoredValue missing = IntegerValue(3);
    // Set does not create an entry, and Find wants the whole name: "abcd" begins "abcde" but does
    // not match it.
    EXPECT_FALSE(list.Set("nope", 4, missing, false));
    EXPECT_EQ(list.Find("abcd", 4), nullptr);

    // No budget: anything goes. Clear keeps the entries for reuse.
    CScriptNamedValues open;
    // Add does not look for a name that is already there: a hundred entries called "name" go in.
    for (int i = 0; i < 100; i++)
    {
        CScriptStoredValue value = IntegerValue(i);
        ASSERT_TRUE(open.Add("name", 4, value));
    }
    open.Clear();
    EXPECT_EQ(open.GetCount(), 0u);
    EXPECT_EQ(open.UsedSize, 0u);
    // The entries in use are counted by GetCount; Entries.Count stays at 100 after the Clear.
    EXPECT_EQ(open.Entries.Count, 100u);
}

TEST(ScriptNamedValues, AttributeValuesAddNamesAndReleaseThemselves)
{
    CScriptAttributeValues* values = new CScriptAttributeValues();
    // A name without a value costs its length alone, so "Life" fills the 4 bytes exactly and
    // "Lives" is refused with a null pointer.
    values->Values.MaxSize = 4;
    CFastString* name = values->AddName("Life", 4);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->IsEqual("Life", 4));
    EXPECT_NE(values->Find("Life", 4), nullptr);
    EXPECT_EQ(values->AddName("Lives", 5), nullptr);
    // The release through the interface gives up the object made by new above. There is no delete,
    // and values must not be used after it.
    IScriptTraitsHolder* holder = values;
    holder->Release();
}

TEST(ScriptNamedValues, MoveKeepingTheClassKeepsTheDeclaredClass)
{
    CScriptNamedValues list;
    CScriptStoredValue object;
    CScriptType type;
    type.Init(ScriptType_Class);
    type.Operand1 = 0x11002000;
    object.SetDefault(type);
    ASSERT_TRUE(list.Add("o", 1, object));
    CScriptStoredValue null;
    CScriptType any;
    any.Init(ScriptType_Class);
    any.Operand1 = 0;
    null.SetDefault(any);
    // With true the entry keeps its own class: the class id 0 that comes with the null value must
    // not replace 0x11002000.
    ASSERT_TRUE(list.Set("o", 1, null, true));
    EXPECT_EQ(list.Find("o", 1)->Type.Operand1, 0x11002000u);
    EXPECT_EQ(list.Find("o", 1)->Payload[0], 1u);
}

// The unkeyed array of two Integers, as the stream spells it.
Bytes ArrayListBytes()
{
    Bytes bytes;
    Word(bytes, 1);     // entries
    String(bytes, "Arr");
    Word(bytes, 7);     // Array
    Word(bytes, 0);     // key: Void
    Word(bytes, 2);     // element: Integer
    Word(bytes, 2);     // count
    Word(bytes, 5);
    // -3 goes as 0xFFFFFFFD. With a Void key the elements are bare values, one after the other.
    Word(bytes, u32(-3));
    return bytes;
}

TEST(ScriptNamedValues, WritesAndReadsTheStreamForm)
{
    CScriptNamedValues list;
    CScriptStoredValue array = IntegerArray({5, -3});
    ASSERT_TRUE(list.Add("Arr", 3, array));
    // 3 for the name, 4 + 4 for the array's type and 2 x 4 for the Integers make 19. This is not
    // the stream's length, which also has words for the counts.
    EXPECT_EQ(list.UsedSize, 3u + 4 + 4 + 8);
    CArchiveOver out(true, false);
    list.Archive(&out.Archive);
    EXPECT_EQ(out.Content(), ArrayListBytes());

    CArchiveOver in(false, false, ArrayListBytes());
    CScriptNamedValues back;
    back.Archive(&in.Archive);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(back.GetCount(), 1u);
    EXPECT_TRUE(back.GetEntry(0).Name.IsEqual("Arr", 3));
    const CScriptStoredValue& value = back.GetEntry(0).Value;
    ASSERT_EQ(value.Elements.Count, 2u);
    EXPECT_EQ(value.Elements[0].Key, nullptr);
    EXPECT_EQ(s32(value.Elements[1].Value->Payload[0]), -3);
    // The size is not in the stream; reading adds it up again and must reach the 19 of the list
    // that was written.
    EXPECT_EQ(back.UsedSize, 19u);
}

TEST(ScriptNamedValues, EveryStorableKindRoundTrips)
{
    Bytes bytes;
    Word(bytes, 5);
    String(bytes, "b");
    Word(bytes, 1);
    Word(bytes, 1);
    String(bytes, "r");
    Word(bytes, 3);
    Word(bytes, Bits(1.5f));
    String(bytes, "t");
    Word(bytes, 5);
    String(bytes, "hi");
    String(bytes, "v");
    Word(bytes, 10); // Vec3
    Word(bytes, Bits(1.0f));
    Word(bytes, Bits(2.0f));
    Word(bytes, Bits(3.0f));
    String(bytes, "k"); // keyed: Text => Int2
    // The array kind, the key's kind, the element's kind and the count come first; then the one
    // element follows, key before value. Its Int2 takes two words.
    Word(bytes, 7);
    Word(bytes, 5);
    Word(bytes, 14);
    Word(bytes, 1);
    String(bytes, "key");
    Word(bytes, 4);
    Word(bytes, u32(-4));

    CArchiveOver in(false, false, bytes);
    CScriptNamedValues list;
    list.Archive(&in.Archive);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(list.GetCount(), 5u);
    EXPECT_EQ(list.Find("b", 1)->Payload[0], 1u);
    EXPECT_EQ(list.Find("v", 1)->Payload[2], Bits(3.0f));
    const CScriptStoredValue* keyed = list.Find("k", 1);
    ASSERT_EQ(keyed->Elements.Count, 1u);
    ASSERT_NE(keyed->Elements[0].Key, nullptr);
    EXPECT_EQ(keyed->Elements[0].Key->TextValue.GetLength(), 3u);
    EXPECT_EQ(s32(keyed->Elements[0].Value->Payload[1]), -4);
    // 1+4+4, 1+4+4, 1+4+6, 1+4+12, 1+(4+4)+(7+8)
    EXPECT_EQ(list.UsedSize, 9u + 9 + 11 + 17 + 24);

    CArchiveOver out(true, false);
    list.Archive(&out.Archive);
    EXPECT_EQ(out.Content(), bytes);
    // Writing goes through the same method as reading, so it must not count the sizes a second
    // time.
    EXPECT_EQ(list.UsedSize, 9u + 9 + 11 + 17 + 24);
}

TEST(ScriptNamedValues, KindsWithoutStreamFormAreTheirKindAlone)
{
    CScriptNamedValues list;
    CScriptStoredValue object;
    CScriptType type;
    type.Init(ScriptType_Class);
    type.Operand1 = 0x11000000;
    object.SetDefault(type);
    ASSERT_TRUE(list.Add("o", 1, object));
    CArchiveOver out(true, false);
    list.Archive(&out.Archive);
    Bytes expected;
    Word(expected, 1);
    String(expected, "o");
    Word(expected, 4);
    EXPECT_EQ(out.Content(), expected);

    Bytes withEnum = expected;
    // Sets the low byte of the entry count, which comes first because words are little-endian; 1
    // becomes 2.
    withEnum[0] = 2;
    String(withEnum, "e");
    Word(withEnum, 6);
    CArchiveOver in(false, false, withEnum);
    CScriptNamedValues back;
    back.Archive(&in.Archive);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(back.GetCount(), 2u);
    // One byte for each of the two names; kinds without a stream form add nothing.
    EXPECT_EQ(back.UsedSize, 2u);
}

TEST(ScriptNamedValues, DamagedStreamsFailTheRead)
{
    struct SCase
    {
        const char* What;
        Bytes Stream;
    };
    std::vector<SCase> cases;
    {
        Bytes bytes;
        Word(bytes, 0x10000001);
        cases.push_back({"an absurd entry count", bytes});
    }
    {
        Bytes bytes;
        Word(bytes, 1);
        String(bytes, "a");
        Word(bytes, 7);
        Word(bytes, 0);
        Word(bytes, 2);
        Word(bytes, 0x10000001);
        cases.push_back({"an absurd element count", bytes});
    }
    {
        Bytes bytes;
        Word(bytes, 1);
        String(bytes, "a");
        // Each round is an array kind with a Void key, so the next word is again an element kind
        // and the type goes one level deeper.
        for (int i = 0; i < 40; i++)
        {
            Word(bytes, 7);
            Word(bytes, 0);
        }
        Word(bytes, 2);
        cases.push_back({"array types nested 40 deep", bytes});
    }
    for (u32 element : {0u, 4u, 6u, 12u, 13u})
    {
        Bytes bytes;
        Word(bytes, 1);
        String(bytes, "a");
        Word(bytes, 7);
        Word(bytes, 0);
        Word(bytes, element);
        // Such elements take no bytes, so the end of the stream cannot stop a loop over them. The
        // count lies just below the absurd ones above, which leaves the element kind as the ground
        // for refusing.
        Word(bytes, 0x0FFFFFFF);
        cases.push_back({"elements without stream form", bytes});
    }
    {
        Bytes bytes;
        Word(bytes, 1);
        String(bytes, "a");
        Word(bytes, 7);
        Word(bytes, 0);
        Word(bytes, 2);
        Word(bytes, 1000); // more elements than bytes
        Word(bytes, 1);
        cases.push_back({"a count the stream cannot hold", bytes});
    }
    for (const SCase& c : cases)
    {
        // Made before the read and anew for each case, so that a counted failure belongs to this
        // stream.
        CReadFailureCounter failures;
        CArchiveOver in(false, false, c.Stream);
        CScriptNamedValues list;
        list.Archive(&in.Archive);
        EXPECT_GE(failures.Calls(), 1u) << c.What;
        EXPECT_EQ(list.GetCount(), 0u) << c.What;
    }
}

} // namespace
