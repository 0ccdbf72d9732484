// Fuzz target of the Collada reader: the input is a document. Nothing may
// crash or read outside the document's lists; a model read must hold meshes
// whose polygons fit their stores.
#include "FuzzSupport.h"
#include "ClassicBufferMemory.h"
#include "ColladaReader.h"
#include "MeshConsolidateParams.h"
#include "ModelTreeLod.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartModelClasses();
    if (size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    std::vector<u8> bytes(data, data + size);
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    SColladaImportOptions options;
    options.NoMaterialNames = size & 1;
    CMwNodRef model(CPlugFileModelCollada_CreateModel(memory, options, nullptr, &MeshConsolidateParams_GetDefault()));
    if (!model.Nod)
        return 0;
    CPlugModelTree* root = static_cast<CPlugModel*>(model.Nod)->GetModelTree();
    FuzzCheck(root != nullptr);
    CFastBuffer<CMwNod*> meshes;
    CFastBuffer<GmIso4> locations;
    ModelTree_CollectMeshes(root, ModelTree_CollectFilter{}, meshes, locations);
    for (CMwNod* mesh : meshes)
        FuzzCheck(static_cast<CPlugModelMesh*>(mesh)->IsTopologyConsistent());
    ModelTree_GroupLodMeshesByName(root, nullptr, 0, 0, nullptr);
    return 0;
}
