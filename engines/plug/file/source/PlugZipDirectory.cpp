#include "PlugZipDirectory.h"

#include "ClassicRefuse.h"
#include "PlugZipSource.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr u32 EndSignature = 0x06054B50u;        // "PK\5\6"
constexpr u32 Zip64LocatorSignature = 0x07064B50u; // "PK\6\7"
constexpr u32 Zip64EndSignature = 0x06064B50u;   // "PK\6\6"
constexpr u32 CentralSignature = 0x02014B50u;    // "PK\1\2"
constexpr u32 LocalSignature = 0x04034B50u;      // "PK\3\4"
constexpr size_t EndBytes = 22;
constexpr size_t Zip64LocatorBytes = 20;
constexpr size_t Zip64EndBytes = 56;
constexpr size_t CentralBytes = 46;
constexpr size_t LocalBytes = 30;
constexpr u16 Zip64ExtraId = 0x0001;
constexpr u32 Escape32 = 0xFFFFFFFFu; // the value is in the zip64 record or extra field
constexpr u32 Flag_DataDescriptor = 0x8; // sizes and CRC follow the data, the local record holds zeros

constexpr u64 NoRecord = ~u64(0);

const char* const NoZip = "it is no zip archive, or one split over several disks";

// The little-endian number of size bytes at at.
u64 Get(const u8* at, u32 size)
{
    u64 value = 0;
    for (u32 i = size; i-- > 0;)
        value = value << 8 | at[i];
    return value;
}

// A file source is read in pieces of at least this size: the records of the
// directory follow one another.
constexpr u64 WindowBytes = 0x10000;

} // namespace

const u8* CPlugZipDirectory::View(u64 at, u64 size)
{
    const u64 total = Source->GetSize();
    if (at > total || size > total - at)
        return nullptr;
    if (const u8* memory = Source->GetMemory())
        return memory + at;
    if (at < WindowStart || at - WindowStart > Window.size() || size > Window.size() - (at - WindowStart))
    {
        const u64 length = std::min(std::max(size, WindowBytes), total - at);
        Window.resize(size_t(length));
        if (!Source->Read(at, Window.data(), length))
        {
            Window.clear();
            return nullptr;
        }
        WindowStart = at;
    }
    return reinterpret_cast<const u8*>(Window.data()) + (at - WindowStart);
}

u64 CPlugZipDirectory::FindEndRecord()
{
    const u64 total = Source->GetSize();
    if (total < EndBytes)
        return NoRecord;
    // The end record is followed by its comment alone: the search covers every
    // comment length, the last record found wins (as zip tools read it).
    const u64 last = total - EndBytes;
    const u64 first = last > PlugZipDirectory_MaxCommentBytes ? last - PlugZipDirectory_MaxCommentBytes : 0;
    const u8* tail = View(first, total - first);
    if (!tail)
        return NoRecord;
    for (u64 at = last + 1; at-- > first;)
        if (Get(tail + (at - first), 4) == EndSignature)
            return at;
    return NoRecord;
}

u64 CPlugZipDirectory::FindZip64End(u64 end)
{
    // Named by the locator just before the end record; looked for where the
    // locator says, then just before the locator (an archive behind a prefix).
    const u8* locatorBytes = end >= Zip64LocatorBytes ? View(end - Zip64LocatorBytes, Zip64LocatorBytes) : nullptr;
    if (!locatorBytes || Get(locatorBytes, 4) != Zip64LocatorSignature)
        return NoRecord;
    const u64 locator = end - Zip64LocatorBytes;
    const u64 named = Get(locatorBytes + 8, 8);
    for (const u64 at : {named, locator >= Zip64EndBytes ? locator - Zip64EndBytes : NoRecord})
    {
        const u8* record = View(at, Zip64EndBytes);
        if (record && Get(record, 4) == Zip64EndSignature)
            return at;
    }
    return NoRecord;
}

bool CPlugZipDirectory::ReadEnd(u64 end, std::string* why)
{
    // A zip64 end record, when there is one, holds the values in full (an
    // archive of more than 65535 entries may give their count modulo 65536
    // in the end record).
    const u64 zip64 = FindZip64End(end);
    u64 recordAt = end;
    if (zip64 != NoRecord)
    {
        const u8* record = View(zip64, Zip64EndBytes);
        if (!record || Get(record + 16, 4) != 0 || Get(record + 20, 4) != 0 ||
            Get(record + 24, 8) != Get(record + 32, 8))
            return Classic_Refuse(why, NoZip);
        Count = Get(record + 32, 8);
        DirectoryBytes = Get(record + 40, 8);
        DirectoryOffset = Get(record + 48, 8);
        recordAt = zip64;
    }
    else
    {
        // Disk numbers: an archive of one disk has 0 in both.
        const u8* record = View(end, EndBytes);
        if (!record || Get(record + 4, 2) != 0 || Get(record + 6, 2) != 0 || Get(record + 8, 2) != Get(record + 10, 2))
            return Classic_Refuse(why, NoZip);
        Count = Get(record + 10, 2);
        DirectoryBytes = Get(record + 12, 4);
        DirectoryOffset = Get(record + 16, 4);
    }
    if (DirectoryOffset > recordAt || DirectoryBytes > recordAt - DirectoryOffset)
        return Classic_Refuse(why, NoZip);
    Shift = recordAt - (DirectoryOffset + DirectoryBytes);
    return true;
}

