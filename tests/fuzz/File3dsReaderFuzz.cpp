// Fuzz target of the 3DS reader: the input is a file. Nothing may crash, loop
// or read outside the file; a model read must hold a tree without loops whose
// meshes' polygons fit their stores.
#include "FuzzSupport.h"
#include "ClassicBufferMemory.h"
#include "File3dsReader.h"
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

namespace
{

void CheckTree(const CPlugModelTree* node, u32 depth)
{
    FuzzCheck(depth < 0x10000);
    for (u32 i = 0; i < node->Childs.Count; i++)
    {
        FuzzCheck(node->GetChild(i)->Parent == node);
        CheckTree(node->GetChild(i), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartModelClasses();
    if (size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    std::vector<u8> bytes(data, data + size);
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    S3dsReadOptions options;
    options.UseMaterials = 1;
    CMwNodRef model(CPlugFileModel3ds_CreateModel(memory, options, nullptr));
    if (!model.Nod)
        return 0;
    CPlugModelTree* root = static_cast<CPlugModel*>(model.Nod)->GetModelTree();
    FuzzCheck(root != nullptr);
    CheckTree(root, 0);
    CFastBuffer<CMwNod*> meshes;
    CFastBuffer<GmIso4> locations;
    ModelTree_CollectMeshes(root, ModelTree_CollectFilter{}, meshes, locations);
    for (CMwNod* mesh : meshes)
        FuzzCheck(static_cast<CPlugModelMesh*>(mesh)->IsTopologyConsistent());
    return 0;
}
