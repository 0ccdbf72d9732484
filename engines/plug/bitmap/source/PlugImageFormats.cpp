/*
 * Holds the table of image endings and answers lookups by file name, by kind or in search order.
 * Lookups scan the rows from the top and return pointers into the static table, which callers need
 * not free. Compile-time checks prove the ranks usable as array indices before the search order is
 * built from them.
 */
#include "PlugImageFormats.h"

#include "MwClassInfo.h"
#include "PlugFileDds.h"
#include "PlugFileHdr.h"
#include "PlugFileJpg.h"
#include "PlugFilePng.h"
#include "PlugFileTga.h"

#include <array>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace
{

constexpr SPlugImageFormat Formats[] = {
    {".tga", EPlugImageFileKind::Tga, &CPlugFileTga::ClassInfo, EPlugImageDecoder::Stb, 1},
    {".dds", EPlugImageFileKind::Dds, &CPlugFileDds::ClassInfo, EPlugImageDecoder::Dds, 0},
    {".png", EPlugImageFileKind::Png, &CPlugFilePng::ClassInfo, EPlugImageDecoder::Stb, 2},
    {".jpg", EPlugImageFileKind::Jpeg, &CPlugFileJpg::ClassInfo, EPlugImageDecoder::Jpeg, 3},
    {".jpeg", EPlugImageFileKind::Jpeg, &CPlugFileJpg::ClassInfo, EPlugImageDecoder::Jpeg, 4},
    {".hdr", EPlugImageFileKind::Hdr, &CPlugFileHdr::ClassInfo, EPlugImageDecoder::Stb, 5},
};
constexpr u32 FormatCount = u32(std::size(Formats));

constexpr bool EveryKindHasARow()
{
    // Counts on enum values running from 0 without gaps; a new kind must also raise
    // PlugImageFileKind_Count.
    for (u32 kind = 0; kind < PlugImageFileKind_Count; kind++)
    {
        bool found = false;
        for (const SPlugImageFormat& format : Formats)
            found = found || u32(format.Kind) == kind;
        if (!found)
            return false;
    }
    return true;
}
static_assert(EveryKindHasARow(), "each image kind needs a row");

constexpr bool RanksArePlaces()
{
    for (u32 i = 0; i < FormatCount; i++)
    {
        if (Formats[i].SearchRank >= FormatCount)
            return false;
        // Distinct ranks below the row count fill every place, so SearchEndings is left with no
        // null entry.
        for (u32 j = 0; j < i; j++)
            if (Formats[j].SearchRank == Formats[i].SearchRank)
                return false;
    }
    return true;
}
static_assert(RanksArePlaces(), "the search ranks are 0 to the row count - 1, each once");

constexpr std::array<const char*, FormatCount> SearchEndings = [] {
    std::array<const char*, FormatCount> endings{};
    // The rank is the index: ".dds", second in the table, has rank 0 and comes first.
    for (const SPlugImageFormat& format : Formats)
        endings[format.SearchRank] = format.Ending;
    return endings;
}();

} // namespace

std::span<const SPlugImageFormat> PlugImageFormats_All()
{
    return Formats;
}

const SPlugImageFormat* PlugImageFormats_FindByName(const char* name)
{
    const size_t length = name ? std::strlen(name) : 0;
    for (const SPlugImageFormat& format : Formats)
    {
        const size_t ending = std::strlen(format.Ending);
        // A bare ".png" is not longer than its ending and fails; "a.png" is compared from offset
        // 1.
        if (length > ending && strcasecmp(name + length - ending, format.Ending) == 0)
            return &format;
    }
    return nullptr;
}

const SPlugImageFormat* PlugImageFormats_FindByKind(EPlugImageFileKind kind)
{
    // Jpeg has two rows; the ".jpg" one stands first and is returned.
    for (const SPlugImageFormat& format : Formats)
        if (format.Kind == kind)
            return &format;
    return nullptr;
}

std::span<const char* const> PlugImageFormats_SearchEndings()
{
    return SearchEndings;
}

void PlugImageFormats_RegisterClasses()
{
    // CPlugFileJpg is passed twice, once for each of its endings.
    for (const SPlugImageFormat& format : Formats)
        CMwClassInfo_Register(format.FileClass);
}
