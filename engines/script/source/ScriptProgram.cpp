/*
 * Holds a script program together: its units, settings, commands, file-name table, string table
 * and Main function. Check drives compilation: it gathers the chain of extended texts, compiles
 * their directives, loads declaration units, then registers labels and compiles chunks and Main,
 * going on to each of these last steps only while no error has been reported. Included units parse
 * into the program's own string table and are kept in Units, so a file name is compiled once
 * however often it is included. Syntax trees live just as long as the parse pools, while units and
 * Main stay until Clear.
 */
#include "ScriptProgram.h"

#include "MwClassInfo.h"
#include "ScriptCompiler.h"
#include "ScriptExecContext.h"
#include "ScriptFunction.h"
#include "ScriptParse.h"
#include "ScriptSetting.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"

#include <cstring>

namespace {

// Passes the messages on under fileName and sets *failed for any kind but a warning. The flag is
// never reset here, so the caller must start it at false. Callers need it because a parse with
// errors may still return a partial root.
void ReportParseMessages(CScriptCompiler* compiler, const CFastStringIntView& fileName,
                         const ScriptParseMessages& messages, bool* failed)
{
    for (const ScriptParseMessage& message : messages)
    {
        compiler->AddMessage(fileName, message.Line, message.Column, message.Text.GetText(), message.Kind);
        *failed |= message.Kind != ScriptMessage_Warning;
    }
}

// Joins the three pieces into one message at node's position: with the name Lib, the parts used
// for a misplaced Main give: Include "Lib" should not have a Main.
void ReportQuoted(CScriptCompiler* compiler, const char* before, const CFastString& name, const char* after,
                  const ScriptSyntaxNode* node)
{
    CFastString message(before);
    message.Append(name);
    message.Append(after);
    compiler->ReportError(message.GetText(), message.GetLength(), node);
}

// The declaration text an engine class gives scripts that run in it. The
// class registry of this program carries none.
CFastStringView ClassDeclarationText(const CMwClassInfo*)
{
    // An empty view means no declarations: Check then loads no unit for that class.
    return CFastStringView();
}

} // namespace

CScriptProgram::~CScriptProgram()
{
    Clear();
}

// With lookUp, a text constant called DebugName is added in brackets: file A with the constant B
// becomes "A (B)". The lookup needs the string table and the compiled constants; without them, or
// with a constant of another type, the plain file name stays.
void CScriptProgram::SetDebugName(const CFastStringIntView& fileName, bool lookUp)
{
    DebugName.Set(fileName.Text, fileName.Length);
    if (!lookUp || !Strings)
        return;
    const ScriptConstant* constant = FindConstantByName("DebugName");
    if (!constant || constant->Value.Type.Kind != ScriptType_Text)
        return;
    DebugName.AppendAscii(" (");
    DebugName.Append(constant->Value.TextValue);
    DebugName.AppendAscii(")");
}

// Entry 0 is a reserved, nameless slot, and FileNames and FileWords must keep the same length
// because one index serves both. Clear does not touch these tables.
void CScriptProgram::ResetFileTable()
{
    FileNames.Free();
    FileWords.Free();
    FileNames.Reserve(50);
    FileWords.Reserve(50);
    FileNames.AddSlot();
    FileWords.Add(0);
}

// Returns the existing index of name or appends it. The search starts at 1 because slot 0 is
// reserved, so the first name added after a reset gets 1. A result of 0 means that no slot could
// be had.
u32 CScriptProgram::GetFileIndex(const CFastStringIntView& name)
{
    for (u32 i = 1; i < FileNames.Count; i++)
        if (FileNames.Items[i].GetView().IsEqual(name.Text, name.Length))
            return i;
    CFastStringInt* entry = FileNames.AddSlot();
    if (!entry)
        return 0;
    entry->Set(name.Text, name.Length);
    FileWords.Add(0);
    return FileNames.Count - 1;
}

// The program takes ownership and deletes the table it held before. Passing the current table
// again is allowed, which is what the comparison is for. Units loaded earlier keep their own
// pointer to the old table, so swap tables only when no such unit remains.
void CScriptProgram::TakeStrings(CScriptStringTable* strings)
{
    if (Strings != strings)
        delete Strings;
    Strings = strings;
    UnitStrings = strings;
}

void CScriptProgram::Clear()
{
    CScriptUnit::Clear();
    // Check puts the program itself into Units, so it has to be skipped here or it would release
    // itself during its own cleanup.
    for (CScriptUnit* unit : Units)
        if (unit != this)
            unit->Release();
    Units.Free();
    ImplicitUnits.Free();
    for (CScriptSetting* setting : Settings)
        setting->Release();
    Settings.Free();
    Commands.Free();
    ExtendsList.Free();
    ScriptNode_DeleteTree(Main);
    Main = nullptr;
    GlobalSharing = ScriptGlobals_PerProgram;
    // Deleted after the units and the Main tree, since included units point to this same table
    // through UnitStrings.
    delete Strings;
    Strings = nullptr;
    UnitStrings = nullptr;
    SourceText.Free();
}

