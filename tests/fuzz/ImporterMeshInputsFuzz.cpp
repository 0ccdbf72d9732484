// Fuzz target of the Mesh command's own text inputs: byte 0 picks the reader
// (even: the material library text, odd: the mesh parameter file), the rest is
// the file. Nothing may crash; every material read must carry the name the
// reader required, and every texture name read must be a plain file name.
#include "FuzzSupport.h"
#include "ImporterMaterialLib.h"
#include "MwNod.h"
#include "PlugImportMeshParam.h"
#include "PlugMaterialUserInst.h"
#include "PlugShared.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEnginesAndRegistry();
    if (size == 0 || size > 0x40000)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    if (data[0] % 2 == 0)
    {
        SImporterMaterialLib library;
        if (library.ReadText(text, &error))
            for (const SImporterLibGroup& group : library.Groups)
                for (const SPlugLibMaterial& material : group.Materials)
                {
                    FuzzCheck(!material.Name.IsUnassigned());
                    for (u32 t = 0; t < material.TextureNameCount; t++)
                        FuzzCheck(PlugName_IsPlainFileName(material.TextureNames[t],
                                                           u32(std::strlen(material.TextureNames[t]))));
                }
        return 0;
    }
    CPlugImportMeshParam params;
    std::vector<std::string> warnings;
    if (params.ReadXml(text, &error, &warnings))
        for (const CMwNodRef& ref : params.Materials)
        {
            const CPlugMaterialUserInst* material = static_cast<CPlugMaterialUserInst*>(ref.Get());
            FuzzCheck(!material->Name.IsUnassigned());
            FuzzCheck(PlugName_IsPlainFileName(material->BaseTexture));
        }
    return 0;
}
