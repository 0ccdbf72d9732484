// Fuzz target of the model classes' chunks, current and older: the input is a
// chunk stream read into a fresh mesh, model tree, LOD mesh or model. Reads
// fail the way an object-file load does: the read-failure hook throws. Nothing
// may crash or read outside the input; a mesh read without failure must fit
// together, go through the mesh tools, and write and read back to the same
// bytes; the other classes must write what they read.
//
// Input: byte 0 = the class (0 mesh, 1 tree, 2 LOD mesh, 3 model), the rest =
// the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "MwNod.h"
#include "PlugModel.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"
#include "PlugModelTools.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool ReadInto(CMwNod& mesh, const std::vector<u8>& bytes)
{
    CClassicArchive archive;
    return Fuzz_ReadFrom(mesh, bytes, archive);
}

std::vector<u8> WriteOut(CMwNod& mesh)
{
    CClassicArchive archive;
    return Fuzz_WriteOut(mesh, archive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartModelClasses();
    if (size == 0 || size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    std::vector<u8> stream(data + 1, data + size);
    const CFuzzThrowingReads throwingReads;
    if (data[0] % 4 != 0)
    {
        CMwNod* nod = data[0] % 4 == 1   ? static_cast<CMwNod*>(new CPlugModelTree())
                      : data[0] % 4 == 2 ? static_cast<CMwNod*>(new CPlugModelLodMesh())
                                         : static_cast<CMwNod*>(new CPlugModel());
        nod->AddRef();
        if (ReadInto(*nod, stream))
            WriteOut(*nod);
        nod->Release();
    }
    else
    {
        CPlugModelMesh mesh;
        if (ReadInto(mesh, stream))
        {
            FuzzCheck(mesh.IsTopologyConsistent());
            std::vector<u8> written = WriteOut(mesh);
            CPlugModelMesh back;
            FuzzCheck(ReadInto(back, written));
            FuzzCheck(WriteOut(back) == written);

            // The tools on what was read, smoothing groups as normals first.
            const SMeshConsolidateParams& params = MeshConsolidateParams_GetDefault();
            mesh.SetChannelPresent(PlugMeshChannel_Normal, true);
            CPlugModelTools::MeshConvertPolySmoothingGroupsToPolyNormals(&mesh, &params, 0, PlugMeshChannel_Normal);
            CPlugModelTools::MeshTriangulate(&mesh);
            CPlugModelTools::MeshConsolidate(&mesh, &params);
            CPlugModelTools::MeshOptimizeInfluenceCount(&mesh);
            CPlugModelTools::MeshOptimizeMorphCount(&mesh);
            FuzzCheck(mesh.IsTopologyConsistent());
        }
    }
    return 0;
}
