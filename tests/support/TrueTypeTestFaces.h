#pragma once
// Small TrueType faces written table by table from the format's rules, for the
// font tests and the fuzz seeds: every glyph a square, a Unicode cmap over one
// range of codes (or a symbol one), and on request a kern table, pair
// positioning in a GPOS table, glyphs whose outline is cut short, or bitmap
// strikes in place of outlines.



#include "ClassicTypes.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

struct STestFaceOptions
{
    u32 FirstCode = 32;
    u32 LastCode = 126;
    // All codes to glyph 1 (a many-to-one cmap, format 13) instead of one glyph each
    // (format 12: code c to glyph 1 + c - FirstCode).
    bool OneGlyph = false;
    // The only cmap is a symbol one (platform 3, encoding 0; format 4, codes
    // up to 0xFFFF) in place of the Unicode one, over the same codes.
    bool SymbolMap = false;
    std::vector<u16> CutGlyphs;                // glyphs whose outline ends before its flags
    std::vector<std::array<s32, 3>> KernPairs; // left glyph, right glyph, value in font units
    // The same in a GPOS table: one lookup of pair adjustments (format 1,
    // the left glyph's advance) under the "kern" feature of the default script.
    std::vector<std::array<s32, 3>> GposPairs;
    std::string StrikeTable;                   // "EBLC" or "CBLC": one strike, no outlines
};

