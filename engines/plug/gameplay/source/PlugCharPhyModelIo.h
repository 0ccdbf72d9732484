#pragma once
// The value kinds of the character physics model's chunks, shared by its
// current and old chunk readers: the plain values and dropped values of
// CMwChunkIo, curves that must be CFuncKeysReal, nods dropped from older
// layouts (written null), and the single real that older layouts stored where
// a curve now stands.

#include "ClassicArchive.h"
#include "ClassicTypes.h"
#include "MwChunkIo.h"

#include <initializer_list>

class CMwNod;

// Replaces curve by a new CFuncKeysReal with the keys, added in order.
void CharPhy_SetCurve(CMwNod*& curve, std::initializer_list<std::pair<f32, f32>> keys);

struct SCharPhyIo : CMwChunkIo
{
    using CMwChunkIo::CMwChunkIo;

    // A counted reference to a CFuncKeysReal; another class fails the load.
    void Curve(CMwNod*& curve);
    void Curves(std::initializer_list<CMwNod**> curves)
    {
        for (CMwNod** curve : curves)
            Curve(*curve);
    }
    // A curve whose key times older files counted in other units (x 3.6).
    void CurveOfOldTimes(CMwNod*& curve);
    // A counted reference to a nod of any class.
    void Nod(CMwNod*& nod);
    // A real that becomes the one key (0, value) of curve.
    void OneKey(CMwNod*& curve);

    void DropNods(u32 count);
};

// The model's collision surface (a CPlugSurface; another class fails the
// load). Its shape takes the "Player" material on reading.
void CharPhy_ArchiveSurface(SCharPhyIo& io, CMwNod*& surface);

class CPlugCharPhyModel;
// The old material list (a CMwRefBuffer of materials), which the load turns
// into a material set afterwards.
void CharPhy_ArchiveOldMaterials(SCharPhyIo& io, CPlugCharPhyModel& model);
