// Fuzz target of the OBJ reader: the input is a file. Nothing may crash or
// read outside the file; a face that names a value its object lacks fails the
// read, and every mesh read must have polygons whose corners point into its
// lists.
#include "FuzzSupport.h"
#include "ClassicBufferMemory.h"
#include "FileObjReader.h"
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
    if (size > 0x40000)
        return 0;
    Fuzz_ResetNames();

    std::vector<u8> bytes(data, data + size);
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    CMwNodRef model(FileObj_CreateModel(memory));
    if (!model.Nod)
        return 0;
    CPlugModelTree* root = static_cast<CPlugModel*>(model.Nod)->GetModelTree();
    FuzzCheck(root != nullptr);
    CFastBuffer<CMwNod*> meshes;
    CFastBuffer<GmIso4> locations;
    ModelTree_CollectMeshes(root, ModelTree_CollectFilter{}, meshes, locations);
    FuzzCheck(meshes.Count == root->Childs.Count);
    for (CMwNod* nod : meshes)
    {
        const auto* mesh = static_cast<const CPlugModelMesh*>(nod);
        FuzzCheck(mesh->IsTopologyConsistent());
        for (u32 p = 0; p < mesh->GetPolyCount(); p++)
            for (u32 c = 0; c < 3; c++)
            {
                FuzzCheck(mesh->GetPolygonCorners(p, PlugMeshChannel_Position)[c] < mesh->Positions.Count);
                if (mesh->HasChannel(PlugMeshChannel_Normal))
                    FuzzCheck(mesh->GetPolygonCorners(p, PlugMeshChannel_Normal)[c] < mesh->Normals.Count);
                if (mesh->HasChannel(PlugMeshChannel_UvLayer0))
                    FuzzCheck(mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0)[c] < mesh->TexCoords[0].Count);
            }
    }
    return 0;
}
