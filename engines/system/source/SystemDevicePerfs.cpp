/*
 * Finds the measured speeds of the display's graphics device in a text table and keeps them in one
 * global record. The table is read whole through the configuration file's loader, split into
 * lines, checked for its version and column names, and then scanned row by row. A display whose
 * shader model is 0 gets zero values without the table being opened. Line cursors are passed by
 * value, so a parser that gives up halfway does not disturb the stored lines.
 */
#include "SystemDevicePerfs.h"

#include "ClassicBuffer.h"
#include "FastStringInt.h"
#include "SystemDisplay.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidLoader.h"
#include "SystemInfo.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace
{

constexpr const char* ColumnNames[] = {"Vendor",  "Device",  "GVertexMath", "GPixelMath", "GOutputBytes",
                                       "GAniso1", "GAniso2", "GAniso4",     "GAniso8",    "GAniso16"};
constexpr u32 ColumnCount = sizeof(ColumnNames) / sizeof(ColumnNames[0]);
constexpr u32 SmallestTable = 4;

SSystemDevicePerfs Perfs;

// A cursor over one line of the table.
struct SLine
{
    const char* At;
    const char* End;

    void SkipBlanks()
    {
        // The carriage return counts as a blank, so tables with CR LF line ends read like those
        // with LF alone.
        while (At < End && (*At == ' ' || *At == '\t' || *At == '\r'))
            At++;
    }
    // The next word (up to a blank), empty at the end of the line.
    std::string_view Word()
    {
        SkipBlanks();
        const char* start = At;
        while (At < End && *At != ' ' && *At != '\t' && *At != '\r')
            At++;
        return std::string_view(start, size_t(At - start));
    }
    bool AtEnd()
    {
        SkipBlanks();
        return At == End;
    }
};

// Splits the text into lines without their line feeds.
std::vector<SLine> SplitLines(const char* text, u32 length)
{
    std::vector<SLine> lines;
    const char* at = text;
    const char* end = text + length;
    // A final line feed adds no empty line: "1\nA\n" gives two lines. An empty line in the middle
    // is kept, and as a row it fails to read and ends the search.
    while (at < end)
    {
        const char* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* lineEnd = feed ? feed : end;
        lines.push_back(SLine{at, lineEnd});
        at = feed ? feed + 1 : end;
    }
    return lines;
}

bool ReadHex(std::string_view word, u32& out)
{
    // from_chars takes no "0x" in base 16, so the prefix is removed first: "0x10DE" is read as
    // "10DE". A bare "0x" keeps its prefix and fails, because the "x" is left over.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        word.remove_prefix(2);
    if (word.empty())
        return false;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), out, 16);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

bool ReadReal(std::string_view word, f32& out)
{
    if (word.empty())
        return false;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), out);
    // The whole word must be used up, so "1.5x" is refused instead of being read as 1.5.
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

bool IsVersionLine(SLine line)
{
    u32 version = 0;
    const std::string_view word = line.Word();
    const auto result = std::from_chars(word.data(), word.data() + word.size(), version);
    return result.ec == std::errc() && result.ptr == word.data() + word.size() && version == 1 && line.AtEnd();
}

bool IsHeaderLine(SLine line)
{
    for (const char* name : ColumnNames)
        if (line.Word() != name)
            return false;
    return line.AtEnd();
}

struct SRow
{
    u32 Vendor = 0;
    u32 Device = 0;
    f32 Values[SystemDevicePerfs_ValueCount] = {};
};

bool ReadRow(SLine line, SRow& row)
{
    if (!ReadHex(line.Word(), row.Vendor) || !ReadHex(line.Word(), row.Device))
        return false;
    for (f32& value : row.Values)
        if (!ReadReal(line.Word(), value))
            return false;
    return line.AtEnd();
}

