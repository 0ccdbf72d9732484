/*
 * Compiles and runs the operator expressions of the script language: arithmetic, comparison,
 * boolean logic, class cast and class test, text concatenation and dump. Compile builds the
 * operand expressions from the syntax node, checks their kinds and records the result type;
 * Evaluate relies on what Compile stored and repeats no type check. Evaluate first takes the index
 * of its result slot, then lets the context push the operand values above that slot, writes the
 * result into it and pops the operands. When an operand does not finish, Evaluate returns with the
 * values pushed so far still on the stack. DeleteTree releases the operands before the node
 * itself.
 */
#include "ScriptOperator.h"

#include "MwClassInfo.h"
#include "MwNod.h"
#include "ScriptNodeHelpers.h"
#include "ScriptSyntaxNode.h"

#include <cmath>

namespace {

// Short aliases that keep the rows of the table below readable. The enum is unscoped with a u32
// base, so its values go straight into the u32 fields of SOperation.
enum EOperand : u32
{
    R = ScriptType_Real,
    I = ScriptType_Integer,
    V2 = ScriptType_Vec2,
    V3 = ScriptType_Vec3,
    I3 = ScriptType_Int3,
    T = ScriptType_Text,
};

// One legal combination of operator and operand kinds, with the kind it yields and the code that
// Evaluate switches on.
struct SOperation
{
    u32 Syntax;
    u32 Left;
    u32 Right; // ScriptType_Void for unary minus
    u32 Result;
    // Stored as Operation by Compile. Evaluate also tests code ranges and single codes outside its
    // switch, so renumbering a row means updating those tests too.
    u32 Code;
};

// Stands for the absent right operand, both in the table rows and in the lookup, so unary minus
// needs no separate search.
constexpr u32 None = ScriptType_Void;

// A combination that has no row is a compile error: a vector may be multiplied by a scalar but not
// divided by one, and a scalar cannot be added to a vector. A new row needs a matching case in
// Evaluate, because a code without one runs as scalar times vector.
const SOperation Arithmetic[] = {
    {ScriptSyntax_Add, R, R, R, 0}, {ScriptSyntax_Add, R, I, R, 1}, {ScriptSyntax_Add, I, R, R, 2},
    {ScriptSyntax_Add, I, I, I, 3}, {ScriptSyntax_Add, V2, V2, V2, 19}, {ScriptSyntax_Add, V3, V3, V3, 20},
    {ScriptSyntax_Add, I3, I3, I3, 21}, {ScriptSyntax_Sub, R, R, R, 4}, {ScriptSyntax_Sub, R, I, R, 5},
    {ScriptSyntax_Sub, I, R, R, 6}, {ScriptSyntax_Sub, I, I, I, 7}, {ScriptSyntax_Sub, V2, V2, V2, 22},
    {ScriptSyntax_Sub, V3, V3, V3, 23}, {ScriptSyntax_Sub, I3, I3, I3, 24}, {ScriptSyntax_Mul, R, R, R, 8},
    {ScriptSyntax_Mul, R, I, R, 9}, {ScriptSyntax_Mul, I, R, R, 10}, {ScriptSyntax_Mul, I, I, I, 11},
    {ScriptSyntax_Mul, R, V2, V2, 25}, {ScriptSyntax_Mul, V2, R, V2, 26}, {ScriptSyntax_Mul, I, V2, V2, 27},
    {ScriptSyntax_Mul, V2, I, V2, 28}, {ScriptSyntax_Mul, R, V3, V3, 29}, {ScriptSyntax_Mul, V3, R, V3, 30},
    {ScriptSyntax_Mul, I, V3, V3, 31}, {ScriptSyntax_Mul, V3, I, V3, 32}, {ScriptSyntax_Mul, R, I3, V3, 33},
    {ScriptSyntax_Mul, I3, R, V3, 34}, {ScriptSyntax_Mul, I, I3, I3, 35}, {ScriptSyntax_Mul, I3, I, I3, 36},
    {ScriptSyntax_Div, R, R, R, 12}, {ScriptSyntax_Div, R, I, R, 13}, {ScriptSyntax_Div, I, R, R, 14},
    {ScriptSyntax_Div, I, I, I, 15}, {ScriptSyntax_Mod, I, I, I, 16}, {ScriptSyntax_Negate, R, None, R, 17},
    {ScriptSyntax_Negate, I, None, I, 18}, {ScriptSyntax_Negate, V2, None, V2, 37},
    {ScriptSyntax_Negate, V3, None, V3, 38},
};

// Word selects the component, 0 for a scalar and 0 to 2 for a vector.
f32 Real(const CScriptValue* value, u32 word = 0)
{
    f32 real;
    // Copying the bytes avoids reading integer storage through a float pointer, which the C++
    // aliasing rules forbid.
    std::memcpy(&real, &value->Payload[word], sizeof(real));
    return real;
}

// Inverse of Real: the bit pattern is kept, not the numeric value, so 1.0f becomes 0x3F800000 and
// not 1.
u32 Bits(f32 real)
{
    u32 word;
    std::memcpy(&word, &real, sizeof(word));
    return word;
}

// Integer arithmetic wraps in 32 bits, computed unsigned so that no signed
// overflow happens in C++.
u32 Wrap(s64 value)
{
    // Conversion to unsigned is modulo 2^32, so 2147483648, the negated INT_MIN, comes out as
    // 0x80000000, which is INT_MIN again.
    return u32(u64(value));
}

// The operand of an arithmetic that takes part as a float.
f32 AsReal(const CScriptValue* value, u32 kind, u32 word = 0)
{
    // Integer kinds are converted by value and the rest are read as float bits. A float holds 24
    // significant bits, so larger integers are rounded: 16777217 becomes 16777216.
    return kind == ScriptType_Integer || kind == ScriptType_Int3 ? f32(s32(value->Payload[word])) : Real(value, word);
}

} // namespace

