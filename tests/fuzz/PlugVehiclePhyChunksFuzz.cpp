// Fuzz target of the vehicle physics classes' chunks: a tuning set, its base
// and block, a tuning list, the physics model (Prepare runs after every read,
// and once more by hand), the shape, the surface parameters and the
// customisation read their chunk stream from the input, older chunks and
// retired class ids included. Reads fail the way an object-file load does: the
// read-failure hook throws. Nothing may crash or read outside the input, no
// reference may be kept as a class it is not, the prepared state must hold
// what Prepare promises, and whatever was read must write, read back whole, and
// write again to the same bytes.
//
// Input: byte 0 = the class (modulo 8), the rest = the stream. The stream's
// references index the known nods: a key curve, a tuning list of one tuning
// set, a surface-parameter buffer, a shape of four wheels on a compound
// surface, a tuning set, a base entry, a solid and the compound surface.
#include "FuzzSupport.h"
#include "FuncKeysReal.h"
#include "GmSurfCompound.h"
#include "GmSurfSphere.h"
#include "MwNod.h"
#include "MwRefBuffer.h"
#include "PlugNameless09094000.h"
#include "PlugNameless090EB000.h"
#include "PlugNameless090EC000.h"
#include "PlugNameless090ED000.h"
#include "PlugNameless090F1000.h"
#include "PlugNameless0910E000.h"
#include "PlugSkel.h"
#include "PlugSolid.h"
#include "PlugSurface.h"
#include "PlugVehiclePhyModel.h"
#include "PlugVehiclePhyModelCustom.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

CMwClassInfo* const Classes[] = {
    &CPlugNameless090ED000::ClassInfo, &CPlugNameless090EB000::ClassInfo, &CPlugNameless09094000::ClassInfo,
    &CPlugNameless090EC000::ClassInfo, &CPlugVehiclePhyModel::ClassInfo,  &CPlugNameless0910E000::ClassInfo,
    &CPlugNameless090F1000::ClassInfo, &CPlugVehiclePhyModelCustom::ClassInfo,
};

CMwNod* TuningListOfOne()
{
    auto* list = new CPlugNameless090EC000();
    MwNodBuffer_AddNod(list->Entries, new CPlugNameless090ED000());
    return list;
}

CMwNod* SurfaceBuffer()
{
    auto* buffer = new CMwRefBuffer();
    buffer->AddNod(new CPlugNameless090F1000());
    return buffer;
}

CPlugSurface* CompoundSurface()
{
    auto* surface = new CPlugSurface();
    auto* compound = new GmSurfCompound();
    GmIso4 at;
    at.SetIdentity();
    compound->AddChild(new GmSurfSphere(), at, 0);
    compound->AddChild(new GmSurfSphere(), at, 1);
    surface->SetGeom(compound);
    auto* skel = new CPlugSkel();
    CMwId name;
    name.SetFromName("Wheel");
    skel->AddJoint(name, at, PlugSkel_NoJoint);
    MwNod_SetRef(surface->Skel, skel);
    return surface;
}

CMwNod* ShapeOnSurface(CPlugSurface* surface)
{
    auto* shape = new CPlugNameless0910E000();
    shape->WheelList.SetCount(4);
    for (u32 w = 0; w < 4; w++)
        shape->WheelList[w] = SVehicleWheelEntry();
    shape->WheelList[1].Id.SetFromName("Wheel");
    MwNod_SetRef(shape->Surface, surface);
    return shape;
}

// The nods the streams refer to; the shape's surface is one of them too.
CFuzzHeldNods* MakeHeldNods()
{
    CPlugSurface* surface = CompoundSurface();
    return new CFuzzHeldNods({new CFuncKeysReal(), TuningListOfOne(), SurfaceBuffer(), ShapeOnSurface(surface),
                              new CPlugNameless090ED000(), new CPlugNameless090EB000(), new CPlugSolid(), surface});
}

void CheckTuning(CPlugNameless090ED000& tuning)
{
    for (CMwNod* curve : {tuning.T89Curve1, tuning.T8BCurve2, tuning.T8BCurve11, tuning.T2ACurve1, tuning.T8ACurve5})
        FuzzCheck(!curve || curve->IsA(CFuncKeysReal::ClassInfo.ClassId));
    FuzzCheck(!tuning.ShapeOverride || tuning.ShapeOverride->IsA(PlugClassId_Nameless0910E000));
    FuzzCheck(!tuning.Block || tuning.Block->IsA(PlugClassId_Nameless09094000));
    FuzzCheck(!tuning.SurfaceParamsOverride ||
              tuning.SurfaceParamsOverride->IsA(CMwRefBuffer::ClassInfo.ClassId));
}

// What Prepare promises whatever the file held.
void CheckPrepared(CPlugVehiclePhyModel& model)
{
    model.Prepare();
    const SVehiclePhyState& state = model.State;
    FuzzCheck(state.WheelCount <= VehiclePhy_StateWheelCount);
    FuzzCheck(state.SelectedWheelCount <= state.WheelCount);
    FuzzCheck(!state.CompoundInstance || state.CompoundInstance == state.CollisionShape);
    for (const SVehiclePhyWheel& wheel : state.Wheels)
        FuzzCheck(wheel.ChildIndex >= -1);
    for (CPlugNameless090F1000* params : model.SurfaceParamsById)
        FuzzCheck(!params || params->SurfaceId < VehiclePhy_SurfaceCount);
    FuzzCheck(!model.TuningList || model.TuningList->IsA(PlugClassId_Nameless090EC000));
    FuzzCheck(!model.Shape || model.Shape->IsA(PlugClassId_Nameless0910E000));
}

void CheckClasses(CMwNod& nod)
{
    if (auto* tuning = MwNod_Cast<CPlugNameless090ED000>(&nod))
        CheckTuning(*tuning);
    if (auto* model = MwNod_Cast<CPlugVehiclePhyModel>(&nod))
        CheckPrepared(*model);
    if (auto* shape = MwNod_Cast<CPlugNameless0910E000>(&nod))
    {
        FuzzCheck(!shape->Model || shape->Model->IsA(CPlugSolid::ClassInfo.ClassId));
        FuzzCheck(!shape->Surface || shape->Surface->IsA(CPlugSurface::ClassInfo.ClassId));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz_HeldNodsRoundTrip(Classes, MakeHeldNods, CheckClasses, data, size);
}