// Value and Default start out equal but are separate copies, text included, so changing one leaves
// the other intact. The reference taken here is the one that Clear releases. Keys are not checked
// for duplicates.
void CScriptProgram::AddSetting(u32 declKey, const char* name, u32 nameLength, const CFastStringInt& description,
                                const SScriptSettingValue& value, u32 settingType)
{
    CScriptSetting* setting = new CScriptSetting();
    setting->AddRef();
    setting->DeclKey = declKey;
    setting->Name.Set(name, nameLength);
    setting->Type = settingType;
    setting->Description.Set(description);
    setting->Value.Boolean = value.Boolean;
    setting->Value.Integer = value.Integer;
    setting->Value.Real = value.Real;
    setting->Value.Text.Set(value.Text);
    setting->Default.Boolean = value.Boolean;
    setting->Default.Integer = value.Integer;
    setting->Default.Real = value.Real;
    setting->Default.Text.Set(value.Text);
    Settings.Add(setting);
}

// Linear search; when several settings share a key, the one added first wins.
CScriptSetting* CScriptProgram::FindSetting(u32 declKey) const
{
    for (CScriptSetting* setting : Settings)
        if (setting->DeclKey == declKey)
            return setting;
    return nullptr;
}

void CScriptProgram::AddCommand(const char* name, u32 length, const CFastStringInt& description,
                                const CScriptType& type)
{
    ScriptCommand* command = Commands.AddSlot();
    if (!command)
        return;
    command->Name.Set(name, length);
    command->Type = type;
    command->Description.Set(description);
}

// Skips the program, which sits in Units as well but must not be returned as an include. Failed
// units are found too, so callers have to test for them.
CScriptUnit* CScriptProgram::FindUnit(const CFastStringIntView& fileName) const
{
    for (CScriptUnit* unit : Units)
        if (unit != this && unit->FileName.GetView().IsEqual(fileName.Text, fileName.Length))
            return unit;
    return nullptr;
}

namespace {

// A unit whose text failed: kept so that its name is known, never used.
class CScriptFailedUnit : public CScriptUnit
{
};

// The class adds no members; its dynamic type alone marks the failure.
bool IsFailedUnit(const CScriptUnit* unit)
{
    return dynamic_cast<const CScriptFailedUnit*>(unit) != nullptr;
}

} // namespace

// Returns the unit for fileName, compiling it on first use, or null on failure. text is parsed
// only when the name is not yet known. All messages end up in the includer's compiler.
CScriptUnit* CScriptProgram::LoadInclude(const CFastStringIntView& fileName, const char* text, u32 length,
                                         CScriptUnit* includer, CScriptCompiler* compiler)
{
    if (CScriptUnit* known = FindUnit(fileName))
        return IsFailedUnit(known) ? nullptr : known;

    // Records the failure under the file's name, so that a second #Include of it returns null at
    // once instead of parsing again and repeating the messages. Units owns the placeholder.
    const auto fail = [this, &fileName]() -> CScriptUnit* {
        CScriptUnit* empty = new CScriptFailedUnit();
        empty->FileName.Set(fileName.Text, fileName.Length);
        empty->UnitIndex = Units.Count;
        Units.Add(empty);
        return nullptr;
    };
    CFastString name;
    fileName.GetUtf8(name, false);
    // The compiler made below gets a depth one higher, so nesting ends here: a compiler one short
    // of the limit can still load a file, but that file can load no further ones.
    if (compiler->IncludeDepth >= ScriptProgram_MaxIncludeDepth)
        return fail();

    const u32 fileIndex = GetFileIndex(fileName);
    // The pool is local, so the whole tree is gone on return; nothing in the unit may keep a
    // pointer to a node.
    CScriptSyntaxNodePool pool;
    ScriptParseMessages parseMessages;
    const ScriptSyntaxNode* root =
        ParseScriptText(text, length, fileIndex, Params.ClassCatalog, Strings, &pool, &parseMessages);
    bool failed = false;
    ReportParseMessages(compiler, fileName, parseMessages, &failed);
    if (failed || !root)
        return fail();
    if (root->Child[3])
    {
        ReportQuoted(compiler, "Include \"", name, "\" should not have a Main", root->Child[3]);
        return fail();
    }
    // In a list link, child 0 is the next link and child 1 the item. Const, Include, Section and
    // Extends pass; any other directive rejects the whole file before a unit is made for it.
    for (const ScriptSyntaxNode* link = root->Child[0]; link; link = link->Child[0])
    {
        const ScriptSyntaxNode* directive = link->Child[1];
        if (directive && directive->Kind != ScriptSyntax_Const && directive->Kind != ScriptSyntax_Include &&
            directive->Kind != ScriptSyntax_Section && directive->Kind != ScriptSyntax_Extends)
        {
            ReportQuoted(compiler, "Include \"", name, "\" should not have Directives except #Include or #Const",
                         directive);
            return fail();
        }
    }

    CScriptUnit* unit = new CScriptUnit();
    unit->FileName.Set(fileName.Text, fileName.Length);
    unit->UnitStrings = Strings;
    unit->UnitIndex = Units.Count;
    // Added before compiling, so that files including each other end: the inner request finds this
    // unit by name and gets it back, still unfinished, instead of parsing the file again.
    Units.Add(unit);
    includer->IncludedUnits.Add(unit);

    CScriptCompiler included;
    included.MainProgram = this;
    included.Strings = Strings;
    included.SyntaxPool = &pool;
    included.IncludedUnit = unit;
    included.Engine = compiler->Engine;
    included.IncludeTexts = compiler->IncludeTexts;
    included.IncludeDepth = compiler->IncludeDepth + 1;
    included.Scopes->Program = this;
    unit->CompileInclude(root, &included);
    // Warnings are copied as well, so this must run whether or not the compile failed.
    for (const ScriptCompilerMessage& message : included.Messages)
        compiler->CopyMessage(message);
    return included.HasErrors() ? nullptr : unit;
}