void CScriptOpArithmetic::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    // Child[1] is read only for binary operators. If an operand could not be built, the method
    // ends without setting a type or reporting an error of its own.
    Left = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    if (node->Kind != ScriptSyntax_Negate)
        Right = ScriptNode_BuildExpression(node->Child[1], node, compiler);
    if (!Left || (node->Kind != ScriptSyntax_Negate && !Right))
        return;
    const u32 left = Left->GetKind();
    const u32 right = Right ? Right->GetKind() : u32(None);
    // Kinds must match exactly, since there is no implicit conversion step: Integer plus Real
    // works because it has its own row, which yields Real with code 2.
    for (const SOperation& operation : Arithmetic)
        if (operation.Syntax == node->Kind && operation.Left == left && operation.Right == right)
        {
            Operation = operation.Code;
            SetType(compiler, ScriptNode_Kind(operation.Result));
            return;
        }
    // Reached only when no row matched, so no result type has been set. Modulo and negation attach
    // the error to the operand's node where there is one, the other operators to the operator
    // itself.
    switch (node->Kind)
    {
        case ScriptSyntax_Add: return compiler->ReportError("Addition of incompatible types", node);
        case ScriptSyntax_Sub: return compiler->ReportError("Substraction of incompatible types", node);
        case ScriptSyntax_Mul: return compiler->ReportError("Multiplication of incompatible types", node);
        case ScriptSyntax_Div: return compiler->ReportError("Division of incompatible types", node);
        case ScriptSyntax_Mod:
            return compiler->ReportError("Types are not compatible with modulo",
                                         node->Child[0] ? node->Child[0] : node);
        default:
            return compiler->ReportError("Type is not compatible with negation (unary minus)",
                                         node->Child[0] ? node->Child[0] : node);
    }
}

// The node deletes itself last, so it must have been created with new and must not be touched
// after this call.
void CScriptOpArithmetic::DeleteTree()
{
    ScriptNode_DeleteTree(Left);
    ScriptNode_DeleteTree(Right);
    delete this;
}

