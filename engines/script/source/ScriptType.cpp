/*
 * Implements script types: a kind plus operands, where an array keeps its element and key types in
 * two slots of a shared pool. Init, Copy, Move and Release manage those slots, so each array type
 * owns its own pair and nested arrays own further pairs. Equals, Accepts and AcceptsIndex compare
 * types structurally. FromMember, FromValueDesc and FromSyntax build a type from a member
 * description, a value descriptor or a syntax node. The pool is global and takes no lock, so calls
 * from several threads need ordering from outside.
 */
#include "ScriptType.h"

#include "FastBuffer.h"
#include "MwClassId.h"
#include "MwClassInfo.h"
#include "MwMemberInfo.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"

#include <cstring>

// The pool: pages of 1024 slots, so that a slot never moves while its type
// lives. A free slot's link is 2 * next + 1 (the list ends at the largest
// signed 32-bit value); a used slot's link is -2.
namespace
{
constexpr u32 PageSlots = 1024;
// Survives the link encoding: 2 * 0x7FFFFFFF + 1 is 0xFFFFFFFF, and shifting that right by one
// gives 0x7FFFFFFF again.
constexpr u32 FreeListEnd = 0x7FFFFFFFu;
// Even, while the link of a free slot is always odd, so the lowest bit tells the two apart.
constexpr u32 UsedLink = 0xFFFFFFFEu;

struct SScriptTypeSlot
{
    u32 Link;
    CScriptType Type;
};

struct SScriptTypePool
{
    CFastBuffer<SScriptTypeSlot*> Pages;
    // Starts as if a last page were full, so the first allocation adds a page.
    u32 LastPageCount = PageSlots; // slots taken from the last page
    u32 FreeHead = FreeListEnd;
    u32 UsedCount = 0;
};

// Never destroyed: types held by other statics may still give their slots
// back while the program exits.
SScriptTypePool& Pool()
{
    static SScriptTypePool* const pool = new SScriptTypePool();
    return *pool;
}

SScriptTypeSlot& Slot(u32 slot)
{
    // Slot 2050 is index 2 of page 2.
    return Pool().Pages[slot / PageSlots][slot % PageSlots];
}
} // namespace

// Takes the slot freed last, or else the next unused one of the last page. The slot's type comes
// back Unset, and the caller fills it.
u32 ScriptTypePool_Alloc()
{
    SScriptTypePool& pool = Pool();
    u32 slot;
    if (pool.FreeHead != FreeListEnd)
    {
        slot = pool.FreeHead;
        pool.FreeHead = Slot(slot).Link >> 1;
    }
    else
    {
        if (pool.LastPageCount == PageSlots)
        {
            pool.Pages.Add(new SScriptTypeSlot[PageSlots]);
            pool.LastPageCount = 0;
        }
        slot = (pool.Pages.Count - 1) * PageSlots + pool.LastPageCount++;
    }
    SScriptTypeSlot& entry = Slot(slot);
    entry.Link = UsedLink;
    entry.Type = CScriptType();
    pool.UsedCount++;
    return slot;
}

// The slot must be in use and is given back once; a second call would link it into the free list
// twice.
void ScriptTypePool_Free(u32 slot)
{
    SScriptTypePool& pool = Pool();
    SScriptTypeSlot& entry = Slot(slot);
    // Has to run before FreeHead is read, because releasing an array type frees its slots through
    // this same function. If slot 4 holds an array with slots 5 and 6, those go first, and slot 4
    // then links to 6, which links to 5.
    entry.Type.Release();
    entry.Link = 2 * pool.FreeHead + 1;
    pool.FreeHead = slot;
    pool.UsedCount--;
}

CScriptType* ScriptTypePool_Get(u32 slot)
{
    return &Slot(slot).Type;
}

u32 ScriptTypePool_GetUsedCount()
{
    return Pool().UsedCount;
}

// An array starts with element and key both Unset, and the caller initializes them through
// GetElementType and GetKeyType. For other kinds the operands stay at ScriptType_NoOperand until
// the caller sets them.
void CScriptType::Init(u32 kind)
{
    Release();
    Kind = kind;
    if (kind == ScriptType_Array)
    {
        Operand1 = ScriptTypePool_Alloc();
        Operand2 = ScriptTypePool_Alloc();
    }
}

