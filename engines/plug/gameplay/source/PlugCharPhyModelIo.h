#pragma once
// The value kinds of the character physics model's chunks, shared by its
// current and old chunk readers: reals, naturals and bools, curves that must
// be CFuncKeysReal, values of older layouts that are read and dropped (written
// 0 or null where the current layout still holds them), and the single real
// that older layouts stored where a curve now stands.

#include "ClassicArchive.h"
#include "ClassicTypes.h"

#include <initializer_list>

class CMwNod;

// Replaces curve by a new CFuncKeysReal with the keys, added in order.
void CharPhy_SetCurve(CMwNod*& curve, std::initializer_list<std::pair<f32, f32>> keys);

struct SCharPhyIo
{
    CClassicArchive* Archive;
    u32 ChunkId;

    bool Reading() const { return !Archive->IsWriting; }

    void Reals(std::initializer_list<f32*> values)
    {
        for (f32* value : values)
            Archive->DoReal(value);
    }
    void Nats(std::initializer_list<u32*> values)
    {
        for (u32* value : values)
            Archive->DoNat32(value);
    }
    void Bools(std::initializer_list<u32*> values)
    {
        for (u32* value : values)
            Archive->DoBool(value);
    }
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

    void DropReals(u32 count)
    {
        for (u32 i = 0; i < count; i++)
        {
            f32 dropped = 0.0f;
            Archive->DoReal(&dropped);
        }
    }
    void DropNats(u32 count)
    {
        for (u32 i = 0; i < count; i++)
        {
            u32 dropped = 0;
            Archive->DoNat32(&dropped);
        }
    }
    void DropBools(u32 count)
    {
        for (u32 i = 0; i < count; i++)
        {
            u32 dropped = 0;
            Archive->DoBool(&dropped);
        }
    }
    void DropNat8()
    {
        u8 dropped = 0;
        Archive->DoNat8(&dropped);
    }
    void DropNods(u32 count);
};

// The model's collision surface (a CPlugSurface; another class fails the
// load). Its shape takes the "Player" material on reading.
void CharPhy_ArchiveSurface(SCharPhyIo& io, CMwNod*& surface);

class CPlugCharPhyModel;
// The old material list (a CMwRefBuffer of materials), which the load turns
// into a material set afterwards.
void CharPhy_ArchiveOldMaterials(SCharPhyIo& io, CPlugCharPhyModel& model);
