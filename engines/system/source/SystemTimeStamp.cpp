#include "SystemTimeStamp.h"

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

u32 FieldMask(const SSystemTimeField& field)
{
    return ((1u << field.Bits) - 1) << field.Shift;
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
    WinLocalTime local;
    WinLocalTime_Get(&local);
    const WinSystemTime now = {local.Year, local.Month,  local.DayOfWeek, local.Day,
                               local.Hour, local.Minute, local.Second,    local.Milliseconds};
    Pack(now);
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
    if (time.Year == 0 || time.Month == 0)
        return false;
    return WinSystemTime_ToFileTime(&time, out) != 0;
}

void CSystemTimeStamp::Pack(const WinSystemTime& time)
{
    u32 values[ESystemTimeField_Count];
    ToValues(time, values);
    for (u32 i = 0; i < ESystemTimeField_Count; i++)
    {
        const SSystemTimeField& field = SystemTimeFields[i];
        const u32 mask = FieldMask(field);
        this->*field.Word = (this->*field.Word & ~mask) | ((values[i] << field.Shift) & mask);
    }
}

void CSystemTimeStamp::Unpack(WinSystemTime& out) const
{
    u16 values[ESystemTimeField_Count];
    for (u32 i = 0; i < ESystemTimeField_Count; i++)
    {
        const SSystemTimeField& field = SystemTimeFields[i];
        values[i] = u16((this->*field.Word & FieldMask(field)) >> field.Shift);
    }
    out = {values[ESystemTimeField_Year],   values[ESystemTimeField_Month],  values[ESystemTimeField_DayOfWeek],
           values[ESystemTimeField_Day],    values[ESystemTimeField_Hour],   values[ESystemTimeField_Minute],
           values[ESystemTimeField_Second], values[ESystemTimeField_Milliseconds]};
}