// Follows #Extends from text to text and leaves texts ordered with the deepest base first and root
// last. The caller must delete the pools added to pools, but only after its last use of the trees.
// On an error the chain stops and the texts gathered so far remain.
void CScriptProgram::CollectExtends(const ScriptSyntaxNode* root, CScriptCompiler* compiler,
                                    CFastBuffer<const ScriptSyntaxNode*>* texts,
                                    CFastBuffer<CScriptSyntaxNodePool*>* pools)
{
    texts->Add(root);
    CFastBuffer<CFastString> extended;
    const ScriptSyntaxNode* current = root;
    while (current)
    {
        const ScriptSyntaxNode* directive = nullptr;
        for (const ScriptSyntaxNode* link = current->Child[0]; link; link = link->Child[0])
        {
            const ScriptSyntaxNode* item = link->Child[1];
            if (!item || item->Kind != ScriptSyntax_Extends)
                continue;
            if (directive)
            {
                compiler->ReportError("A script file can only have one #Extends directive", item);
                return;
            }
            directive = item;
        }
        if (!directive)
            return;
        const CFastStringIntView wideName = compiler->GetText(directive->Child[0]);
        CFastString name;
        wideName.GetUtf8(name, false);
        // Only names reached through #Extends are recorded, not that of root. If root extends A
        // and A extends root's file, that file is parsed once more as a base, and its request for
        // A is then refused.
        for (const CFastString& seen : extended)
            if (seen.GetView().IsEqual(name.GetText(), name.GetLength()))
            {
                ReportQuoted(compiler, "Recursive #Extends directives : \"", name, "\" has already been extended",
                             directive);
                return;
            }
        extended.Add(name);

        const CFastString* text = nullptr;
        // A section of that name takes precedence over a file. Only a text obtained as a file is
        // entered in ExtendsList, with the index GetIncludeText gave; the nodes use the index from
        // the program's own table instead.
        if (const ScriptSection* section = FindSection(wideName))
            text = &section->Text;
        else
        {
            u32 fileIndex = 0;
            if (compiler->GetIncludeText(name.GetView(), &text, &fileIndex))
            {
                ScriptExtendedText* entry = ExtendsList.AddSlot();
                if (entry)
                {
                    entry->FileIndex = fileIndex;
                    entry->Name.Set(wideName.Text, wideName.Length);
                }
            }
            else
                text = nullptr;
        }
        if (!text)
        {
            ReportQuoted(compiler, "Failed to find #Extends file : \"", name, "\"", directive);
            return;
        }
        const u32 fileIndex = GetFileIndex(wideName);
        CScriptSyntaxNodePool* pool = new CScriptSyntaxNodePool();
        ScriptParseMessages parseMessages;
        // The text may live in the cache, which the parse does not touch.
        const ScriptSyntaxNode* parsed = ParseScriptText(text->GetText(), text->GetLength(), fileIndex,
                                                         Params.ClassCatalog, Strings, pool, &parseMessages);
        bool failed = false;
        ReportParseMessages(compiler, FileNames.Items[fileIndex].GetView(), parseMessages, &failed);
        if (failed || !parsed)
        {
            delete pool;
            return;
        }
        pools->Add(pool);
        // Grows the buffer by one and shifts everything up to free the front: [root] becomes [A,
        // root], and if A extends B, [B, A, root].
        texts->Add(nullptr);
        for (u32 i = texts->Count - 1; i > 0; i--)
            texts->Items[i] = texts->Items[i - 1];
        texts->Items[0] = parsed;
        current = parsed;
    }
}