namespace TrueTypeTestFaces
{

constexpr u16 UnitsPerEm = 1000;
constexpr u16 Advance = 600;

inline void Put16(std::vector<u8>& out, u32 v)
{
    out.push_back(u8(v >> 8));
    out.push_back(u8(v));
}

inline void Put32(std::vector<u8>& out, u32 v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

inline u32 GlyphCount(const STestFaceOptions& o)
{
    return o.OneGlyph ? 2 : 2 + o.LastCode - o.FirstCode;
}

inline std::vector<u8> Head()
{
    std::vector<u8> t;
    Put32(t, 0x00010000); // version
    Put32(t, 0x00010000); // revision
    Put32(t, 0);          // checksum adjustment
    Put32(t, 0x5F0F3CF5); // magic
    Put16(t, 0x000B);     // flags: baseline at 0, lsb at 0, integer ppem
    Put16(t, UnitsPerEm);
    for (int i = 0; i < 4; i++)
        Put32(t, 0); // created, modified
    for (u32 v : {100u, 0u, 500u, 700u})
        Put16(t, v); // bounding box
    Put16(t, 0);     // mac style
    Put16(t, 8);     // lowest ppem
    Put16(t, 2);     // direction hint
    Put16(t, 1);     // long offsets in loca
    Put16(t, 0);     // glyph data format
    return t;
}

inline std::vector<u8> Hhea(u32 metrics)
{
    std::vector<u8> t;
    Put32(t, 0x00010000);
    Put16(t, 800);            // ascender
    Put16(t, u16(-200));      // descender
    Put16(t, 0);              // line gap
    Put16(t, Advance);        // advance width max
    Put16(t, 100);            // min lsb
    Put16(t, 100);            // min rsb
    Put16(t, 500);            // x max extent
    Put16(t, 1);              // caret slope rise
    for (int i = 0; i < 7; i++)
        Put16(t, 0); // run, offset, reserved x4, metric data format
    Put16(t, metrics);
    return t;
}

inline std::vector<u8> Maxp(u32 glyphs)
{
    std::vector<u8> t;
    Put32(t, 0x00010000);
    Put16(t, glyphs);
    for (u32 v : {4u, 1u, 0u, 0u, 2u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u})
        Put16(t, v); // points, contours, composites, zones, ...
    return t;
}

inline std::vector<u8> Cmap(const STestFaceOptions& o)
{
    std::vector<u8> t;
    Put16(t, 0);
    Put16(t, 1);
    Put16(t, 3);  // Windows
    Put16(t, 10); // Unicode, full repertoire
    Put32(t, 12);
    Put16(t, o.OneGlyph ? 13 : 12);
    Put16(t, 0);
    Put32(t, 16 + 12); // length
    Put32(t, 0);       // language
    Put32(t, 1);       // one group
    Put32(t, o.FirstCode);
    Put32(t, o.LastCode);
    Put32(t, 1);
    return t;
}

// Format 4 over one segment of codes to glyphs 1, 2, ..., and the closing segment.
inline std::vector<u8> SymbolCmap(const STestFaceOptions& o)
{
    std::vector<u8> t;
    Put16(t, 0);
    Put16(t, 1);
    Put16(t, 3); // Windows
    Put16(t, 0); // symbol
    Put32(t, 12);
    const u32 segments = 2;
    Put16(t, 4);
    Put16(t, 16 + 8 * segments); // length
    Put16(t, 0);                 // language
    Put16(t, 2 * segments);
    Put16(t, 4); // search range: 2 x the largest power of two not above the segments
    Put16(t, 1); // its log2
    Put16(t, 0); // range shift
    Put16(t, o.LastCode);
    Put16(t, 0xFFFF); // end codes
    Put16(t, 0);      // pad
    Put16(t, o.FirstCode);
    Put16(t, 0xFFFF);                     // start codes
    Put16(t, (1 - o.FirstCode) & 0xFFFF); // deltas: code + delta is the glyph
    Put16(t, 1);
    Put16(t, 0);
    Put16(t, 0); // no range offsets
    return t;
}

inline std::vector<u8> Hmtx(u32 glyphs)
{
    std::vector<u8> t;
    for (u32 g = 0; g < glyphs; g++)
    {
        Put16(t, Advance);
        Put16(t, 100);
    }
    return t;
}

// A square from (100, 0) to (500, 700), or the same header cut before its flags.
inline void Glyph(std::vector<u8>& glyf, bool cut)
{
    Put16(glyf, 1);
    for (u32 v : {100u, 0u, 500u, 700u})
        Put16(glyf, v);
    Put16(glyf, 3); // last point of the contour
    Put16(glyf, 0); // no instructions
    if (cut)
        return;
    for (int i = 0; i < 4; i++)
        glyf.push_back(0x01); // on curve, 16-bit coordinates
    for (u32 dx : {100u, 400u, 0u, u32(-400)})
        Put16(glyf, dx);
    for (u32 dy : {0u, 0u, 700u, 0u})
        Put16(glyf, dy);
}

inline void Outlines(const STestFaceOptions& o, std::vector<u8>& loca, std::vector<u8>& glyf)
{
    const u32 glyphs = GlyphCount(o);
    Put32(loca, 0); // glyph 0 is empty
    for (u32 g = 1; g < glyphs; g++)
    {
        Put32(loca, u32(glyf.size()));
        Glyph(glyf, std::count(o.CutGlyphs.begin(), o.CutGlyphs.end(), g) != 0);
    }
    Put32(loca, u32(glyf.size()));
}

inline std::vector<u8> Kern(std::vector<std::array<s32, 3>> pairs)
{
    std::sort(pairs.begin(), pairs.end());
    std::vector<u8> t;
    Put16(t, 0);
    Put16(t, 1);
    Put16(t, 0);
    Put16(t, u32(14 + 6 * pairs.size()));
    Put16(t, 0x0001); // horizontal
    Put16(t, u32(pairs.size()));
    for (int i = 0; i < 3; i++)
        Put16(t, 0); // search hints, which readers recompute
    for (const auto& p : pairs)
        for (s32 v : p)
            Put16(t, u32(v) & 0xFFFF);
    return t;
}

// Script list (DFLT, its default language system naming feature 0), feature
// list ("kern", lookup 0), lookup list (one lookup of type 2, pair
// adjustment), and the subtable: format 1, a coverage of the left glyphs
// (format 1) and for each a set of right glyphs with the left glyph's
// advance change (value format 4, X advance).
inline std::vector<u8> Gpos(std::vector<std::array<s32, 3>> pairs)
{
    std::sort(pairs.begin(), pairs.end());
    std::vector<s32> lefts;
    for (const auto& p : pairs)
        if (lefts.empty() || lefts.back() != p[0])
            lefts.push_back(p[0]);
    std::vector<u8> t;
    Put32(t, 0x00010000);
    Put16(t, 10); // script list
    Put16(t, 30); // feature list
    Put16(t, 44); // lookup list
    // Script list at 10: one record, the script at 8 from the list.
    Put16(t, 1);
    t.insert(t.end(), {'D', 'F', 'L', 'T'});
    Put16(t, 8);
    Put16(t, 4);      // script: its default language system at 4
    Put16(t, 0);      // no other language systems
    Put16(t, 0);      // language system: no lookup order
    Put16(t, 0xFFFF); // no required feature
    Put16(t, 1);
    Put16(t, 0); // feature 0
    // Feature list at 30: one record, the feature at 8 from the list.
    Put16(t, 1);
    t.insert(t.end(), {'k', 'e', 'r', 'n'});
    Put16(t, 8);
    Put16(t, 0); // feature: no parameters
    Put16(t, 1);
    Put16(t, 0); // lookup 0
    // Lookup list at 44: one lookup at 4 from the list, its subtable at 8 from the lookup.
    Put16(t, 1);
    Put16(t, 4);
    Put16(t, 2); // pair adjustment
    Put16(t, 0); // flags
    Put16(t, 1);
    Put16(t, 8);
    // The subtable at 56.
    const u32 header = 10 + 2 * u32(lefts.size());
    const u32 coverage = 4 + 2 * u32(lefts.size());
    Put16(t, 1);
    Put16(t, header); // coverage, after the header
    Put16(t, 0x0004); // the first glyph's X advance
    Put16(t, 0);      // nothing for the second glyph
    Put16(t, u32(lefts.size()));
    u32 at = header + coverage;
    for (s32 left : lefts)
    {
        Put16(t, at);
        at += 2 + 4 * u32(std::count_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p[0] == left; }));
    }
    Put16(t, 1);
    Put16(t, u32(lefts.size()));
    for (s32 left : lefts)
        Put16(t, u32(left));
    for (s32 left : lefts)
    {
        Put16(t, u32(std::count_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p[0] == left; })));
        for (const auto& p : pairs)
            if (p[0] == left)
            {
                Put16(t, u32(p[1]));
                Put16(t, u32(p[2]) & 0xFFFF);
            }
    }
    return t;
}

