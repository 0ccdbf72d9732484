// Fuzz target of our FBX layer's file reading and the FBX bridge behind it:
// the input is an FBX file. Nothing may crash or read outside the input; a file
// the layer reads must convert, skin, morphs and skeleton included, into model
// meshes whose polygons and values fit together.
#include "FuzzSupport.h"
#include "FbxFuzzSupport.h"
#include "FbxImportScene.h"
#include "FbxLayer.h"
#include "GameCtnImporterMeshOptions.h"
#include "MwNod.h"
#include "Plug.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"
#include "PlugSkel.h"
#include "PlugTreeGenerator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void CheckMeshes(CPlugModel* model)
{
    CPlugModelTreeIterator it;
    it.Start(model->GetModelTree(), 0);
    while (CPlugModelTree* tree = it.Next())
        for (CMwNod* lod : tree->LodMeshes)
            for (const CPlugModelLodMesh_Level& level : static_cast<CPlugModelLodMesh*>(lod)->Levels)
                for (CMwNod* mesh : level.Meshes)
                    FuzzCheck(static_cast<CPlugModelMesh*>(mesh)->IsTopologyConsistent());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartModelClasses({&CPlugSkel::ClassInfo});
    if (size == 0 || size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    torvufbx::Scene scene;
    std::string error;
    // In this process, so that the library's faults show and coverage guides
    // the run (the program reads through a child process).
    if (!torvufbx::ImportFromMemoryInProcess(data, size, scene, error))
    {
        FuzzCheck(!error.empty());
        return 0;
    }
    CGameCtnImporterMeshOptions options;
    options.InfluencesPerVertex = 3;
    options.SkelKind = GameCtnImporterSkel_Generic;
    options.SkelRootName = "";
    options.IsImportLights = 1;
    CPlugModel* model = FbxImport_ConvertScene(options, 0.01f, scene, nullptr);
    if (model)
    {
        model->AddRef();
        CheckMeshes(model);
        model->Release();
    }
    return 0;
}
