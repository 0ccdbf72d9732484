#pragma once
// The value operations the vehicle tuning chunks are written in: one call per
// stored value, in file order, so that each chunk handler reads like its
// layout. Dropped values are read and thrown away (written as the constant
// given); curves and nods read must be of their field's class, otherwise the
// load fails.

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "GmVec.h"
#include "MwChunkIo.h"

class CMwId;
class CMwNod;

class CVehicleTuningIo : public CMwChunkIo
{
public:
    using CMwChunkIo::CMwChunkIo;

    // The one-letter names keep the long value lists of the handlers on a line.
    void R(f32& value) { Reals({&value}); }
    void N(u32& value) { Nats({&value}); }
    void B(u32& value) { Bools({&value}); }
    void V3(GmVec3& value);
    void Id(CMwId& id);
    // A counted CFuncKeysReal reference (null allowed).
    void Curve(CMwNod*& curve);
    // A counted reference of classId (any class for MwClassId_None).
    void Ref(CMwNod*& ref, u32 classId);
    // u32 count, then the reals; reading resizes the list exactly. A count
    // beyond the stream fails the read before any room is made.
    void List(CFastBuffer<f32>& list);
    // The version word: false when the stored one is above current (the chunk
    // loop then fails the load of this plain chunk).
    bool Version(u32& version, u32 current);

    void DropR(u32 count = 1, f32 written = 0.0f) { DropReals(count, written); }
    void DropN(u32 count = 1) { DropNats(count); }
    void DropB(u32 count = 1) { DropBools(count); }
    void DropRef(u32 count = 1);
    void DropList(u32 count = 1);
    // An old single real in the place of a curve: the field becomes a new curve
    // with the one key (0, value). Only read: nothing writes old layouts.
    f32 OneKey(CMwNod*& curve);
    // Reads a real and makes it the one key of each curve given.
    void OneKeyInto(CMwNod*& a, CMwNod*& b);
};

// curve becomes a new curve (counted) with the single key (0, value).
void VehicleTuning_SetOneKeyCurve(CMwNod*& curve, f32 value);
