/*
 * Declares the expression nodes for values written out in a script. Compile fills a node's fields
 * and Evaluate only reads them, so a node can be evaluated again and again. The vector and array
 * nodes own child expressions and therefore override DeleteTree; the others hold plain data or a
 * borrowed pointer.
 */
#pragma once
// The expressions of fixed values: Boolean, Integer, Real, Text, NullId, Null
// and This literals, enum values, vectors, array literals, constants reached
// through a namespace, and type names used as values.

#include "FastBuffer.h"
#include "ScriptNode.h"

struct ScriptConstant;

class CScriptLiteralBoolean : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
    // Either 0 or 1, written to the payload as it is.
    u32 Value = 0;
};

class CScriptLiteralInteger : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
    s32 Value = 0;
};

class CScriptLiteralReal : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
    // The bit pattern of the Real, not its value converted to an integer.
    u32 Bits = 0;
};

class CScriptLiteralText : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
    u32 Translatable = 0;
    // Index handed to the context to fetch the text; the text itself is not stored here.
    u32 LiteralIndex = 0;
};

// Needs no field, as its value is the same constant each time.
class CScriptLiteralNullId : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
};

// Shares the Class kind with This; the two differ at run time in the null flag.
class CScriptLiteralNull : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
};

class CScriptLiteralThis : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
};

class CScriptLiteralEnum : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
    // Stays -1 until Compile has resolved the name.
    s32 ValueIndex = -1;
};

// Records how Compile judged the components. Evaluate does not consult it, as the words are moved
// alike in each form.
enum EScriptVectorForm : u32
{
    ScriptVector_Integer = 0,
    ScriptVector_Real = 1,
    ScriptVector_Error = 2,
};

// Two or three components: Vec2 and Vec3 of Reals, Int2 and Int3 of Integers.
class CScriptLiteralVector : public CScriptExpression
{
public:
    // The count must be 2 or 3: Components has room for three, and Compile takes anything other
    // than 2 as a three-component vector.
    explicit CScriptLiteralVector(u32 count) : Count(count) {}
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    u32 Count;
    u32 Form = ScriptVector_Error;
    // Owned by the vector. Places from Count on stay null.
    CScriptExpression* Components[3] = {};
};

class CScriptLiteralVec2 : public CScriptLiteralVector
{
public:
    CScriptLiteralVec2() : CScriptLiteralVector(2) {}
};

class CScriptLiteralVec3 : public CScriptLiteralVector
{
public:
    CScriptLiteralVec3() : CScriptLiteralVector(3) {}
};

class CScriptLiteralArray : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void DeleteTree() override;
    void Evaluate(CScriptExecContext* context) override;
    // Set to 1 when the first element is a key and value pair.
    u32 Keyed = 0;
    // Owned, like Elements. Empty for an array without keys, otherwise entry i is the key of entry
    // i in Elements.
    CFastBuffer<CScriptExpression*> Keys;
    CFastBuffer<CScriptExpression*> Elements;
};

class CScriptNamespaceConstant : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
    // Borrowed from the unit that defines it, so that unit must outlive this node. Null when the
    // lookup failed.
    const ScriptConstant* Constant = nullptr;
};

// Has no field of its own: Compile keeps the named type as the static type, and Evaluate produces
// a default value from its kind.
class CScriptTypeExpression : public CScriptExpression
{
public:
    void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) override;
    void Evaluate(CScriptExecContext* context) override;
};
