#pragma once
// Two nod classes of the script tests' own, a context class and one derived
// from it, each declaring an enum "EMode" for enum lookups: the derived class's
// lacks the value "Curve", so that a lookup from it goes on to the parent, and
// the context class also has an enum without value names. The context class
// has one member, "Speed", which scripts see as a system variable.
//
// The header defines the classes: include it in one source file of a program
// and register both with the object model (ScriptTestClasses_Environment).

#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwTestEnvironment.h"
#include "ScriptSetting.h"
#include "ScriptTraitsMetadata.h"

class CScriptTestContext : public CMwNod
{
    MW_DECLARE_CLASS(CScriptTestContext, CMwNod)
public:
    CScriptTestContext() = default;
    ~CScriptTestContext() override = default;

    s32 Speed = 0;
};

class CScriptTestDerived : public CScriptTestContext
{
    MW_DECLARE_CLASS(CScriptTestDerived, CScriptTestContext)
public:
    CScriptTestDerived() = default;
    ~CScriptTestDerived() override = default;
};

MW_DEFINE_CLASS(CScriptTestContext, 0x11F00000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CScriptTestContext);
MW_BEGIN_MEMBERS(CScriptTestContext)
    MW_MEMBER(0, Integer, "Speed", Speed, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CScriptTestContext);
MW_DEFINE_CLASS(CScriptTestDerived, 0x11F01000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CScriptTestDerived);
MW_DEFINE_NO_MEMBERS(CScriptTestDerived);

namespace ScriptTestClasses {

inline const char* const ContextModes[] = {"Line", "Curve"};
inline const char* const DerivedModes[] = {"Other"};
inline const SMwClassEnum ContextEnums[] = {{"EMode", 2, ContextModes}, {"ENameless", 0, nullptr}};
inline const SMwClassEnum DerivedEnums[] = {{"EMode", 1, DerivedModes}};

} // namespace ScriptTestClasses

// The object model with the script engine's classes and the two test classes.
inline ::testing::Environment* ScriptTestClasses_Environment()
{
    CScriptTestContext::ClassInfo.Enums = ScriptTestClasses::ContextEnums;
    CScriptTestContext::ClassInfo.EnumCount = 2;
    CScriptTestDerived::ClassInfo.Enums = ScriptTestClasses::DerivedEnums;
    CScriptTestDerived::ClassInfo.EnumCount = 1;
    return ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment(
        {&CScriptSetting::ClassInfo, &CScriptTraitsMetadata::ClassInfo, &CScriptTestContext::ClassInfo,
         &CScriptTestDerived::ClassInfo}));
}
