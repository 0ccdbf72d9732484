#pragma once
// CPlugZipDirectory: the central directory of a zip archive, read straight
// from its bytes (CPlugZipSource: in memory, or a file read only where the
// records lie): the end record (with its zip64 records when its fields say
// so), then one record per entry with the place of the entry's data, found
// through its local record. The zip container reads its table through it; it
// decides nothing of which entries are installed.
//
// The archive comes from outside: every field is checked against the bytes
// before it is used, and an archive whose directory does not read whole is
// refused with the reason. Bytes before the archive (a prefix such as a
// program) shift every offset alike, as zip tools allow.

#include "ClassicTypes.h"

#include <string>
#include <vector>

// The longest comment after the end record (its length is a u16).
constexpr size_t PlugZipDirectory_MaxCommentBytes = 0xFFFF;

// One entry as its central record describes it.
struct SPlugZipRecord
{
    std::string Name; // up to its first zero byte
    u32 Flags = 0;    // general purpose bits
    u32 Method = 0;
    u32 Crc = 0;
    u64 StoredSize = 0;
    u64 Size = 0;     // declared, inflated
    u64 DataStart = 0; // where its stored data begins
    bool LocalRecordOk = false; // its local record is there and agrees with it
};

class CPlugZipSource;

class CPlugZipDirectory
{
public:
    // The records of the archive, at most maxRecords; false with the reason
    // the archive is refused (in *why, when not null).
    bool Read(const CPlugZipSource& source, u64 maxRecords, std::string* why);

    std::vector<SPlugZipRecord> Records;

private:
    // The offset of the end record (the last one within reach of the longest
    // comment), or ~0.
    u64 FindEndRecord();
    // The directory's count, size and offset from the end record at end.
    bool ReadEnd(u64 end, std::string* why);
    // The offset of the zip64 end record, or ~0 for none.
    u64 FindZip64End(u64 end);
    // The record at at (moved past it); false when it does not read.
    bool ReadRecord(u64& at, SPlugZipRecord& record);
    void FindData(SPlugZipRecord& record, u64 localOffset, u64 centralNameBytes);
    // The size bytes at at, or null when they do not all lie in the archive
    // (or cannot be read); good until the next call.
    const u8* View(u64 at, u64 size);

    const CPlugZipSource* Source = nullptr;
    std::string Window; // the bytes of a file source read last, from WindowStart
    u64 WindowStart = 0;
    u64 Count = 0;
    u64 DirectoryBytes = 0;
    u64 DirectoryOffset = 0; // as the end record gives it
    u64 Shift = 0;           // the bytes before the archive
};