// One strike of 16 pixels over every glyph; its bitmaps are never asked for.
inline std::vector<u8> Strikes(const STestFaceOptions& o)
{
    std::vector<u8> t;
    Put32(t, o.StrikeTable == "CBLC" ? 0x00030000 : 0x00020000);
    Put32(t, 1);
    Put32(t, 8 + 48); // index subtable array
    Put32(t, 0);
    Put32(t, 0);
    Put32(t, 0);
    for (int side = 0; side < 2; side++)
        for (u8 v : {12, 0xFC, 16, 1, 0, 0, 0, 0, 12, 0xFC, 0, 0})
            t.push_back(v);
    Put16(t, 1);
    Put16(t, GlyphCount(o) - 1);
    t.push_back(16); // ppem
    t.push_back(16);
    t.push_back(o.StrikeTable == "CBLC" ? 32 : 8); // bit depth
    t.push_back(1);                                 // horizontal
    return t;
}

} // namespace TrueTypeTestFaces

// The face's bytes: the table directory, then each table on four bytes.
inline std::vector<u8> TestFace_Build(const STestFaceOptions& o)
{
    using namespace TrueTypeTestFaces;
    const u32 glyphs = GlyphCount(o);
    std::map<std::string, std::vector<u8>> tables;
    tables["head"] = Head();
    tables["hhea"] = Hhea(glyphs);
    tables["maxp"] = Maxp(glyphs);
    tables["cmap"] = o.SymbolMap ? SymbolCmap(o) : Cmap(o);
    tables["hmtx"] = Hmtx(glyphs);
    if (o.StrikeTable.empty())
        Outlines(o, tables["loca"], tables["glyf"]);
    else
    {
        // Locations without glyph data: every glyph has only its bitmap.
        tables["loca"].assign(4 * (glyphs + 1), 0);
        tables[o.StrikeTable] = Strikes(o);
        std::vector<u8>& data = tables[o.StrikeTable == "CBLC" ? "CBDT" : "EBDT"];
        Put32(data, o.StrikeTable == "CBLC" ? 0x00030000 : 0x00020000);
    }
    if (!o.KernPairs.empty())
        tables["kern"] = Kern(o.KernPairs);
    if (!o.GposPairs.empty())
        tables["GPOS"] = Gpos(o.GposPairs);
    std::vector<u8> out;
    Put32(out, 0x00010000);
    Put16(out, u32(tables.size()));
    for (u32 v : {0u, 0u, 0u})
        Put16(out, v); // search hints
    u32 at = u32(12 + 16 * tables.size());
    for (const auto& [tag, bytes] : tables)
    {
        out.insert(out.end(), tag.begin(), tag.end());
        Put32(out, 0); // checksum, which readers do not verify
        Put32(out, at);
        Put32(out, u32(bytes.size()));
        at += (u32(bytes.size()) + 3) & ~3u;
    }
    for (const auto& [tag, bytes] : tables)
    {
        out.insert(out.end(), bytes.begin(), bytes.end());
        out.resize((out.size() + 3) & ~size_t(3), 0);
    }
    return out;
}
