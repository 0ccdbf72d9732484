// The read-only chunks of the vehicle tuning set: what older files stored,
// landed in the current fields or read and thrown away. Nothing writes them.

#include "PlugNameless090ED000.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwNodRef.h"
#include "PlugVehicleTuningIo.h"

namespace
{

// A reference that older files kept beside the current list: appended when set.
void Read7E(CVehicleTuningIo& io, CFastBuffer<CMwNod*>& refs)
{
    // Must start null: the last line releases whatever is held here, including when the read sets
    // nothing.
    CMwNod* nod = nullptr;
    io.Ref(nod, MwClassId_None);
    // A null reference is skipped, so the list gains no empty entry. An append that fails counts
    // as a failed read.
    if (nod && !MwNodBuffer_AddNod(refs, nod))
        ClassicArchive_OnReadFailure();
    // Gives up the local reference on both paths, whether or not the nod went into the list.
    MwNod_SetRef(nod, nullptr);
}

} // namespace

// Here n is the chunk's number within the class. In each case the calls follow the stored order,
// and the Drop calls consume values that have no field, so removing or moving one shifts all that
// follows it. The result only tells whether n has a case: a versioned chunk whose version is
// refused still returns true.
bool CPlugNameless090ED000::ArchiveOldChunk(CVehicleTuningIo& io, u32 n)
{
    u32 version = 0;
    switch (n)
    {
    case 0x03:
        io.DropR(); io.R(T29Real1); io.OneKey(T29Curve1);
        break;
    case 0x04:
        io.DropB();
        break;
    case 0x06:
        io.DropR(4);
        break;
    case 0x08:
        io.R(T8BReal8); io.R(T94Real1);
        // One stored value serves both fields here; chunk 0x60 stores the two separately.
        T94Real2 = T94Real1;
        break;
    case 0x0A:
        io.R(T18Real1); io.R(T18Real2);
        // The chunk holds only two reals, so the third is set here and does not keep an earlier
        // value.
        T18Real3 = 0.0f;
        break;
    case 0x0C:
        {
            u32 flag = 0;
            io.B(flag);
            // The stored flag has the opposite sense: a stored 1 gives 0 and a stored 0 gives 1.
            T0ENat1 = flag ? 0 : 1;
        }
        break;
    case 0x0F:
        io.OneKey(T30Curve1);
        break;
    case 0x11:
        io.DropR(9);
        break;
    case 0x12:
        io.DropR(4);
        break;
    case 0x15:
        io.DropR(5);
        break;
    case 0x16:
        io.DropR(2);
        break;
    case 0x19:
        // Eight reals are stored and six kept: the fifth and the seventh are dropped.
        io.R(T97Real1); io.R(T97Real2); io.R(T97Real3); io.R(T97Real4); io.DropR(); io.R(T97Real5); io.DropR(); io.R(T97Real6);
        break;
    case 0x1A:
    case 0x1B:
        io.DropR();
        break;
    case 0x1C:
        io.DropR(); io.OneKey(T28Curve1); io.R(T28Real1); io.DropR(); io.R(T28Real2); io.R(T28Real3);
        break;
    case 0x1E:
        io.N(T95Nat1);
        break;
    case 0x21:
        io.DropR();
        break;
    case 0x22:
        io.DropR(2);
        break;
    case 0x25:
        io.OneKey(T2BCurve1); io.DropR(2);
        break;
    case 0x2D:
        io.DropN();
        break;
    case 0x2F:
        io.N(T94Nat1);
        // As with chunk 0x08, one stored number fills both fields.
        T94Nat2 = T94Nat1;
        break;
    case 0x32:
        io.DropR(8);
        break;
    case 0x45:
        io.R(T46Real1); io.DropR(2); io.R(T46Real2); io.DropR();
        break;
    case 0x48:
        io.Ref(EntryRef, MwClassId_None);
        break;
    case 0x4A:
        io.DropR(); io.R(T5DReal1);
        break;
    case 0x4B:
        io.DropR(); io.R(T5DReal2); io.Curve(T5DCurve1);
        break;
    // The case has to exist although it reads nothing, because the default would report the chunk
    // as unknown.
    case 0x4C:
        // Nothing stored.
        break;
    case 0x50:
        io.Curve(T5DCurve2);
        // The five reals are stored in the order of this list.
        for (f32* real : {&T5DReal3, &T5DReal4, &T5DReal5, &T5DReal6, &T5DReal7})
            io.R(*real);
        io.DropR();
        io.R(T5DReal8); io.R(T5DReal9); io.R(T5DReal10); io.R(T5DReal11); io.N(T5DNat1); io.R(T5DReal12); io.R(T5DReal13); io.N(T5DNat2);
        io.R(T5DReal14); io.R(T5DReal15); io.R(T5DReal16); io.R(T5DReal17); io.Curve(T5DCurve3); io.Curve(T5DCurve4);
        for (f32* real : {&T5DReal18, &T5DReal19, &T5DReal20, &T5DReal21, &T5DReal22})
            io.R(*real);
        io.DropR(2); io.List(T5DList1);
        // This reference was never counted; a dropped one is released as any other.
        io.DropRef(); io.DropR();
        break;
    case 0x54:
        io.List(T5DList2); io.List(T5DList3); io.DropList(2);
        break;
    case 0x55:
        io.DropList();
        break;
    case 0x57:
        io.DropList();
        break;
    case 0x58:
        io.R(T96Real7);
        break;
    case 0x59:
        // The stored order is 8, 13, 11, 12. Sorting the calls by name would put values into the
        // wrong fields.
        io.R(T96Real8); io.R(T96Real13); io.R(T96Real11); io.R(T96Real12);
        break;
    case 0x5A:
        io.R(T96Real14); io.R(T96Real15); io.R(T96Real16);
        break;
    case 0x5B:
        io.DropRef(); io.DropR();
        break;
    case 0x5E:
        io.Curve(T95Curve1);
        break;
    case 0x60:
        // Holds in full what 0x08 and 0x2F store as three values and spread over these five
        // fields.
        io.R(T8BReal8); io.R(T94Real1); io.R(T94Real2); io.N(T94Nat1); io.N(T94Nat2);
        break;
    case 0x67:
    case 0x68:
    case 0x69:
        io.DropR();
        break;
    case 0x6B:
        // Two curves are stored and both go to the same field, so the second read has the last
        // word. The first is still needed to get past its data.
        io.DropR(); io.Curve(T8ACurve1); io.Curve(T8ACurve1); io.DropR();
        break;
    case 0x6C:
        io.DropR(4); io.Curve(T8ACurve1); io.Curve(T8ACurve1); io.DropR();
        break;
    case 0x6D:
        // Five reals and seven references go by before the first value that is kept.
        io.DropR(2); io.DropRef(2); io.DropR(); io.DropRef(2); io.DropR(); io.DropRef(3); io.DropR();
        io.Curve(T8ACurve1); io.DropRef(); io.R(T8AReal1); io.R(T8AReal2); io.R(T8AReal3);
        io.DropRef(); io.DropR(); io.DropRef(2); io.R(T8BReal1);
        break;
    case 0x6F:
        io.DropR(3); io.DropN();
        break;
    case 0x70:
        // Fills the same five fields as 0x6D, but T8BReal1 comes before the curve here and last
        // there, so the two cases can't share a reader.
        io.DropR(6); io.R(T8BReal1); io.DropR(2); io.Curve(T8ACurve1); io.R(T8AReal1); io.R(T8AReal2); io.R(T8AReal3); io.DropR(2); io.DropRef();
        break;
    case 0x71:
        io.DropR(3);
        break;
    case 0x73:
        io.DropR(); io.DropRef(); io.DropR();
        break;
    case 0x74:
    case 0x75:
        io.DropN();
        break;
    case 0x76:
        io.DropB();
        break;
    case 0x7A:
        io.DropRef(2);
        break;
    case 0x7B:
        io.DropR(); io.DropRef(); io.DropN();
        break;
    case 0x7C:
        io.DropR();
        break;
    case 0x7E:
        // Appends to T8ERefs1 and does not clear it, so entries already in the list stay.
        Read7E(io, T8ERefs1);
        break;
    case 0x7F:
        io.DropR(2); io.DropRef(); io.DropR(3); io.R(T8BReal1); io.DropR(); io.Curve(T8ACurve1); io.R(T8AReal1); io.R(T8AReal2); io.R(T8AReal3); io.DropRef();
        break;
    case 0x80:
        io.DropB(); io.Curve(T8ACurve2); io.Curve(T8ACurve3); io.Curve(T8ACurve4);
        break;
    case 0x81:
        io.DropB(); io.DropRef(); io.DropR(); io.Curve(T82Curve3); io.Curve(T82Curve4);
        break;
    case 0x83:
        io.DropR(2); io.DropRef(); io.DropR(); io.DropRef(); io.DropR(); io.R(T8BReal1); io.DropR(); io.Curve(T8ACurve1); io.R(T8AReal1); io.R(T8AReal2); io.R(T8AReal3); io.DropRef();
        break;
    case 0x87:
        io.DropR();
        break;
    case 0x8F:
        // When the version is refused, nothing more of the chunk is read.
        if (io.Version(version, 0))
            io.DropN(3);
        break;
    case 0x90:
        if (io.Version(version, 0))
        {
            io.DropR(6); io.DropRef(3);
        }
        break;
    case 0x91:
        if (!io.Version(version, 5))
            break;
        io.DropR(4); io.DropRef(2); io.DropR(3);
        // Later versions added reals at the end: none for version 0, 1 for version 1, 3 for
        // versions 2 and 3, 4 for version 4 and 5 for version 5. With the seven above, version 5
        // drops twelve.
        io.DropR(u32(version >= 1) + 2 * u32(version >= 2) + u32(version >= 4) + u32(version >= 5));
        break;
    case 0x92:
        if (io.Version(version, 0))
            io.DropR(3);
        break;
    case 0x93:
        if (!io.Version(version, 1))
            break;
        io.DropR(); io.DropRef(3); io.DropB(); io.DropR();
        // Version 1 added one more flag at the end; version 0 stops before it.
        if (version >= 1)
            io.DropB();
        break;
    default:
        return false;
    }
    return true;
}
