// The chunks of CPlugCharPhyModel that older files hold and the current writer
// no longer emits: read into the current fields, with what no longer exists
// dropped and the key times of older curves converted (x 3.6).
#include "MwNodRef.h"
#include "PlugCharPhyModel.h"
#include "PlugCharPhyModelIo.h"
#include "PlugGameplayArchive.h"

namespace
{

using Model = CPlugCharPhyModel;

// The payload 0x090C9007 and 0x090C9008 share.
void ReadChunk07(Model& m, SCharPhyIo& io)
{
    // Dropped values still have to be read, since each call starts where the last one stopped;
    // changing a count shifts every field after it.
    io.DropReals(7);
    io.OneKey(m.C12Curve2);
    io.OneKey(m.C13Curve1);
    io.Reals({&m.C12Real1, &m.C13Real3, &m.EyesHeight});
    io.DropReals(1);
}

void ReadChunk0B(Model& m, SCharPhyIo& io, u32 v)
{
    io.DropReals(7);
    // The real is kept in a local instead of going through OneKey because versions 2 and up need
    // it again for C15Curve2.
    f32 s = 0.0f;
    io.Reals({&s});
    CharPhy_SetCurve(m.C12Curve2, {{0.0f, s}});
    io.OneKey(m.C13Curve1);
    io.Reals({&m.C12Real1, &m.C13Real3, &m.EyesHeight});
    io.DropReals(3);
    io.Bools({&m.C1ABool2});
    if (v >= 2)
    {
        io.DropReals(3);
        // These files gave the curve the value read first (s), not one of the
        // three read here.
        CharPhy_SetCurve(m.C15Curve2, {{0.0f, s}});
    }
    // The blocks add up: a version 3 file holds the common part, the version 2 block and this one,
    // then ends.
    if (v >= 3)
    {
        io.DropBools(1);
        io.DropReals(1);
        io.Reals({&m.C1AReal2, &m.C1AReal3});
    }
    if (v >= 4)
        io.DropNats(1);
    if (v >= 5)
    {
        io.Bools({&m.C19Bool1});
        io.Reals({&m.C19Real1});
        io.DropReals(2);
    }
    if (v >= 6)
    {
        io.DropBools(1);
        io.DropNat8();
        io.DropReals(1);
    }
}

// Five arrays of u32 that old versions kept, each a count and its values.
void DropNaturalArrays(SCharPhyIo& io, u32 arrays)
{
    for (u32 i = 0; i < arrays; i++)
    {
        u32 count = 0;
        // The size is computed in 64 bits so that a huge count cannot wrap: 0x40000000 values ask
        // for 4294967296 bytes, where 32 bits would give 0. A failed read or check leaves the
        // remaining arrays unread.
        if (!io.Archive->ReadNat32(&count) || !io.Archive->CheckSizeRead(u64(count) * 4))
            return;
        io.Archive->Skip(count * 4);
    }
}

// The single chunk of the oldest files, version 0 to 41.
void ReadChunk0C(Model& m, SCharPhyIo& io, u32 v)
{
    // The tests follow the file order and each names the versions that stored the value, so blocks
    // with equal ranges cannot be merged across others. Version 0 drops 2 + 1 + 1 + 1 = 5 reals
    // before its first kept value, version 34 drops 4. A version 41 chunk matches no test and
    // reads nothing.
    if (v < 41)
        io.DropReals(2);
    if (v <= 33)
        io.DropReals(1);
    if (v < 35)
        io.DropReals(1);
    if (v < 41)
        io.DropReals(1);
    // Up to version 30 this was a single real, which becomes a curve with one key at time 0.
    // Versions 31 to 34 stored a real curve in the old time unit, so a key at time 10 ends up at
    // 36. From 35 on the chunk does not hold it.
    if (v <= 30)
        io.OneKey(m.C12Curve2);
    else if (v <= 34)
        io.CurveOfOldTimes(m.C12Curve2);
    if (v < 35)
        io.Reals({&m.C12Real1});
    if (v >= 3 && v <= 40)
        io.DropReals(2);
    if (v == 5)
    {
        io.DropNats(1);
        io.DropReals(2);
    }
    if (v >= 4 && v <= 34)
    {
        io.DropReals(2);
        io.Reals({&m.C16Real1});
    }
    if (v < 41)
    {
        io.DropBools(1);
        io.DropReals(3);
        if (v >= 1)
            io.DropNats(1);
    }
    if (v >= 7 && v <= 34)
    {
        io.DropReals(1);
        io.OneKey(m.C1BCurve3);
    }
    if (v >= 8 && v <= 40)
        io.DropReals(1);
    if (v < 35)
    {
        io.DropReals(1);
        io.OneKey(m.C13Curve1);
        io.Reals({&m.C13Real3});
        io.Bools({&m.C1ABool2});
        io.DropReals(1);
        io.Reals({&m.C1AReal2, &m.C1AReal3});
    }
    if (v >= 2 && v <= 34)
        io.DropNats(1);
    if (v < 35)
    {
        io.Bools({&m.C19Bool1});
        io.Reals({&m.C19Real1});
        io.DropReals(2);
    }
    if (v >= 2 && v <= 40)
        io.DropNats(1);
    if (v >= 9 && v <= 34)
        io.DropReals(1);
    if (v < 41)
    {
        io.DropBools(1);
        io.DropReals(1);
    }
    if (v < 35)
        io.DropReals(2);
    if (v < 41)
        io.DropNat8();
    if (v >= 5 && v <= 40)
        io.Reals({&m.C22Real1});
    if (v < 35)
    {
        io.DropReals(2);
        io.OneKey(m.C15Curve2);
        io.DropReals(1);
    }
    // The same three values as in the block for version 5 alone further up; a version 5 file holds
    // both groups.
    if (v <= 5)
    {
        io.DropNats(1);
        io.DropReals(2);
    }
    if (v < 41)
    {
        io.Reals({&m.EyesHeight});
        io.DropReals(1);
        if (v >= 3)
            io.Nats({&m.C22Nat1});
    }
    if (v >= 10 && v <= 34)
    {
        io.DropNats(1);
        io.CurveOfOldTimes(m.C12Curve1);
    }
    if (v >= 11 && v <= 34)
        io.DropNods(1);
    if (v >= 12 && v <= 34)
    {
        // This curve has no field any more but stands before three that do, so it is read into a
        // local. Setting the reference to null then gives it up; otherwise the local would go out
        // of scope still holding its count.
        CMwNod* dropped = nullptr;
        io.CurveOfOldTimes(dropped);
        MwNod_SetRef(dropped, nullptr);
        io.CurveOfOldTimes(m.C10Curve1);
        io.CurveOfOldTimes(m.C16Curve1);
        io.CurveOfOldTimes(m.C15Curve1);
    }
    if (v >= 13 && v <= 34)
    {
        io.OneKey(m.C16Curve2);
        // Unlike the curves just above, this one is read with its key times unchanged.
        io.Curve(m.C0FCurve1);
    }
    if (v >= 14 && v <= 40)
        io.DropReals(1);
    if (v >= 15 && v <= 34)
    {
        io.CurveOfOldTimes(m.C1BCurve1);
        io.DropNods(1);
        io.Reals({&m.C1AReal1, &m.C19Real2, &m.C19Real3});
        io.DropNat8();
        io.DropReals(2);
    }
    if (v >= 16 && v <= 40)
    {
        io.Curve(m.C22Curve1);
        // Only version 37 stored these key values 3.6 times larger: 36 becomes 10. The key times
        // stay as read.
        if (v == 37)
            CharPhy_DivideKeyValues(m.C22Curve1);
    }
    if (v >= 17 && v <= 40)
        io.Reals({&m.C22Real7});
    if (v >= 18 && v <= 34)
        io.Bools({&m.C19Bool3});
    if (v >= 19 && v <= 34)
    {
        io.CurveOfOldTimes(m.C17Curve1);
        io.OneKey(m.C17Curve2);
        io.DropReals(2);
    }
    if (v >= 20 && v <= 34)
    {
        io.Reals({&m.C14.Real7});
        io.DropReals(2);
    }
    if (v >= 21 && v <= 34)
    {
        io.Reals({&m.C14.Real5});
        io.DropReals(1);
        io.DropBools(2);
        io.DropReals(1);
        io.DropBools(1);
        io.Bools({&m.C14.Bool3});
        io.DropBools(1);
    }
    if (v >= 22 && v <= 34)
        io.Bools({&m.C16Bool2});
    if (v >= 23 && v <= 30)
        DropNaturalArrays(io, 5);
    if (v >= 24 && v <= 34)
    {
        io.CurveOfOldTimes(m.C18Curve1);
        io.DropReals(1);
        io.Reals({&m.C18Real1});
    }
    if (v >= 25 && v <= 34)
    {
        io.DropNods(2);
        io.Reals({&m.C14.Real1});
        io.DropReals(1);
        io.Reals({&m.C14.Real3});
        io.Reals({&m.C14.Real1});
        io.DropReals(1);
        io.Reals({&m.C14.Real6});
        io.DropReals(1);
    }
    if (v >= 26 && v <= 40)
        io.DropReals(2);
    if (v >= 27 && v <= 40)
        io.Curves({&m.C23Curve1, &m.C23Curve2});
    if (v >= 28 && v <= 34)
        io.Reals({&m.C14.Real2, &m.C19Real4});
    // This range ends at 39, while the neighbouring ones run to 40: a version 40 file goes
    // straight on to the material list.
    if (v >= 29 && v <= 39)
    {
        io.Reals({&m.C22Real9});
        io.DropBools(1);
        io.DropReals(1);
        io.Nats({&m.C22Nat2});
        io.DropReals(2);
    }
    if (v >= 30 && v <= 34)
        io.DropReals(1);
    // The list is only stored in the model here; OnArchiveLoaded turns it into the material set
    // once the load is done.
    if (v >= 31 && v <= 40)
        CharPhy_ArchiveOldMaterials(io, m);
    if (v == 32)
    {
        io.DropBools(1);
        io.DropNods(1);
    }
    // Versions 37 and 38 do not store this curve although 36 does, so the test cannot become a
    // plain lower bound.
    if (v == 36 || (v >= 39 && v <= 40))
        io.Curve(m.C23Curve3);
}

} // namespace

