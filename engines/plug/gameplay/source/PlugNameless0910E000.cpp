/*
 * Archives a vehicle's shape as one versioned chunk and completes it after loading. ArchiveChunk
 * runs the wheel, axle and point helpers in a fixed order, since the data is told apart by
 * position alone. OnArchiveLoaded then makes a collision surface from the solid if none is there.
 */
#include "PlugNameless0910E000.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugGeometryUtils.h"
#include "PlugSolid.h"
#include "PlugSurface.h"
#include "PlugVehicleTuningIo.h"

namespace
{

void DoBox(CVehicleTuningIo& io, GmBox& box)
{
    io.V3(box.Center);
    io.V3(box.HalfSize);
}

} // namespace

CPlugNameless0910E000::CPlugNameless0910E000()
{
}

CPlugNameless0910E000::~CPlugNameless0910E000()
{
    MwNod_SetRef(Model, nullptr);
    MwNod_SetRef(Surface, nullptr);
}

MW_DEFINE_NAMELESS_CLASS(CPlugNameless0910E000, PlugClassId_Nameless0910E000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugNameless0910E000,
    {0x0910E000, MwChunk_ReadWrite});

void CPlugNameless0910E000::ArchiveWheelList(CVehicleTuningIo& io)
{
    u32 count = WheelList.GetCount();
    io.N(count);
    if (!io.IsWriting())
    {
        // Cleared before the size check, so a refused count leaves an empty list. The check comes
        // before the allocation and multiplies in 64 bits, so a huge count can't wrap round to a
        // small size.
        WheelList.Clear();
        // Each entry takes at least twelve bytes.
        if (!io.Archive->CheckSizeRead(u64(count) * 12))
            return;
        if (!WheelList.SetCount(count))
        {
            ClassicArchive_OnReadFailure();
            return;
        }
        for (u32 i = 0; i < count; i++)
            WheelList[i] = SVehicleWheelEntry();
    }
    for (u32 i = 0; i < count; i++)
    {
        io.B(WheelList[i].FlagA);
        io.B(WheelList[i].FlagB);
        io.Id(WheelList[i].Id);
    }
}

void CPlugNameless0910E000::ArchiveAxleLayout(CVehicleTuningIo& io)
{
    DoBox(io, BodyBox);
    io.B(UseAxleLayout);
    // This is the stored order. TrackCenterX lies among these fields in the class but is not part
    // of this layout; ArchiveChunk handles it first.
    for (f32* real : {&WheelHeight, &FrontAxleZ, &RearAxleZ, &FrontHalfTrack, &RearHalfTrack, &FrontWheelRadius,
                      &RearWheelRadius, &FrontWheelWidth, &RearWheelWidth})
        io.R(*real);
}

// Count first, then all points as one block. An empty list skips the block, as it has no first
// item to point at.
void CPlugNameless0910E000::ArchiveShapePoints(CVehicleTuningIo& io)
{
    u32 count = ShapePoints.GetCount();
    io.N(count);
    if (!io.IsWriting())
    {
        ShapePoints.Clear();
        if (!io.Archive->CheckSizeRead(u64(count) * sizeof(SVehicleShapePoint)))
            return;
        if (!ShapePoints.SetCount(count))
        {
            ClassicArchive_OnReadFailure();
            return;
        }
    }
    // Raw 16-byte items in both archive forms.
    if (count)
        io.Archive->DoData(&ShapePoints[0], count * u32(sizeof(SVehicleShapePoint)));
}

void CPlugNameless0910E000::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x0910E000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    CVehicleTuningIo io(archive, chunkId);
    u32 version = 0;
    if (!io.Version(version, 2))
        return;
    io.R(TrackCenterX);
    io.Ref(Model, CPlugSolid::ClassInfo.ClassId);
    // Tests the Model handled just above, so the two can't be swapped. Version 0 holds no Surface
    // even when the Model is null.
    if (version >= 1 && !Model)
        io.Ref(Surface, CPlugSurface::ClassInfo.ClassId);
    ArchiveWheelList(io);
    ArchiveAxleLayout(io);
    ArchiveShapePoints(io);
    SVehicleBodyParams& p = BodyParams;
    DoBox(io, p.BodyParamsBox);
    io.B(p.BodyFlag1);
    io.B(p.BodyFlag2);
    // From here the stored order differs from the order in the struct: BodyReal1 and BodyReal2,
    // for instance, come after BodyReal10.
    io.R(p.BodyReal3);
    io.R(p.BodyReal4);
    io.B(p.BodyFlag3);
    io.R(p.BodyReal8);
    io.B(p.BodyFlag4);
    io.R(p.BodyReal9);
    io.B(p.BodyFlag5);
    io.R(p.BodyReal10);
    io.R(p.BodyReal1);
    io.R(p.BodyReal2);
    if (version >= 2)
    {
        // Older versions leave these three at their current values, which are 50, 1.5 and 0.01 in
        // a new shape.
        io.R(p.BodyReal5);
        io.R(p.BodyReal6);
        io.R(p.BodyReal7);
    }
}

void CPlugNameless0910E000::OnArchiveLoaded()
{
    // A Surface that is already set is kept, and without a Model there is nothing to build from.
    if (!Model || Surface)
        return;
    // The model is a solid: its reader refuses every other class.
    CPlugTree* tree = static_cast<CPlugSolid*>(Model)->Tree;
    // A solid without a tree gives a null Surface.
    CPlugSurface* surface = tree ? CPlugSurface_CreateCompoundFromTree(tree) : nullptr;
    MwNod_SetRef(Surface, surface);
}

MW_DEFINE_NO_MEMBERS(CPlugNameless0910E000);