void CScriptOpArithmetic::Evaluate(CScriptExecContext* context)
{
    // The result is remembered as an index, and the slot is looked up again once the operands have
    // run.
    const u32 result = ScriptNode_ResultIndex(context);
    // The left value is pushed first, so with two operands it lies one below the top and the right
    // one is on top. A unary minus has its single operand on top.
    if (!context->Evaluate(Left) || (Right && !context->Evaluate(Right)))
        return;
    const CScriptValue* a = Right ? ScriptNode_ValueBelowTop(context, 1) : context->TopValue();
    const CScriptValue* b = Right ? context->TopValue() : nullptr;
    if (!a || (Right && !b))
        return ScriptNode_Error(context, "Invalid expression");
    const u32 leftKind = Left->GetKind();
    const u32 rightKind = Right ? Right->GetKind() : u32(None);
    // The result is built in locals, so the operands stay readable until it is complete. The zeros
    // matter because all three words are copied into the slot, even for a scalar.
    u32 words[3] = {0, 0, 0};
    // For a Real operand these are raw float bits without integer meaning. They are used only
    // under codes whose operand on that side is an Integer.
    const s32 x = s32(a->Payload[0]);
    const s32 y = b ? s32(b->Payload[0]) : 0;
    // The divisor is Real for codes 12 and 14 and Integer for 13, 15 and 16, so each group needs
    // its own zero test. Negative zero compares equal to 0.0f and is caught as well.
    const bool realZero = b && (Operation == 12 || Operation == 14) && Real(b) == 0.0f;
    const bool integerZero = b && (Operation == 13 || Operation == 15 || Operation == 16) && y == 0;
    // This must come before the switch, because integer division or remainder by zero is undefined
    // in C++. Both operands are popped and the result slot is left unwritten.
    if (realZero || integerZero)
    {
        ScriptNode_Error(context, "Division by zero");
        context->PopValue();
        context->PopValue();
        return;
    }
    switch (Operation)
    {
        // One formula serves Real with Real, Real with Integer and Integer with Real, since AsReal
        // converts each side by its own kind.
        case 0: case 1: case 2: words[0] = Bits(AsReal(a, leftKind) + AsReal(b, rightKind)); break;
        case 4: case 5: case 6: words[0] = Bits(AsReal(a, leftKind) - AsReal(b, rightKind)); break;
        case 8: case 9: case 10: words[0] = Bits(AsReal(a, leftKind) * AsReal(b, rightKind)); break;
        case 12: case 13: case 14: words[0] = Bits(AsReal(a, leftKind) / AsReal(b, rightKind)); break;
        // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647 + 1 gives
        // -2147483648.
        case 3: words[0] = u32(x) + u32(y); break;
        case 7: words[0] = u32(x) - u32(y); break;
        case 11: words[0] = u32(x) * u32(y); break;
        // INT_MIN / -1 overflows in C++: its wrapped result is INT_MIN, the
        // remainder 0.
        case 15: words[0] = y == -1 ? Wrap(-s64(x)) : u32(x / y); break;
        // C++ division truncates towards zero and the remainder takes the sign of the left side:
        // -7 / 2 is -3 and -7 % 2 is -1.
        case 16: words[0] = y == -1 ? 0u : u32(x % y); break;
        // Flipping the sign bit negates any float, and unlike 0 - x it turns 0.0 into -0.0.
        case 17: words[0] = a->Payload[0] ^ 0x80000000u; break;
        // Negating INT_MIN wraps back to INT_MIN.
        case 18: words[0] = 0u - u32(x); break;
        case 37: case 38:
            // A Vec2 flips two sign bits and a Vec3 three; for a Vec2 the third word passes
            // through unchanged.
            for (u32 i = 0; i < 3; i++)
                words[i] = a->Payload[i] ^ (i < (Operation == 37 ? 2u : 3u) ? 0x80000000u : 0u);
            break;
        case 19: case 20: case 22: case 23:
            // Within this group, codes 19 and 20 add while 22 and 23 subtract.
            for (u32 i = 0; i < 3; i++)
                words[i] = Bits(Operation <= 20 ? Real(a, i) + Real(b, i) : Real(a, i) - Real(b, i));
            // The loop covers three words for both vector sizes. A Vec2 has no third component, so
            // whatever was computed there is cleared.
            if (Operation == 19 || Operation == 22)
                words[2] = 0;
            break;
        case 21: case 24:
            // Int3 components are added as unsigned words and wrap one by one, without carrying
            // into each other.
            for (u32 i = 0; i < 3; i++)
                words[i] = Operation == 21 ? a->Payload[i] + b->Payload[i] : a->Payload[i] - b->Payload[i];
            break;
        case 35: case 36:
        {
            // Code 35 has the scalar on the left, 36 on the right. The product stays an Int3 and
            // wraps per component.
            const CScriptValue* scalar = Operation == 35 ? a : b;
            const CScriptValue* vector = Operation == 35 ? b : a;
            for (u32 i = 0; i < 3; i++)
                words[i] = scalar->Payload[0] * vector->Payload[i];
            break;
        }
        default:
        {
            // Scalar times vector, either side; Real*Int3 gives a Vec3.
            const bool scalarLeft = leftKind == ScriptType_Real || leftKind == ScriptType_Integer;
            const CScriptValue* scalar = scalarLeft ? a : b;
            const CScriptValue* vector = scalarLeft ? b : a;
            const u32 scalarKind = scalarLeft ? leftKind : rightKind;
            const u32 vectorKind = scalarLeft ? rightKind : leftKind;
            // With a Vec2 the third word keeps its initial zero. Example: 0.5 times Int3 (1, 2, 3)
            // runs three rounds and gives the Vec3 (0.5, 1.0, 1.5).
            const u32 count = vectorKind == ScriptType_Vec2 ? 2 : 3;
            for (u32 i = 0; i < count; i++)
                words[i] = Bits(AsReal(scalar, scalarKind) * AsReal(vector, vectorKind, i));
            break;
        }
    }
    CScriptValue** slot = ScriptNode_Slot(context, result);
    // The slot receives a value of the result kind before the payload is filled in.
    context->Pool.SetDefault(slot, GetKind());
    std::memcpy((*slot)->Payload, words, sizeof(words));
    // One pop for each operand pushed: two for a binary operator, one for unary minus.
    if (Right)
        context->PopValue();
    context->PopValue();
}

