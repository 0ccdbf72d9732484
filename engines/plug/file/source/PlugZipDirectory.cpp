#include "PlugZipDirectory.h"

#include "ClassicRefuse.h"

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
constexpr u16 Escape16 = 0xFFFFu;
constexpr u32 Flag_DataDescriptor = 0x8; // sizes and CRC follow the data, the local record holds zeros

constexpr u64 NoRecord = ~u64(0);

const char* const NoZip = "it is no zip archive, or one split over several disks";

u64 Get(const std::string& bytes, u64 at, u32 size)
{
    u64 value = 0;
    for (u32 i = size; i-- > 0;)
        value = value << 8 | u8(bytes[size_t(at + i)]);
    return value;
}

bool Fits(const std::string& bytes, u64 at, u64 size)
{
    return at <= bytes.size() && size <= bytes.size() - at;
}

} // namespace

size_t CPlugZipDirectory::FindEndRecord(const std::string& bytes)
{
    if (bytes.size() < EndBytes)
        return std::string::npos;
    // The end record is followed by its comment alone: the search covers every
    // comment length, the last record found wins (as zip tools read it).
    const size_t last = bytes.size() - EndBytes;
    const size_t first = last > PlugZipDirectory_MaxCommentBytes ? last - PlugZipDirectory_MaxCommentBytes : 0;
    for (size_t at = last + 1; at-- > first;)
        if (Get(bytes, at, 4) == EndSignature)
            return at;
    return std::string::npos;
}

u64 CPlugZipDirectory::FindZip64End(size_t end) const
{
    // Named by the locator just before the end record; looked for where the
    // locator says, then just before the locator (an archive behind a prefix).
    const std::string& bytes = *Bytes;
    if (end < Zip64LocatorBytes || Get(bytes, end - Zip64LocatorBytes, 4) != Zip64LocatorSignature)
        return NoRecord;
    const u64 locator = end - Zip64LocatorBytes;
    for (const u64 at : {Get(bytes, locator + 8, 8), locator >= Zip64EndBytes ? locator - Zip64EndBytes : NoRecord})
        if (Fits(bytes, at, Zip64EndBytes) && Get(bytes, at, 4) == Zip64EndSignature)
            return at;
    return NoRecord;
}

bool CPlugZipDirectory::ReadEnd(size_t end, std::string* why)
{
    // A zip64 end record, when there is one, holds the values in full (an
    // archive of more than 65535 entries may give their count modulo 65536
    // in the end record).
    const std::string& bytes = *Bytes;
    const u64 zip64 = FindZip64End(end);
    u64 recordAt = end;
    if (zip64 != NoRecord)
    {
        if (Get(bytes, zip64 + 16, 4) != 0 || Get(bytes, zip64 + 20, 4) != 0 ||
            Get(bytes, zip64 + 24, 8) != Get(bytes, zip64 + 32, 8))
            return Classic_Refuse(why, NoZip);
        Count = Get(bytes, zip64 + 32, 8);
        DirectoryBytes = Get(bytes, zip64 + 40, 8);
        DirectoryOffset = Get(bytes, zip64 + 48, 8);
        recordAt = zip64;
    }
    else
    {
        // Disk numbers: an archive of one disk has 0 in both.
        if (Get(bytes, end + 4, 2) != 0 || Get(bytes, end + 6, 2) != 0 ||
            Get(bytes, end + 8, 2) != Get(bytes, end + 10, 2))
            return Classic_Refuse(why, NoZip);
        Count = Get(bytes, end + 10, 2);
        DirectoryBytes = Get(bytes, end + 12, 4);
        DirectoryOffset = Get(bytes, end + 16, 4);
    }
    if (DirectoryOffset > recordAt || DirectoryBytes > recordAt - DirectoryOffset)
        return Classic_Refuse(why, NoZip);
    Shift = recordAt - (DirectoryOffset + DirectoryBytes);
    return true;
}

bool CPlugZipDirectory::ReadRecord(u64& at, SPlugZipRecord& record) const
{
    const std::string& bytes = *Bytes;
    if (!Fits(bytes, at, CentralBytes) || Get(bytes, at, 4) != CentralSignature)
        return false;
    const u64 nameBytes = Get(bytes, at + 28, 2), extraBytes = Get(bytes, at + 30, 2),
              commentBytes = Get(bytes, at + 32, 2);
    if (!Fits(bytes, at + CentralBytes, nameBytes + extraBytes + commentBytes))
        return false;
    record.Flags = u32(Get(bytes, at + 8, 2));
    record.Method = u32(Get(bytes, at + 10, 2));
    record.Crc = u32(Get(bytes, at + 16, 4));
    record.StoredSize = Get(bytes, at + 20, 4);
    record.Size = Get(bytes, at + 24, 4);
    u64 localOffset = Get(bytes, at + 42, 4);
    const char* name = bytes.data() + at + CentralBytes;
    record.Name.assign(name, strnlen(name, size_t(nameBytes)));

    // The zip64 extra field holds, in this order, each value whose field is escaped.
    const u64 extraEnd = at + CentralBytes + nameBytes + extraBytes;
    for (u64 field = at + CentralBytes + nameBytes; field + 4 <= extraEnd;)
    {
        const u64 id = Get(bytes, field, 2), size = Get(bytes, field + 2, 2);
        u64 value = field + 4;
        const u64 valueEnd = std::min(value + size, extraEnd);
        if (id == Zip64ExtraId)
            for (u64* target : {&record.Size, &record.StoredSize, &localOffset})
                if (*target == Escape32 && value + 8 <= valueEnd)
                {
                    *target = Get(bytes, value, 8);
                    value += 8;
                }
        field += 4 + size;
    }
    FindData(record, localOffset, nameBytes);
    at = extraEnd + commentBytes;
    return true;
}

void CPlugZipDirectory::FindData(SPlugZipRecord& record, u64 localOffset, u64 centralNameBytes) const
{
    // The local record must be there and agree with the central one (its
    // sizes and CRC are zero when a data descriptor follows the data).
    const std::string& bytes = *Bytes;
    const u64 at = localOffset + Shift;
    if (localOffset > ~u64(0) - Shift || !Fits(bytes, at, LocalBytes) || Get(bytes, at, 4) != LocalSignature)
        return;
    const u64 nameBytes = Get(bytes, at + 26, 2), extraBytes = Get(bytes, at + 28, 2);
    if (Get(bytes, at + 8, 2) != record.Method || nameBytes != centralNameBytes ||
        !Fits(bytes, at + LocalBytes, nameBytes + extraBytes))
        return;
    if (!(record.Flags & Flag_DataDescriptor))
    {
        const u64 storedSize = Get(bytes, at + 18, 4), size = Get(bytes, at + 22, 4);
        if (Get(bytes, at + 14, 4) != record.Crc || (storedSize != Escape32 && storedSize != record.StoredSize) ||
            (size != Escape32 && size != record.Size))
            return;
    }
    record.DataStart = at + LocalBytes + nameBytes + extraBytes;
    record.LocalRecordOk = true;
}

bool CPlugZipDirectory::Read(const std::string& bytes, u64 maxRecords, std::string* why)
{
    Bytes = &bytes;
    Records.clear();
    const size_t end = FindEndRecord(bytes);
    if (end == std::string::npos)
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
