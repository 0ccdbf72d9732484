/*
 * Serves the viewed class's id as a read-only member, worked out from the ViewedClass pointer at
 * each read.
 */
#include "MwClassInfoViewer.h"

#include "MwMemberTable.h"
#include "MwParam.h"

CMwClassInfoViewer::CMwClassInfoViewer()
{
}

CMwClassInfoViewer::~CMwClassInfoViewer()
{
}

MW_DEFINE_CLASS(CMwClassInfoViewer, 0x01022000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CMwClassInfoViewer);

u32 CMwClassInfoViewer::GetViewedClassId() const
{
    return ViewedClass ? ViewedClass->ClassId : MwClassId_None;
}

u32 CMwClassInfoViewer::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // The member is popped only after it matches, so Super::GetParam still finds it on the path.
    if (!MwMember_Is(path->PeekMember(), ClassInfo, 0))
        return Super::GetParam(path, out);
    path->PopMember();
    // With no class viewed the read still succeeds, giving 0xFFFFFFFF.
    out->SetScratch<u32>(GetViewedClassId());
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CMwClassInfoViewer)
    MW_MEMBER_VIRTUAL(0, Natural, "ClassId", MwMemberFlags_ClassReadOnly),
MW_END_MEMBERS(CMwClassInfoViewer);
