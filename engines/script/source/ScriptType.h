#pragma once
// CScriptType: the type of every declaration, expression and value of a script,
// {Kind, Operand1, Operand2}.
//
// Array types keep their element and key types in one process-wide pool of
// slots (ScriptTypePool_*): Operand1 is the element's slot, Operand2 the key's
// (a Void key for a plain array). An array type owns its two slots: copying it
// takes two new ones, releasing it gives them back. The pool lives from static
// initialisation to exit and is touched from the compiling thread only.

#include "ClassicTypes.h"

class CMwMemberInfo;
class CScriptStringTable;
struct ScriptSyntaxNode;

// Where a conversion from type syntax reports what it cannot make a type of
// (the compiler's messages, kind 1).
class IScriptTypeReport
{
public:
    virtual ~IScriptTypeReport() = default;
    virtual void ReportTypeError(const ScriptSyntaxNode* node, const char* message) = 0;
};

enum EScriptTypeKind : u32
{
    ScriptType_Void = 0,
    ScriptType_Boolean = 1,
    ScriptType_Integer = 2,
    ScriptType_Real = 3,
    ScriptType_Class = 4,       // Operand1: the engine class id; 0 = any class (the type of "Null")
    ScriptType_Text = 5,
    ScriptType_Enum = 6,        // Operand1: the enum descriptor
    ScriptType_Array = 7,       // Operand1, Operand2: pool slots of the element and key types
    ScriptType_MemberArray = 8, // Operand1: the engine member's descriptor
    ScriptType_Vec2 = 9,
    ScriptType_Vec3 = 10,
    ScriptType_Int3 = 11,
    ScriptType_Iso4 = 12,
    ScriptType_Ident = 13,
    ScriptType_Int2 = 14,
    ScriptType_Unset = 15,
};

constexpr u32 ScriptType_NoOperand = 0xFFFFFFFFu;

class CScriptType
{
public:
    CScriptType() = default;
    // Gives the array slots back.
    ~CScriptType() { Release(); }
    CScriptType(const CScriptType& other) { Copy(other); }
    CScriptType& operator=(const CScriptType& other)
    {
        if (this != &other)
        {
            Release();
            Copy(other);
        }
        return *this;
    }

    // Sets the kind (this type released first); an Array gets two fresh, unset slots.
    void Init(u32 kind);
    // Deep copy into this released type; arrays get slots of their own.
    void Copy(const CScriptType& other);
    // Takes the other's kind and operands (an array's slots change hands) and
    // leaves the other Void. Nothing onto itself.
    void Move(CScriptType& other);
    // Frees an array's slots, recursively; the type becomes unset.
    void Release();

    bool Equals(const CScriptType& other) const;
    // May a value of type other go where this type is expected?
    bool Accepts(const CScriptType& other) const;
    // May a value of this type index a value of arrayType?
    bool AcceptsIndex(const CScriptType& arrayType) const;

    // The element and key types of an Array (null for other kinds).
    CScriptType* GetElementType() const;
    CScriptType* GetKeyType() const;

    // The type a type node of the syntax tree names; identifiers are read from
    // strings, and "::E" looks for the enum from contextClassId. An unknown
    // class, enum or node is reported ("Class type unknown", "Enum type
    // unknown", "Type unknown") and gives Void; false then.
    bool FromSyntax(const ScriptSyntaxNode* node, const CScriptStringTable& strings, u32 contextClassId,
                    IScriptTypeReport* report);
    // The type of an engine member; false when it has none.
    bool FromMember(const CMwMemberInfo* member);
    // The type of an engine method's argument or result descriptor {kind, code}:
    // 0 value (by member type code), 1 object (code = class id, 6 = any), 2 enum
    // (class in the upper 20 bits, entry of its enum table in the low 12).
    bool FromValueDesc(u32 descKind, u32 code);

    u32 Kind = ScriptType_Unset;
    u32 Operand1 = ScriptType_NoOperand;
    u32 Operand2 = ScriptType_NoOperand;
    // Enum: the enum's label table, which identifies it; engine member array:
    // the member's descriptor. Pointers do not fit the 32-bit operands here.
    const void* Descriptor = nullptr;
};

// The script kind of a plain member type code; ScriptType_Unset when it has none.
u32 ScriptType_KindOfMemberCode(u32 code);

// The pool of array element and key types.
// A new slot holds the unset type.
u32 ScriptTypePool_Alloc();
// Releases the slot's type, then puts the slot on the free list.
void ScriptTypePool_Free(u32 slot);
CScriptType* ScriptTypePool_Get(u32 slot);
// Slots in use (for leak checks).
u32 ScriptTypePool_GetUsedCount();
