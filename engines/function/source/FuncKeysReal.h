#pragma once
// CFuncKeysReal: the engine's one-dimensional curve, one real per key time,
// evaluated as steps, linearly, as a cubic Hermite spline (optionally with
// forced tangents at the ends) or with a smooth step. The gameplay models keep
// every tuning curve as one.
//
// Chunks: 0x0501A002 is written (values, kind, tangents); 0x0501A000 (values)
// and 0x0501A001 (values and a step flag) come from older files.

#include "FuncKeys.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2
struct SystemXmlReadContext;

enum ERealInterp : u32
{
    RealInterp_None = 0, // steps: each key's value holds until the next key
    RealInterp_Linear = 1,
    RealInterp_Hermite = 2,
    RealInterp_SmoothStep = 3,
};

class CFuncKeysReal : public CFuncKeys
{
    MW_DECLARE_CLASS(CFuncKeysReal, CFuncKeys)
    MW_MEMBER_TABLE_ACCESS(CFuncKeysReal);
public:
    CFuncKeysReal();
    ~CFuncKeysReal() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The keys (0, 0) and (1, 1).
    void SetDefaultContent() override;
    void ClearKeys() override;
    void RemoveKey(u32 index) override;

    // Appends (x, y) without sorting: callers add keys in increasing time.
    void AddKeyValue(f32 x, f32 y);
    // Places (x, y) in order, replacing a key within 1e-5 of x; its index.
    u32 SetKeyValue(f32 x, f32 y);
    // The value at x with RealInterp. With a hint the search starts at *hint,
    // which receives the first key of the segment found. 0.0 without keys or
    // for a time the search refuses.
    f32 GetValue(f32 x, u32* hint = nullptr) const;
    // The evaluation behind GetValue, with the kind given and the segment
    // found: *i0 is the hint when useHint is set. False (value 0.0) when the
    // search fails.
    bool Evaluate(f32 x, f32* value, u32* i0, u32* i1, f32* frac, u32 kind, bool useHint) const;

    // Fields after those of CFuncKeys.
    CFastArray<f32> Ys;
    u32 RealInterp = RealInterp_Linear;
    f32 ForcedTangentMinX = 0.0f; // the tangent at the first key when ForceTangentMinX
    f32 ForcedTangentMaxX = 0.0f; // the tangent at the last key when ForceTangentMaxX
    u32 ForceTangentMinX = 0;
    u32 ForceTangentMaxX = 0;

protected:
    bool HasOneValuePerKey() const override { return Ys.Count == Xs.Count; }
    void InsertNeutralValues(u32 index) override;

private:
    f32 EvaluateHermite(u32 i0, u32 i1, f32 t) const;
};

// The keys as XML: one child element "Key" per key with the time attribute
// (timeName, "In" when null) and the value attribute (valueName, "Out" when
// null), written with "%g". Reading (writer null) makes one key per "Key"
// child; values are clamped to [minimum, maximum], times are not. A missing or
// unreadable attribute is reported through ctx and leaves 0.0 in its place.
// Answers 1.
u32 CFuncKeysReal_ArchiveXml(tinyxml2::XMLDocument* writer, tinyxml2::XMLElement* elem, CFuncKeysReal* curve,
                             SystemXmlReadContext* ctx, f32 minimum, f32 maximum, const char* timeName,
                             const char* valueName);
