/*
 * Compiles and evaluates the expressions whose value is written out in the script. Compile reads
 * the syntax node, stores what is needed later and fixes the static type with SetType; Evaluate
 * then overwrites the slot that is on top of the value stack when it starts, rather than pushing a
 * result. Vectors and arrays remember the index of that slot, evaluate their parts above it, pop
 * them and fill the slot last. If a part fails to evaluate, they return at once and leave the
 * result unwritten.
 */
#include "ScriptLiteral.h"

#include "ClassicPrintf.h"
#include "MwClassInfo.h"
#include "MwId.h"
#include "ScriptClassCatalog.h"
#include "ScriptCompiler.h"
#include "ScriptExecContext.h"
#include "ScriptProgram.h"
#include "ScriptSyntaxNode.h"

#include <cstring>

namespace {

CScriptType Kind(u32 kind)
{
    CScriptType type;
    type.Init(kind);
    return type;
}

// The class id travels in Operand1, next to the Class kind.
CScriptType ClassKind(u32 classId)
{
    CScriptType type;
    type.Init(ScriptType_Class);
    type.Operand1 = classId;
    return type;
}

// The result slot of the expression being evaluated: the top of the stack
// when its Evaluate starts.
CScriptValue** ResultSlot(CScriptExecContext* context, u32 index)
{
    // Vectors and arrays keep the index while their parts are evaluated and ask for the address
    // only afterwards, so no pointer into the stack is held across pushes and pops.
    return &context->GetSlot(index).Value;
}

// ValueDepth is a count, so a depth of 3 gives index 2. At least one slot must be on the stack, as
// a depth of 0 would wrap to the largest u32.
u32 TopIndex(CScriptExecContext* context)
{
    return u32(context->ValueDepth) - 1;
}

// Writes a one-word value, whatever its kind; the static type set in Compile tells how the word is
// to be read.
void SetWord(CScriptExecContext* context, u32 word)
{
    CScriptValue** slot = ResultSlot(context, TopIndex(context));
    // Must come before the write: a value may be held from several places, and writing into a
    // shared one would change it for all of them.
    context->Pool.MakeUnique(slot);
    // The whole payload is cleared so that no words of a wider earlier value, such as a vector,
    // stay behind the first.
    std::memset((*slot)->Payload, 0, sizeof((*slot)->Payload));
    (*slot)->Payload[0] = word;
}

// For class values the first payload word is the null flag: 1 for Null, 0 for This.
void SetObject(CScriptExecContext* context, bool isNull)
{
    CScriptValue** slot = ResultSlot(context, TopIndex(context));
    context->Pool.SetDefault(slot, ScriptType_Class);
    (*slot)->Payload[0] = isNull ? 1u : 0u;
}

// Declared apart from its definition to carry the format check: parameter 3 is the format and its
// values start at parameter 4.
void ReportFormatted(CScriptCompiler* compiler, const ScriptSyntaxNode* node, const char* format, ...)
    CLASSIC_PRINTF_FORMAT(3, 4);

void ReportFormatted(CScriptCompiler* compiler, const ScriptSyntaxNode* node, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CFastString message;
    FastString_FormatV(message, format, args);
    va_end(args);
    compiler->ReportError(message.GetText(), message.GetLength(), node);
}

} // namespace

// Only a True node gives 1; another kind of node, or none, gives 0.
void CScriptLiteralBoolean::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Value = node && node->Kind == ScriptSyntax_True ? 1u : 0u;
    SetType(compiler, Kind(ScriptType_Boolean));
}

void CScriptLiteralBoolean::Evaluate(CScriptExecContext* context)
{
    SetWord(context, Value);
}

void CScriptLiteralInteger::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Value = node ? s32(node->Word[0]) : 0;
    SetType(compiler, Kind(ScriptType_Integer));
}

void CScriptLiteralInteger::Evaluate(CScriptExecContext* context)
{
    // The cast keeps the bits, so -1 is stored as 0xFFFFFFFF and reads back as -1 through a signed
    // type.
    SetWord(context, u32(Value));
}

// The number is kept as the bit pattern found in the node and is not converted on its way to the
// payload, so no rounding can happen here.
void CScriptLiteralReal::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Bits = node ? node->Word[0] : 0;
    SetType(compiler, Kind(ScriptType_Real));
}

void CScriptLiteralReal::Evaluate(CScriptExecContext* context)
{
    SetWord(context, Bits);
}

