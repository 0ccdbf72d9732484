/*
 * Adds a vector array to the key times, along with a drawing mode, its parameters and two optional
 * blocks. The key operations run the parent's step and then repeat it on the vectors. The chunk's
 * length depends on its content: the mode and the IsSet flags decide which reals follow them. No
 * curve is computed here.
 */
#include "FuncKeysPath.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CFuncKeysPath::CFuncKeysPath()
{
}

CFuncKeysPath::~CFuncKeysPath()
{
}

MW_DEFINE_CLASS(CFuncKeysPath, 0x0500A000, MwClass_Creatable, "KeysPath.Hvk");

MW_DEFINE_CHUNKS(CFuncKeysPath,
    {0x0500A000, MwChunk_ReadOnly},
    {0x0500A001, MwChunk_ReadOnly},
    {0x0500A002, MwChunk_ReadWrite});

namespace {

void ArchiveVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

// IsSet, then the seven reals only when it is set.
void ArchiveBlock(CClassicArchive* archive, SFuncKeysPathBlock& block)
{
    archive->DoBool(&block.IsSet);
    // When the flag is read as false, the seven reals are absent from the stream and the block
    // keeps the values it had.
    if (!block.IsSet)
        return;
    ArchiveVec3(archive, block.VecA);
    archive->DoReal(&block.Value);
    ArchiveVec3(archive, block.VecB);
}

} // namespace

void CFuncKeysPath::ArchiveDrawMode(CClassicArchive* archive)
{
    KeyVectors.Archive(archive);
    // The mode must come before its parameters, since the value just read decides how many follow:
    // none for Line, one for BSplineBias, two for BetaSpline. A parameter that is not in the
    // stream keeps its present value.
    archive->DoNat32(&DrawMode);
    if (DrawMode == BSplineTension || DrawMode == BSplineBias || DrawMode == BetaSpline)
        archive->DoReal(&DrawParam0);
    if (DrawMode == BetaSpline)
        archive->DoReal(&DrawParam1);
}

void CFuncKeysPath::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0500A000: ArchiveDrawMode(archive); break;
        case 0x0500A001:
        case 0x0500A002:
            ArchiveDrawMode(archive);
            ArchiveBlock(archive, OptionalBlock1);
            ArchiveBlock(archive, OptionalBlock2);
            // The two layouts differ only in this last flag; reading the older one leaves
            // UseTangentOrientation unchanged.
            if (chunkId == 0x0500A002)
                archive->DoBool(&UseTangentOrientation);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncKeysPath::ClearKeys()
{
    Super::ClearKeys();
    KeyVectors.Free();
}

void CFuncKeysPath::RemoveKey(u32 index)
{
    Super::RemoveKey(index);
    KeyVectors.RemoveRange(index, 1);
}

void CFuncKeysPath::InsertNeutralValues(u32 index)
{
    Super::InsertNeutralValues(index);
    KeyVectors.InsertAt(index, GmVec3{0.0f, 0.0f, 0.0f});
}

namespace {
// DrawMode picks its label by position, so the order must match the mode values and the 7 below
// must match the number of labels.
constexpr const char* DrawModeLabels[] = {"Line",       "BSpline",    "BSplineTension", "BSplineBias",
                                          "BezierSpline", "BetaSpline", "Hermite"};
constexpr SMwEnumRecord DrawModeEnum = {"CFuncKeysPath::EPathDrawMode::", 7, DrawModeLabels};
} // namespace

// Members 1 to 3 are views of the same DrawParam0 with different ranges, so setting one changes
// what the other two show. DrawMode decides which meaning applies.
MW_BEGIN_MEMBERS(CFuncKeysPath)
    MW_MEMBER_ENUM(0, "DrawMode", DrawMode, MwMemberFlags_ReadWrite, DrawModeEnum),
    MW_MEMBER_REAL_RANGE(1, "BSplineTension", DrawParam0, MwMemberFlags_ReadWrite, -2.0f, 0.0f),
    MW_MEMBER_REAL_RANGE(2, "BSplineBias", DrawParam0, MwMemberFlags_ReadWrite, -1.0f, 1.0f),
    MW_MEMBER_REAL_RANGE(3, "BetaSplineTension", DrawParam0, MwMemberFlags_ReadWrite, 0.0f, 100.0f),
    MW_MEMBER_REAL_RANGE(4, "BetaSplineSkew", DrawParam1, MwMemberFlags_ReadWrite, -1.0f, 1.0f),
    MW_MEMBER(5, Bool, "UseTangentOrientation", UseTangentOrientation, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CFuncKeysPath);
