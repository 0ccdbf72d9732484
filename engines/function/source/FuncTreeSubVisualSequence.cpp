/*
 * Picks two sub-visual indices and a blend byte from a phase, packs them in one word and hands it
 * to the tree. The indices come from SubKeys when it is set, otherwise from the simple-mode range.
 * ApplyToTree writes nothing when the keys yield no selection.
 */
#include "FuncTreeSubVisualSequence.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncKeysNatural.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"

#include <cmath>

CFuncTreeSubVisualSequence::CFuncTreeSubVisualSequence()
{
}

CFuncTreeSubVisualSequence::~CFuncTreeSubVisualSequence()
{
    MwNod_SetRef(SubKeys, nullptr);
}

MW_DEFINE_CLASS(CFuncTreeSubVisualSequence, 0x05031000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncTreeSubVisualSequence,
    {0x05031000, MwChunk_ReadOnly},
    {0x05031001, MwChunk_ReadWrite},
    {0x05031002, MwChunk_ReadWrite},
    {0x05031003, MwChunk_ReadWrite});

void CFuncTreeSubVisualSequence::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05031000:
        {
            // The local holder gives up its own reference at the end of the block, leaving the one
            // held by SubKeys.
            CMwNodRef keys(new CFuncKeysNatural());
            MwNod_SetRef(SubKeys, keys.Get());
            SubKeys->Archive(archive);
            break;
        }
        case 0x05031001: Id.Archive(archive); break;
        case 0x05031002:
            FuncArchive_DoNodRefOfClass(archive, this, "SubKeys", SubKeys, CFuncKeysNatural::ClassInfo.ClassId);
            break;
        case 0x05031003:
            archive->DoBool(&SimpleModeIsLooping);
            archive->DoNat32(&SimpleModeStartIndex);
            archive->DoNat32(&SimpleModeEndIndex);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

namespace {

u32 BlendByte(f32 f)
{
    const f32 v = f * 255.0f;
    // The negated test also sends NaN to 0, which a plain conversion to u32 could not handle.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255u : u32(v);
}

u32 SelectionWord(u32 first, u32 second, u32 blend)
{
    // Each index keeps its low 12 bits and the blend takes the top 8: indices 3 and 4 with blend
    // 127 give 0x7F004003.
    return (first & 0xFFFu) | ((second & 0xFFFu) << 12) | (blend << 24);
}

} // namespace

bool CFuncTreeSubVisualSequence::ComputeSelection(f32 phase, SFuncKeySegmentCache** cache, u32* word) const
{
    if (SubKeys)
    {
        const CFuncKeysNatural* keys = static_cast<const CFuncKeysNatural*>(SubKeys);
        const u32 count = keys->GetKeyCount();
        // Phase 1 lands on the last key's x; without keys the time is 0.
        const f32 t = phase * (count ? keys->Xs[count - 1] : 0.0f);
        u32 first = 0, second = 0;
        f32 f = 0.0f;
        if (!keys->GetNaturals(t, &first, &second, &f, cache))
            return false;
        *word = SelectionWord(first, second, BlendByte(f));
        return true;
    }
    const f32 s = f32(SimpleModeStartIndex), e = f32(SimpleModeEndIndex);
    // Looping gives the last index a full step before wrapping. With range 2 to 5 and phase 0.875,
    // looping gives v = 5.5: index 5 then 2, blend 127. Without looping v = 4.625: index 4 then 5,
    // blend 159.
    const f32 v = SimpleModeIsLooping ? s + (e + 1.0f - s) * phase : s + (e - s) * phase;
    const f32 truncated = std::trunc(v);
    u32 i = SimpleModeStartIndex;
    // Comparing as floats before converting keeps the index within the range even for a phase
    // outside 0 to 1.
    if (truncated > s)
        i = truncated < e ? u32(truncated) : SimpleModeEndIndex;
    u32 second = 0;
    if (SimpleModeIsLooping)
        second = i == SimpleModeEndIndex ? SimpleModeStartIndex : i + 1;
    else
        second = i + 1 < SimpleModeEndIndex ? i + 1 : SimpleModeEndIndex;
    // With one index in both places there is nothing to blend, as at the end of a range that does
    // not loop.
    const u32 blend = i == second ? 0u : BlendByte(v - f32(i));
    *word = SelectionWord(i, second, blend);
    return true;
}

void CFuncTreeSubVisualSequence::ApplyToTree(f32 phase, CMwNod* tree, void* state)
{
    u32 word = 0;
    if (ComputeSelection(phase, static_cast<SFuncKeySegmentCache**>(state), &word))
        FuncPlug_Services().SetTreeSubVisualSelection(tree, word);
}

MW_BEGIN_MEMBERS(CFuncTreeSubVisualSequence)
    MW_MEMBER_NODREF(0, "SubKeys", SubKeys, MwMemberFlags_ReadWrite, CFuncKeysNatural),
    MW_MEMBER(1, Bool, "SimpleModeIsLooping", SimpleModeIsLooping, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Natural, "SimpleModeStartIndex", SimpleModeStartIndex, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Natural, "SimpleModeEndIndex", SimpleModeEndIndex, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncTreeSubVisualSequence);