f32 CpuEstimate()
{
    const SSystemInfo& info = SystemInfo_Get();
    // With 3000 MHz and several processors this is 3 * 1.5 * 7 = 31.5, returned as 0.315. The
    // limit of 50 keeps the result at or below 0.5.
    f32 estimate = f32(info.CpuMHz) / 1000.0f * (info.ProcessorCount > 1 ? 1.5f : 1.0f) * 7.0f;
    estimate = estimate < 0.0f ? 0.0f : estimate > 50.0f ? 50.0f : estimate;
    return estimate / 100.0f;
}

} // namespace

static_assert(ColumnCount == 2 + SystemDevicePerfs_ValueCount);

SSystemDevicePerfs& SystemDevicePerfs_Get()
{
    return Perfs;
}

bool SystemDevicePerfs_Find(const char* text, u32 length, u32 vendor, u32 device,
                            f32 (&outValues)[SystemDevicePerfs_ValueCount])
{
    if (!text || length <= SmallestTable)
        return false;
    const std::vector<SLine> lines = SplitLines(text, length);
    if (lines.size() < 2 || !IsVersionLine(lines[0]) || !IsHeaderLine(lines[1]))
        return false;
    for (size_t i = 2; i < lines.size(); i++)
    {
        SRow row;
        if (!ReadRow(lines[i], row))
            return false;
        // Relies on the rows being sorted by vendor, then device. When looking for (0x10DE,
        // 0x0DE1), a row of vendor 0x1002 is passed over, and a row (0x10DE, 0x0DE2) proves that
        // the device is absent.
        if (row.Vendor < vendor || (row.Vendor == vendor && row.Device < device))
            continue;
        if (row.Vendor > vendor || row.Device > device)
            return false;
        // Values are copied only from a complete matching row, so a failed search leaves the
        // caller's array as it was.
        std::memcpy(outValues, row.Values, sizeof(row.Values));
        return true;
    }
    return false;
}

bool SystemDevicePerfs_LoadFromText(const SSystemDisplayRecord& record, const char* text, u32 length)
{
    if (record.VendorId == 0 || record.DeviceId == 0)
        return false;
    if (record.ShaderModel == 0)
    {
        Perfs.Flags = 1;
        std::memset(Perfs.Values, 0, sizeof(Perfs.Values));
        return true;
    }
    // The low three bits are cleared before the search, so after a failed lookup Flags no longer
    // marks the old values as known, although Values still holds them.
    Perfs.Flags &= ~7u;
    if (!SystemDevicePerfs_Find(text, length, record.VendorId, record.DeviceId, Perfs.Values))
        return false;
    Perfs.Flags = 1;
    if (record.TextureSizeHint == 0)
        Perfs.Values[0] = CpuEstimate();
    return true;
}

bool SystemDisplay_LoadDevicePerfs(CSystemEngine* engine)
{
    const SSystemDisplayRecord& record = SystemDisplay_Get();
    if (record.VendorId == 0 || record.DeviceId == 0)
        return false;
    // The null text is never read here, since LoadFromText returns for shader model 0 before it
    // searches.
    if (record.ShaderModel == 0)
        return SystemDevicePerfs_LoadFromText(record, nullptr, 0);
    CFastStringInt name;
    name.SetAscii(SystemDevicePerfs_FileName, 0xFFFFFFFFu);
    CSystemFid* fid = engine ? engine->GetConfigFid(name.GetView(), SystemConfigFid_Newer, false) : nullptr;
    if (!fid || !fid->Loader)
        return false;
    CClassicBuffer* stream = fid->Loader->Open(fid, SystemFidOpen_Read, 0);
    if (!stream)
        return false;
    std::vector<char> text(stream->GetSize());
    // Only the bytes actually read are parsed, which may be fewer than the stream's size. An empty
    // file gives length 0, which the search rejects.
    const u32 read = text.empty() ? 0 : stream->Read(text.data(), u32(text.size()));
    fid->Loader->Close(fid, stream);
    return SystemDevicePerfs_LoadFromText(record, text.data(), read);
}
