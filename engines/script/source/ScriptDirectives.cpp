// The directive handlers of the compiler: "#RequireContext", "#Setting",
// "#Command", "#Const", "#Include" and sections. "#Extends" belongs to the
// program's check. Handlers change the programs and the compiler and build no
// node; a refused directive leaves the programs unchanged (except a
// "#Setting" redefinition, which takes the new value after its errors too).

#include "ClassicPrintf.h"
#include "MwClassInfo.h"
#include "ScriptCompiler.h"
#include "ScriptEngine.h"
#include "ScriptProgram.h"
#include "ScriptSetting.h"
#include "ScriptStoredValue.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"

#include <cstring>

namespace {

void ReportNamed(CScriptCompiler* compiler, const char* before, const CFastStringView& name, const char* after,
                 const ScriptSyntaxNode* node)
{
    CFastString message(before);
    message.Append(name.Text, name.Length);
    message.Append(after);
    compiler->ReportError(message.GetText(), message.GetLength(), node);
}

// A missing name node gives id 0, which callers then look up like any other id.
u32 NameOf(const ScriptSyntaxNode* node)
{
    return node ? node->Word[0] : 0;
}

// Tells which directives a compile mode handles. ScriptCompile_Full takes all six kinds and the
// other modes a part each: with ScriptCompile_IncludesOnly an #Include runs, while a #Const is
// passed over without a message.
bool ModeHandles(u32 mode, u32 kind)
{
    switch (kind)
    {
        case ScriptSyntax_RequireContext:
            return mode == ScriptCompile_Full || mode == ScriptCompile_ContextOnly;
        case ScriptSyntax_Setting:
        case ScriptSyntax_Command:
        case ScriptSyntax_Const:
            return mode == ScriptCompile_Full || mode == ScriptCompile_DeclarationsOnly;
        case ScriptSyntax_Include:
        case ScriptSyntax_Section:
            return mode == ScriptCompile_Full || mode == ScriptCompile_IncludesOnly;
        default:
            return false;
    }
}

} // namespace

// Searches the current unit only, so two units can each have a constant of the same name. On false
// the error is already reported and the caller just drops its directive.
bool ScriptDirective_CheckConstName(const ScriptSyntaxNode* node, CScriptCompiler* compiler, u32 nameId)
{
    if (!compiler->CurrentUnit()->FindConstant(nameId))
        return true;
    ReportNamed(compiler, "A #Const named ", compiler->GetIdent(nameId), " already exists.", node);
    return false;
}

// Settings are kept in the main program whichever unit declares them, so the search goes there.
bool ScriptDirective_CheckSettingName(const ScriptSyntaxNode* node, CScriptCompiler* compiler, u32 nameId)
{
    if (!compiler->MainProgram->FindSetting(nameId))
        return true;
    ReportNamed(compiler, "A #Setting named ", compiler->GetIdent(nameId), " already exists.", node);
    return false;
}

// The requirement is recorded when the context's class passes IsA for the required class. A failed
// one is not recorded, so a further directive is checked on its own and not refused as a
// duplicate.
void ScriptDirective_RequireContext(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    if (compiler->HasRequiredContext())
    {
        compiler->ReportError("Multiple execution contexts required. You can only require one.", node);
        return;
    }
    const CMwClassInfo* required = node->Child[0] ? node->Child[0]->Class : nullptr;
    if (!required)
        return;
    const SScriptCompileParams& params = compiler->GetParams();
    // This mode only collects the required class: it is not compared with the context in the
    // params, and a version is not looked at.
    if (params.SkipProgramChecks == ScriptCompile_ContextOnly)
    {
        compiler->SetRequiredContext(required->ClassId);
        return;
    }
    const CMwClassInfo* context =
        params.ContextClassId ? CMwEngineManager_FindClassInfo(params.ContextClassId) : nullptr;
    if (context && context->IsA(required->ClassId))
    {
        compiler->SetRequiredContext(required->ClassId);
        if (const ScriptSyntaxNode* version = node->Child[1])
        {
            const s32 number = s32(version->Word[0]);
            // 0 is the only version accepted. Another number is reported at the version's own node
            // and still recorded.
            if (number != 0)
            {
                CFastString message;
                FastString_Format(message,
                                  "The version number %d is no supported. Check your game for upgrades, or adapt "
                                  "the script.",
                                  number);
                compiler->ReportError(message.GetText(), message.GetLength(), version);
            }
            compiler->SetContextVersion(number);
        }
        return;
    }
    CFastString message("This script requires an execution context of type ");
    message.Append(required->Name);
    // Without a context class in the params there is nothing to compare with, and the message ends
    // after the required type.
    if (context)
    {
        message.Append(" but was compiled in the context of ");
        message.Append(context->Name);
    }
    compiler->ReportError(message.GetText(), message.GetLength(), node);
}