// Makes a deep copy: an array gets new slots at each level, so either type can be released without
// touching the other. An array of arrays takes four slots, two for the outer type and two for its
// element. The descriptor is only a shared pointer. Nothing held before is released, so this type
// must not own array slots when the copy starts.
void CScriptType::Copy(const CScriptType& other)
{
    Kind = other.Kind;
    Operand1 = other.Operand1;
    Operand2 = other.Operand2;
    Descriptor = other.Descriptor;
    if (Kind != ScriptType_Array)
        return;
    // The slots are allocated before either is filled, so that a pool page
    // added on the way does not move the source (pages never move anyway).
    Operand1 = ScriptTypePool_Alloc();
    Operand2 = ScriptTypePool_Alloc();
    ScriptTypePool_Get(Operand1)->Copy(*ScriptTypePool_Get(other.Operand1));
    ScriptTypePool_Get(Operand2)->Copy(*ScriptTypePool_Get(other.Operand2));
}

void CScriptType::Move(CScriptType& other)
{
    if (this == &other)
        return;
    // Frees this type's own slots first, so other must not be its element or key type.
    Release();
    Kind = other.Kind;
    Operand1 = other.Operand1;
    Operand2 = other.Operand2;
    Descriptor = other.Descriptor;
    // The slots now belong to this type. Clearing the operands keeps a later Release of other from
    // freeing them.
    other.Operand1 = ScriptType_NoOperand;
    other.Operand2 = ScriptType_NoOperand;
    other.Descriptor = nullptr;
    other.Kind = ScriptType_Void;
}

void CScriptType::Release()
{
    if (Kind == ScriptType_Array)
    {
        // Nested arrays are freed slot by slot: each free releases the slot's
        // own type first.
        if (Operand1 != ScriptType_NoOperand)
            ScriptTypePool_Free(Operand1);
        if (Operand2 != ScriptType_NoOperand)
            ScriptTypePool_Free(Operand2);
    }
    // Leaves nothing to free, so a second Release does no harm.
    Kind = ScriptType_Unset;
    Operand1 = ScriptType_NoOperand;
    Operand2 = ScriptType_NoOperand;
    Descriptor = nullptr;
}

// The pointer leads into the pool and stays valid until this type gives its slots back. It is not
// const, so callers fill in a new array type through it.
CScriptType* CScriptType::GetElementType() const
{
    return Kind == ScriptType_Array && Operand1 != ScriptType_NoOperand ? ScriptTypePool_Get(Operand1) : nullptr;
}

CScriptType* CScriptType::GetKeyType() const
{
    return Kind == ScriptType_Array && Operand2 != ScriptType_NoOperand ? ScriptTypePool_Get(Operand2) : nullptr;
}

bool CScriptType::Equals(const CScriptType& other) const
{
    if (Kind != other.Kind)
        return false;
    switch (Kind)
    {
        case ScriptType_Class:
            return Operand1 == other.Operand1;
        // Compared by address: two enums with the same labels in separate tables are different
        // types.
        case ScriptType_Enum:
        case ScriptType_MemberArray:
            return Descriptor == other.Descriptor;
        case ScriptType_Array:
        {
            const CScriptType* element = GetElementType();
            const CScriptType* otherElement = other.GetElementType();
            const CScriptType* key = GetKeyType();
            const CScriptType* otherKey = other.GetKeyType();
            // When a part is missing, two separate arrays are equal only if both lack element and
            // key, because existing parts lie in different slots.
            if (!element || !otherElement || !key || !otherKey)
                return element == otherElement && key == otherKey;
            return element->Equals(*otherElement) && key->Equals(*otherKey);
        }
        default:
            return true;
    }
}

// Tells whether a value of type other fits where this type is expected. Apart from classes and
// arrays the types must be equal, so an Integer is not accepted for a Real.
bool CScriptType::Accepts(const CScriptType& other) const
{
    // Class operand 0 stands for any class and matches in both directions. Otherwise other has to
    // be the same class or a derived one.
    if (Kind == ScriptType_Class && other.Kind == ScriptType_Class)
        return Operand1 == 0 || other.Operand1 == 0 || CMwClassId_IsA(other.Operand1, Operand1);
    if (Kind == ScriptType_Array && other.Kind == ScriptType_Array)
    {
        const CScriptType* element = GetElementType();
        const CScriptType* otherElement = other.GetElementType();
        const CScriptType* key = GetKeyType();
        const CScriptType* otherKey = other.GetKeyType();
        if (!element || !otherElement || !key || !otherKey)
            return false;
        return element->Accepts(*otherElement) && key->Accepts(*otherKey);
    }
    return Equals(other);
}

// Called on the type of the index, with the array's type as argument. Types without element and
// key slots, MemberArray among them, take no index here.
bool CScriptType::AcceptsIndex(const CScriptType& arrayType) const
{
    const CScriptType* key = arrayType.GetKeyType();
    const CScriptType* element = arrayType.GetElementType();
    if (!key || !element)
        return false;
    if (key->Kind != ScriptType_Void)
        return key->Accepts(*this);
    // A Void key means an unkeyed array, which is indexed by position.
    if (element->Kind != ScriptType_Class)
        return Kind == ScriptType_Integer;
    // Arrays of objects are also indexed by the object itself or by its name.
    return Kind == ScriptType_Integer || Kind == ScriptType_Class || Kind == ScriptType_Text;
}