// Comparisons

namespace {

// Expects one of the six comparison kinds; whatever is not listed gets the '!=' text.
const char* ComparisonMessage(u32 syntax)
{
    switch (syntax)
    {
        case ScriptSyntax_Lower: return "Comparison '<' of incompatible types";
        case ScriptSyntax_LowerEqual: return "Comparison '<=' of incompatible types";
        case ScriptSyntax_Greater: return "Comparison '>' of incompatible types";
        case ScriptSyntax_GreaterEqual: return "Comparison '>=' of incompatible types";
        case ScriptSyntax_Equal: return "Comparison '==' of incompatible types";
        default: return "Comparison '!=' of incompatible types";
    }
}

bool IsNumber(u32 kind)
{
    return kind == ScriptType_Real || kind == ScriptType_Integer;
}

bool IsEquality(u32 syntax)
{
    return syntax == ScriptSyntax_Equal || syntax == ScriptSyntax_NotEqual;
}

// Real and Integer mix freely; otherwise both kinds must be the same. Text can be ordered, while
// the kinds listed in the switch accept only == and !=. Only kinds are compared, so two operands
// of different classes pass.
bool Comparable(u32 syntax, const CScriptType& left, const CScriptType& right)
{
    if (IsNumber(left.Kind) && IsNumber(right.Kind))
        return true;
    if (left.Kind != right.Kind)
        return false;
    if (left.Kind == ScriptType_Text)
        return true;
    if (!IsEquality(syntax))
        return false;
    switch (left.Kind)
    {
        case ScriptType_Vec2:
        case ScriptType_Vec3:
        case ScriptType_Int3:
        case ScriptType_Class:
        case ScriptType_Enum:
        case ScriptType_Boolean:
        case ScriptType_Ident: return true;
        default: return false;
    }
}

// -1, 0 or 1 for ordered kinds.
s32 Order(f32 a, f32 b)
{
    // A NaN makes both tests false and gives 0, the same as equality, so callers must check for
    // NaN themselves.
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

void CScriptOpComparison::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Operation = node->Kind;
    // The type is set before the operands are built, so the expression counts as Boolean even when
    // they turn out to be incompatible.
    SetType(compiler, ScriptNode_Kind(ScriptType_Boolean));
    Left = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    Right = ScriptNode_BuildExpression(node->Child[1], node, compiler);
    if (!Left || !Right)
        return;
    if (!Comparable(node->Kind, Left->GetType(), Right->GetType()))
        compiler->ReportError(ComparisonMessage(node->Kind), node);
}

void CScriptOpComparison::DeleteTree()
{
    ScriptNode_DeleteTree(Left);
    ScriptNode_DeleteTree(Right);
    delete this;
}

void CScriptOpComparison::Evaluate(CScriptExecContext* context)
{
    const u32 result = ScriptNode_ResultIndex(context);
    if (!context->Evaluate(Left) || !context->Evaluate(Right))
        return;
    const CScriptValue* a = ScriptNode_ValueBelowTop(context, 1);
    const CScriptValue* b = context->TopValue();
    if (!a || !b)
        return ScriptNode_Error(context, "Invalid expression");
    const u32 leftKind = Left->GetKind();
    const u32 rightKind = Right->GetKind();
    bool truth = false;
    if (IsNumber(leftKind) && IsNumber(rightKind))
    {
        // Two Integers are compared as integers, because as floats 16777217 and 16777216 would
        // come out equal. A mixed pair is compared as floats.
        s32 order;
        if (leftKind == ScriptType_Integer && rightKind == ScriptType_Integer)
            order = a->GetInteger() < b->GetInteger() ? -1 : a->GetInteger() > b->GetInteger() ? 1 : 0;
        else
            order = Order(AsReal(a, leftKind), AsReal(b, rightKind));
        const f32 x = AsReal(a, leftKind);
        const f32 y = AsReal(b, rightKind);
        // NaN is the only value that differs from itself. Without this flag its order of 0 would
        // make ==, <= and >= true; with it they are false and != is true.
        const bool unordered = !(x == x) || !(y == y);
        switch (Operation)
        {
            case ScriptSyntax_Lower: truth = !unordered && order < 0; break;
            case ScriptSyntax_LowerEqual: truth = !unordered && order <= 0; break;
            case ScriptSyntax_Greater: truth = !unordered && order > 0; break;
            case ScriptSyntax_GreaterEqual: truth = !unordered && order >= 0; break;
            case ScriptSyntax_Equal: truth = !unordered && order == 0; break;
            default: truth = unordered || order != 0; break;
        }
    }
    else if (leftKind == ScriptType_Text && !IsEquality(Operation))
    {
        // A value without a text object is ordered like an empty text.
        static const CFastStringInt empty;
        const CFastStringInt& x = a->Text ? *a->Text : empty;
        const CFastStringInt& y = b->Text ? *b->Text : empty;
        // Characters are compared by numeric code up to the shorter length, so "Z" sorts before
        // "a". If that part is equal the shorter text comes first: "ab" is lower than "abc".
        const u32 common = x.GetLength() < y.GetLength() ? x.GetLength() : y.GetLength();
        s32 order = 0;
        for (u32 i = 0; i < common && order == 0; i++)
            order = x.GetText()[i] < y.GetText()[i] ? -1 : x.GetText()[i] > y.GetText()[i] ? 1 : 0;
        if (order == 0)
            order = x.GetLength() < y.GetLength() ? -1 : x.GetLength() > y.GetLength() ? 1 : 0;
        truth = Operation == ScriptSyntax_Lower ? order < 0
                : Operation == ScriptSyntax_LowerEqual ? order <= 0
                : Operation == ScriptSyntax_Greater ? order > 0
                                                  : order >= 0;
    }
    else
    {
        // Objects are equal when both values resolve to the same pointer. Booleans are compared as
        // zero or non-zero, so payloads 1 and 2 count as equal. Text and vectors go through the
        // context's own comparison.
        bool equal;
        if (leftKind == ScriptType_Class)
            equal = context->GetObject(a) == context->GetObject(b);
        else if (leftKind == ScriptType_Boolean)
            equal = (a->Payload[0] != 0) == (b->Payload[0] != 0);
        else if (leftKind == ScriptType_Enum || leftKind == ScriptType_Ident)
            equal = a->Payload[0] == b->Payload[0];
        else
            equal = context->ValuesEqual(a, b, Left->GetType());
        // Resolving or comparing values can stop the script; the outcome is then dropped and no
        // result is written.
        if (context->State == ScriptRun_Stopped)
            return;
        truth = Operation == ScriptSyntax_Equal ? equal : !equal;
    }
    CScriptValue** slot = ScriptNode_Slot(context, result);
    context->Pool.SetDefault(slot, ScriptType_Boolean);
    (*slot)->Payload[0] = truth ? 1u : 0u;
    context->PopValue();
    context->PopValue();
}

// Boolean operators

void CScriptOpBoolean::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    // 0 is and, 1 is or, and any other node kind is treated as not, which has a single operand.
    Operation = node->Kind == ScriptSyntax_And ? 0 : node->Kind == ScriptSyntax_Or ? 1 : 2;
    SetType(compiler, ScriptNode_Kind(ScriptType_Boolean));
    Left = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    // A wrong kind is reported but the operand is kept, so the right side is still built and
    // checked in the same pass.
    if (Left && Left->GetKind() != ScriptType_Boolean)
        compiler->ReportError("Boolean operation requires a boolean.", node->Child[0] ? node->Child[0] : node);
    if (Operation == 2)
        return;
    Right = ScriptNode_BuildExpression(node->Child[1], node, compiler);
    if (Right && Right->GetKind() != ScriptType_Boolean)
        compiler->ReportError("Boolean operation requires a boolean.", node->Child[1] ? node->Child[1] : node);
}