void ScriptDirective_Setting(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const u32 nameId = NameOf(node->Child[0]);
    // A setting may not take the name of a constant in the current unit. The name of an existing
    // setting is no error here, as that is a redefinition.
    if (!ScriptDirective_CheckConstName(node, compiler, nameId))
        return;
    const ScriptSyntaxNode* literal = node->Child[1];
    SScriptSettingValue value;
    u32 type;
    switch (literal ? literal->Kind : 0)
    {
        case ScriptSyntax_Integer:
            type = ScriptSetting_Integer;
            value.Integer = s32(literal->Word[0]);
            break;
        case ScriptSyntax_Real:
            type = ScriptSetting_Real;
            // Word[0] holds the bits of the real, so they are copied and not converted: 0x3F800000
            // read as a 32-bit float is 1.0, while a cast would give 1065353216.
            std::memcpy(&value.Real, &literal->Word[0], sizeof(value.Real));
            break;
        case ScriptSyntax_True:
        case ScriptSyntax_False:
            type = ScriptSetting_Bool;
            value.Boolean = literal->Kind == ScriptSyntax_True ? 1u : 0u;
            break;
        case ScriptSyntax_Text:
        {
            type = ScriptSetting_String;
            const CFastStringIntView text = compiler->GetText(literal);
            value.Text.Set(text.Text, text.Length);
            break;
        }
        default:
            compiler->ReportError("Invalid type of #Setting.", literal ? literal : node);
            return;
    }
    CFastStringInt description;
    if (node->Child[2])
    {
        const CFastStringIntView text = compiler->GetText(node->Child[2]);
        description.Set(text.Text, text.Length);
    }
    const CFastStringView name = compiler->GetIdent(nameId);
    CScriptProgram* main = compiler->MainProgram;
    if (CScriptSetting* existing = main->FindSetting(nameId))
    {
        // A redefinition (an extending script's) changes the value only.
        if (existing->Type != type)
            ReportNamed(compiler, "Type mismatch when redefining #Setting ", name, " default value", node);
        if (!description.IsEmpty())
            compiler->ReportError("Description must be empty when redefining a #Setting default value", node);
        // Value and Default are both replaced, while Type and the description stay those of the
        // first declaration.
        for (SScriptSettingValue* target : {&existing->Value, &existing->Default})
        {
            target->Boolean = value.Boolean;
            target->Integer = value.Integer;
            target->Real = value.Real;
            target->Text.Set(value.Text);
        }
        return;
    }
    main->AddSetting(nameId, name.Text, name.Length, description, value, type);
}

void ScriptDirective_Command(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const CFastStringView name = compiler->GetIdent(node->Child[0]);
    CScriptProgram* main = compiler->MainProgram;
    // Commands are compared by their text against the main program's whole list, so one from an
    // included text can clash with one from the main text.
    for (const ScriptCommand& command : main->Commands)
        if (command.Name.GetView().IsEqual(name.Text, name.Length))
        {
            ReportNamed(compiler, "#Command ", name, " already exists", node);
            return;
        }
    CScriptType type;
    compiler->TypeFromSyntax(node->Child[1], &type);
    CFastStringInt description;
    if (node->Child[2])
    {
        const CFastStringIntView text = compiler->GetText(node->Child[2]);
        description.Set(text.Text, text.Length);
    }
    main->AddCommand(name.Text, name.Length, description, type);
}

void ScriptDirective_Const(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const u32 nameId = NameOf(node->Child[0]);
    if (!ScriptDirective_CheckConstName(node, compiler, nameId))
        return;
    CScriptUnit* unit = compiler->CurrentUnit();
    // Only constants of the main program are checked against the settings; a constant in an
    // included unit may have a setting's name.
    if (unit == compiler->MainProgram && !ScriptDirective_CheckSettingName(node, compiler, nameId))
        return;
    ScriptConstant* constant = unit->Constants.AddSlot();
    if (!constant)
        return;
    constant->NameId = nameId;
    compiler->EvalConstant(node->Child[1], &constant->Value);

    const CScriptStoredValue& value = constant->Value;
    // What follows concerns a few special names, which act only when the constant is True. Any
    // other value leaves GlobalSharing as it was.
    if (value.Type.Kind != ScriptType_Boolean || value.Payload[0] != 1)
        return;
    static const struct
    {
        const char* Name;
        s32 Mode;
    } SharingNames[] = {
        {"UseDeprecatedSharedGlobals", ScriptGlobals_SharedByAll},
        {"UseDeprecatedSharedByFileGlobals", ScriptGlobals_PerProgram},
        {"UseInstantiatedGlobals", ScriptGlobals_PerCallUnit},
    };
    const CFastStringView name = compiler->GetIdent(nameId);
    // The mode goes to the main program even when an included text declares the constant. If
    // several are True, the last one compiled wins.
    for (const auto& sharing : SharingNames)
        if (name.IsEqual(sharing.Name, u32(std::strlen(sharing.Name))))
            compiler->MainProgram->GlobalSharing = sharing.Mode;
}