// Folds ranges and naturals into the plain kinds. Class and Enum codes answer Unset, because they
// need more than the code; FromMember handles them before it calls this.
u32 ScriptType_KindOfMemberCode(u32 code)
{
    switch (code)
    {
        case MwMemberType_Bool: return ScriptType_Boolean;
        case MwMemberType_Integer:
        case MwMemberType_IntegerRange:
        case MwMemberType_Natural:
        case MwMemberType_NaturalRange: return ScriptType_Integer;
        case MwMemberType_Real:
        case MwMemberType_RealRange: return ScriptType_Real;
        case MwMemberType_String:
        case MwMemberType_StringInt: return ScriptType_Text;
        case MwMemberType_MwId: return ScriptType_Ident;
        case MwMemberType_Vec2: return ScriptType_Vec2;
        case MwMemberType_Vec3: return ScriptType_Vec3;
        case MwMemberType_Int2: return ScriptType_Int2;
        case MwMemberType_Int3:
        case MwMemberType_Nat3: return ScriptType_Int3;
        default: return ScriptType_Unset;
    }
}

namespace
{
// The element kind of the array codes of method descriptors (fast buffers of
// Bool, Integer, MwId, Real and StringInt); codes 44 and 56 are arrays whose
// element stays unset. ScriptType_Void when the code is none of these.
u32 ScriptType_ElementKindOfArrayCode(u32 code, bool* isArray)
{
    *isArray = true;
    switch (code)
    {
        case MwMemberType_FastBufferOf(MwMemberType_Bool): return ScriptType_Boolean;
        case MwMemberType_FastBufferOf(MwMemberType_Integer): return ScriptType_Integer;
        case MwMemberType_FastBufferOf(MwMemberType_MwId): return ScriptType_Ident;
        case MwMemberType_FastBufferOf(MwMemberType_Real): return ScriptType_Real;
        case MwMemberType_FastBufferOf(MwMemberType_StringInt): return ScriptType_Text;
        case MwMemberType_FastBufferOf(MwMemberType_Natural):
        case MwMemberType_FastBufferOf(MwMemberType_String): return ScriptType_Unset;
        default: *isArray = false; return ScriptType_Void;
    }
}
} // namespace

// Each false return comes before Init, so on failure the type keeps what it held.
bool CScriptType::FromMember(const CMwMemberInfo* member)
{
    if (!member)
        return false;
    // Tested before the member's type code, so a container becomes a MemberArray whatever that
    // code is. The descriptor points at the member itself, which has to outlive this type.
    if (member->IsContainer())
    {
        Init(ScriptType_MemberArray);
        Descriptor = member;
        return true;
    }
    if (member->Type == MwMemberType_Class)
    {
        Init(ScriptType_Class);
        // A member without class information gets operand 0, which Accepts treats as any class.
        Operand1 = member->Tail.Class.ClassInfo ? member->Tail.Class.ClassInfo->ClassId : 0;
        return true;
    }
    if (member->Type == MwMemberType_Enum)
    {
        if (!member->Tail.Enum.Labels)
            return false;
        Init(ScriptType_Enum);
        Descriptor = member->Tail.Enum.Labels;
        return true;
    }
    const u32 kind = ScriptType_KindOfMemberCode(member->Type);
    if (kind == ScriptType_Unset)
        return false;
    Init(kind);
    return true;
}

// The meaning of code depends on descKind: a member type code for 0, a class id for 1 and an enum
// reference for 2. As in FromMember, a false return leaves the type untouched.
bool CScriptType::FromValueDesc(u32 descKind, u32 code)
{
    switch (descKind)
    {
        case 0:
        {
            bool isArray = false;
            const u32 element = ScriptType_ElementKindOfArrayCode(code, &isArray);
            if (isArray)
            {
                Init(ScriptType_Array);
                // For the array codes with no script element kind the element simply stays Unset,
                // as Init left it.
                if (element != ScriptType_Unset)
                    GetElementType()->Init(element);
                GetKeyType()->Init(ScriptType_Void);
                return true;
            }
            const u32 kind = ScriptType_KindOfMemberCode(code);
            // An unknown code becomes Void and still counts as success, whereas FromMember refuses
            // it.
            Init(kind == ScriptType_Unset ? u32(ScriptType_Void) : kind);
            return true;
        }
        case 1:
            Init(ScriptType_Class);
            Operand1 = code == MwMemberType_Class ? 0 : code;
            return true;
        case 2:
        {
            // The upper 20 bits name the class and the lower 12 the enum's index in it: 0x11002003
            // is entry 3 of class 0x11002000.
            const CMwClassInfo* info = CMwEngineManager_FindClassInfo(code & 0xFFFFF000u);
            const u32 entry = code & 0xFFFu;
            if (!info || entry >= info->EnumCount || !info->Enums)
                return false;
            Init(ScriptType_Enum);
            Descriptor = info->Enums[entry].Labels;
            return true;
        }
        default:
            return false;
    }
}