void CScriptOpBoolean::DeleteTree()
{
    ScriptNode_DeleteTree(Left);
    ScriptNode_DeleteTree(Right);
    delete this;
}

void CScriptOpBoolean::Evaluate(CScriptExecContext* context)
{
    const u32 result = ScriptNode_ResultIndex(context);
    if (!context->Evaluate(Left))
        return;
    // A missing value counts as false.
    bool truth = context->TopValue() && context->TopValue()->Payload[0] != 0;
    // The right side is needed when the left is true for and, or false for or. With a false left
    // side of an and, truth is false while Operation == 0 is true, so the branch is skipped and
    // false stands.
    if (Operation == 2)
        truth = !truth;
    else if (truth == (Operation == 0))
    {
        // The right side runs only when the left one does not decide; the
        // left slot stays below it, so that a resumed run does not evaluate
        // the left side again.
        if (!context->Evaluate(Right))
            return;
        truth = context->TopValue() && context->TopValue()->Payload[0] != 0;
        // Removes the right value; the pop that follows removes the left one, which is there in
        // either case.
        context->PopValue();
    }
    context->PopValue();
    CScriptValue** slot = ScriptNode_Slot(context, result);
    context->Pool.SetDefault(slot, ScriptType_Boolean);
    (*slot)->Payload[0] = truth ? 1u : 0u;
}