// Stores only where the text is found. With a null node the index stays 0 and the text
// untranslated.
void CScriptLiteralText::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (node)
    {
        LiteralIndex = node->Word[0];
        Translatable = node->Word[1];
    }
    SetType(compiler, Kind(ScriptType_Text));
}

void CScriptLiteralText::Evaluate(CScriptExecContext* context)
{
    // The text is looked up at each evaluation, not once in Compile, so the context decides what
    // the index and the translation flag yield at that moment.
    CScriptValue* literal = context->GetTextLiteral(LiteralIndex, Translatable != 0);
    CScriptValue** slot = ResultSlot(context, TopIndex(context));
    // Without a literal the slot still receives a Text, which keeps it in line with the static
    // type.
    if (literal)
        context->Pool.Assign(slot, literal);
    else
        context->Pool.SetDefault(slot, ScriptType_Text);
}

void CScriptLiteralNullId::Compile(const ScriptSyntaxNode*, CScriptCompiler* compiler)
{
    SetType(compiler, Kind(ScriptType_Ident));
}

void CScriptLiteralNullId::Evaluate(CScriptExecContext* context)
{
    SetWord(context, CMwId_Unassigned);
}

void CScriptLiteralNull::Compile(const ScriptSyntaxNode*, CScriptCompiler* compiler)
{
    // The static type is a class with id 0; that the value is null shows only in the payload
    // written by Evaluate.
    SetType(compiler, ClassKind(0));
}

void CScriptLiteralNull::Evaluate(CScriptExecContext* context)
{
    SetObject(context, true);
}

// The class is fixed at compile time from the compiler's parameters. The run-time value carries
// just a cleared null flag, not a pointer to the object.
void CScriptLiteralThis::Compile(const ScriptSyntaxNode*, CScriptCompiler* compiler)
{
    SetType(compiler, ClassKind(compiler->GetParams().ContextClassId));
}

void CScriptLiteralThis::Evaluate(CScriptExecContext* context)
{
    SetObject(context, false);
}

// Resolves the value to its index at compile time. When the lookup fails, an error is reported and
// no type is set.
void CScriptLiteralEnum::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const SMwClassEnum* record = nullptr;
    ValueIndex = compiler->FindEnumValue(node, &record);
    if (ValueIndex >= 0 && record)
    {
        CScriptType type = Kind(ScriptType_Enum);
        // The label list goes along with the type, since the run-time value is a bare index that
        // says nothing of which enum it belongs to.
        type.Descriptor = record->Labels;
        SetType(compiler, type);
        return;
    }
    const char* className = "";
    // The rest only builds the error text. A class name is given just when the node refers to a
    // resolved class, and the catalog's script name is preferred to the class's own name.
    if (node && node->Word[0] == 1 && node->Child[0] && node->Child[0]->Class)
    {
        className = node->Child[0]->Class->Name;
        const CScriptClassCatalog* catalog = compiler->GetParams().ClassCatalog;
        if (const char* scriptName = catalog ? catalog->GetScriptName(className) : nullptr)
            className = scriptName;
    }
    const CFastStringView enumName = compiler->GetIdent(node ? node->Child[1] : nullptr);
    const CFastStringView valueName = compiler->GetIdent(node ? node->Child[2] : nullptr);
    // The names are printed by length, and the precision argument of %.*s has to be an int, hence
    // the casts.
    ReportFormatted(compiler, node, "Unknown enum %s::%.*s::%.*s", className, int(enumName.Length), enumName.Text,
                    int(valueName.Length), valueName.Text);
}

void CScriptLiteralEnum::Evaluate(CScriptExecContext* context)
{
    SetWord(context, u32(ValueIndex));
}

