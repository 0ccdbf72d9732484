// Fuzz target of the bitmap font's chunk: it reads its chunk stream from the
// input, with the read-failure hook throwing as an object-file load does.
// Nothing may crash or read outside the input; a font read whole must write
// and read back to the same bytes, and its glyphs must keep the promises the
// drawing relies on (sorted codes, rectangles in their texture, inked glyphs
// in a page the font has).
//
// Input: the stream. Page references read as null (0xFFFFFFFF) and are
// written that way.
#include "FuzzSupport.h"
#include "PlugFontBitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

bool ReadChecked(CMwNod& nod, const std::vector<u8>& stream)
{
    if (!Fuzz_ReadFresh<CFuzzNullRefArchive>(nod, stream))
        return false;
    const CPlugFontBitmap& font = static_cast<const CPlugFontBitmap&>(nod);
    FuzzCheck(font.Pages.size() <= PlugFontBitmap_MaxPages);
    for (size_t i = 0; i < font.Glyphs.size(); i++)
    {
        const SPlugFontGlyph& g = font.Glyphs[i];
        FuzzCheck(i == 0 || font.Glyphs[i - 1].Code < g.Code);
        FuzzCheck(g.U0 >= 0.f && g.U0 <= g.U1 && g.U1 <= 1.f && g.V0 >= 0.f && g.V0 <= g.V1 && g.V1 <= 1.f);
        FuzzCheck(!g.HasInk() || g.Page < font.Pages.size());
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEnginesAndRegistry();
    if (size > 0x100000)
        return 0;
    const std::vector<u8> stream(data, data + size);
    Fuzz_CheckWholeRoundTrip(
        stream, [] { return Fuzz_Own(new CPlugFontBitmap()); }, ReadChecked,
        Fuzz_WriteFresh<CFuzzNullRefArchive>);
    return 0;
}
