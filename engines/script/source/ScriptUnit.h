#pragma once
// CScriptUnit: one compile unit of a program: the script itself, a text it
// includes, or the declarations of its context class. A unit holds what its
// text declares: functions, the instructions of its global declarations, its
// "#Const" values, its types (expressions keep indexes into them), the units
// it includes with their namespaces, and the sections its text declares.
// CScriptProgram is the unit of the main text.
//
// Units made by includes are owned by the program's unit list and released by
// its Clear.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "ScriptStoredValue.h"
#include "ScriptType.h"

#include <string_view>

class CScriptCompiler;
class CScriptFunction;
class CScriptInstruction;
class CScriptProgram;
class CScriptUnit;
class CScriptStringTable;
struct ScriptSyntaxNode;

struct ScriptConstant
{
    u32 NameId;
    CScriptStoredValue Value;
};

// A unit this one includes: {unit, namespace identifier or -1, index in the
// program's implicit units}.
struct ScriptNamespace
{
    CScriptUnit* Unit;
    s32 NamespaceId;
    u32 Ordinal;
};

struct ScriptSection
{
    CFastStringInt Name;
    CFastString Text;
};

class CScriptUnit
{
public:
    CScriptUnit() = default;
    virtual ~CScriptUnit();
    CScriptUnit(const CScriptUnit&) = delete;
    CScriptUnit& operator=(const CScriptUnit&) = delete;

    virtual CScriptProgram* AsProgram() { return nullptr; }
    virtual s32 GetUnitIndex() const { return s32(UnitIndex); }
    // Frees the functions and global instructions, empties the rest.
    virtual void Clear();
    // Compiles an included text into this unit.
    virtual void CompileInclude(const ScriptSyntaxNode* root, CScriptCompiler* compiler);
    virtual void Release()
    {
        Clear();
        delete this;
    }

    // The index of an equal type, the type appended when none.
    s32 FindOrAddType(const CScriptType& type);
    const CScriptType& GetType(s32 index) const;
    const ScriptConstant* FindConstant(u32 nameId) const;
    const ScriptConstant* FindConstantByName(const char* name, u32 length) const;
    const ScriptConstant* FindConstantByName(std::string_view name) const
    {
        return FindConstantByName(name.data(), u32(name.size()));
    }
    // The first function whose arguments match; *nameExists (when given) tells
    // whether a function of that name exists at all.
    CScriptFunction* FindFunction(u32 nameId, const CScriptType* types, u32 count, bool* nameExists) const;
    const ScriptNamespace* FindNamespace(s32 namespaceId) const;
    const ScriptSection* FindSection(const CFastStringIntView& name) const;

    CFastBuffer<CScriptFunction*> Functions;
    CFastBuffer<CScriptInstruction*> GlobalInstructions;
    CFastBuffer<ScriptConstant> Constants;
    CFastBuffer<CScriptType> Types;
    CScriptStringTable* UnitStrings = nullptr; // the program's table, for names
    CFastBuffer<ScriptNamespace> Namespaces;
    CFastBuffer<ScriptSection> Sections;
    CFastStringInt FileName;
    u32 UnitIndex = 0;
    CFastBuffer<CScriptUnit*> IncludedUnits;

protected:
    void CompileChunks(const ScriptSyntaxNode* root, CScriptCompiler* compiler);
};

// Hands the label definitions of a text to the compiler: those at its top
// level, then those inside its chunks.
void ScriptUnit_RegisterLabels(const ScriptSyntaxNode* root, CScriptCompiler* compiler);
