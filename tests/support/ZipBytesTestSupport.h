#pragma once
// Zip archives written byte by byte from the format's rules: local records,
// central records and the end record, each field placed by hand, so that a
// test can give an archive exactly the fault it is about (records sharing
// data, counts that disagree, long comments). Only the deflated payloads come
// from zlib.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZipBytes
{

inline void Put16(std::string& out, uint32_t value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

inline uint32_t Crc(const std::string& bytes)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

// A raw deflate stream (no zlib header), as zip entries store it.
inline std::string Deflate(const std::string& bytes)
{
    z_stream stream = {};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// One entry as its records describe it: Stored is what lies in the archive,
// Size and Crc what the records declare.
struct SEntry
{
    std::string Name;
    std::string Stored;
    uint16_t Method = 0; // 0 store, 8 deflate
    uint32_t Size = 0;
    uint32_t Crc = 0;
    uint16_t Flags = 0;
};

inline SEntry Stored(const std::string& name, const std::string& bytes)
{
    return {name, bytes, 0, uint32_t(bytes.size()), Crc(bytes), 0};
}

inline SEntry Deflated(const std::string& name, const std::string& bytes)
{
    return {name, Deflate(bytes), 8, uint32_t(bytes.size()), Crc(bytes), 0};
}

// Version needed 2.0, the time 1980-01-01 00:00, no extra field.
inline void PutCommon(std::string& out, const SEntry& entry)
{
    Put16(out, 20);
    Put16(out, entry.Flags);
    Put16(out, entry.Method);
    Put16(out, 0);      // time
    Put16(out, 0x21);   // date: 1980-01-01
    Put32(out, entry.Crc);
    Put32(out, uint32_t(entry.Stored.size()));
    Put32(out, entry.Size);
    Put16(out, uint16_t(entry.Name.size()));
    Put16(out, 0);      // extra field length
}

// "PK\3\4", the fields, the name, then the stored data.
inline std::string Local(const SEntry& entry)
{
    std::string out;
    Put32(out, 0x04034B50u);
    PutCommon(out, entry);
    return out + entry.Name + entry.Stored;
}

// "PK\1\2", made by 2.0, the fields, no comment, disk 0, no attributes, the
// offset of the entry's local record, then the name.
inline std::string Central(const SEntry& entry, uint32_t localOffset)
{
    std::string out;
    Put32(out, 0x02014B50u);
    Put16(out, 20);
    PutCommon(out, entry);
    Put16(out, 0); // comment length
    Put16(out, 0); // disk
    Put16(out, 0); // internal attributes
    Put32(out, 0); // external attributes
    Put32(out, localOffset);
    return out + entry.Name;
}

// "PK\5\6" on disk 0 with count records of directoryBytes at directoryOffset.
inline std::string End(uint16_t count, uint32_t directoryBytes, uint32_t directoryOffset,
                       const std::string& comment = std::string())
{
    std::string out;
    Put32(out, 0x06054B50u);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, count);
    Put16(out, count);
    Put32(out, directoryBytes);
    Put32(out, directoryOffset);
    Put16(out, uint16_t(comment.size()));
    return out + comment;
}

// A sound archive of the entries: each local record, then the directory.
// count (when not -1) is what the end record declares.
inline std::string Archive(const std::vector<SEntry>& entries, const std::string& comment = std::string(),
                           int count = -1)
{
    std::string out, directory;
    for (const SEntry& entry : entries)
    {
        directory += Central(entry, uint32_t(out.size()));
        out += Local(entry);
    }
    const uint32_t offset = uint32_t(out.size());
    return out + directory +
           End(uint16_t(count < 0 ? entries.size() : size_t(count)), uint32_t(directory.size()), offset, comment);
}

// One local record of data and a central record per name, every one of them
// pointing at that single local record.
inline std::string SharedRecordArchive(const SEntry& data, const std::vector<std::string>& names)
{
    const std::string out = Local(data);
    std::string directory;
    for (const std::string& name : names)
    {
        SEntry named = data;
        named.Name = name;
        directory += Central(named, 0);
    }
    return out + directory + End(uint16_t(names.size()), uint32_t(directory.size()), uint32_t(out.size()));
}

} // namespace ZipBytes
