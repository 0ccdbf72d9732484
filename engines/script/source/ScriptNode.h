#pragma once
// The nodes of a compiled script. A program is a tree of node objects built
// from the syntax tree and walked by the interpreter; there is no byte code.
//
// CScriptNode is the root: the node's position and the unit it belongs to.
// Init is the one way a node is set up: it takes the position, then runs the
// node's Compile, which builds the children and checks types, reporting
// through the compiler. A node with errors stays in the tree; only the
// compiler's error flag fails the compilation. Trees are freed only through
// DeleteTree, never by a destructor.
//
// Three factories choose the node class of a syntax node: instructions,
// expressions and assignable expressions. They answer null for constructs
// without a node class; every caller checks (ScriptNode_BuildExpression
// reports the error), so that no null node is ever run.

#include "ClassicTypes.h"
#include "ScriptType.h"

class CScriptCompiler;
class CScriptExecContext;
class CScriptUnit;
struct ScriptSyntaxNode;

class CScriptNode
{
public:
    CScriptNode() = default;
    virtual ~CScriptNode() = default;
    CScriptNode(const CScriptNode&) = delete;
    CScriptNode& operator=(const CScriptNode&) = delete;

    virtual void Compile(const ScriptSyntaxNode* node, CScriptCompiler* compiler) = 0;
    // Deletes the children through their DeleteTree, then the node.
    virtual void DeleteTree() { delete this; }

    void Init(const ScriptSyntaxNode* node, CScriptCompiler* compiler);
    u32 GetColumnAndFile() const { return u32(Column) | (u32(FileIndex) << 16); }

    u32 Line = 0;
    u16 Column = 0;
    u16 FileIndex = 0; // into the main program's file table; 0 = the main text
    CScriptUnit* Program = nullptr;
};

class CScriptInstruction : public CScriptNode
{
public:
    virtual void Execute(CScriptExecContext* context) = 0;
};

class CScriptExpression : public CScriptNode
{
public:
    // Fills the value slot on top of the context's value stack.
    virtual void Evaluate(CScriptExecContext* context) = 0;
    virtual u32 IsWritable() const { return 0; }
    virtual u32 IsLocalClassVariable() const { return 0; }

    // Interns type in the current unit and keeps its index.
    void SetType(CScriptCompiler* compiler, const CScriptType& type);
    // The static type; the unset type while TypeIndex is -1.
    const CScriptType& GetType() const;
    u32 GetKind() const { return GetType().Kind; }

    s32 TypeIndex = -1;
};

class CScriptLValue : public CScriptExpression
{
public:
    u32 IsWritable() const override { return 1; }
    // Stores the value that lies depth slots below the top of the value stack.
    virtual void Assign(CScriptExecContext* context, u32 depth) = 0;
};

// The shared unset type (kind 15) of expressions without a type.
const CScriptType& ScriptType_GetUnset();

// The factories: a node set up with Init, or null for a construct that has no
// node class there.
CScriptInstruction* ScriptNode_NewInstruction(const ScriptSyntaxNode* node, CScriptCompiler* compiler);
CScriptExpression* ScriptNode_NewExpression(const ScriptSyntaxNode* node, CScriptCompiler* compiler);
CScriptLValue* ScriptNode_NewLValue(const ScriptSyntaxNode* node, CScriptCompiler* compiler);

// A child expression: the factory's node, or null after the error
// "Invalid expression" at node (or at parent when node is null).
CScriptExpression* ScriptNode_BuildExpression(const ScriptSyntaxNode* node, const ScriptSyntaxNode* parent,
                                              CScriptCompiler* compiler);
// DeleteTree on a node that may be null.
void ScriptNode_DeleteTree(CScriptNode* node);
