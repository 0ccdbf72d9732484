#include "FastStringFormat.h"

#include "ClassicFormatScratch.h"
#include "ClassicPrintf.h"
#include "FastString.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{

// Texts longer than this are refused as the string's allocator would refuse them.
constexpr u64 MaxNumberText = 0x7FFFFFFFu;

// The pieces of a number to lay out: a prefix (sign, "0x"), its digits (the last
// ones given, the leading ones zero up to totalDigits), the grouping and fill.
struct SNumberLayout
{
    const char* Prefix;
    u32 PrefixLength;
    const char* Digits;
    u32 DigitCount;
    u32 TotalDigits; // >= DigitCount; the extra leading digits are '0'
    u32 GroupSize;   // 0: ungrouped
    u32 MinWidth;
    char Fill;
};

// Writes the number right-aligned in its field: digits from the right with a blank
// before every further group, the prefix directly in front of the first digit,
// the fill on the left.
void WriteNumber(CFastString& s, const SNumberLayout& layout)
{
    const u64 length = u64(layout.PrefixLength) + layout.TotalDigits;
    const u64 groupedLength = (layout.GroupSize && layout.TotalDigits >= 2)
                                  ? length + (layout.TotalDigits - 1) / layout.GroupSize
                                  : length;
    const u64 width = groupedLength > layout.MinWidth ? groupedLength : layout.MinWidth;
    s.Clear();
    char* out = width <= MaxNumberText ? s.GetBuffer(u32(width)) : nullptr;
    if (!out)
        return; // refused as out of memory: the string stays empty
    u64 w = width;
    for (u32 i = 0; i < layout.TotalDigits; i++)
    {
        if (layout.GroupSize && i != 0 && i % layout.GroupSize == 0)
            out[--w] = ' ';
        out[--w] = i < layout.DigitCount ? layout.Digits[layout.DigitCount - 1 - i] : '0';
    }
    w -= layout.PrefixLength;
    memcpy(out + w, layout.Prefix, layout.PrefixLength);
    memset(out, layout.Fill, w);
    s.SetLength(u32(width));
}

bool IsPrintfFlag(char flag)
{
    return flag == '+' || flag == ' ' || flag == '-' || flag == '#' || flag == '0';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Runs fn with the thread's number scratch, or a temporary string on a thread
// without formatting buffers.
template <typename Fn>
void WithNumberScratch(Fn fn)
{
    SClassicFormatScratch* scratch = ClassicFormatScratch_Get();
    if (scratch)
    {
        fn(scratch->Number);
        return;
    }
    CFastString local;
    fn(local);
}

} // namespace

void FastString_SetIntegerFormatted(CFastString& s, s32 value, bool grouped, u32 minWidth, char flag)
{
    // Only real printf flags reach the format: anything else ('*', 'l'...) would
    // change what vsnprintf reads.
    char format[4] = {'%', 'd', 0, 0};
    if (flag != 0 && IsPrintfFlag(flag))
    {
        format[1] = flag;
        format[2] = 'd';
    }
    char text[16];
    const int printed = snprintf(text, sizeof(text), format, value);
    const u32 length = printed > 0 ? u32(printed) : 0;
    u32 prefixLength = 0;
    while (prefixLength < length && !IsDigit(text[prefixLength]))
        prefixLength++;
    const u32 digits = length - prefixLength;
    WriteNumber(s, SNumberLayout{text, prefixLength, text + prefixLength, digits, digits, grouped ? 3u : 0u,
                                 minWidth, ' '});
}

void FastString_SetNaturalFormatted(CFastString& s, u32 value, bool grouped, u32 minDigits, bool zeroFill, bool hex,
                                    bool prefix0x)
{
    char text[16];
    const int printed = snprintf(text, sizeof(text), hex ? "%X" : "%u", value);
    const u32 digits = printed > 0 ? u32(printed) : 0;
    // "%.NX": in hexadecimal minDigits is also the precision.
    const u32 totalDigits = (hex && minDigits > digits) ? minDigits : digits;
    const bool withPrefix = hex && prefix0x;
    const u32 groupSize = grouped ? (hex ? 4u : 3u) : 0u;
    WriteNumber(s, SNumberLayout{"0x", withPrefix ? 2u : 0u, text, digits, totalDigits, groupSize, minDigits,
                                 zeroFill ? '0' : ' '});
}

void FastString_SetReal(CFastString& s, float value, u32 significantDigits)
{
    char format[16];
    snprintf(format, sizeof(format), "%%.%ug", significantDigits);
    FastString_Format(s, format, double(value));
}

void FastString_SetHex16(CFastString& s, const u8 bytes[16], bool prefix0x)
{
    FastString_SetHex(s, bytes, 16, prefix0x);
}

void FastString_SetHex(CFastString& s, const u8* bytes, u32 count, bool prefix0x)
{
    static const char digits[] = "0123456789ABCDEF";
    const u64 length = (prefix0x ? 2u : 0u) + u64(count) * 2;
    s.Clear();
    char* out = length <= MaxNumberText && length != 0 ? s.GetBuffer(u32(length)) : nullptr;
    if (!out)
        return;
    if (prefix0x)
    {
        *out++ = '0';
        *out++ = 'x';
    }
    for (u32 i = 0; i < count; i++)
    {
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 15];
    }
    s.SetLength(u32(length));
}

void FastString_AppendInteger(CFastString& s, s32 value)
{
    WithNumberScratch([&](CFastString& number) {
        FastString_SetIntegerFormatted(number, value, true, 0, 0);
        s.Append(number);
    });
}

void FastString_AppendNatural(CFastString& s, u32 value)
{
    WithNumberScratch([&](CFastString& number) {
        FastString_SetNaturalFormatted(number, value, true, 0, false, false, false);
        s.Append(number);
    });
}

void FastString_AppendNatural16(CFastString& s, u16 value)
{
    FastString_AppendNatural(s, value);
}

void FastString_AppendReal(CFastString& s, float value)
{
    WithNumberScratch([&](CFastString& number) {
        FastString_SetReal(number, value, 3);
        s.Append(number);
    });
}

void FastString_AppendFixed(CFastString& s, float value, u32 decimals)
{
    char format[16];
    snprintf(format, sizeof(format), "%%.%uf", decimals);
    FastString_AppendFormat(s, format, double(value));
}

void FastString_AppendPointer(CFastString& s, const void* pointer)
{
    FastString_AppendFormat(s, "0x%08" PRIXPTR, reinterpret_cast<uintptr_t>(pointer));
}
