/*
 * Converts between a calendar record and two packed 32-bit words through one table that gives each
 * field's word, first bit and width. Pack and Unpack loop over that table, and the clock and
 * file-time conversions go through them; IsNull and SetDayOfMonth use the same two field helpers
 * directly. Archive bypasses the fields and moves the raw words.
 */
#include "SystemTimeStamp.h"

#include "ClassicArchive.h"
#include "windows/WinStandIn.h"

namespace
{

// One packed field: its word, first bit and width.
struct SSystemTimeField
{
    u32 CSystemTimeStamp::*Word;
    u32 Shift;
    u32 Bits;
};

// The order must match the rows of SystemTimeFields: the loops below cast a plain counter to this
// type and use it as the row index.
enum ESystemTimeField : u32
{
    ESystemTimeField_Year,
    ESystemTimeField_Month,
    ESystemTimeField_DayOfWeek,
    ESystemTimeField_Day,
    ESystemTimeField_Hour,
    ESystemTimeField_Minute,
    ESystemTimeField_Second,
    ESystemTimeField_Milliseconds,
    ESystemTimeField_Count
};

const SSystemTimeField SystemTimeFields[ESystemTimeField_Count] = {
    {&CSystemTimeStamp::Date, 0, 16},  {&CSystemTimeStamp::Date, 16, 4}, {&CSystemTimeStamp::Date, 20, 3},
    {&CSystemTimeStamp::Date, 23, 5},  {&CSystemTimeStamp::Time, 0, 5},  {&CSystemTimeStamp::Time, 5, 6},
    {&CSystemTimeStamp::Time, 11, 6},  {&CSystemTimeStamp::Time, 17, 10},
};

// The month (4 bits from bit 16) gives 0xF << 16, or 0x000F0000. Bits must stay below 32, where
// the shift would be undefined.
u32 FieldMask(const SSystemTimeField& field)
{
    return ((1u << field.Bits) - 1) << field.Shift;
}

u32 FieldValue(const CSystemTimeStamp& stamp, ESystemTimeField which)
{
    const SSystemTimeField& field = SystemTimeFields[which];
    return (stamp.*field.Word & FieldMask(field)) >> field.Shift;
}

void SetFieldValue(CSystemTimeStamp& stamp, ESystemTimeField which, u32 value)
{
    const SSystemTimeField& field = SystemTimeFields[which];
    const u32 mask = FieldMask(field);
    // Too wide a value is cut and can't spill into its neighbours: day 33 (0x21) in 5 bits is
    // stored as 1.
    stamp.*field.Word = (stamp.*field.Word & ~mask) | ((value << field.Shift) & mask);
}

// The calendar record as the fields' values, in the order of the table.
void ToValues(const WinSystemTime& time, u32 values[ESystemTimeField_Count])
{
    values[ESystemTimeField_Year] = time.Year;
    values[ESystemTimeField_Month] = time.Month;
    values[ESystemTimeField_DayOfWeek] = time.DayOfWeek;
    values[ESystemTimeField_Day] = time.Day;
    values[ESystemTimeField_Hour] = time.Hour;
    values[ESystemTimeField_Minute] = time.Minute;
    values[ESystemTimeField_Second] = time.Second;
    values[ESystemTimeField_Milliseconds] = time.Milliseconds;
}

} // namespace

void CSystemTimeStamp::Clear()
{
    Date = 0;
    Time = 0;
}

void CSystemTimeStamp::SetNow()
{
    WinSystemTime now;
    WinTime_GetSystemTime(&now);
    Pack(now);
}

void CSystemTimeStamp::SetLocalNow()
{
    WinSystemTime local;
    WinLocalTime_Get(&local);
    Pack(local);
}

bool CSystemTimeStamp::FromFileTime(u64 fileTime)
{
    WinSystemTime time;
    if (!WinFileTime_ToSystemTime(fileTime, &time))
        return false;
    Pack(time);
    return true;
}

bool CSystemTimeStamp::ToFileTime(u64* out) const
{
    WinSystemTime time;
    Unpack(time);
    // Tested before the conversion, so out is not written for an unset stamp.
    if (time.Year == 0 || time.Month == 0)
        return false;
    return WinSystemTime_ToFileTime(&time, out) != 0;
}

void CSystemTimeStamp::Pack(const WinSystemTime& time)
{
    u32 values[ESystemTimeField_Count];
    ToValues(time, values);
    for (u32 i = 0; i < ESystemTimeField_Count; i++)
        SetFieldValue(*this, ESystemTimeField(i), values[i]);
}

void CSystemTimeStamp::Unpack(WinSystemTime& out) const
{
    u16 values[ESystemTimeField_Count];
    // u16 loses nothing, as the widest field, the year, has 16 bits.
    for (u32 i = 0; i < ESystemTimeField_Count; i++)
        values[i] = u16(FieldValue(*this, ESystemTimeField(i)));
    out = {values[ESystemTimeField_Year],   values[ESystemTimeField_Month],  values[ESystemTimeField_DayOfWeek],
           values[ESystemTimeField_Day],    values[ESystemTimeField_Hour],   values[ESystemTimeField_Minute],
           values[ESystemTimeField_Second], values[ESystemTimeField_Milliseconds]};
}

bool CSystemTimeStamp::IsNull() const
{
    // Testing the words against 0 would be wrong: bits 28-31 of Date may be set while each field
    // is 0.
    for (u32 i = 0; i < ESystemTimeField_Count; i++)
        if (FieldValue(*this, ESystemTimeField(i)) != 0)
            return false;
    return true;
}

void CSystemTimeStamp::SetDayOfMonth(u32 day)
{
    const u32 newDay = day & 0x1Fu;
    // Both old values are read before either is written. From the 31st, a Sunday (0), to the 1st:
    // (0 + 35 + 1 - 31) % 7 = 5, a Friday. 35 exceeds the largest day, 31, and as a multiple of 7
    // leaves the remainder alone.
    const u32 oldDay = FieldValue(*this, ESystemTimeField_Day);
    const u32 oldDayOfWeek = FieldValue(*this, ESystemTimeField_DayOfWeek);
    // Forward by newDay - oldDay days, kept in 0..6 (+ 35 keeps it positive).
    SetFieldValue(*this, ESystemTimeField_DayOfWeek, (oldDayOfWeek + 35 + newDay - oldDay) % 7);
    SetFieldValue(*this, ESystemTimeField_Day, newDay);
}

void CSystemTimeStamp::Archive(CClassicArchive* archive)
{
    u32 words[2] = {Date, Time};
    archive->DoData(words, sizeof(words));
    if (!archive->IsWriting)
    {
        Date = words[0];
        Time = words[1];
    }
}