// The path has to equal a listed entry in full. A null list gives false whatever the count says,
// and null entries are skipped.
static bool IsAllowedLibrary(const SScriptCompileParams& params, const CFastString& path)
{
    for (u32 i = 0; i < params.AllowedLibraryCount && params.AllowedLibraries; i++)
        if (params.AllowedLibraries[i] && path.GetView().IsEqual(params.AllowedLibraries[i],
                                                                 u32(std::strlen(params.AllowedLibraries[i]))))
            return true;
    return false;
}

// Tries three sources in order: a library of the engine, a section of the current unit, an include
// file. A section whose load gives no unit does not end the search, as the file of that path is
// tried next. The unit found is entered in the main program's ImplicitUnits and in the current
// unit's Namespaces.
void ScriptDirective_Include(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    const CFastStringIntView widePath = compiler->GetText(node->Child[0]);
    CFastString path;
    widePath.GetUtf8(path, false);
    CScriptProgram* main = compiler->MainProgram;
    CScriptUnit* current = compiler->CurrentUnit();

    CScriptUnit* unit = nullptr;
    // A library is used as it stands, without a load. If the path is not on the list, or no
    // library has that file name, the search goes on below.
    if (compiler->Engine && IsAllowedLibrary(compiler->GetParams(), path))
        for (CScriptProgram* library : compiler->Engine->Libraries)
            if (library && library->FileName.GetView().IsEqual(widePath.Text, widePath.Length))
            {
                unit = library;
                break;
            }
    if (!unit)
        if (const ScriptSection* section = current->FindSection(widePath))
        {
            // The section's text is copied: the load may add sections to this unit.
            const CFastString text(section->Text);
            unit = main->LoadInclude(widePath, text.GetText(), text.GetLength(), current, compiler);
        }
    if (!unit)
    {
        const CFastString* text = nullptr;
        u32 fileIndex = 0;
        if (compiler->GetIncludeText(path.GetView(), &text, &fileIndex))
        {
            // text points to a string held by the cache. The copy stays valid if the load takes
            // more slots and their buffer is resized.
            const CFastString copy(*text);
            unit = main->LoadInclude(widePath, copy.GetText(), copy.GetLength(), current, compiler);
        }
    }
    if (!unit)
    {
        CFastString message;
        FastString_Format(message, "Include \"%s\" failed to compile (or was not found.)", path.GetText());
        compiler->ReportError(message.GetText(), message.GetLength(), node);
        return;
    }
    // Read before the Add, so it is the index the unit gets: with two units present, the new one
    // has ordinal 2.
    const u32 ordinal = main->ImplicitUnits.Count;
    main->ImplicitUnits.Add(unit);
    // -1 marks an include without a namespace name.
    s32 namespaceId = -1;
    if (const ScriptSyntaxNode* space = node->Child[1])
    {
        namespaceId = s32(space->Word[0]);
        // A name already in use draws only a warning. The entry is still added below, so two units
        // then share one namespace id.
        if (current->FindNamespace(namespaceId))
        {
            const CFastStringView name = compiler->GetIdent(space);
            CFastString message;
            FastString_Format(message, "Namespace %.*s already exists : namespaces merged.", int(name.Length),
                              name.Text);
            compiler->ReportWarning(message.GetText(), message.GetLength(), space);
        }
    }
    current->Namespaces.Add({unit, namespaceId, ordinal});
}

// Stores the section's text under its name without compiling it; an #Include of that name in the
// same unit does so later.
void ScriptDirective_Section(const ScriptSyntaxNode* node, CScriptCompiler* compiler)
{
    ScriptSection* section = compiler->CurrentUnit()->Sections.AddSlot();
    if (!section)
        return;
    // Without a string table, or with an index past its end, the section gets an empty name.
    const CFastStringIntView name = compiler->Strings && node->Word[0] < compiler->Strings->GetTextCount()
                                        ? compiler->Strings->GetText(node->Word[0])
                                        : CFastStringIntView();
    section->Name.Set(name.Text, name.Length);
    section->Text.Clear();
    if (node->Body)
        section->Text.Set(*node->Body);
}

void CScriptCompiler::CompileDirective(const ScriptSyntaxNode* directive)
{
    // The handlers use MainProgram without testing it, so the test is made here. ModeHandles also
    // refuses unknown kinds, which is why the default below has nothing to do.
    if (!directive || !MainProgram || !ModeHandles(GetParams().SkipProgramChecks, directive->Kind))
        return;
    switch (directive->Kind)
    {
        case ScriptSyntax_RequireContext: ScriptDirective_RequireContext(directive, this); break;
        case ScriptSyntax_Setting: ScriptDirective_Setting(directive, this); break;
        case ScriptSyntax_Command: ScriptDirective_Command(directive, this); break;
        case ScriptSyntax_Const: ScriptDirective_Const(directive, this); break;
        case ScriptSyntax_Include: ScriptDirective_Include(directive, this); break;
        case ScriptSyntax_Section: ScriptDirective_Section(directive, this); break;
        default: break;
    }
}
