/*
 * Splits millisecond times into parts, writes them as text and reads them back. Reading takes up
 * to three colon-separated fields through ReadField and sums them in unsigned arithmetic, so
 * overflow wraps. Hundredths and the sign are lost in writing, so a text need not read back as the
 * same time.
 */
#include "MwParamTextTime.h"

#include "ClassicPrintf.h"
#include "FastString.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" field: blanks, an optional sign, digits. False (nothing consumed)
// without a digit. The value wraps in 32 bits, as the text's sum does.
bool ReadField(const char*& p, u32* value)
{
    // Works on a copy of the pointer, so a failed field leaves the caller's position alone.
    const char* q = p;
    while (IsBlank(*q))
        q++;
    bool negative = false;
    if (*q == '+' || *q == '-')
        negative = *q++ == '-';
    if (*q < '0' || *q > '9')
        return false;
    u32 v = 0;
    while (*q >= '0' && *q <= '9')
        v = v * 10u + u32(*q++ - '0');
    *value = negative ? 0u - v : v;
    p = q;
    return true;
}

} // namespace

void MwTime_Split(s32 milliseconds, bool* isNegative, u32* hours, u32* minutes, u32* seconds, u32* hundredths)
{
    const bool negative = milliseconds < 0;
    // Negated as unsigned, because the lowest s32 has no positive counterpart.
    const u32 ms = negative ? 0u - u32(milliseconds) : u32(milliseconds);
    if (isNegative)
        *isNegative = negative;
    if (hours)
        *hours = ms / 3600000u;
    if (minutes)
        *minutes = (ms % 3600000u) / 60000u;
    if (seconds)
        *seconds = (ms % 60000u) / 1000u;
    if (hundredths)
        *hundredths = (ms % 1000u) / 10u;
}

void MwTime_ToText(s32 milliseconds, CFastString* out)
{
    if (!out)
        return;
    // Tested first, since -1 would otherwise come out as "0:00:00".
    if (milliseconds == -1)
    {
        out->Set("???");
        return;
    }
    u32 hours = 0, minutes = 0, seconds = 0;
    MwTime_Split(milliseconds, nullptr, &hours, &minutes, &seconds, nullptr);
    FastString_Format(*out, "%u:%.2u:%.2u", hours, minutes, seconds);
}

bool MwTime_FromText(const char* text, s32* milliseconds)
{
    if (!text || !milliseconds)
        return false;
    // "%d:%d:%d": each later field needs its ':' right after the previous one.
    u32 fields[3] = {0, 0, 0};
    const char* p = text;
    if (!ReadField(p, &fields[0]))
        return false;
    for (u32 k = 1; k < 3 && *p == ':'; k++)
    {
        const char* q = p + 1;
        // A bad later field ends the reading but keeps the earlier ones: "1::3" gives one hour,
        // 3600000.
        if (!ReadField(q, &fields[k]))
            break;
        p = q;
    }
    *milliseconds = s32(((fields[0] * 60u + fields[1]) * 60u + fields[2]) * 1000u);
    return true;
}