bool CPlugCharPhyModel::ArchiveOldChunk(CClassicArchive* archive, u32 chunkId)
{
    // Old chunks are never written: the chunk table marks them read-only.
    SCharPhyIo io{archive, chunkId};
    // Each versioned case sets this to the highest version its reader tests for, before
    // ArchiveChunkVersion is called.
    u32 version = 0;
    switch (chunkId)
    {
        case 0x090C9001: io.DropReals(5); return true;
        case 0x090C9002: io.DropNats(3); io.DropReals(2); return true;
        // The payload of 0x090C9002 followed by one natural and two reals.
        case 0x090C9003:
            io.DropNats(3);
            io.DropReals(2);
            io.DropNats(1);
            io.DropReals(2);
            return true;
        case 0x090C9004: io.DropReals(1); return true;
        case 0x090C9005: io.DropReals(2); return true;
        case 0x090C9006:
            // Here the version selects nothing; it is read because it stands before the payload.
            // When that fails the payload is left alone, yet the result is still true: true means
            // the chunk number is known, not that the read succeeded.
            if (ArchiveChunkVersion(archive, chunkId, &version))
            {
                io.DropNats(3);
                io.DropReals(2);
                io.DropNats(2);
                io.DropReals(2);
            }
            return true;
        case 0x090C9007: ReadChunk07(*this, io); return true;
        case 0x090C9008:
            ReadChunk07(*this, io);
            io.DropReals(2);
            return true;
        case 0x090C9009: CharPhy_ArchiveSurface(io, Surface); return true;
        case 0x090C900A: io.DropNods(1); return true;
        case 0x090C900B:
            version = 7;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ReadChunk0B(*this, io, version);
            return true;
        case 0x090C900C:
            version = 41;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ReadChunk0C(*this, io, version);
            return true;
        case 0x090C901E:
            // Version 0 ends after the four kept reals; version 1 adds four that are dropped.
            version = 1;
            if (ArchiveChunkVersion(archive, chunkId, &version))
            {
                io.Reals({&C1CReal9, &C1CReal10, &C1CReal11, &C1CReal12});
                if (version >= 1)
                    io.DropReals(4);
            }
            return true;
        case 0x090C9021:
            // This chunk has no version, so its layout is fixed at one natural and two reals.
            // Radius also sets the width of the bounding box, which is derived after the load.
            io.Nats({&C25Nat1});
            io.Reals({&Radius, &C25Real1});
            return true;
        default: return false;
    }
}
