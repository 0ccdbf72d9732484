/*
 * Keeps one real per key time in Ys, parallel to the Xs of CFuncKeys, and evaluates the curve or
 * exchanges it with archives and XML. GetValue goes through Evaluate, which lets FindSegment
 * choose two keys and the fraction between them, then blends their values by the interpolation
 * kind. The key operations change the times through the base class first and then Ys at the same
 * index; Evaluate answers false once the two counts differ.
 */
#include "FuncKeysReal.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "SystemXml.h"

#include <cmath>

CFuncKeysReal::CFuncKeysReal()
{
}

CFuncKeysReal::~CFuncKeysReal()
{
}

MW_DEFINE_CLASS(CFuncKeysReal, 0x0501A000, MwClass_Creatable, "FuncKeysReals.Hvk");

MW_DEFINE_CHUNKS(CFuncKeysReal,
    {0x0501A000, MwChunk_ReadOnly},
    {0x0501A001, MwChunk_ReadOnly},
    {0x0501A002, MwChunk_ReadWrite});

void CFuncKeysReal::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0501A000: Ys.Archive(archive); break;
        // The older flag becomes a kind: 0 gives RealInterp_Linear, another value RealInterp_None.
        case 0x0501A001:
        {
            Ys.Archive(archive);
            u32 steps = 0;
            archive->DoNat32(&steps);
            RealInterp = steps == 0 ? RealInterp_Linear : RealInterp_None;
            break;
        }
        // The order of these calls is the file layout: both flags come before both tangents,
        // unlike the fields in the class.
        case 0x0501A002:
            Ys.Archive(archive);
            archive->DoNat32(&RealInterp);
            archive->DoBool(&ForceTangentMinX);
            archive->DoBool(&ForceTangentMaxX);
            archive->DoReal(&ForcedTangentMinX);
            archive->DoReal(&ForcedTangentMaxX);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncKeysReal::SetDefaultContent()
{
    // If either array cannot be sized, both are emptied, so that no times stay behind without
    // values.
    if (!Xs.SetCount(2) || !Ys.SetCount(2))
    {
        ClearKeys();
        return;
    }
    Xs[0] = 0.0f;
    Xs[1] = 1.0f;
    Ys[0] = 0.0f;
    Ys[1] = 1.0f;
}

void CFuncKeysReal::ClearKeys()
{
    Super::ClearKeys();
    Ys.Free();
}

void CFuncKeysReal::RemoveKey(u32 index)
{
    Super::RemoveKey(index);
    Ys.RemoveRange(index, 1);
}

void CFuncKeysReal::InsertNeutralValues(u32 index)
{
    Super::InsertNeutralValues(index);
    Ys.InsertAt(index, 0.0f);
}

// Ys is not grown here: y overwrites its last entry, so AddKey must already have made one for the
// new key. The test keeps Count - 1 from wrapping around on an empty array.
void CFuncKeysReal::AddKeyValue(f32 x, f32 y)
{
    AddKey(x);
    if (Ys.Count)
        Ys[Ys.Count - 1] = y;
}

u32 CFuncKeysReal::SetKeyValue(f32 x, f32 y)
{
    const u32 index = InsertKeySorted(x);
    Ys.InsertAt(index, y);
    return index;
}

f32 CFuncKeysReal::GetValue(f32 x, u32* hint) const
{
    u32 i0 = hint ? *hint : 0;
    u32 i1 = 0;
    f32 frac = 0.0f;
    f32 value = 0.0f;
    // The hint is written back on success alone. After a failure value is 0.0, because Evaluate
    // clears it first.
    if (Evaluate(x, &value, &i0, &i1, &frac, RealInterp, true) && hint)
        *hint = i0;
    return value;
}

bool CFuncKeysReal::Evaluate(f32 x, f32* value, u32* i0, u32* i1, f32* frac, u32 kind, bool useHint) const
{
    *value = 0.0f;
    if (!useHint)
        *i0 = 0;
    // Values that do not match the times (a curve edited member by member)
    // have no value to give.
    if (Ys.Count != Xs.Count || !FindSegment(x, i0, i1, frac))
        return false;
    const f32 y0 = Ys[*i0];
    const f32 y1 = Ys[*i1];
    const f32 f = *frac;
    switch (kind)
    {
        case RealInterp_None: *value = y0; break;
        case RealInterp_SmoothStep:
        {
            // With y0 = 10, y1 = 20 and f = 0.25, e is 0.1875 - 0.03125 = 0.15625 and the value
            // 11.5625, where linear gives 12.5.
            const f32 e = f <= 0.0f ? 0.0f : f >= 1.0f ? 1.0f : 3.0f * f * f - 2.0f * f * f * f;
            *value = (1.0f - e) * y0 + e * y1;
            break;
        }
        case RealInterp_Hermite: *value = EvaluateHermite(*i0, *i1, f); break;
        // Also takes a kind outside the enum, since the archived number is not checked.
        default: *value = (1.0f - f) * y0 + f * y1; break;
    }
    return true;
}

