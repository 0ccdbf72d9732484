/*
 * Drives a visual's blend-shape weights from embedded keys. ApplyToVisual scales the phase to key
 * time, evaluates the keys straight into the visual's weight array, marks the shapes changed and
 * applies them, in that order.
 */
#include "FuncVisualBlendShapeSequence.h"

#include "ClassicArchive.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"

CFuncVisualBlendShapeSequence::CFuncVisualBlendShapeSequence()
{
}

CFuncVisualBlendShapeSequence::~CFuncVisualBlendShapeSequence()
{
}

MW_DEFINE_CLASS(CFuncVisualBlendShapeSequence, 0x0502B000, MwClass_Creatable,
                "KeysBlendShape.Hvk");

MW_DEFINE_CHUNKS(CFuncVisualBlendShapeSequence,
    {0x0502B000, MwChunk_ReadWrite});

void CFuncVisualBlendShapeSequence::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0502B000: Keys.Archive(archive); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

u32 CFuncVisualBlendShapeSequence::ApplyToVisual(f32 phase, CMwNod* visual, void* state)
{
    if (!visual || !visual->IsA(FuncPlugClassId_Visual3D))
        return 0;
    IFuncPlugServices& plug = FuncPlug_Services();
    CFastArray<f32>* weights = plug.GetBlendShapeWeights(visual);
    // A 3-D visual without weights still answers 1, which tells it apart from a visual of the
    // wrong class.
    if (!weights)
        return 1;
    // The weights array belongs to the visual: keys of another width would
    // resize it under its blend shapes.
    if (weights->Count != Keys.N)
        return 1;
    const u32 keyCount = Keys.GetKeyCount();
    // The phase spans the keys up to the last one: with a last x of 4, phase 0.5 reads time 2.
    const f32 t = phase * (keyCount ? Keys.Xs[keyCount - 1] : 0.0f);
    Keys.GetValues(t, weights, 0, true, static_cast<SFuncKeySegmentCache**>(state));
    plug.SetBlendShapesChanged(visual);
    return plug.ApplyBlendShapes(visual);
}

MW_DEFINE_NO_MEMBERS(CFuncVisualBlendShapeSequence);