// Builds the components and derives the vector type from their kinds. Reals give Vec2 or Vec3,
// Integers give Int2 or Int3.
void CScriptLiteralVector::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (!node)
        return;
    bool allReal = true;
    bool allInteger = true;
    // The loop goes on after a mismatch, so every component is built and can report its own
    // errors. A component that could not be built counts as Unset, which clears both flags.
    for (u32 i = 0; i < Count; i++)
    {
        Components[i] = ScriptNode_BuildExpression(node->Child[i], node, compiler);
        const u32 kind = Components[i] ? Components[i]->GetKind() : ScriptType_Unset;
        allReal &= kind == ScriptType_Real;
        allInteger &= kind == ScriptType_Integer;
    }
    const u32 realKind = Count == 2 ? ScriptType_Vec2 : ScriptType_Vec3;
    const u32 integerKind = Count == 2 ? ScriptType_Int2 : ScriptType_Int3;
    if (allReal)
    {
        Form = ScriptVector_Real;
        SetType(compiler, Kind(realKind));
        return;
    }
    Form = allInteger ? ScriptVector_Integer : ScriptVector_Error;
    // A mix such as Real, Integer ends here with Form set to Error, yet still gets the type Int2,
    // so the expression is not left without a type after the error.
    SetType(compiler, Kind(integerKind));
    if (!allInteger)
        compiler->ReportError("Incorrect vector component types. Must be Real or Integer.",
                              node->Child[0] ? node->Child[0] : node);
}

void CScriptLiteralVector::DeleteTree()
{
    // Runs over all three places, so the third one of a two-component vector is passed as null.
    for (CScriptExpression* component : Components)
        ScriptNode_DeleteTree(component);
    delete this;
}

void CScriptLiteralVector::Evaluate(CScriptExecContext* context)
{
    // Taken before the components are evaluated, because each of them puts its own result on top
    // of this slot.
    const u32 result = TopIndex(context);
    u32 words[3] = {};
    for (u32 i = 0; i < Count; i++)
    {
        if (!context->Evaluate(Components[i]))
            return;
        const CScriptValue* value = context->TopValue();
        // Real and Integer components both keep their value in the first payload word, so the raw
        // word is moved without looking at Form. A missing value counts as 0.
        words[i] = value ? value->Payload[0] : 0;
        context->PopValue();
    }
    CScriptValue** slot = ResultSlot(context, result);
    // With two components the third word is still the 0 it was initialised with.
    context->Pool.SetWords3(slot, words[0], words[1], words[2]);
}

// The first element decides whether the array is keyed and which key and value types hold; the
// later ones are compared with it. For Integer, Integer, Real the third element is refused, and
// the return leaves the array without a type.
void CScriptLiteralArray::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const ScriptSyntaxNode* first = node ? node->Child[0] : nullptr;
    if (!first || !first->Child[1])
    {
        compiler->ReportError("An array must contain a least one element", node);
        return;
    }
    Keyed = first->Child[1]->Kind == ScriptSyntax_KeyValue ? 1u : 0u;
    // An array without keys has the key type Void, which its elements yield as well, so the key
    // comparison below passes for them.
    CScriptType keyType = Kind(ScriptType_Void);
    CScriptType valueType;
    bool typed = false;
    // The elements are chained like a parameter list: Child[0] is the next link, Child[1] the
    // element.
    for (const ScriptSyntaxNode* link = first; link; link = link->Child[0])
    {
        const ScriptSyntaxNode* element = link->Child[1];
        if (!element)
            continue;
        const bool pair = element->Kind == ScriptSyntax_KeyValue;
        CScriptExpression* key = Keyed && pair ? ScriptNode_BuildExpression(element->Child[0], element, compiler)
                                               : nullptr;
        CScriptExpression* value =
            ScriptNode_BuildExpression(pair ? element->Child[1] : element, element, compiler);
        if (Keyed && !key && !pair)
            compiler->ReportError("Every key of an array has to be of same type", node);
        const CScriptType& thisKey = key ? key->GetType() : Kind(ScriptType_Void);
        const CScriptType& thisValue = value ? value->GetType() : ScriptType_GetUnset();
        if (!typed)
        {
            keyType = thisKey;
            valueType = thisValue;
            typed = true;
        }
        else if (!valueType.Equals(thisValue))
        {
            // These two are not in Keys or Elements yet, so nobody else would delete them. What
            // was added earlier stays owned by the buffers until DeleteTree.
            ScriptNode_DeleteTree(key);
            ScriptNode_DeleteTree(value);
            compiler->ReportError("Every value of an array has to be of same type", node);
            return;
        }
        else if (!keyType.Equals(thisKey))
        {
            ScriptNode_DeleteTree(key);
            ScriptNode_DeleteTree(value);
            compiler->ReportError("Every key of an array has to be of same type", node);
            return;
        }
        // Keys grows only for a keyed array and then in step with Elements, since Evaluate uses
        // one index for both.
        if (Keyed)
            Keys.Add(key);
        Elements.Add(value);
    }
    CScriptType type = Kind(ScriptType_Array);
    *type.GetElementType() = valueType;
    *type.GetKeyType() = keyType;
    SetType(compiler, type);
}

