// Fuzz target of the particle classes' chunks: a sub-model, an emitter model,
// the splash and impact models, the GPU spawn and model and the old combined
// GPU class read their chunk stream from the input, the older chunks and the
// retired class ids included. Reads fail the way an object-file load does: the
// read-failure hook throws. Nothing may crash or read outside the input, no
// reference may be kept as a class it is not, and whatever was read must write,
// read back whole, and write again to the same bytes.
//
// Input: byte 0 = the class (modulo 8), the rest = the stream. The stream's
// references index the known nods: an envelope, a gradient, a key curve, a
// GPU spawn, a GPU model, a splash model, a sub-model and an old GPU nod.
#include "FuzzSupport.h"
#include "FuncColorGradient.h"
#include "FuncEnvelope.h"
#include "FuncKeysReal.h"
#include "MwNod.h"
#include "PlugParticleEmitterModel.h"
#include "PlugParticleEmitterSubModel.h"
#include "PlugParticleEmitterSubModelGpu.h"
#include "PlugParticleGpuModel.h"
#include "PlugParticleGpuSpawn.h"
#include "PlugParticleImpactModel.h"
#include "PlugParticleMaterialImpactModel.h"
#include "PlugParticleSplashModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

CMwClassInfo* const Classes[] = {
    &CPlugParticleEmitterSubModel::ClassInfo,     &CPlugParticleEmitterModel::ClassInfo,
    &CPlugParticleSplashModel::ClassInfo,         &CPlugParticleImpactModel::ClassInfo,
    &CPlugParticleMaterialImpactModel::ClassInfo, &CPlugParticleGpuSpawn::ClassInfo,
    &CPlugParticleGpuModel::ClassInfo,            &CPlugParticleEmitterSubModelGpu::ClassInfo,
};

// What a sub-model holds as its companions and curves is of their classes.
void CheckClasses(CMwNod& nod)
{
    if (const auto* sub = MwNod_Cast<CPlugParticleEmitterSubModel>(&nod))
    {
        FuzzCheck(!sub->GpuSpawn || sub->GpuSpawn->IsA(PlugClassId_ParticleGpuSpawn));
        FuzzCheck(!sub->GpuModel || sub->GpuModel->IsA(PlugClassId_ParticleGpuModel));
        FuzzCheck(!sub->SplashModel || sub->SplashModel->IsA(PlugClassId_ParticleSplashModel));
        FuzzCheck(!sub->SizeOverLife || sub->SizeOverLife->IsA(CFuncEnvelope::ClassInfo.ClassId));
        FuzzCheck(!sub->ColorGradient || sub->ColorGradient->IsA(CFuncColorGradient::ClassInfo.ClassId));
    }
    if (const auto* model = MwNod_Cast<CPlugParticleEmitterModel>(&nod))
        for (CMwNod* sub : model->ParticleEmitterSubModels)
            FuzzCheck(!sub || sub->IsA(PlugClassId_ParticleEmitterSubModel));
    if (const auto* table = MwNod_Cast<CPlugParticleMaterialImpactModel>(&nod))
        FuzzCheck(table->ImpactModels.GetCount() >= PlugParticle_MaterialIdCount);
}

// The nods the streams refer to.
CFuzzHeldNods* MakeHeldNods()
{
    return new CFuzzHeldNods({new CFuncEnvelope(), new CFuncColorGradient(), new CFuncKeysReal(),
                              new CPlugParticleGpuSpawn(), new CPlugParticleGpuModel(), new CPlugParticleSplashModel(),
                              new CPlugParticleEmitterSubModel(), new CPlugParticleEmitterSubModelGpu()});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz_HeldNodsRoundTrip(Classes, MakeHeldNods, CheckClasses, data, size);
}
