/*
 * Turns text into numbers independently of the process locale and tells whether the text really
 * held one. The FastString_Parse functions convert a copy without blanks, then accept a zero
 * result only if the text spells a zero, because the C library also answers 0 for text it cannot
 * read. Characters after a leading nonzero number are ignored there. Text_ScanReals reads one to
 * four floats with a small scanner of its own and leaves other notations to sscanf.
 * Text_IsRealNumber and Text_IsWholeNumber convert nothing and judge the form of the entire text.
 */
#include "ClassicParse.h"

#include "ClassicMem.h"
#include "ClassicPrintf.h"
#include "FastString.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace
{

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A zero-terminated copy of the text (up to its first zero byte) without its
// blanks, tabs, carriage returns and line feeds.
class CBlankFreeCopy
{
public:
    CBlankFreeCopy(const CFastStringView& text, u32 from)
    {
        // A start beyond the end is clamped, which gives an empty copy instead of a read outside
        // the text.
        const u32 skip = from < text.Length ? from : text.Length;
        const char* source = text.Text + skip;
        const u32 sourceLength = text.Length - skip;
        // Up to 63 characters fit in Local with their terminator; 64 or more take a heap block.
        // The size is that of the source, an upper bound, since dropping blanks only shortens it.
        Text = sourceLength < sizeof(Local) ? Local : static_cast<char*>(ClassicMem_Alloc(sourceLength + 1));
        if (!Text)
        {
            Text = Local; // refused: read as empty
            Local[0] = 0;
            return;
        }
        // Blanks inside the text go too, so "1 000" is parsed as 1000.
        for (u32 i = 0; i < sourceLength && source[i] != 0; i++)
            if (!IsBlank(source[i]))
                Text[Length++] = source[i];
        Text[Length] = 0;
    }
    ~CBlankFreeCopy()
    {
        if (Text != Local)
            ClassicMem_Free(Text);
    }
    // Text may point into this object's own Local or at a block it frees, so a member-wise copy
    // would dangle or free twice.
    CBlankFreeCopy(const CBlankFreeCopy&) = delete;
    CBlankFreeCopy& operator=(const CBlankFreeCopy&) = delete;

    // Separates a real zero from a failed conversion: "000" passes, "abc" does not. An empty copy
    // would pass as well, so callers reject Length 0 first.
    bool IsAllZeros() const
    {
        for (u32 i = 0; i < Length; i++)
            if (Text[i] != '0')
                return false;
        return true;
    }

    char* Text = nullptr;
    u32 Length = 0;

private:
    char Local[64];
};

// The C library's isspace in the "C" locale: what strtoul skips before the sign.
bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// strtoll_l saturates at 64 bits only; this narrows further, so "3000000000" becomes 2147483647.
s32 ClampToS32(long long value)
{
    if (value > 0x7FFFFFFFLL)
        return 0x7FFFFFFF;
    if (value < -0x80000000LL)
        return s32(-0x7FFFFFFF - 1);
    return s32(value);
}

// strtoul as a 32-bit C library does it: the magnitude saturates at 32 bits and a
// negative sign then negates in 32 bits.
u32 ParseU32(const char* text, int base)
{
    const char* p = text;
    while (IsCSpace(*p))
        p++;
    // The sign is looked up here because strtoull_l applies it in 64 bits: "-1" comes back as 2^64
    // - 1. Negating that again gives the magnitude 1, and the 32-bit negation at the end gives
    // 0xFFFFFFFF.
    const bool negative = *p == '-';
    char* end = nullptr;
    // The C library sets errno on overflow but does not clear it on success, so an old ERANGE
    // would be taken for this call's.
    errno = 0;
    const unsigned long long value = strtoull_l(text, &end, base, ClassicLocale_C());
    if (end == text)
        return 0;
    if (errno == ERANGE)
        return 0xFFFFFFFFu;
    const unsigned long long magnitude = negative ? 0ull - value : value;
    if (magnitude > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    return negative ? 0u - u32(magnitude) : u32(magnitude);
}

// double to float without the undefined conversion of values beyond the float range.
float ToFloat(double value)
{
    // A NaN fails both comparisons and reaches the plain conversion, which keeps it a NaN.
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return float(value);
}

// A zero value is believed only when the text is written as a zero: without its
// exponent, its sign and its '0' digits nothing is left but perhaps a '.'.
bool IsWrittenZero(CBlankFreeCopy& copy)
{
    // For example, "-0.00e5" is cut to "-0.00", and past the sign only the '.' is kept, so it is a
    // zero. "1e-400" underflows to 0 but keeps its '1', so it is not.
    char* text = copy.Text;
    u32 length = copy.Length;
    for (const char marker : {'d', 'D', 'e', 'E'})
    {
        u32 i = 0;
        while (i < length && text[i] != marker)
            i++;
        if (i < length)
        {
            length = i;
            break;
        }
    }
    u32 start = (length > 0 && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    u32 kept = 0;
    bool onlyDots = true;
    for (u32 i = start; i < length; i++)
    {
        if (text[i] == '0')
            continue;
        kept++;
        onlyDots = onlyDots && text[i] == '.';
    }
    return kept == 0 || (kept == 1 && onlyDots);
}

// The fast path of Text_ScanReals: plain decimal numbers separated by spaces.
enum class EScanResult
{
    Read,     // count numbers read
    Short,    // the text ended with another number of numbers
    Fallback, // a form the fast path does not read
};

struct SFastNumber
{
    float Value = 0.0f;
    // Weight of the next digit after the dot: 0.1, then 0.01 and so on. "2.5" gives 2 + 5 * 0.1.
    float Factor = 0.1f;
    bool Negative = false;
    bool Started = false; // a sign, digit or '.' seen
    bool HasDigits = false;
    bool AfterDot = false;

    float Result() const { return Negative ? -Value : Value; }
};

// Stores each number when a space or the end of the text closes it. Numbers stored before a Short
// or Fallback result stay in outs, so a failed scan can leave some of them changed.
EScanResult ScanFast(const char* text, float** outs, u32 count)
{
    SFastNumber number;
    u32 stored = 0;
    for (const char* p = text; *p; p++)
    {
        const char c = *p;
        if (c >= '0' && c <= '9')
        {
            const float digit = float(c - '0');
            if (number.AfterDot)
            {
                number.Value += digit * number.Factor;
                number.Factor *= 0.1f;
            }
            else
            {
                number.Value = number.Value * 10.0f + digit;
            }
            number.Started = number.HasDigits = true;
        }
        else if (c == '.')
        {
            if (number.AfterDot)
                return EScanResult::Fallback;
            number.AfterDot = number.Started = true;
        }
        else if (c == '-' || c == '+')
        {
            // A sign is taken only ahead of the digits and the dot; "1-2" goes to sscanf.
            if (number.HasDigits || number.AfterDot)
                return EScanResult::Fallback;
            if (c == '-')
                number.Negative = !number.Negative;
            number.Started = true;
        }
        else if (c == ' ')
        {
            // Leading and repeated spaces close no number.
            if (!number.Started)
                continue;
            *outs[stored++] = number.Result();
            number = SFastNumber();
            // Returning here keeps stored below count at the next store, and text after the last
            // wanted number is not looked at.
            if (stored == count)
                return EScanResult::Read;
        }
        else
        {
            // Tabs, line feeds, exponents and letters all end up here.
            return EScanResult::Fallback;
        }
    }
    if (number.Started)
        *outs[stored++] = number.Result();
    return stored == count ? EScanResult::Read : EScanResult::Short;
}

bool ScanWithSscanf(const char* text, float** outs, u32 count)
{
    static const char* const formats[4] = {"%f", "%f %f", "%f %f %f", "%f %f %f %f"};
    // sscanf takes no locale argument, so the thread's locale is switched around the call and put
    // back; under a locale with a decimal comma "1.5" would stop at the dot.
    const locale_t previous = uselocale(ClassicLocale_C());
    int read = 0;
    switch (count)
    {
    case 1:
        read = sscanf(text, formats[0], outs[0]);
        break;
    case 2:
        read = sscanf(text, formats[1], outs[0], outs[1]);
        break;
    case 3:
        read = sscanf(text, formats[2], outs[0], outs[1], outs[2]);
        break;
    default:
        read = sscanf(text, formats[3], outs[0], outs[1], outs[2], outs[3]);
        break;
    }
    uselocale(previous);
    // sscanf answers EOF, a negative number, for text without any input, which also differs from
    // count.
    return read == int(count);
}

} // namespace

bool FastString_ParseInteger(const CFastStringView& text, s32* out, u32 from)
{
    CBlankFreeCopy copy(text, from);
    *out = 0;
    if (copy.Length == 0)
        return false;
    *out = ClampToS32(strtoll_l(copy.Text, nullptr, 10, ClassicLocale_C()));
    // "12abc" gives 12 and true; "abc" gives 0 and false. A signed zero such as "-0" is refused,
    // since the sign is not a '0'.
    return *out != 0 || copy.IsAllZeros();
}

bool FastString_ParseInteger(const CFastString& text, s32* out, u32 from)
{
    return FastString_ParseInteger(text.GetView(), out, from);
}

bool FastString_ParseNatural(const CFastStringView& text, u32* out, bool hex, u32 from)
{
    CBlankFreeCopy copy(text, from);
    *out = 0;
    if (copy.Length == 0)
        return false;
    *out = ParseU32(copy.Text, hex ? 16 : 10);
    return *out != 0 || copy.IsAllZeros();
}

bool FastString_ParseNatural(const CFastString& text, u32* out, bool hex, u32 from)
{
    return FastString_ParseNatural(text.GetView(), out, hex, from);
}

bool FastString_ParseReal(const CFastStringView& text, float* out)
{
    CBlankFreeCopy copy(text, 0);
    *out = 0.0f;
    if (copy.Length == 0)
        return false;
    *out = ToFloat(strtod_l(copy.Text, nullptr, ClassicLocale_C()));
    // The test is on the float, so "1e-50", nonzero as a double but 0 as a float, is reported as
    // false.
    return *out != 0.0f || IsWrittenZero(copy);
}

bool FastString_ParseReal(const CFastString& text, float* out)
{
    return FastString_ParseReal(text.GetView(), out);
}

bool Text_ScanReals(const char* text, float** outs, u32 count)
{
    // ScanWithSscanf has formats for one to four numbers and treats any other count as four, so
    // the range is enforced here.
    if (!text || !*text || count == 0 || count > 4)
        return false;
    switch (ScanFast(text, outs, count))
    {
    case EScanResult::Read:
        return true;
    case EScanResult::Short:
        return false;
    case EScanResult::Fallback:
        break;
    }
    // Starts again from the beginning of the text and overwrites what the fast path stored.
    return ScanWithSscanf(text, outs, count);
}

bool Text_ScanReals1(const char* text, float* a)
{
    float* outs[1] = {a};
    return Text_ScanReals(text, outs, 1);
}

bool Text_ScanReals2(const char* text, float* a, float* b)
{
    float* outs[2] = {a, b};
    return Text_ScanReals(text, outs, 2);
}

bool Text_ScanReals3(const char* text, float* a, float* b, float* c)
{
    float* outs[3] = {a, b, c};
    return Text_ScanReals(text, outs, 3);
}

bool Text_ScanReals4(const char* text, float* a, float* b, float* c, float* d)
{
    float* outs[4] = {a, b, c, d};
    return Text_ScanReals(text, outs, 4);
}

namespace
{

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        p++;
    return p;
}

// Sets *any but never clears it, so one flag can serve the digits on both sides of a dot.
const char* SkipDigits(const char* p, bool* any)
{
    for (; *p >= '0' && *p <= '9'; p++)
        *any = true;
    return p;
}

// Past an optional sign.
const char* SkipSign(const char* p)
{
    return *p == '+' || *p == '-' ? p + 1 : p;
}

} // namespace

bool Text_IsRealNumber(const char* text)
{
    if (!text)
        return false;
    bool digits = false;
    const char* p = SkipDigits(SkipSign(SkipBlanks(text)), &digits);
    if (*p == '.')
        p = SkipDigits(p + 1, &digits);
    // One digit on either side of the dot is enough: "5." and ".5" pass, "." does not.
    if (!digits)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        bool exponent = false;
        p = SkipDigits(SkipSign(p + 1), &exponent);
        // An exponent mark needs digits of its own, so "1e" and "1e+" are refused.
        if (!exponent)
            return false;
    }
    // Only blanks may follow the number: "1.5 " passes, "1.5 2" does not.
    return *SkipBlanks(p) == '\0';
}

// Checks form and not range: a run of digits too long for 32 bits still passes, while "5." fails
// at the dot.
bool Text_IsWholeNumber(const char* text)
{
    if (!text)
        return false;
    bool digits = false;
    const char* p = SkipDigits(SkipSign(SkipBlanks(text)), &digits);
    return digits && *SkipBlanks(p) == '\0';
}
