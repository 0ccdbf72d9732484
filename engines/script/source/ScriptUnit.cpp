/*
 * Keeps what one script text declares, fills it from the syntax tree and answers lookups by id,
 * name, index or argument types. CompileInclude runs the directives first, then registers the
 * labels, then lets CompileChunks build the global instructions and functions. Lists in the tree
 * are chains of links: Child[0] is the next link, Child[1] the item, which may be null. The
 * lookups scan linearly, and the first match wins.
 */
#include "ScriptUnit.h"

#include "ScriptCompiler.h"
#include "ScriptFunction.h"
#include "ScriptNode.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"

#include <cstring>

CScriptUnit::~CScriptUnit()
{
    // Virtual dispatch no longer reaches a derived override here, so a derived class must release
    // its own members in its own destructor. After Release this is a second Clear, which finds the
    // lists already empty.
    CScriptUnit::Clear();
}

void CScriptUnit::Clear()
{
    for (CScriptFunction* function : Functions)
        ScriptNode_DeleteTree(function);
    Functions.Free();
    for (CScriptInstruction* instruction : GlobalInstructions)
        ScriptNode_DeleteTree(instruction);
    GlobalInstructions.Free();
    Constants.Free();
    Types.Free();
    Namespaces.Free();
    Sections.Free();
    // Only the pointers are dropped here; the included units themselves are not deleted.
    IncludedUnits.Free();
}

s32 CScriptUnit::FindOrAddType(const CScriptType& type)
{
    // New types go to the end, so indexes handed out earlier keep their meaning until Clear. A
    // failed Add gives -1, which GetType answers with the unset type.
    for (u32 i = 0; i < Types.Count; i++)
        if (Types.Items[i].Equals(type) && Types.Items[i].Kind == type.Kind)
            return s32(i);
    if (!Types.Add(type))
        return -1;
    return s32(Types.Count - 1);
}

const CScriptType& CScriptUnit::GetType(s32 index) const
{
    if (index < 0 || u32(index) >= Types.Count)
        return ScriptType_GetUnset();
    return Types.Items[index];
}

const ScriptConstant* CScriptUnit::FindConstant(u32 nameId) const
{
    for (const ScriptConstant& constant : Constants)
        if (constant.NameId == nameId)
            return &constant;
    return nullptr;
}

const ScriptConstant* CScriptUnit::FindConstantByName(const char* name, u32 length) const
{
    if (!UnitStrings)
        return nullptr;
    for (const ScriptConstant& constant : Constants)
    {
        // An id outside the string table is skipped, so GetIdent is only asked for entries that
        // exist.
        if (constant.NameId >= UnitStrings->GetIdentCount())
            continue;
        const CFastStringView text = UnitStrings->GetIdent(constant.NameId);
        if (text.Length == length && std::memcmp(text.Text, name, length) == 0)
            return &constant;
    }
    return nullptr;
}

CScriptFunction* CScriptUnit::FindFunction(u32 nameId, const CScriptType* types, u32 count, bool* nameExists) const
{
    // Match gives 0 for a full match and 3 for another name; other results mean the name fits but
    // the arguments do not. A full match returns at once without setting *nameExists, so read the
    // flag only when the result is null.
    if (nameExists)
        *nameExists = false;
    for (CScriptFunction* function : Functions)
    {
        const u32 match = function->Match(nameId, types, count);
        if (match == 0)
            return function;
        if (match != 3 && nameExists)
            *nameExists = true;
    }
    return nullptr;
}

const ScriptNamespace* CScriptUnit::FindNamespace(s32 namespaceId) const
{
    // Includes without a namespace are stored with -1, so without this test a lookup of -1 would
    // find one of them.
    if (namespaceId < 0)
        return nullptr;
    for (const ScriptNamespace& entry : Namespaces)
        if (entry.NamespaceId == namespaceId)
            return &entry;
    return nullptr;
}

const ScriptSection* CScriptUnit::FindSection(const CFastStringIntView& name) const
{
    for (const ScriptSection& section : Sections)
        if (section.Name.GetView().IsEqual(name.Text, name.Length))
            return &section;
    return nullptr;
}

static void ForEachListItem(const ScriptSyntaxNode* list, void (*visit)(const ScriptSyntaxNode*, void*), void* data)
{
    for (const ScriptSyntaxNode* link = list; link; link = link->Child[0])
        if (link->Child[1])
            visit(link->Child[1], data);
}

void CScriptUnit::CompileChunks(const ScriptSyntaxNode* root, CScriptCompiler* compiler)
{
    if (!root)
        return;
    for (const ScriptSyntaxNode* link = root->Child[1]; link; link = link->Child[0])
    {
        const ScriptSyntaxNode* chunk = link->Child[1];
        if (!chunk)
            continue;
        // What stands before a chunk's function is its global declarations.
        struct SContext
        {
            CScriptUnit* Unit;
            CScriptCompiler* Compiler;
        } context = {this, compiler};
        ForEachListItem(
            chunk->Child[0],
            [](const ScriptSyntaxNode* statement, void* data) {
                SContext* c = static_cast<SContext*>(data);
                CScriptGlobalDecl* global = new CScriptGlobalDecl();
                // The node joins the unit's list before Init runs, so Clear deletes it whatever
                // Init comes to. The function below follows the same order.
                c->Unit->GlobalInstructions.Add(global);
                global->Init(statement, c->Compiler);
            },
            &context);
        if (chunk->Child[2])
        {
            CScriptUserFunction* function = new CScriptUserFunction();
            Functions.Add(function);
            function->Init(chunk->Child[2], compiler);
        }
    }
}

void CScriptUnit::CompileInclude(const ScriptSyntaxNode* root, CScriptCompiler* compiler)
{
    if (!root)
        return;
    for (const ScriptSyntaxNode* link = root->Child[0]; link; link = link->Child[0])
    {
        const ScriptSyntaxNode* directive = link->Child[1];
        if (!directive)
            continue;
        // The error does not end the loop: the directives after it are still compiled.
        if (directive->Kind == ScriptSyntax_Extends)
            compiler->ReportError("Can not include a script which contains a #Extends directive", directive);
        else
            compiler->CompileDirective(directive);
    }
    if (compiler->GetParams().SkipProgramChecks)
        return;
    // Labels of the whole text are registered before any chunk is compiled, so code can use a
    // label defined further down.
    ScriptUnit_RegisterLabels(root, compiler);
    CompileChunks(root, compiler);
}

void ScriptUnit_RegisterLabels(const ScriptSyntaxNode* root, CScriptCompiler* compiler)
{
    if (!root)
        return;
    const auto registerList = [compiler](const ScriptSyntaxNode* list) {
        for (const ScriptSyntaxNode* link = list; link; link = link->Child[0])
        {
            const ScriptSyntaxNode* label = link->Child[1];
            if (label && label->Kind == ScriptSyntax_LabelDefinition && label->Child[0])
                compiler->AddLabel(label->Child[0]->Word[0], label->Child[1]);
        }
    };
    registerList(root->Child[2]);
    for (const ScriptSyntaxNode* link = root->Child[1]; link; link = link->Child[0])
        if (link->Child[1])
            registerList(link->Child[1]->Child[1]);
}
