// Script types: acceptance of values and indexes, array types in the pool
// (deep copies, slots given back), and the types of engine members and method
// descriptors.
#include "MwMemberTable.h"
#include "ScriptParseTestSupport.h"
#include "ScriptStoredValue.h"
#include "ScriptTestEnvironment.h"
#include "ScriptType.h"

#include <gtest/gtest.h>

namespace {

::testing::Environment* const Environment = ScriptTestEnvironment_Add();

// Script type words: a plain kind, or a class ("C:<id>"), or arrays written as
// "element[key]" of plain kinds.
CScriptType Plain(u32 kind)
{
    CScriptType type;
    type.Init(kind);
    return type;
}

// A class type keeps the class id in Operand1. The id 0 stands for the type of Null, or for an
// object of no particular class.
CScriptType ClassType(u32 classId)
{
    CScriptType type;
    type.Init(ScriptType_Class);
    type.Operand1 = classId;
    return type;
}

CScriptType ArrayOf(const CScriptType& element, const CScriptType& key)
{
    // Init comes first, because it makes the type an array and with that gives it the element and
    // key types filled below. Copy duplicates nested arrays, so the result shares nothing with its
    // arguments.
    CScriptType type;
    type.Init(ScriptType_Array);
    type.GetElementType()->Copy(element);
    type.GetKeyType()->Copy(key);
    return type;
}

constexpr u32 Nod = 0x01001000;          // CMwNod
constexpr u32 Setting = 0x11000000;      // CScriptSetting, derived from CMwNod
constexpr u32 Traits = 0x11002000;       // CScriptTraitsMetadata, derived from CMwNod

TEST(ScriptType, AcceptsValuesByKindClassAndElements)
{
    const CScriptType integer = Plain(ScriptType_Integer);
    const CScriptType real = Plain(ScriptType_Real);
    const CScriptType text = Plain(ScriptType_Text);
    // As a key, Void marks an array that is indexed by position.
    const CScriptType none = Plain(ScriptType_Void);
    struct SCase
    {
        // The order matters: the expected type is asked whether it accepts the given one, and
        // swapping the two changes the answer for related classes.
        CScriptType Expected;
        CScriptType Given;
        bool Accepted;
    };
    // Arrays apply the class rule to their elements, so an array of the base takes an array of the
    // derived class and not the reverse. Keys count as well: a Text key does not match a missing
    // one. There is no conversion from Real to Integer, nor from a single value to an array.
    const SCase cases[] = {
        {integer, integer, true},
        {integer, real, false},
        {ClassType(Nod), ClassType(Setting), true},      // a base takes a derived class
        {ClassType(Setting), ClassType(Nod), false},     // not the other way round
        {ClassType(Setting), ClassType(Traits), false},
        {ClassType(Setting), ClassType(0), true},        // "Null" goes everywhere
        {ClassType(0), ClassType(Setting), true},
        {ArrayOf(ClassType(Nod), none), ArrayOf(ClassType(Setting), none), true},
        {ArrayOf(ClassType(Setting), none), ArrayOf(ClassType(Nod), none), false},
        {ArrayOf(integer, text), ArrayOf(integer, text), true},
        {ArrayOf(integer, text), ArrayOf(integer, none), false},
        {ArrayOf(integer, none), integer, false},
    };
    for (u32 i = 0; i < std::size(cases); i++)
        EXPECT_EQ(cases[i].Expected.Accepts(cases[i].Given), cases[i].Accepted) << "case " << i;
    EXPECT_TRUE(ArrayOf(integer, text).Equals(ArrayOf(integer, text)));
    EXPECT_FALSE(ArrayOf(integer, text).Equals(ArrayOf(real, text)));
    // Equality is stricter than acceptance: the base accepts the derived class above, but the two
    // types are not equal.
    EXPECT_FALSE(ClassType(Nod).Equals(ClassType(Setting)));
}

TEST(ScriptType, AcceptsIndexesByKeyOrElement)
{
    const CScriptType integer = Plain(ScriptType_Integer);
    const CScriptType text = Plain(ScriptType_Text);
    const CScriptType none = Plain(ScriptType_Void);
    const CScriptType object = ClassType(Setting);
    struct SCase
    {
        // The call is made on the index, with the array type as its argument.
        CScriptType Index;
        CScriptType Array;
        bool Accepted;
    };
    // What an index may be depends first on the key type. With a Void key the element decides:
    // arrays of objects take three kinds of index, others a position. With a real key type,
    // acceptance follows the rule for values, as the last case shows, where a key of the base
    // class takes a derived object.
    const SCase cases[] = {
        {integer, ArrayOf(text, none), true},   // "Text[]" by position
        {text, ArrayOf(text, none), false},
        {integer, ArrayOf(object, none), true}, // arrays of objects: position, object or name
        {object, ArrayOf(object, none), true},
        {text, ArrayOf(object, none), true},
        {Plain(ScriptType_Real), ArrayOf(object, none), false},
        {text, ArrayOf(integer, text), true},   // keyed arrays take their key type only
        {integer, ArrayOf(integer, text), false},
        {ClassType(Setting), ArrayOf(integer, ClassType(Nod)), true},
    };
    for (u32 i = 0; i < std::size(cases); i++)
        EXPECT_EQ(cases[i].Index.AcceptsIndex(cases[i].Array), cases[i].Accepted) << "case " << i;
}

TEST(ScriptType, ArrayTypesOwnTheirPoolSlots)
{
    // Counts are taken relative to this one, since slots may already be in use when the test
    // starts.
    const u32 before = ScriptTypePool_GetUsedCount();
    {
        // "Integer[][Text]": the element is itself an array.
        CScriptType nested = ArrayOf(ArrayOf(Plain(ScriptType_Integer), Plain(ScriptType_Void)), Plain(ScriptType_Text));
        // Each array type takes two slots, one for its element type and one for its key type. Two
        // nested arrays make 4; the temporaries have given theirs back by the end of the
        // statement.
        EXPECT_EQ(ScriptTypePool_GetUsedCount(), before + 4);
        CScriptType first(nested);
        CScriptType second(nested);
        // Each copy is deep and takes 4 slots of its own: 4 + 4 + 4 = 12.
        EXPECT_EQ(ScriptTypePool_GetUsedCount(), before + 12);
        // For an array, Operand1 refers to its slots, so different numbers show that the copies do
        // not share them.
        EXPECT_NE(first.Operand1, second.Operand1);
        EXPECT_NE(first.Operand1, nested.Operand1);
        EXPECT_TRUE(first.Equals(nested));
        EXPECT_EQ(first.GetElementType()->GetElementType()->Kind, u32(ScriptType_Integer));

        // A move hands the slots over and leaves Void behind.
        CScriptType moved;
        moved.Move(first);
        EXPECT_EQ(first.Kind, u32(ScriptType_Void));
        EXPECT_EQ(ScriptTypePool_GetUsedCount(), before + 12);
        // Moving a type onto itself must not release its slots or turn it into Void.
        moved.Move(moved);
        EXPECT_TRUE(moved.Equals(nested));
    }
    // The end of the block destroyed the nested type, its copy and the moved one, and the slots of
    // their inner arrays with them.
    EXPECT_EQ(ScriptTypePool_GetUsedCount(), before);
    // Freed slots are taken again before the pool grows.
    const u32 slot = ScriptTypePool_Alloc();
    ScriptTypePool_Free(slot);
    EXPECT_EQ(ScriptTypePool_Alloc(), slot);
    // Gives back the slot taken by the second Alloc, which is the same number.
    ScriptTypePool_Free(slot);
}

TEST(ScriptType, TypesOfMembersAndMethodDescriptors)
{
    struct SCase
    {
        u32 Code;
        u32 Kind;
    };
    // Unsigned members map to the signed script kinds: a natural range becomes Integer and Nat3
    // becomes Int3.
    const SCase members[] = {{MwMemberType_Bool, ScriptType_Boolean},     {MwMemberType_Integer, ScriptType_Integer},
                             {MwMemberType_NaturalRange, ScriptType_Integer}, {MwMemberType_Real, ScriptType_Real},
                             {MwMemberType_StringInt, ScriptType_Text},   {MwMemberType_MwId, ScriptType_Ident},
                             {MwMemberType_Vec3, ScriptType_Vec3},        {MwMemberType_Int2, ScriptType_Int2},
                             {MwMemberType_Nat3, ScriptType_Int3}};
    for (const SCase& c : members)
    {
        CMwMemberInfo member = MwMember_Value(c.Code, 0, 0, "M", MwMemberFlags_ReadWrite);
        CScriptType type;
        ASSERT_TRUE(type.FromMember(&member)) << c.Code;
        EXPECT_EQ(type.Kind, c.Kind) << c.Code;
    }
    CMwMemberInfo color = MwMember_Value(MwMemberType_Color, 0, 0, "M", MwMemberFlags_ReadWrite);
    CScriptType none;
    // A colour member has no script type and is refused here, whereas the same code in a method
    // descriptor, further down, succeeds and gives Void.
    EXPECT_FALSE(none.FromMember(&color));
    CMwMemberInfo array = MwMember_Array(MwMemberType_Real, MwContainer_FastBuffer, 0, 0, "M", MwMemberFlags_Array, "X");
    CScriptType memberArray;
    ASSERT_TRUE(memberArray.FromMember(&array));
    EXPECT_EQ(memberArray.Kind, u32(ScriptType_MemberArray));
    // The type points to the member's description and does not copy it, so the description must
    // outlive the type.
    EXPECT_EQ(memberArray.Descriptor, &array);
    CMwMemberInfo nod = MwMember_Nod(0, 0, "M", MwMemberFlags_ReadWrite, &CScriptSetting::ClassInfo, true);
    CScriptType nodType;
    ASSERT_TRUE(nodType.FromMember(&nod));
    EXPECT_EQ(nodType.Kind, u32(ScriptType_Class));
    EXPECT_EQ(nodType.Operand1, Setting);

    // Method descriptors: arrays of values, objects by class, any object.
    CScriptType texts;
    // The first argument says how to read the second: 0 takes a value code, 1 a class id.
    ASSERT_TRUE(texts.FromValueDesc(0, MwMemberType_FastBufferOf(MwMemberType_StringInt)));
    EXPECT_EQ(texts.Kind, u32(ScriptType_Array));
    EXPECT_EQ(texts.GetElementType()->Kind, u32(ScriptType_Text));
    EXPECT_EQ(texts.GetKeyType()->Kind, u32(ScriptType_Void));
    CScriptType naturals;
    ASSERT_TRUE(naturals.FromValueDesc(0, MwMemberType_FastBufferOf(MwMemberType_Natural)));
    // The call succeeds, but the element kind stays Unset, so callers must look at the element
    // type and not just at the result.
    EXPECT_EQ(naturals.GetElementType()->Kind, u32(ScriptType_Unset));
    CScriptType other;
    ASSERT_TRUE(other.FromValueDesc(0, MwMemberType_Color));
    EXPECT_EQ(other.Kind, u32(ScriptType_Void));
    CScriptType object;
    ASSERT_TRUE(object.FromValueDesc(1, Setting));
    EXPECT_EQ(object.Operand1, Setting);
    ASSERT_TRUE(object.FromValueDesc(1, MwMemberType_Class));
    // The variable held the setting's class from the call before, so the 0 shows that the operand
    // is really rewritten.
    EXPECT_EQ(object.Operand1, 0u);
    EXPECT_FALSE(object.FromValueDesc(2, Setting)); // the class declares no enum
    EXPECT_FALSE(object.FromValueDesc(3, 0));
}

TEST(ScriptType, StoredValueDefaults)
{
    CScriptStoredValue value;
    value.SetDefault(ClassType(Setting));
    // Null is stored as 1 and not as 0, so a zeroed payload is not the default of a class value.
    EXPECT_EQ(value.Payload[0], 1u); // Null
    EXPECT_EQ(value.Type.Operand1, Setting);
    value.SetDefault(Plain(ScriptType_Ident));
    EXPECT_EQ(value.Payload[0], 0xFFFFFFFFu);
    value.SetDefault(Plain(ScriptType_Iso4));
    const f32 one = 1.0f;
    u32 oneBits;
    // The payload consists of plain words; reals are kept there as their bit pattern, which is why
    // the comparison is made on bits.
    std::memcpy(&oneBits, &one, 4);
    EXPECT_EQ(value.Payload[0], oneBits);
    EXPECT_EQ(value.Payload[1], 0u);
    // Words 0, 4 and 8 are the diagonal of the 3 by 3 rotation, so the default is the identity;
    // the translation starts at word 9.
    EXPECT_EQ(value.Payload[4], oneBits);
    EXPECT_EQ(value.Payload[8], oneBits);
    EXPECT_EQ(value.Payload[9], 0u);
    value.SetDefault(Plain(ScriptType_Vec3));
    // The same object held 1.0 in word 0 from the Iso4, so old contents must be overwritten. The
    // combined words are 0 only if each one is.
    EXPECT_EQ(value.Payload[0] | value.Payload[1] | value.Payload[2], 0u);
}

// Collects the reported texts in order and ignores the node, so a test can compare the whole list
// at the end.
struct CTypeMessages : IScriptTypeReport
{
    void ReportTypeError(const ScriptSyntaxNode*, const char* message) override { Texts.push_back(message); }
    std::vector<std::string> Texts;
};

TEST(ScriptType, TypesFromTheSyntaxTree)
{
    CScriptTestText text;
    text.Parse("Void F(Integer[Text] A, Integer[] B, Text[Integer][] C, CScriptSetting D, ::Name E, "
               "CScriptSetting::Kind G) {}");
    ASSERT_TRUE(text.MessageTexts().empty());
    // The indexes follow the shape of the parser's tree; a grammar rule with another order of
    // children breaks this line and the loop below.
    const ScriptSyntaxNode* function = text.Root->Child[1]->Child[1]->Child[2];
    std::vector<const ScriptSyntaxNode*> types;
    // The parameters form a chain: Child[0] leads to the next link and Child[1] holds the
    // parameter, whose own first child is its type. The chain runs in source order, so types[0]
    // belongs to A.
    for (const ScriptSyntaxNode* link = function->Child[2]; link; link = link->Child[0])
        types.push_back(link->Child[1]->Child[0]);
    ASSERT_EQ(types.size(), 6u);

    CTypeMessages messages;
    CScriptType a;
    ASSERT_TRUE(a.FromSyntax(types[0], text.Strings, 0, &messages));
    EXPECT_EQ(a.Kind, u32(ScriptType_Array));
    EXPECT_EQ(a.GetElementType()->Kind, u32(ScriptType_Integer));
    EXPECT_EQ(a.GetKeyType()->Kind, u32(ScriptType_Text));
    CScriptType b;
    ASSERT_TRUE(b.FromSyntax(types[1], text.Strings, 0, &messages));
    EXPECT_EQ(b.GetKeyType()->Kind, u32(ScriptType_Void));
    CScriptType c;
    ASSERT_TRUE(c.FromSyntax(types[2], text.Strings, 0, &messages));
    // "Text[Integer][]" reads from the left: Text keyed by Integer is the element, and the last
    // pair of brackets makes an array of those. The Integer key therefore sits one level down.
    EXPECT_EQ(c.GetElementType()->Kind, u32(ScriptType_Array));
    EXPECT_EQ(c.GetElementType()->GetKeyType()->Kind, u32(ScriptType_Integer));
    CScriptType d;
    ASSERT_TRUE(d.FromSyntax(types[3], text.Strings, 0, &messages));
    EXPECT_EQ(d.Operand1, Setting);
    EXPECT_TRUE(messages.Texts.empty());

    // No context class, and a class without that enum.
    CScriptType e;
    // The 0 means that there is no context class in which "::Name" could be looked up.
    EXPECT_FALSE(e.FromSyntax(types[4], text.Strings, 0, &messages));
    // A failed conversion leaves Void behind, not a half-built type.
    EXPECT_EQ(e.Kind, u32(ScriptType_Void));
    CScriptType g;
    EXPECT_FALSE(g.FromSyntax(types[5], text.Strings, Setting, &messages));
    CScriptType other;
    // The node of a whole function is not a type, which leads to the other message.
    EXPECT_FALSE(other.FromSyntax(function, text.Strings, 0, &messages));
    // Each of the three failures reports exactly once, in the order of the calls.
    EXPECT_EQ(messages.Texts, (std::vector<std::string>{"Enum type unknown", "Enum type unknown", "Type unknown"}));
}

} // namespace