namespace
{
// Covers the type words that stand alone. Unset tells FromSyntax that the node needs its own
// handling, as arrays, classes and enums do.
u32 ScriptType_KindOfTypeWord(u32 syntaxKind)
{
    switch (syntaxKind)
    {
        case ScriptSyntax_TypeVoid: return ScriptType_Void;
        case ScriptSyntax_TypeBoolean: return ScriptType_Boolean;
        case ScriptSyntax_TypeInteger: return ScriptType_Integer;
        case ScriptSyntax_TypeReal: return ScriptType_Real;
        case ScriptSyntax_TypeText: return ScriptType_Text;
        case ScriptSyntax_TypeVec2: return ScriptType_Vec2;
        case ScriptSyntax_TypeVec3: return ScriptType_Vec3;
        case ScriptSyntax_TypeInt2: return ScriptType_Int2;
        case ScriptSyntax_TypeInt3: return ScriptType_Int3;
        case ScriptSyntax_TypeIso4: return ScriptType_Iso4;
        case ScriptSyntax_TypeIdent: return ScriptType_Ident;
        default: return ScriptType_Unset;
    }
}

// The first enum of that name on the class or, going up, on its ancestors.
const SMwClassEnum* ScriptType_FindEnum(const CMwClassInfo* info, const CFastStringView& name)
{
    // The nearest class wins, so an enum hides one of the same name on an ancestor. A null info
    // finds nothing, which FromSyntax relies on when it has no class to search.
    for (; info; info = info->Parent)
        for (u32 i = 0; info->Enums && i < info->EnumCount; i++)
        {
            const char* enumName = info->Enums[i].Name;
            if (enumName && std::strlen(enumName) == name.Length && std::memcmp(enumName, name.Text, name.Length) == 0)
                return &info->Enums[i];
        }
    return nullptr;
}
} // namespace

bool CScriptType::FromSyntax(const ScriptSyntaxNode* node, const CScriptStringTable& strings, u32 contextClassId,
                             IScriptTypeReport* report)
{
    // Reports at the current node if a report was given, and leaves the type Void rather than half
    // built.
    auto fail = [&](const char* message) {
        if (report)
            report->ReportTypeError(node, message);
        Init(ScriptType_Void);
        return false;
    };
    if (!node)
        return fail("Type unknown");
    const u32 word = ScriptType_KindOfTypeWord(node->Kind);
    if (word != ScriptType_Unset)
    {
        Init(word);
        return true;
    }
    switch (node->Kind)
    {
        case ScriptSyntax_TypeArray:
        {
            Init(ScriptType_Array);
            // Both parts are resolved before the results are combined, so an error in the element
            // does not hide one in the key. If one fails, this type stays an array whose failed
            // part, if a simple type, is Void. The element pointer survives the recursion because
            // pool slots never move.
            const bool element = GetElementType()->FromSyntax(node->Child[0], strings, contextClassId, report);
            bool key = true;
            if (node->Child[1])
                key = GetKeyType()->FromSyntax(node->Child[1], strings, contextClassId, report);
            else
                GetKeyType()->Init(ScriptType_Void);
            return element && key;
        }
        case ScriptSyntax_ClassName:
            if (!node->Class)
                return fail("Class type unknown");
            Init(ScriptType_Class);
            Operand1 = node->Class->ClassId;
            return true;
        case ScriptSyntax_TypeEnum:
        {
            const ScriptSyntaxNode* owner = node->Child[0];
            // An enum written with an owner is searched from that class; without one the search
            // starts at the context class, and a context of 0 means there is none.
            const CMwClassInfo* info =
                owner ? owner->Class : (contextClassId ? CMwEngineManager_FindClassInfo(contextClassId) : nullptr);
            const ScriptSyntaxNode* name = node->Child[1];
            const SMwClassEnum* found =
                name && name->Kind == ScriptSyntax_Ident ? ScriptType_FindEnum(info, strings.GetIdent(name->Word[0]))
                                                         : nullptr;
            if (!found)
                return fail("Enum type unknown");
            Init(ScriptType_Enum);
            Descriptor = found->Labels;
            return true;
        }
        default:
            return fail("Type unknown");
    }
}