// cast and is

void CScriptOpCast::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const ScriptSyntaxNode* classNode = node->Child[0];
    const CMwClassInfo* info = classNode ? classNode->Class : nullptr;
    // A class part that names no known class casts to any class.
    SetType(compiler, ScriptNode_ClassType(info ? info->ClassId : 0));
    Operand = ScriptNode_BuildExpression(node->Child[1], node, compiler);
    if (!Operand)
        return;
    if (Operand->GetKind() != ScriptType_Class)
        return compiler->ReportError("Cannot convert something that's not a class",
                                     node->Child[1] ? node->Child[1] : node);
    // A class id of 0 means the operand's class is not known at compile time. Without both classes
    // there is nothing to compare, so the cast is accepted.
    const u32 source = Operand->GetType().Operand1;
    if (!source || !info)
        return;
    // A cast to the same class only earns a warning and still runs.
    if (source == info->ClassId)
        return compiler->ReportWarning("Useless conversion (source & destination types are the same)", node);
    // The destination has to count as a kind of the source class, which allows narrowing towards a
    // more specific class and refuses unrelated ones.
    if (!CMwClassId_IsA(info->ClassId, source))
        compiler->ReportError("Unable to convert (the 2 classes are too different)", node);
}

void CScriptOpCast::DeleteTree()
{
    ScriptNode_DeleteTree(Operand);
    delete this;
}

