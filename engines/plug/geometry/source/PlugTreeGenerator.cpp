/*
 * Holds what concrete generators share: a flag word that is archived whole and exposed as two
 * boolean members, and a default way to hand one node's generated content to another without
 * generating it again.
 */
#include "PlugTreeGenerator.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugModelArchive.h"
#include "PlugTree.h"

CPlugTreeGenerator::CPlugTreeGenerator()
{
}

CPlugTreeGenerator::~CPlugTreeGenerator()
{
}

MW_DEFINE_CLASS(CPlugTreeGenerator, PlugClassId_TreeGenerator, MwClass_Abstract);

MW_DEFINE_CHUNKS(CPlugTreeGenerator, {0x09051000, MwChunk_ReadWrite});

void CPlugTreeGenerator::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId == 0x09051000)
        archive->DoData(&GeneratorFlags, 4);
    else
        Super::ArchiveChunk(archive, chunkId);
}

// The visual, shader and surface are shared with the source, while the generated nodes are cloned.
// The generator is set with generate off, since the content comes from the source. A null node, or
// the same node twice, changes nothing.
void CPlugTreeGenerator::Instantiate(CPlugTree* source, CPlugTree* destination)
{
    if (!source || !destination || source == destination)
        return;
    destination->SetGenerator(this, false);
    destination->SetVisual(source->Visual, source->Shader, nullptr, false);
    destination->SetSurface(source->Surface);
    destination->CloneGeneratedInto(source);
}

// Members: bits 0 and 1 of the flag word.

u32 CPlugTreeGenerator::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    if (index > 1)
        return Super::GetParam(path, out);
    path->PopMember();
    out->SetScratch<u32>((GeneratorFlags >> index) & 1u);
    return MwParam_Ok;
}

u32 CPlugTreeGenerator::SetParam(CMwParamPath* path, const void* value)
{
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    if (index > 1 || !value)
        return Super::SetParam(path, value);
    path->PopMember();
    // Any nonzero value sets the bit and the other bits stay: from the initial word 2, writing 5
    // to member 0 gives 3.
    if (*static_cast<const u32*>(value))
        GeneratorFlags |= 1u << index;
    else
        GeneratorFlags &= ~(1u << index);
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CPlugTreeGenerator)
    MW_MEMBER_VIRTUAL(0, Bool, "IsSaveGenerated", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(1, Bool, "IsToKeepInSaveAsRelease", MwMemberFlags_ClassReadWrite),
MW_END_MEMBERS(CPlugTreeGenerator);
