/*
 * Saves one word of render flags, applies it to a tree's flags and visual, or merges it into a
 * material's flags.
 */
#include "PlugMaterialFxFlags.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugShader.h"

CPlugMaterialFxFlags::CPlugMaterialFxFlags()
{
}

CPlugMaterialFxFlags::~CPlugMaterialFxFlags()
{
}

MW_DEFINE_CLASS(CPlugMaterialFxFlags, 0x0907B000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugMaterialFxFlags, {0x0907B000, MwChunk_ReadWrite});

void CPlugMaterialFxFlags::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId == 0x0907B000)
        archive->DoNat32(&Flags);
    else
        Super::ArchiveChunk(archive, chunkId);
}

u32 CPlugMaterialFxFlags::GetFxKind() const
{
    return PlugFxKind_ApplyToTree | ((Flags >> 16) & 1 ? PlugFxKind_ApplyKind1 : 0);
}

void CPlugMaterialFxFlags::ApplyToTree(const SPlugMaterialTree& tree)
{
    // The default word 0x000E0000 has bits 17, 18 and 19 set, so it sets bits 3 and 14 here and
    // leaves the tree's other bits alone.
    if (tree.Flags)
    {
        *tree.Flags = (*tree.Flags & ~(1u << 3)) | ((Flags >> 17) & 1) << 3;
        *tree.Flags = (*tree.Flags & ~(1u << 14)) | ((Flags >> 18) & 1) << 14;
    }
    // Without a shader there is no input mask to take the visual flags from:
    // they are left as they are.
    if (tree.Shader)
        PlugMaterialFx_ApplyVisualFlags(tree.Visual, Flags, tree.Shader->OptionWord3);
}

u32 PlugMaterialFxFlags_Merge(u32 renderFlags, u32 flags)
{
    // The taken bits are replaced, not added, so bits clear in flags end up clear: 0x12345678
    // merged with 0x000E0000 gives 0x122E5600.
    return (renderFlags & ~PlugFxFlags_Taken) | (flags & PlugFxFlags_Taken);
}

MW_DEFINE_NO_MEMBERS(CPlugMaterialFxFlags);
