#pragma once
// The object model started with the script engine's classes registered, for
// the script tests (the class catalogue finds engine classes in the registry).

#include "MwTestEnvironment.h"
#include "ScriptSetting.h"
#include "ScriptTraitsMetadata.h"

inline ::testing::Environment* ScriptTestEnvironment_Add()
{
    return ::testing::AddGlobalTestEnvironment(
        new CMwTestEnvironment({&CScriptSetting::ClassInfo, &CScriptTraitsMetadata::ClassInfo}));
}