void CScriptLiteralArray::DeleteTree()
{
    // Testing before decrementing lets the unsigned counter stop at zero, and an empty buffer is
    // skipped altogether.
    for (u32 i = Elements.Count; i-- > 0;)
        ScriptNode_DeleteTree(Elements.Items[i]);
    for (u32 i = Keys.Count; i-- > 0;)
        ScriptNode_DeleteTree(Keys.Items[i]);
    Elements.Free();
    Keys.Free();
    delete this;
}

void CScriptLiteralArray::Evaluate(CScriptExecContext* context)
{
    const u32 result = TopIndex(context);
    // Last element first, so that the first lies on top: side effects happen
    // in reverse source order, the pairs are appended in source order.
    for (u32 i = Elements.Count; i-- > 0;)
    {
        if (!context->Evaluate(Elements.Items[i]))
            return;
        // The key is evaluated after its value and so lies above it. For two pairs the stack grows
        // as value 2, key 2, value 1, key 1, and the loop below pops key 1 first.
        if (Keyed && !context->Evaluate(Keys.Items[i]))
            return;
    }
    // The slot becomes an empty array only now, when no evaluation is left that could fail.
    context->Pool.ArrayClear(ResultSlot(context, result));
    for (u32 i = 0; i < Elements.Count; i++)
    {
        // Stays null when the array has no keys, and the append is then given a null key.
        CScriptValue* key = nullptr;
        if (Keyed)
        {
            // The local takes hold of the value before the pop removes it from the stack; the
            // release after the append ends that hold.
            context->Pool.Assign(&key, context->TopValue());
            context->PopValue();
        }
        CScriptValue* value = nullptr;
        context->Pool.Assign(&value, context->TopValue());
        context->PopValue();
        context->Pool.ArrayAppendKeyed(ResultSlot(context, result), key, value);
        context->Pool.Release(&key);
        context->Pool.Release(&value);
    }
}

// Looks up the namespace in the current unit, then the constant in the unit behind it. If either
// is not found, an error is reported and no type is set.
void CScriptNamespaceConstant::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (!node)
        return;
    const CFastStringView space = compiler->GetIdent(node->Child[0]);
    const CFastStringView name = compiler->GetIdent(node->Child[1]);
    const s32 spaceId = node->Child[0] ? s32(node->Child[0]->Word[0]) : -1;
    const ScriptNamespace* found = compiler->CurrentUnit()->FindNamespace(spaceId);
    if (!found || !found->Unit)
    {
        ReportFormatted(compiler, node, "Namespace %.*s was not found ", int(space.Length), space.Text);
        return;
    }
    // Searched by text and not by id: identifier ids belong to the string table of one unit, so
    // this unit's id need not mean the same name in the other.
    Constant = found->Unit->FindConstantByName(name.Text, name.Length);
    if (!Constant)
    {
        ReportFormatted(compiler, node, "Namespace %.*s has no %.*s constant", int(space.Length), space.Text,
                        int(name.Length), name.Text);
        return;
    }
    SetType(compiler, Constant->Value.Type);
}

void CScriptNamespaceConstant::Evaluate(CScriptExecContext* context)
{
    CScriptValue** slot = ResultSlot(context, TopIndex(context));
    if (Constant)
        CScriptValue_FromStored(Constant->Value, &context->Pool, slot);
    // Covers both an unresolved constant and a stored value that gave nothing, so the slot does
    // not stay null.
    if (!*slot)
        context->Pool.SetDefault(slot, GetKind());
}

// The written type becomes the static type of the expression. Void and Enum are refused, and then,
// as when the syntax yields no type, none is set.
void CScriptTypeExpression::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    CScriptType type;
    if (!compiler->TypeFromSyntax(node, &type))
        return;
    if (type.Kind == ScriptType_Void)
    {
        compiler->ReportError("Void is not a valid variable type.", node);
        return;
    }
    if (type.Kind == ScriptType_Enum)
    {
        compiler->ReportError("You can not create an Enum from a type.", node);
        return;
    }
    SetType(compiler, type);
}

void CScriptTypeExpression::Evaluate(CScriptExecContext* context)
{
    // Only the kind is passed on; details such as a class id remain in the static type.
    context->Pool.SetDefault(ResultSlot(context, TopIndex(context)), GetKind());
}
