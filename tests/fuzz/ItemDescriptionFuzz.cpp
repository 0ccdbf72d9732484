// Fuzz target of the Item command's description reader: the input is the
// description's text, read in memory as the command reads a file. Nothing may
// crash; a description that reads must name a mesh below its folder, carry a
// name the engine's paths take as it is, and keep its parts to the types that
// have them.
#include "FuzzSupport.h"
#include "GameItemModel.h"
#include "ImporterFiles.h"
#include "ImporterItemModel.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

// Not empty, not rooted, no drive, and no part of it ".." (either separator).
bool IsBelowItsFolder(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); i++)
        if (i == name.size() || name[i] == '/' || name[i] == '\\')
        {
            if (name.compare(start, i - start, "..") == 0)
                return false;
            start = i + 1;
        }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEngines();
    if (size > 0x40000)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SImporterItemDescription description;
    std::string error;
    if (!ImporterItem_ReadDescription(text, description, &error))
    {
        FuzzCheck(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    FuzzCheck(IsBelowItsFolder(description.MeshFile));
    FuzzCheck(description.ParticleAliveFile.empty() || IsBelowItsFolder(description.ParticleAliveFile));
    FuzzCheck(ImporterFiles_WhyNotEngineName(description.Name) == nullptr);
    FuzzCheck(description.Type != GameItemType_Cannon);
    FuzzCheck(!description.HasCharPhy || description.Type == GameItemType_Character);
    return 0;
}