void CScriptOpCast::Evaluate(CScriptExecContext* context)
{
    const u32 result = ScriptNode_ResultIndex(context);
    if (!context->Evaluate(Operand))
        return;
    // At run time the cast only hands the operand's value on; the classes are compared in Compile
    // alone. The copy must come before the pop, since its source is the value on top.
    context->Pool.Assign(ScriptNode_Slot(context, result), context->TopValue());
    context->PopValue();
}

void CScriptOpIs::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    Operand = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    // An operand that could not be built does not end the method, so a bad class name is still
    // reported.
    if (Operand && Operand->GetKind() != ScriptType_Class)
        return compiler->ReportError("The 'is' operator only applies to classes",
                                     node->Child[0] ? node->Child[0] : node);
    TestedClass = node->Child[1] ? node->Child[1]->Class : nullptr;
    if (!TestedClass)
        return compiler->ReportError("Unable to check this type of class", node->Child[1] ? node->Child[1] : node);
    // The Boolean type is set only when both the operand and the class are usable.
    if (Operand)
        SetType(compiler, ScriptNode_Kind(ScriptType_Boolean));
}

void CScriptOpIs::DeleteTree()
{
    ScriptNode_DeleteTree(Operand);
    delete this;
}

void CScriptOpIs::Evaluate(CScriptExecContext* context)
{
    const u32 result = ScriptNode_ResultIndex(context);
    if (!context->Evaluate(Operand))
        return;
    // Looking up the object can itself stop the script, so the state is checked before the pointer
    // is used.
    CMwNod* object = context->GetObject(context->TopValue());
    if (context->State == ScriptRun_Stopped)
        return;
    // An operand that resolves to no object gives true whatever the tested class is, and the short
    // circuit keeps IsA from being called on null.
    const bool truth = !object || (TestedClass && object->IsA(TestedClass->ClassId));
    CScriptValue** slot = ScriptNode_Slot(context, result);
    context->Pool.SetDefault(slot, ScriptType_Boolean);
    (*slot)->Payload[0] = truth ? 1u : 0u;
    context->PopValue();
}

// Concatenation and dump

void CScriptOpConcat::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    SetType(compiler, ScriptNode_Kind(ScriptType_Text));
    // Flattened left to right without recursion: nested chains can be long.
    CFastBuffer<const ScriptSyntaxNode*> pending;
    // Pending works as a stack of nodes still to visit, starting with the whole chain.
    pending.Add(node);
    while (pending.Count)
    {
        const ScriptSyntaxNode* current = pending.Items[--pending.Count];
        if (current && current->Kind == ScriptSyntax_Concat)
        {
            // The right child goes in first so that the left one comes out first. For
            // Concat(Concat(a, b), c) the inner node is taken before c, and the operands end up as
            // a, b, c.
            pending.Add(current->Child[1]);
            pending.Add(current->Child[0]);
            continue;
        }
        // A part that cannot be built is left out, so Operands holds no null pointers and its
        // count matches the values Evaluate pushes.
        if (CScriptExpression* operand = ScriptNode_BuildExpression(current, node, compiler))
            Operands.Add(operand);
    }
}

