// Fuzz target of the TrueType face path: FreeType loads the face from memory
// and the glyph set is built from it into pages, kerning read from both of
// its tables. Nothing may crash; a face that loads either builds a font that
// keeps its promises (codes in order, rectangles in their page, inked glyphs
// in a page built, no more kerning pairs than a font stores) or fails with
// one line.
//
// Input: byte 0 picks the pixel size (4 to 67), byte 1 how many codes from
// 32 up are asked (32 times it, at most 8,192), the rest is the face.
#include "FontFace.h"
#include "FuzzSupport.h"
#include "PlugFontBitmap.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEnginesAndRegistry();
    if (size < 3 || size > 0x40000)
        return 0;
    CFontFace face;
    std::string why;
    if (!face.Load(data + 2, u32(size - 2), 4 + data[0] % 64, &why))
    {
        FuzzCheck(!why.empty() && !face.IsLoaded());
        return 0;
    }
    std::vector<u32> codes;
    for (u32 c = 32; c < 32 + 32 * (u32(data[1]) + 1); c++)
        codes.push_back(c);
    // Small pages keep a large set's work bounded.
    SPlugFontPagesOptions options;
    options.MaxSide = 256;
    options.MaxPages = 2;
    CPlugFontBitmap font;
    std::vector<SPlugFontPage> pages;
    if (!font.BuildWithPages(face, codes, options, pages, &why))
    {
        FuzzCheck(!why.empty() && why.find('\n') == std::string::npos && font.Glyphs.empty());
        return 0;
    }
    FuzzCheck(!pages.empty() && pages.size() <= options.MaxPages);
    FuzzCheck(font.Kernings.size() <= FontFace_MaxKerningPairs);
    for (size_t i = 0; i < font.Glyphs.size(); i++)
    {
        const SPlugFontGlyph& g = font.Glyphs[i];
        FuzzCheck(i == 0 || font.Glyphs[i - 1].Code < g.Code);
        FuzzCheck(g.U0 >= 0.f && g.U0 <= g.U1 && g.U1 <= 1.f && g.V0 >= 0.f && g.V0 <= g.V1 && g.V1 <= 1.f);
        FuzzCheck(!g.HasInk() || g.Page < pages.size());
    }
    return 0;
}