bool CPlugZipDirectory::ReadRecord(u64& at, SPlugZipRecord& record)
{
    const u8* fixed = View(at, CentralBytes);
    if (!fixed || Get(fixed, 4) != CentralSignature)
        return false;
    const u64 nameBytes = Get(fixed + 28, 2), extraBytes = Get(fixed + 30, 2), commentBytes = Get(fixed + 32, 2);
    const u8* bytes = View(at, CentralBytes + nameBytes + extraBytes + commentBytes);
    if (!bytes)
        return false;
    record.Flags = u32(Get(bytes + 8, 2));
    record.Method = u32(Get(bytes + 10, 2));
    record.Crc = u32(Get(bytes + 16, 4));
    record.StoredSize = Get(bytes + 20, 4);
    record.Size = Get(bytes + 24, 4);
    u64 localOffset = Get(bytes + 42, 4);
    const char* name = reinterpret_cast<const char*>(bytes + CentralBytes);
    record.Name.assign(name, strnlen(name, size_t(nameBytes)));

    // The zip64 extra field holds, in this order, each value whose field is escaped.
    const u64 extraEnd = CentralBytes + nameBytes + extraBytes;
    for (u64 field = CentralBytes + nameBytes; field + 4 <= extraEnd;)
    {
        const u64 id = Get(bytes + field, 2), size = Get(bytes + field + 2, 2);
        u64 value = field + 4;
        const u64 valueEnd = std::min(value + size, extraEnd);
        if (id == Zip64ExtraId)
            for (u64* target : {&record.Size, &record.StoredSize, &localOffset})
                if (*target == Escape32 && value + 8 <= valueEnd)
                {
                    *target = Get(bytes + value, 8);
                    value += 8;
                }
        field += 4 + size;
    }
    at += extraEnd + commentBytes;
    FindData(record, localOffset, nameBytes);
    return true;
}

void CPlugZipDirectory::FindData(SPlugZipRecord& record, u64 localOffset, u64 centralNameBytes)
{
    // The local record must be there and agree with the central one (its
    // sizes and CRC are zero when a data descriptor follows the data).
    if (localOffset > ~u64(0) - Shift)
        return;
    const u64 at = localOffset + Shift;
    const u8* local = View(at, LocalBytes);
    if (!local || Get(local, 4) != LocalSignature)
        return;
    const u64 nameBytes = Get(local + 26, 2), extraBytes = Get(local + 28, 2);
    if (Get(local + 8, 2) != record.Method || nameBytes != centralNameBytes)
        return;
    if (!(record.Flags & Flag_DataDescriptor))
    {
        const u64 storedSize = Get(local + 18, 4), size = Get(local + 22, 4);
        if (Get(local + 14, 4) != record.Crc || (storedSize != Escape32 && storedSize != record.StoredSize) ||
            (size != Escape32 && size != record.Size))
            return;
    }
    // The name and extra field must lie in the archive too (a file source
    // need not read them: its size tells).
    const u64 total = Source->GetSize();
    if (at + LocalBytes > total || nameBytes + extraBytes > total - (at + LocalBytes))
        return;
    record.DataStart = at + LocalBytes + nameBytes + extraBytes;
    record.LocalRecordOk = true;
}

bool CPlugZipDirectory::Read(const CPlugZipSource& source, u64 maxRecords, std::string* why)
{
    Source = &source;
    Window.clear();
    WindowStart = 0;
    Records.clear();
    const u64 end = FindEndRecord();
    if (end == NoRecord)
        return Classic_Refuse(why, NoZip);
    if (!ReadEnd(end, why))
        return false;
    if (Count > maxRecords)
        return Classic_Refuse(why, "it holds more than 65535 entries");
    Records.resize(size_t(Count));
    u64 at = DirectoryOffset + Shift;
    const u64 start = at;
    for (SPlugZipRecord& record : Records)
        if (!ReadRecord(at, record))
            return Classic_Refuse(why, "its central directory is damaged");
    // Records past the end record's count are seen by other zip tools and not
    // by this walk: such a directory is refused rather than half read.
    // A writer that counts in 16 bits only writes 65535 for any more.
    if (at - start < DirectoryBytes && Count == maxRecords)
        return Classic_Refuse(why, "it holds more than 65535 entries");
    if (at - start != DirectoryBytes)
        return Classic_Refuse(why, "its end record's count of entries disagrees with its central directory");
    return true;
}
