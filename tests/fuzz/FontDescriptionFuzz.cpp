// Fuzz target of the Font command's description reader, on the text in
// memory. Nothing may crash, and a description read must keep what the
// command relies on: a face path below the description's folder, a size and
// pages in range, and a character set of each code once, in order, no
// surrogate and none beyond U+10FFFF, however often the text names them.
#include "FuzzSupport.h"
#include "ImporterFiles.h"
#include "ImporterFontDescription.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0x10000)
        return 0;
    SImporterFontDescription description;
    std::string why;
    if (!ImporterFontDescription_Read(reinterpret_cast<const char*>(data), size, description, &why))
    {
        FuzzCheck(!why.empty() && why.find('\n') == std::string::npos);
        return 0;
    }
    std::filesystem::path below;
    FuzzCheck(ImporterFiles_StaysBelow(description.File.string(), below));
    FuzzCheck(description.Size >= 4 && description.Size <= 256);
    FuzzCheck(description.Pages.Padding <= 32);
    FuzzCheck(description.Pages.MaxSide >= 64 && description.Pages.MaxSide <= 4096 &&
              (description.Pages.MaxSide & (description.Pages.MaxSide - 1)) == 0);
    const std::vector<u32>& codes = description.Codes;
    FuzzCheck(codes.size() <= PlugFontBitmap_MaxCode + 1);
    for (size_t i = 0; i < codes.size(); i++)
    {
        FuzzCheck(i == 0 || codes[i - 1] < codes[i]);
        FuzzCheck(codes[i] <= PlugFontBitmap_MaxCode && (codes[i] < 0xD800 || codes[i] > 0xDFFF));
    }
    return 0;
}
