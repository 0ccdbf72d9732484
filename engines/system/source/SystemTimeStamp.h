#pragma once
// CSystemTimeStamp: the packed date and time that file identifiers carry, two
// 32-bit words:
//
//   Date  bits 0-15 year (0 = unset), 16-19 month (1-12, 0 = unset),
//         20-22 day of week (0-6, 0 = Sunday), 23-27 day of month (1-31)
//   Time  bits 0-4 hour, 5-10 minute, 11-16 second, 17-26 milliseconds
//
// The other bits (28-31 of Date, 27-31 of Time) belong to nobody here: packing
// writes exactly the fields and keeps them as they were. The words are plain
// data (8 bytes, no padding), so the stamp may be stored as it lies.

#include "ClassicTypes.h"

class CClassicArchive;

#include "windows/WinFileSystem.h"

class CSystemTimeStamp
{
public:
    CSystemTimeStamp() = default;

    // Every bit 0, the unset stamp.
    void Clear();
    // The current time, UTC or local.
    void SetNow();
    void SetLocalNow();
    // Converts and packs; false (the stamp unchanged) for a time the calendar
    // form cannot hold.
    bool FromFileTime(u64 fileTime);
    // False for an unset stamp (year or month 0) and for fields that name no
    // time; else the FILETIME in out.
    bool ToFileTime(u64* out) const;
    void Pack(const WinSystemTime& time);
    void Unpack(WinSystemTime& out) const;

    // Every date and time field is 0 (the bits outside the fields are ignored).
    bool IsNull() const;
    // Stores day (its low 5 bits) as the day of the month and moves the day of
    // the week forward by as many days, modulo 7, so that the two stay consistent.
    void SetDayOfMonth(u32 day);
    // The form in object files: the two words as 8 raw bytes.
    void Archive(CClassicArchive* archive);

    u32 Date = 0;
    u32 Time = 0;
};

static_assert(sizeof(CSystemTimeStamp) == 8, "the stamp is stored as its two words");
