/*
 * Sways a tree by replacing two rotation elements of its rest location with phase-driven cosines.
 * ApplyToTree captures that rest location when the tree changes, then builds each pose from it, so
 * sways never add up.
 */
#include "FuncTreeBend.h"

#include "ClassicArchive.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"

#include <cmath>

CFuncTreeBend::CFuncTreeBend()
{
    BaseLocation.SetIdentity();
}

CFuncTreeBend::~CFuncTreeBend()
{
}

MW_DEFINE_CLASS(CFuncTreeBend, 0x0501F000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncTreeBend,
    {0x0501F000, MwChunk_ReadWrite});

void CFuncTreeBend::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0501F000: archive->DoReal(&Amplitude); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncTreeBend::ApplyToTree(f32 x, CMwNod* tree, void*)
{
    if (!tree)
        return;
    IFuncPlugServices& plug = FuncPlug_Services();
    // Capturing again on the same tree would take an already swayed location as the base.
    if (tree != LastTree)
    {
        LastTree = tree;
        if (!plug.GetTreeUsesLocation(tree))
        {
            GmIso4 identity;
            identity.SetIdentity();
            plug.SetTreeUseLocation(tree, true);
            plug.SetTreeLocation(tree, identity);
        }
        BaseLocation = plug.GetTreeLocation(tree);
    }
    GmIso4 location = BaseLocation;
    const f32 angle = 2.0f * 3.14159265358979f * x;
    location.rot.m01 = Amplitude * std::cos(angle);
    // Runs one radian ahead of m01: at x = 0 with Amplitude 0.008, m01 is 0.008 and m21 about
    // 0.0043.
    location.rot.m21 = Amplitude * std::cos(angle + 1.0f);
    plug.SetTreeLocation(tree, location);
}

MW_BEGIN_MEMBERS(CFuncTreeBend)
    MW_MEMBER(0, Real, "Amplitude", Amplitude, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncTreeBend);
