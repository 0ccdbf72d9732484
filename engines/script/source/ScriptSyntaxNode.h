#pragma once
// ScriptSyntaxNode: one record of the syntax tree that the parser builds, and
// the pool that owns them.
//
// Nodes are never freed one by one: the pool keeps pages of 1024 nodes and the
// section bodies, and frees everything at once, so that no walk over a tree is
// needed to free it. Nodes lie in the pool in the order they were made; since
// the parser reduces bottom-up, every node's children were made before it.
//
// Payload by kind (only what the kinds of the parser fill):
//   list link (4)           Child[0] next link, Child[1] item, Child[2] last link (first link only)
//   identifier (5)          Word[0] identifier entry
//   integer (14)            Word[0] the value (s32 bits)
//   real (15)               Word[0] the value (f32 bits)
//   text (23)               Word[0] text entry, Word[1] translation flag
//   section (11)            Word[0] name's text entry, Child[0] unused, Body the text
//   class name (38)         Class the class information
//   unary and binary ops    Child[0], Child[1] the operands
//   declare (86)            Word[0] storage code, Child[0] type, Child[1] name,
//                           Child[2] alias, Child[3] trait, Child[4] initial value,
//                           Word[1] 1 for "<=>"
//   others                  Child[0..5] in the order of the rule's symbols

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "FastString.h"

class CMwClassInfo;

enum EScriptSyntaxKind : u32
{
    ScriptSyntax_Root = 1,
    ScriptSyntax_Chunk = 2,
    ScriptSyntax_EnumLiteral = 3,
    ScriptSyntax_List = 4,
    ScriptSyntax_Ident = 5,
    ScriptSyntax_RequireContext = 6,
    ScriptSyntax_Setting = 7,
    ScriptSyntax_Command = 8,
    ScriptSyntax_Const = 9,
    ScriptSyntax_Include = 10,
    ScriptSyntax_Section = 11,
    ScriptSyntax_Extends = 12,
    ScriptSyntax_Integer = 14,
    ScriptSyntax_Real = 15,
    ScriptSyntax_True = 16,
    ScriptSyntax_False = 17,
    ScriptSyntax_Vector2 = 18,
    ScriptSyntax_Vector3 = 19,
    ScriptSyntax_LibConstant = 20,
    ScriptSyntax_Null = 21,
    ScriptSyntax_This = 22,
    ScriptSyntax_Text = 23,
    ScriptSyntax_Array = 24,
    ScriptSyntax_KeyValue = 25,
    ScriptSyntax_NullId = 26,
    ScriptSyntax_TypeVoid = 27,
    ScriptSyntax_TypeBoolean = 28,
    ScriptSyntax_TypeInteger = 29,
    ScriptSyntax_TypeReal = 30,
    ScriptSyntax_TypeText = 31,
    ScriptSyntax_TypeVec2 = 32,
    ScriptSyntax_TypeVec3 = 33,
    ScriptSyntax_TypeInt2 = 34,
    ScriptSyntax_TypeInt3 = 35,
    ScriptSyntax_TypeIso4 = 36,
    ScriptSyntax_TypeArray = 37,
    ScriptSyntax_ClassName = 38,
    ScriptSyntax_TypeEnum = 39,
    ScriptSyntax_TypeIdent = 40,
    ScriptSyntax_If = 41,
    ScriptSyntax_For = 42,
    ScriptSyntax_While = 43,
    ScriptSyntax_Break = 44,
    ScriptSyntax_Continue = 45,
    ScriptSyntax_Return = 46,
    ScriptSyntax_Switch = 47,
    ScriptSyntax_Case = 48,
    ScriptSyntax_Default = 49,
    ScriptSyntax_SwitchType = 50,
    ScriptSyntax_CaseType = 51,
    ScriptSyntax_TuningMark = 52,
    ScriptSyntax_Or = 53,
    ScriptSyntax_And = 54,
    ScriptSyntax_Not = 55,
    ScriptSyntax_Negate = 56,
    ScriptSyntax_Add = 57,
    ScriptSyntax_Sub = 58,
    ScriptSyntax_Mul = 59,
    ScriptSyntax_Div = 60,
    ScriptSyntax_Mod = 61,
    ScriptSyntax_Concat = 63,
    ScriptSyntax_Cast = 64,
    ScriptSyntax_Is = 65,
    ScriptSyntax_DotCount = 66,
    ScriptSyntax_DotAdd = 67,
    ScriptSyntax_DotRemove = 68,
    ScriptSyntax_DotRemoveKey = 69,
    ScriptSyntax_DotExists = 70,
    ScriptSyntax_DotExistsKey = 71,
    ScriptSyntax_DotSort = 72,
    ScriptSyntax_DotSortKey = 73,
    ScriptSyntax_DotKeyOf = 74,
    ScriptSyntax_DotClear = 75,
    ScriptSyntax_DotContainsOnly = 76,
    ScriptSyntax_DotContainsOneOf = 77,
    ScriptSyntax_DotCloudIsReady = 78,
    ScriptSyntax_DotCloudRequestSave = 79,
    ScriptSyntax_Lower = 80,
    ScriptSyntax_LowerEqual = 81,
    ScriptSyntax_Equal = 82,
    ScriptSyntax_Greater = 83,
    ScriptSyntax_GreaterEqual = 84,
    ScriptSyntax_NotEqual = 85,
    ScriptSyntax_Declare = 86,
    ScriptSyntax_Assign = 87,
    ScriptSyntax_Function = 88,
    ScriptSyntax_Parameter = 89,
    ScriptSyntax_Call = 90,
    ScriptSyntax_Main = 91,
    ScriptSyntax_Member = 92,
    ScriptSyntax_Index = 93,
    ScriptSyntax_Exec = 96,
    ScriptSyntax_Sleep = 97,
    ScriptSyntax_Wait = 98,
    ScriptSyntax_Yield = 99,
    ScriptSyntax_Meanwhile = 100,
    ScriptSyntax_Log = 101,
    ScriptSyntax_Assert = 102,
    ScriptSyntax_Dump = 103,
    ScriptSyntax_TuningStart = 104,
    ScriptSyntax_TuningEnd = 105,
    ScriptSyntax_LabelInsert = 107,
    ScriptSyntax_LabelDefinition = 108,
};

