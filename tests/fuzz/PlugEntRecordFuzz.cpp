// Fuzz target of the entity recording's stream, with the other world data
// classes beside it (polylines, paths, splines, traffic, fog, probes, tapes,
// dumps, flocks, trains, timed pixels, body paths and graphs, spawners): each
// reads its chunk stream from the input, with the read-failure
// hook throwing as an object-file load does. Nothing may crash, read outside the
// input or make room the input cannot back (sample rooms are bounded), a chain
// of any length must read without recursion, and whatever was read must write,
// read back whole and write again to the same bytes.
//
// Input: byte 0 = the class (an index into Classes, modulo its size: 0 the
// recording, 1 the polyline, 2 the path, ...), the rest = the stream. Nod
// references index one known polyline; file references read as null.
#include "FuzzSupport.h"
#include "MwNod.h"
#include "PlugBodyGraph.h"
#include "PlugBodyPath.h"
#include "PlugDataTape.h"
#include "PlugEntRecordData.h"
#include "PlugEntitySpawner.h"
#include "PlugFlockModel.h"
#include "PlugFogVolumeBox.h"
#include "PlugPath.h"
#include "PlugPolyLine3.h"
#include "PlugProbe.h"
#include "PlugSimuDump.h"
#include "PlugSpline3D.h"
#include "PlugTimedPixelArray.h"
#include "PlugTrafficFlowDescriptor.h"
#include "PlugTrafficGraph.h"
#include "PlugTrafficObjectParams.h"
#include "PlugTrafficPathSquares.h"
#include "PlugTrafficZoneSquares.h"
#include "PlugTrainModel.h"
#include "PlugTrainWagonModel.h"
#include "PlugTrainWagonModelCustom.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

CMwClassInfo* const Classes[] = {
    &CPlugEntRecordData::ClassInfo,
    &CPlugPolyLine3::ClassInfo,
    &CPlugPath::ClassInfo,
    &CPlugSpline3D::ClassInfo,
    &CPlugTrafficPathSquares::ClassInfo,
    &CPlugTrafficZoneSquares::ClassInfo,
    &CPlugTrafficObjectParams::ClassInfo,
    &CPlugTrafficFlowDescriptor::ClassInfo,
    &CPlugTrafficGraph::ClassInfo,
    &CPlugBodyGraph::ClassInfo,
    &CPlugFogVolumeBox::ClassInfo,
    &CPlugProbe::ClassInfo,
    &CPlugDataTape::ClassInfo,
    &CPlugSimuDump::ClassInfo,
    &CPlugFlockModel::ClassInfo,
    &CPlugTrainModel::ClassInfo,
    &CPlugTrainWagonModel::ClassInfo,
    &CPlugTrainWagonModelCustom::ClassInfo,
    &CPlugTimedPixelArray::ClassInfo,
    &CPlugBodyPath::ClassInfo,
    &CPlugEntitySpawner::ClassInfo,
};

void CheckRead(CMwNod& nod)
{
    if (const auto* record = MwNod_Cast<CPlugEntRecordData>(&nod))
        FuzzCheck(record->SampleRoom <= EntRecord_MaxSampleRoom);
}

// The one polyline the streams refer to.
CFuzzHeldNods* MakeHeldNods()
{
    return new CFuzzHeldNods({new CPlugPolyLine3()});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz_HeldNodsRoundTrip(Classes, MakeHeldNods, CheckRead, data, size);
}