namespace {

// A slope over no width (equal key times, or the wrap segment of a two-key
// loop, which meets the same key twice) is flat rather than 0 / 0.
f32 Slope(f32 dy, f32 dx)
{
    return dx == 0.0f ? 0.0f : dy / dx;
}

} // namespace

// The slope at a key is taken between its two neighbours and scaled by the segment's width, as t
// runs from 0 to 1. For keys (0, 0), (1, 1), (2, 4) and the last segment, m0 = 4 / 2 = 2; the last
// key has no successor, so next stays on it and m1 = 3 / 1 = 3. At t = 0.5 the result is 1 + 1 +
// 0.5 - 0.125 = 2.375.
f32 CFuncKeysReal::EvaluateHermite(u32 i0, u32 i1, f32 t) const
{
    if (i0 == i1)
        return Ys[i0];
    const u32 n = Xs.Count;
    const f32 p0 = Ys[i0];
    const f32 p1 = Ys[i1];
    const f32 x0 = Xs[i0];
    const f32 x1 = Xs[i1];
    const f32 length = x1 - x0;
    const u32 prev = i0 > 0 ? i0 - 1 : 0;
    const u32 next = i1 + 1 < n ? i1 + 1 : i1;
    // On the wrap segment of a loop the stored times are used as they are.
    f32 m0 = Slope(p1 - Ys[prev], x1 - Xs[prev]) * length;
    // A forced tangent replaces the scaled slope and is not multiplied by length: it counts in y
    // per whole segment, not per unit of x.
    if (ForceTangentMinX && i0 == 0)
        m0 = ForcedTangentMinX;
    f32 m1 = Slope(Ys[next] - p0, Xs[next] - x0) * length;
    if (ForceTangentMaxX && i1 + 1 == n)
        m1 = ForcedTangentMaxX;
    const f32 t2 = t * t;
    return p0 + m0 * t + (3.0f * (p1 - p0) - 2.0f * m0 - m1) * t2 + (2.0f * (p0 - p1) + m0 + m1) * t2 * t;
}

u32 CFuncKeysReal_ArchiveXml(tinyxml2::XMLDocument* writer, tinyxml2::XMLElement* elem, CFuncKeysReal* curve,
                             SystemXmlReadContext* ctx, f32 minimum, f32 maximum, const char* timeName,
                             const char* valueName)
{
    if (!elem || !curve)
        return 1;
    const char* const time = timeName ? timeName : "In";
    const char* const value = valueName ? valueName : "Out";
    if (writer)
    {
        // Stops at the shorter array, so a curve with unequal counts writes just its complete
        // pairs.
        for (u32 i = 0; i < curve->Xs.Count && i < curve->Ys.Count; i++)
        {
            tinyxml2::XMLElement* key = writer->NewElement("Key");
            elem->InsertEndChild(key);
            SystemXml_ArchiveReal(writer, key, time, &curve->Xs[i], ctx, -INFINITY, INFINITY);
            SystemXml_ArchiveReal(writer, key, value, &curve->Ys[i], ctx, minimum, maximum);
        }
        return 1;
    }
    const u32 count = SystemXml_CountChildElements(elem, "Key");
    curve->ClearKeys();
    if (!curve->Xs.SetCount(count) || !curve->Ys.SetCount(count))
    {
        curve->ClearKeys();
        return 1;
    }
    // A key whose attribute is missing or unreadable keeps 0.0 there.
    curve->Xs.Fill(0.0f);
    curve->Ys.Fill(0.0f);
    SystemXmlElemIterator it;
    // The index test keeps the writes within the count the arrays were sized for.
    for (it.Init(elem, "Key"); it.current && it.index < count; it.Next())
    {
        tinyxml2::XMLElement* key = const_cast<tinyxml2::XMLElement*>(it.current);
        SystemXml_ArchiveReal(nullptr, key, time, &curve->Xs[it.index], ctx, -INFINITY, INFINITY);
        SystemXml_ArchiveReal(nullptr, key, value, &curve->Ys[it.index], ctx, minimum, maximum);
    }
    return 1;
}

namespace {
// Indexed by the ERealInterp value, so the order must follow that enum and the 4 below must match
// the number of labels.
constexpr const char* RealInterpLabels[] = {"None", "Linear", "Hermite", "SmoothStep"};
constexpr SMwEnumRecord RealInterpEnum = {"ERealInterp::", 4, RealInterpLabels};
} // namespace

MW_BEGIN_MEMBERS(CFuncKeysReal)
    MW_MEMBER_ENUM(0, "RealInterp", RealInterp, MwMemberFlags_ReadWrite, RealInterpEnum),
    MW_MEMBER(1, Bool, "ForceTangentMinX", ForceTangentMinX, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Real, "ForcedTangentMinX", ForcedTangentMinX, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Bool, "ForceTangentMaxX", ForceTangentMaxX, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Real, "ForcedTangentMaxX", ForcedTangentMaxX, MwMemberFlags_ReadWrite),
    MW_MEMBER_ARRAY(5, FastArray, Real, "Ys", Ys, MwMemberFlags_ReadWrite, "N"),
MW_END_MEMBERS(CFuncKeysReal);
