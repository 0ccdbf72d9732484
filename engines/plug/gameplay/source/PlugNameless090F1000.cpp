/*
 * Archives the parameters a vehicle has on one surface, and makes the buffer that holds such nods.
 * ArchiveChunk wraps the archive in a CVehicleTuningIo and picks a layout by chunk id; the old and
 * the current layouts fill the same fields, so a field that a chunk doesn't carry keeps its value.
 * ArchiveSurfaceId is shared by both kinds.
 */
#include "PlugNameless090F1000.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwRefBuffer.h"
#include "PlugVehicleTuningIo.h"

namespace
{

// The surface-parameter buffer: a CMwRefBuffer in every respect but its
// after-load clean-up.
class CVehicleSurfaceParamsBuffer final : public CMwRefBuffer
{
public:
    CVehicleSurfaceParamsBuffer() { SetClassFilter(PlugClassId_Nameless090F1000); }

    void OnArchiveLoaded() override
    {
        // The order matters: the base class finishes its own work, the filter is put back if
        // NodClassId came out different, and only then are entries removed.
        CMwRefBuffer::OnArchiveLoaded();
        if (NodClassId != PlugClassId_Nameless090F1000)
            SetClassFilter(PlugClassId_Nameless090F1000);
        RemoveNotOfClass();
    }
};

} // namespace

CMwNod* VehicleSurfaceParams_NewBuffer()
{
    return new CVehicleSurfaceParamsBuffer();
}

CPlugNameless090F1000::CPlugNameless090F1000()
{
}

CPlugNameless090F1000::~CPlugNameless090F1000()
{
}

MW_DEFINE_NAMELESS_CLASS(CPlugNameless090F1000, PlugClassId_Nameless090F1000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugNameless090F1000,
    {0x090F1000, MwChunk_ReadOnly},
    {0x090F1001, MwChunk_ReadOnly},
    {0x090F1002, MwChunk_ReadOnly},
    {0x090F1003, MwChunk_ReadOnly},
    {0x090F1004, MwChunk_ReadOnly},
    {0x090F1005, MwChunk_ReadOnly},
    {0x090F1006, MwChunk_ReadOnly},
    {0x090F1007, MwChunk_ReadOnly},
    {0x090F1008, MwChunk_ReadOnly},
    {0x090F1009, MwChunk_ReadOnly},
    {0x090F100A, MwChunk_ReadOnly},
    {0x090F100B, MwChunk_ReadOnly},
    {0x090F100C, MwChunk_ReadOnly},
    {0x090F100D, MwChunk_ReadOnly},
    {0x090F100E, MwChunk_ReadOnly},
    {0x090F100F, MwChunk_ReadWrite},
    {0x090F1010, MwChunk_ReadWrite});

void CPlugNameless090F1000::ArchiveSurfaceId(CVehicleTuningIo& io)
{
    // Stored as one byte, the width of the field.
    io.Archive->DoNat8(&SurfaceId);
}

void CPlugNameless090F1000::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    CVehicleTuningIo io(archive, chunkId);
    if (chunkId == 0x090F100F)
    {
        io.R(SurfReal11);
        io.R(SurfReal12);
    }
    else if (chunkId == 0x090F1010)
        Archive1010(io);
    else if (chunkId >= 0x090F1000 && chunkId < 0x090F100F)
        ArchiveOldChunk(io, chunkId - 0x090F1000);
    else
        Super::ArchiveChunk(archive, chunkId);
}

// Here n is the chunk id less 0x090F1000, from 0 to 0xE.
void CPlugNameless090F1000::ArchiveOldChunk(CVehicleTuningIo& io, u32 n)
{
    switch (n)
    {
    case 0x0:
    case 0x1:
        ArchiveSurfaceId(io);
        io.DropB();
        io.DropRef();
        // Chunks 0 and 1 start alike; only chunk 1 goes on with the two reals.
        if (n == 1)
        {
            io.R(SurfLegacyReal1);
            io.R(SurfLegacyReal2);
        }
        break;
    case 0x2:
        io.DropR();
        // The second of four stored reals is the only one kept.
        io.R(SurfReal1);
        io.DropR(2);
        break;
    case 0x3:
        io.R(SurfReal1);
        io.R(SurfReal4);
        break;
    case 0x4:
    {
        CMwNod* nod = nullptr;
        io.Ref(nod, MwClassId_None);
        // Only the presence of the reference matters: one that is set turns the flag on, a null
        // one leaves the flag as it was. The nod itself is released at once.
        if (nod && !io.IsWriting())
            SurfFlag1 = 1;
        MwNod_SetRef(nod, nullptr);
        io.R(SurfVec2.x);
        io.R(SurfVec2.y);
        break;
    }
    case 0x5:
        io.R(SurfReal1);
        io.R(SurfReal4);
        io.R(SurfReal2);
        io.R(SurfReal3);
        break;
    case 0x7:
    case 0x8:
    case 0x9:
        ArchiveSurfaceId(io);
        io.R(SurfLegacyReal1);
        io.R(SurfLegacyReal2);
        io.DropB();
        // Chunk 7 drops three references, chunk 8 four and chunk 9 five.
        io.DropRef(n - 0x7 + 3);
        break;
    case 0xE:
        ArchiveSurfaceId(io);
        io.R(SurfLegacyReal1);
        io.R(SurfLegacyReal2);
        break;
    default: // 6 and 0xA to 0xD: one dropped reference
        io.DropRef();
        break;
    }
}

// Each version keeps the earlier layout and adds to its end, except for the pair that only version
// 1 has. Reading version 3, for example, stops after SurfVec1 and leaves SurfFlag1, SurfVec2,
// SurfReal5 and SurfReal6 untouched.
void CPlugNameless090F1000::Archive1010(CVehicleTuningIo& io)
{
    u32 version = 0;
    if (!io.Version(version, 6))
        return;
    io.R(SurfReal1);
    io.R(SurfReal4);
    io.R(SurfReal2);
    io.R(SurfReal3);
    ArchiveSurfaceId(io);
    // An equality test, not "at least": version 2 and later go straight from the surface id to
    // SurfReal7.
    if (version == 1)
    {
        io.R(SurfLegacyReal1);
        io.R(SurfLegacyReal2);
    }
    if (version >= 1)
    {
        io.R(SurfReal7);
        io.R(SurfReal8);
        io.R(SurfReal9);
    }
    if (version >= 2)
        io.R(SurfReal10);
    if (version >= 3)
        io.V3(SurfVec1);
    if (version >= 4)
    {
        // Stored outright from version 4 on, where old chunk 4 derives it from a reference.
        io.B(SurfFlag1);
        io.R(SurfVec2.x);
        io.R(SurfVec2.y);
    }
    if (version >= 5)
        io.R(SurfReal5);
    if (version >= 6)
        io.R(SurfReal6);
}

MW_DEFINE_NO_MEMBERS(CPlugNameless090F1000);