void CScriptOpConcat::DeleteTree()
{
    for (CScriptExpression* operand : Operands)
        ScriptNode_DeleteTree(operand);
    // Frees the pointer array only; the expressions were deleted in the loop above.
    Operands.Free();
    delete this;
}

void CScriptOpConcat::Evaluate(CScriptExecContext* context)
{
    const u32 result = ScriptNode_ResultIndex(context);
    // All operand values stay on the stack together, operand i at slot result + 1 + i, which is
    // how the loops below find them.
    for (CScriptExpression* operand : Operands)
        if (!context->Evaluate(operand))
            return;
    CFastStringInt text;
    u64 length = 0;
    for (u32 i = 0; i < Operands.Count; i++)
    {
        const CScriptValue* value = context->GetSlot(result + 1 + i).Value;
        // Text counts its real length and anything else a flat 13, so a three-character text and
        // an Integer give 16. The sum is 64 bits wide so that many long texts cannot wrap it past
        // the limit check.
        length += Operands.Items[i]->GetKind() == ScriptType_Text && value && value->Text ? value->Text->GetLength()
                                                                                            : 13;
    }
    // A text that doubles in a loop would take all memory long before the
    // instruction budget ends the script: such a script is stopped here.
    if (length > ScriptText_MaxLength)
        return ScriptNode_Error(context, ScriptExec_ResourceMessage);
    // Reserved once up front, after the limit check, so that a length over the limit allocates
    // nothing.
    text.Reserve(u32(length));
    for (u32 i = 0; i < Operands.Count; i++)
        context->AppendValueText(context->GetSlot(result + 1 + i).Value, Operands.Items[i]->GetType(), &text, false);
    CScriptValue** slot = ScriptNode_Slot(context, result);
    // The joined text lives in its own buffer, independent of the operand values that are popped
    // next.
    context->Pool.SetText(slot, text.GetText(), text.GetLength());
    for (u32 i = 0; i < Operands.Count; i++)
        context->PopValue();
}

void CScriptOpDump::Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    // Operands of any kind are accepted; the result is a Text in each case.
    Operand = ScriptNode_BuildExpression(node->Child[0], node, compiler);
    SetType(compiler, ScriptNode_Kind(ScriptType_Text));
}

void CScriptOpDump::DeleteTree()
{
    ScriptNode_DeleteTree(Operand);
    delete this;
}

void CScriptOpDump::Evaluate(CScriptExecContext* context)
{
    const u32 result = ScriptNode_ResultIndex(context);
    // Evaluate succeeding is not enough here: the operand is printed only while the script is
    // still running.
    if (!context->Evaluate(Operand) || context->State != ScriptRun_Running)
        return;
    CFastStringInt text;
    // The last argument is true here and false in concatenation, so a dumped value may be written
    // differently from a concatenated one.
    context->AppendValueText(context->TopValue(), Operand->GetType(), &text, true);
    context->Pool.SetText(ScriptNode_Slot(context, result), text.GetText(), text.GetLength());
    context->PopValue();
    // Four 16-bit characters without a terminator, so sizeof is 8 bytes, exactly what memcmp has
    // to compare.
    static const u16 null[] = {'N', 'u', 'l', 'l'};
    // The decision rests on the printed text, not on the operand's kind. The length is tested
    // first, so memcmp never reads past a shorter text.
    if (text.GetLength() == 4 && std::memcmp(text.GetText(), null, sizeof(null)) == 0)
    {
        // This happens only after the result is stored and the operand popped, so the operand's
        // slot is already released when the pool is purged.
        context->Pool.Purge();
        context->ReleaseLiteralCache();
    }
}
