/*
 * Gives a sprite shader a counted reference to a keys path, which can be loaded, saved or set by
 * member path. Loading and member writes both check the class before the cast, then go through
 * SetFuncKeysPath, which does the reference counting. A null path is accepted and clears the
 * field.
 */
#include "PlugShaderSpritePath.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "FuncKeysPath.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"

namespace
{

constexpr u32 MemberId_FuncKeysPath = 0x09069000u;

} // namespace

CPlugShaderSpritePath::CPlugShaderSpritePath()
{
}

CPlugShaderSpritePath::~CPlugShaderSpritePath()
{
    SetFuncKeysPath(nullptr);
}

MW_DEFINE_CLASS(CPlugShaderSpritePath, PlugClassId_ShaderSpritePath, MwClass_Creatable, "Shader.Hvk");

MW_DEFINE_CHUNKS(CPlugShaderSpritePath, {0x09069000, MwChunk_ReadWrite});

void CPlugShaderSpritePath::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09069000u)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    if (archive->IsWriting)
    {
        CMwNod* nod = FuncKeysPath;
        archive->DoNodPtr(&nod);
        return;
    }
    // Holds the nod while its class is checked. On a mismatch the shader keeps its former path;
    // otherwise SetFuncKeysPath takes a count of its own.
    CMwNodRef read;
    archive->DoNodRef(read.Nod);
    if (read.Get() && !read.Get()->IsA(CFuncKeysPath::ClassInfo.ClassId))
    {
        const CMwClassInfo* info = read.Get()->GetClassInfo();
        ClassicLog_LogLinef("[Plug] Sprite path shader: the path of the file is a %s (%08X), not a keys path: the "
                            "load fails.",
                            info && info->Name ? info->Name : "?", read.Get()->GetClassId());
        ClassicArchive_OnReadFailure();
        return;
    }
    SetFuncKeysPath(static_cast<CFuncKeysPath*>(read.Get()));
}

void CPlugShaderSpritePath::SetFuncKeysPath(CFuncKeysPath* path)
{
    // The new path is counted before the old one is released, so setting the path already held
    // cannot destroy it when this shader has the last reference.
    if (path)
        path->AddRef();
    if (FuncKeysPath)
        FuncKeysPath->Release();
    FuncKeysPath = path;
}

u32 CPlugShaderSpritePath::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member || member->MemberId != MemberId_FuncKeysPath)
        return Super::SetParam(path, value);
    // Popped only once the member is known to be ours, so the base class gets the path untouched.
    // Any members left address the keys path itself, which must then be present.
    path->PopMember();
    if (path->HasMore())
        return FuncKeysPath ? CMwNod_SetParamByPath(FuncKeysPath, path, value) : MwParam_BadPath;
    // The member's value is the nod itself; one of another class is refused.
    CMwNod* nod = static_cast<CMwNod*>(const_cast<void*>(value));
    if (nod && !nod->IsA(CFuncKeysPath::ClassInfo.ClassId))
        return MwParam_BadPath;
    SetFuncKeysPath(static_cast<CFuncKeysPath*>(nod));
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CPlugShaderSpritePath)
    // Read through its record; writes go through SetParam.
    MW_MEMBER_NODREF(0, "FuncKeysPath", FuncKeysPath, MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet,
                     CFuncKeysPath),
MW_END_MEMBERS(CPlugShaderSpritePath);