constexpr u32 ScriptSyntax_ChildCount = 6;
constexpr u32 ScriptSyntax_WordCount = 3;

struct ScriptSyntaxNode
{
    u32 Kind;
    u32 FileIndex;
    u32 Line;
    u32 Column;
    ScriptSyntaxNode* Child[ScriptSyntax_ChildCount];
    u32 Word[ScriptSyntax_WordCount];
    // How many levels of nodes hang below this one (1 for a leaf); list links
    // do not count their next link, which is walked, not recursed into.
    u32 Depth;
    const CMwClassInfo* Class;  // class names
    const CFastString* Body;    // sections: owned by the pool
    u32 PoolIndex;              // the node's place in its pool, in making order
};

class CScriptSyntaxNodePool
{
public:
    CScriptSyntaxNodePool() = default;
    ~CScriptSyntaxNodePool();
    CScriptSyntaxNodePool(const CScriptSyntaxNodePool&) = delete;
    CScriptSyntaxNodePool& operator=(const CScriptSyntaxNodePool&) = delete;

    // A zeroed node; null when no memory could be had.
    ScriptSyntaxNode* NewNode();
    // A section body kept until the pool goes.
    const CFastString* KeepBody(const char* text, u32 length);

    u32 GetNodeCount() const;
    // Nodes in the order they were made.
    ScriptSyntaxNode* GetNode(u32 index) const { return &Pages.Items[index / PageSize][index % PageSize]; }

    static constexpr u32 PageSize = 1024;
    CFastBuffer<ScriptSyntaxNode*> Pages;
    u32 LastPageCount = PageSize;
    CFastBuffer<CFastString*> Bodies;
};
