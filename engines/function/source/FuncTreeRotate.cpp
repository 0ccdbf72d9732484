/*
 * Turns a tree about an axis by an angle interpolated from the phase, going through a quaternion
 * to a rotation matrix. The plug services receive that matrix only, so the translation is not
 * passed.
 */
#include "FuncTreeRotate.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncPlugSeams.h"
#include "GmMat3.h"
#include "GmQuat.h"
#include "MwMemberTable.h"

#include <cmath>

CFuncTreeRotate::CFuncTreeRotate()
{
}

CFuncTreeRotate::~CFuncTreeRotate()
{
}

MW_DEFINE_CLASS(CFuncTreeRotate, 0x0501E000, MwClass_Creatable, "FuncTree.Hvk");

MW_DEFINE_CHUNKS(CFuncTreeRotate,
    {0x0501E000, MwChunk_ReadOnly},
    {0x0501E001, MwChunk_ReadWrite});

void CFuncTreeRotate::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0501E000:
        case 0x0501E001:
            FuncArchive_DoVec3(archive, Axis);
            // The axis-only layout leaves both angles at the values they already had.
            if (chunkId == 0x0501E001)
            {
                archive->DoReal(&AngleMin);
                archive->DoReal(&AngleMax);
            }
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncTreeRotate::ApplyToTree(f32 x, CMwNod* tree, void*)
{
    GmVec3 axis = Axis;
    // Works on a copy, so the stored Axis keeps its length; an axis that cannot be normalized
    // leaves the tree untouched.
    if (!axis.Normalize())
        return;
    const f32 theta = AngleMin + (AngleMax - AngleMin) * x;
    // A quaternion takes the half angle: with the default angles, x = 0.25 gives theta near 1.571,
    // so sine and cosine are both about 0.707.
    const f32 s = std::sin(theta / 2.0f);
    GmQuat q{std::cos(theta / 2.0f), s * axis.x, s * axis.y, s * axis.z};
    GmMat3 rotation;
    rotation.SetFromQuat(q);
    FuncPlug_Services().SetTreeLocationRotation(tree, rotation);
}

MW_BEGIN_MEMBERS(CFuncTreeRotate)
    MW_MEMBER(0, Real, "AngleMin", AngleMin, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "AngleMax", AngleMax, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncTreeRotate);