// Compiles root, whose pool stays with the caller. Once the pools exist there is no early return,
// so the cleanup at the end is always reached.
void CScriptProgram::Check(const ScriptSyntaxNode* root, CScriptCompiler* compiler)
{
    // The index is the position in Units, so it must be read before the Add. Doing this ahead of
    // the directives places the program before the units they include.
    UnitIndex = Units.Count;
    Units.Add(this);
    ImplicitUnits.Add(this);
    UnitStrings = Strings;
    if (!root)
        return;

    CFastBuffer<const ScriptSyntaxNode*> texts;
    CFastBuffer<CScriptSyntaxNodePool*> pools;
    CollectExtends(root, compiler, &texts, &pools);

    // Bases come first, so their declarations are already made when an extending text is compiled.
    // Extends directives were dealt with by CollectExtends.
    for (const ScriptSyntaxNode* text : texts)
        for (const ScriptSyntaxNode* link = text->Child[0]; link; link = link->Child[0])
            if (link->Child[1] && link->Child[1]->Kind != ScriptSyntax_Extends)
                compiler->CompileDirective(link->Child[1]);

    // When set, only the directives are compiled: no labels, chunks or Main.
    if (!Params.SkipProgramChecks)
    {
        // The declaration units of the context class, root class first.
        CFastBuffer<const CMwClassInfo*> chain;
        for (const CMwClassInfo* info = Params.ContextClassId ? CMwEngineManager_FindClassInfo(Params.ContextClassId)
                                                              : nullptr;
             info; info = info->Parent)
            chain.Add(info);
        // The chain was collected from the context class upwards, so it is walked backwards: with
        // three classes the order is 2, 1, 0. An empty chain runs no pass.
        for (u32 i = chain.Count; i-- > 0;)
        {
            const CFastStringView declarations = ClassDeclarationText(chain.Items[i]);
            if (declarations.Length == 0)
                continue;
            CFastStringInt name;
            name.SetUtf8(chain.Items[i]->Name, u32(std::strlen(chain.Items[i]->Name)));
            name.AppendAscii(".par");
            if (CScriptUnit* unit = LoadInclude(name.GetView(), declarations.Text, declarations.Length, this, compiler))
            {
                ImplicitUnits.Add(unit);
                // The last value is the unit's position in ImplicitUnits, hence taken after the
                // Add; the program itself holds the place before it.
                Namespaces.Add({unit, -1, ImplicitUnits.Count - 1});
            }
        }

        if (Params.RequireContextMandatory && !compiler->HasRequiredContext())
            compiler->ReportError("You must add a \"#RequireContext \" directive at the beginning of your script.",
                                  root);
        else
        {
            // Labels of all texts are registered before any chunk is compiled, so a chunk can
            // refer to a label that stands later or in another text.
            for (const ScriptSyntaxNode* text : texts)
                ScriptUnit_RegisterLabels(text, compiler);
            if (!compiler->HasErrors())
                for (const ScriptSyntaxNode* text : texts)
                    CompileChunks(text, compiler);
            if (!compiler->HasErrors())
                CompileMain(texts, compiler);
        }
    }
    for (CScriptSyntaxNodePool* pool : pools)
        delete pool;
    // Labels point into the extended texts' trees, which are gone now.
    compiler->Labels.Free();
}

// Only texts[0], the deepest base or the sole text, may have a Main. With [A, root], a Main in A
// is compiled and one in root is an error, even when A has its own, because the loop does not stop
// at the first.
void CScriptProgram::CompileMain(const CFastBuffer<const ScriptSyntaxNode*>& texts, CScriptCompiler* compiler)
{
    for (u32 i = 0; i < texts.Count; i++)
    {
        const ScriptSyntaxNode* main = texts.Items[i]->Child[3];
        if (!main)
            continue;
        if (i > 0)
        {
            compiler->ReportError("Having a main() function is forbidden in scripts using Extends.", main);
            return;
        }
        // Only ever raises the word of entry 0, so a larger line already stored there is kept.
        if (FileWords.Count && FileWords.Items[0] < main->Line)
            FileWords.Items[0] = main->Line;
        // The symbol table keeps the globals the declarations made: the main
        // body resolves them.
        compiler->Scopes->RewindPositions();
        Main = new CScriptUserFunction();
        Main->Line = main->Line;
        Main->Column = u16(main->Column);
        Main->FileIndex = 0;
        Main->CompileMain(main, compiler);
    }
}
