#pragma once
// CScriptClassCatalog: how script text names engine classes. Every registered
// engine class is known by its own name; a list of (script name, engine name)
// pairs gives some classes the name scripts should use, and using the engine
// name of such a class is deprecated.
//
// The index is built on the first lookup, after the class registry stands, and
// is read-only afterwards.

#include "FastBuffer.h"
#include "FastString.h"

class CMwClassInfo;

struct SScriptClassName
{
    const char* ScriptName;
    const char* EngineName;
};

class CScriptClassCatalog
{
public:
    // names: the renames, kept by the caller (none by default).
    explicit CScriptClassCatalog(const SScriptClassName* names = nullptr, u32 count = 0)
        : Names(names), NameCount(count)
    {
    }

    // The class the name designates, or null. *deprecatedFor (when given)
    // receives the script name to use instead when name is a deprecated
    // engine name, else null.
    const CMwClassInfo* FindClass(const char* name, u32 length, const char** deprecatedFor = nullptr);
    // The script name of an engine class name, or null.
    const char* GetScriptName(const char* engineName) const;

private:
    struct SEntry
    {
        u32 Hash;
        const char* Name;       // the name this entry is found by; null: free
        const CMwClassInfo* Class;
        const char* ScriptName; // the list's script name for the class, or null
        bool IsScriptName;      // found by its script name: no deprecation
    };
    void Build();
    void Insert(const char* name, const CMwClassInfo* info, const char* scriptName, bool isScriptName);

    const SScriptClassName* Names;
    u32 NameCount;
    CFastBuffer<SEntry> Index;
};

// The catalogue of this program (no renames).
CScriptClassCatalog* ScriptClassCatalog_GetGlobal();
