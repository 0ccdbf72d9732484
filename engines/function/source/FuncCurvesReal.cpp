/*
 * Joins a list of counted CFuncKeysReal curves to the archive and to by-path access, leaving the
 * work on the keys to the shared FuncCurvesKeyList functions. The four member calls first offer
 * the path to FuncCurvesKeyList_Serve and turn to the parent class only when it answers false.
 */
#include "FuncCurvesReal.h"

#include "ClassicArchive.h"
#include "FuncCurvesKeyList.h"
#include "FuncKeysReal.h"
#include "MwMemberTable.h"

CFuncCurvesReal::CFuncCurvesReal()
{
}

CFuncCurvesReal::~CFuncCurvesReal()
{
    // The destructor of Keys calls ClearKeys again and finds a count of 0, so no curve is released
    // twice.
    Keys.ClearKeys();
}

MW_DEFINE_CLASS(CFuncCurvesReal, 0x05042000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncCurvesReal,
    {0x05042000, MwChunk_ReadWrite},
    {0x05042001, MwChunk_ReadWrite});

bool CFuncCurvesReal::IsA(u32 classId) const
{
    return classId == FuncClassId_Func || Super::IsA(classId);
}

namespace {

SFuncCurvesKeyList KeyList(CFuncCurvesReal& family)
{
    // The view holds references, so it must not outlive the family. Both class infos have the same
    // type: swapped, they would still compile, but curves would then be tested against the
    // family's class.
    return SFuncCurvesKeyList{family.Keys, CFuncKeysReal::ClassInfo, CFuncCurvesReal::ClassInfo};
}

} // namespace

void CFuncCurvesReal::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05042000: FuncCurvesKeyList_Archive(KeyList(*this), archive); break;
        case 0x05042001: Id.Archive(archive); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

// Members

u32 CFuncCurvesReal::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    u32 result = 0;
    // A read answers through out and has no value to give; the three editing calls pass a value
    // and no out. The result counts only when the call answers true.
    if (FuncCurvesKeyList_Serve(KeyList(*this), FuncCurvesOperation_Get, path, nullptr, out, &result))
        return result;
    return Super::GetParam(path, out);
}

u32 CFuncCurvesReal::SetParam(CMwParamPath* path, const void* value)
{
    u32 result = 0;
    // Failures return here too: setting curve 5 of a list of 3 keys gives MwParam_UnknownMember
    // without asking the parent.
    if (FuncCurvesKeyList_Serve(KeyList(*this), FuncCurvesOperation_Set, path, value, nullptr, &result))
        return result;
    return Super::SetParam(path, value);
}

u32 CFuncCurvesReal::AddParamItem(CMwParamPath* path, const void* value)
{
    u32 result = 0;
    if (FuncCurvesKeyList_Serve(KeyList(*this), FuncCurvesOperation_Add, path, value, nullptr, &result))
        return result;
    return Super::AddParamItem(path, value);
}

u32 CFuncCurvesReal::RemoveParamItem(CMwParamPath* path, const void* value)
{
    u32 result = 0;
    // The type behind value depends on the operation: removing from "Xs" reads a u32 key index,
    // whereas an add reads a real.
    if (FuncCurvesKeyList_Serve(KeyList(*this), FuncCurvesOperation_Remove, path, value, nullptr, &result))
        return result;
    return Super::RemoveParamItem(path, value);
}

// Entry 0 holds the place of an index the class does not use, so that the
// members keep their ids.
MW_BEGIN_MEMBERS(CFuncCurvesReal)
    MwMember_Value(MwMemberType_Action, 0, 0, "", 0),
    MwMember_Array(MwMemberType_Real, MwContainer_FastBuffer, 1, 0, "Xs", 0xFF, "X"),
    MwMember_Array(MwMemberType_Class, MwContainer_FastBuffer, 2, 0, "Curves",
                   MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_Remove | MwMemberFlag_ClassGet |
                       MwMemberFlag_ClassSet | MwMemberFlag_ClassAdd | MwMemberFlag_ClassRemove,
                   "Curve", &CFuncKeysReal::ClassInfo, nullptr, true),
MW_END_MEMBERS(CFuncCurvesReal);
