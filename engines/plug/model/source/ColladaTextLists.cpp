#include "ColladaTextLists.h"

#include "ClassicParse.h"
#include "FastStringView.h"
#include "PlugModelMesh.h"
#include "PlugParallelFor.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The tokens of [p, end), a range that no token crosses.
template <class F>
void ForEachTokenIn(const char* p, const char* end, F take)
{
    for (;;)
    {
        while (p != end && ColladaText_IsBlank(*p))
            p++;
        if (p == end)
            return;
        const char* token = p;
        while (p != end && !ColladaText_IsBlank(*p))
            p++;
        take(token, p);
    }
}

// 0x80 in each byte of v that is zero, nothing elsewhere (no carry crosses
// from one byte to the next).
u64 ZeroBytes(u64 v)
{
    constexpr u64 low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((v & low7) + low7) | v | low7);
}

// 0x80 in each byte of v that is a blank.
u64 BlankBytes(u64 v)
{
    constexpr u64 ones = 0x0101010101010101ull;
    return ZeroBytes(v ^ (ones * ' ')) | ZeroBytes(v ^ (ones * '\t')) | ZeroBytes(v ^ (ones * '\r')) |
           ZeroBytes(v ^ (ones * '\n'));
}

// The bytes of v whose high bit is set, v having no other bit. A product
// rather than std::popcount, which without a popcnt instruction in the target
// is a call per word.
u64 CountHighBits(u64 v)
{
    return ((v >> 7) * 0x0101010101010101ull) >> 56;
}

// A token starts at each byte that is no blank after one that is (or at the
// start). Eight bytes a step: the counting of a long text is as long as its
// conversion otherwise.
u64 CountTokensIn(const char* p, const char* end)
{
    constexpr u64 high = 0x8080808080808080ull;
    u64 tokens = 0;
    u64 blanks = high; // of the last eight bytes read: before the range counts as a blank
    for (; end - p >= 8; p += 8)
    {
        u64 word;
        std::memcpy(&word, p, 8); // in memory order: the first byte is the lowest
        const u64 now = BlankBytes(word);
        const u64 before = (now << 8) | (blanks >> 56);
        tokens += CountHighBits(~now & before & high);
        blanks = now;
    }
    bool blankBefore = (blanks >> 63) != 0;
    for (; p != end; p++)
    {
        const bool blank = ColladaText_IsBlank(*p);
        tokens += !blank && blankBefore;
        blankBefore = blank;
    }
    return tokens;
}

// The tokens of a text ended by its zero, at most 0xFFFFFFFF.
u32 CountTokens(const char* text)
{
    return u32(std::min<u64>(CountTokensIn(text, text + std::strlen(text)), 0xFFFFFFFFu));
}

// The powers of ten a double holds exactly.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MostExactPowerOfTen = 22;

// Reads digits into *value (at most maxDigits of them, so that no u64
// overflows); their count, or ~0u when there are more.
u32 ReadDigits(const char*& p, const char* end, u64* value, u32 maxDigits)
{
    u32 digits = 0;
    for (; p != end && IsDigit(*p); p++, digits++)
    {
        if (digits == maxDigits)
            return ~0u;
        *value = *value * 10 + u64(*p - '0');
    }
    return digits;
}

// Most of what exporters write is a few digits with a small power of ten
// ("0.25", "-12.5", "1e-05"): both are doubles exactly, so one product or
// quotient of them is the correctly rounded value, the one from_chars finds
// after a much longer walk. False when the token is of any other shape or
// size; from_chars decides those.
bool ParseShortDecimal(const char* token, const char* end, double* out)
{
    const char* p = token;
    const bool negative = *p == '-';
    p += negative;
    u64 mantissa = 0;
    const u32 whole = ReadDigits(p, end, &mantissa, 19);
    u32 fraction = 0;
    if (p != end && *p == '.')
    {
        p++;
        fraction = ReadDigits(p, end, &mantissa, whole == ~0u ? 0 : 19 - whole);
    }
    if (whole == ~0u || fraction == ~0u || whole + fraction == 0 || mantissa > (u64(1) << 53))
        return false;
    int power = -int(fraction);
    if (p != end && (*p == 'e' || *p == 'E'))
    {
        p++;
        const bool negativeExponent = p != end && *p == '-';
        p += p != end && (*p == '-' || *p == '+');
        u64 exponent = 0;
        const u32 exponentDigits = ReadDigits(p, end, &exponent, 4);
        if (exponentDigits == 0 || exponentDigits == ~0u)
            return false;
        power += negativeExponent ? -int(exponent) : int(exponent);
    }
    if (p != end || power < -MostExactPowerOfTen || power > MostExactPowerOfTen)
        return false;
    const double value = power < 0 ? double(mantissa) / ExactPowersOfTen[-power]
                                   : double(mantissa) * ExactPowersOfTen[power];
    *out = negative ? -value : value;
    return true;
}

// The plain decimal form every exporter writes, converted as from_chars does,
// which rounds to the same double as strtod. False for anything else (the
// general reader's forms, or no real at all).
bool ParsePlainReal(const char* token, const char* end, double* out)
{
    const char* first = *token == '-' ? token + 1 : token;
    if (first == end || !(IsDigit(*first) || *first == '.'))
        return false;
    if (ParseShortDecimal(token, end, out))
        return true;
    const std::from_chars_result read = std::from_chars(token, end, *out);
    return read.ec == std::errc() && read.ptr == end;
}

// The plain real as a float: beyond the float range an infinity, and false for
// a value too small for a float (it reads as unwritten).
bool PlainRealToFloat(double value, f32* out)
{
    if (value > FLT_MAX || value < -FLT_MAX)
        *out = value > 0.0 ? HUGE_VALF : -HUGE_VALF;
    else
        *out = f32(value);
    return *out != 0.f || value == 0.0;
}

bool ParseReal(const char* token, const char* end, f32* out)
{
    double value = 0.0;
    if (ParsePlainReal(token, end, &value))
        return PlainRealToFloat(value, out);
    return FastString_ParseReal(CFastStringView(token, u32(end - token)), out);
}

// Natural tokens: PlugMesh_NoValue for a signed or too large one, false for a
// token without digits.
bool ParseNatural(const char* token, const char* end, u32* out)
{
    if (*token == '-' || *token == '+')
    {
        *out = PlugMesh_NoValue;
        return true;
    }
    u64 value = 0;
    const char* d = token;
    for (; d != end && IsDigit(*d); d++)
        if (value <= 0xFFFFFFFFull)
            value = value * 10 + u64(*d - '0');
    if (d == token)
        return false;
    *out = value > 0xFFFFFFFFull ? PlugMesh_NoValue : u32(value);
    return true;
}

// A long text cut at blanks: chunk k is [Bounds[k], Bounds[k + 1]), and its
// tokens start at list index Starts[k].
struct STextCut
{
    std::vector<const char*> Bounds;
    std::vector<u64> Starts;
    u64 Tokens = 0;

    u32 ChunkCount() const { return u32(Bounds.size() - 1); }
};

// Null when the text is too short for threads to pay.
bool CutText(const char* text, const SColladaTextSplit& split, STextCut* cut)
{
    const u64 length = std::strlen(text);
    if (length < split.MinBytes || length == 0)
        return false;
    const u64 chunkBytes = std::max<u32>(split.ChunkBytes, 1);
    const u64 chunks = (length + chunkBytes - 1) / chunkBytes;
    if (chunks > 0xFFFFFFFFu)
        return false;
    const char* end = text + length;
    cut->Bounds.resize(chunks + 1);
    cut->Bounds[0] = text;
    for (u64 k = 1; k < chunks; k++)
    {
        // Each cut moves on to a blank, so that no token is shared.
        const char* at = std::max(text + k * chunkBytes, cut->Bounds[k - 1]);
        while (at != end && !ColladaText_IsBlank(*at))
            at++;
        cut->Bounds[k] = at;
    }
    cut->Bounds[chunks] = end;
    cut->Starts.assign(chunks + 1, 0);
    Plug_ParallelFor(u32(chunks), 1, split.Threads, [cut](u32 begin, u32 stop) {
        for (u32 k = begin; k < stop; k++)
            cut->Starts[k + 1] = CountTokensIn(cut->Bounds[k], cut->Bounds[k + 1]);
    });
    for (u64 k = 0; k < chunks; k++)
        cut->Starts[k + 1] += cut->Starts[k];
    cut->Tokens = cut->Starts[chunks];
    return true;
}

// Every chunk converts its tokens into out from its start on, through
// parse(token, end, T*), which answers false for a token the threads leave to
// the one-thread read. False when any chunk met one; the chunks not yet begun
// are then skipped, since the one-thread read does them all again.
template <class T, class Parse>
bool ConvertChunks(const STextCut& cut, T* out, u32 threads, Parse parse)
{
    std::atomic<bool> plain{true};
    Plug_ParallelFor(cut.ChunkCount(), 1, threads, [&](u32 begin, u32 stop) {
        for (u32 k = begin; k < stop && plain.load(std::memory_order_relaxed); k++)
        {
            // The chunk writes its own counted slots and no other.
            T* slot = out + cut.Starts[k];
            T* const last = out + cut.Starts[k + 1];
            bool ok = true;
            ForEachTokenIn(cut.Bounds[k], cut.Bounds[k + 1], [&](const char* token, const char* end) {
                ok = ok && slot != last && parse(token, end, slot++);
            });
            if (!ok || slot != last)
                plain.store(false, std::memory_order_relaxed);
        }
    });
    return plain.load();
}

// The one-thread read of ColladaText_ReadReals.
SColladaTextReals ReadRealsSerial(const char* text, u32 count, CFastBuffer<f32>& out)
{
    SColladaTextReals result;
    out.Clear();
    if (count == 0)
        return result;
    // The text, not the count, sizes the list: a count that claims more than
    // the document holds allocates nothing.
    out.Reserve(std::min(count, CountTokens(text)));
    ColladaText_ForEachToken(text, [&](const char* token, const char* end) {
        f32 value = 0.f;
        if (!ColladaText_ParseReal(token, end, &value))
            return;
        if (out.Count == count)
            result.Extra++;
        else if (!std::isfinite(value))
            result.Finite = false;
        else
            out.Add(value);
    });
    return result;
}

void ReadNaturalsSerial(const char* text, u64 expected, CFastBuffer<u32>& out)
{
    out.Clear();
    const u64 mostTokens = std::strlen(text) / 2 + 1;
    out.Reserve(u32(std::min<u64>({expected, mostTokens, 0xFFFFFFFFu})));
    ColladaText_ForEachToken(text, [&out](const char* token, const char* end) {
        u32 value = 0;
        if (ParseNatural(token, end, &value))
            out.Add(value);
    });
}

} // namespace

const char* ColladaText_DecimalComma(const char* token, const char* end)
{
    const char* comma = static_cast<const char*>(std::memchr(token, ',', size_t(end - token)));
    if (!comma || comma == token || comma + 1 == end || !IsDigit(comma[-1]) || !IsDigit(comma[1]) ||
        std::memchr(comma + 1, ',', size_t(end - comma - 1)))
        return nullptr;
    return comma;
}

bool ColladaText_ParseReal(const char* token, const char* end, f32* out)
{
    // The plain form first: a token that has it holds no comma (from_chars
    // stops at one), and it is nearly every token.
    double value = 0.0;
    if (ParsePlainReal(token, end, &value))
        return PlainRealToFloat(value, out);
    const char* comma = ColladaText_DecimalComma(token, end);
    if (!comma)
        return FastString_ParseReal(CFastStringView(token, u32(end - token)), out);
    std::string copy(token, end);
    copy[size_t(comma - token)] = '.';
    return ParseReal(copy.data(), copy.data() + copy.size(), out);
}

SColladaTextReals ColladaText_ReadReals(const char* text, u32 count, CFastBuffer<f32>& out,
                                        const SColladaTextSplit& split)
{
    STextCut cut;
    // The threads take a text of exactly count plain, finite reals.
    if (count != 0 && CutText(text, split, &cut) && cut.Tokens == count)
    {
        out.Clear();
        if (out.SetCount(count) &&
            ConvertChunks(cut, out.Items, split.Threads, [](const char* token, const char* end, f32* slot) {
                // A decimal comma is never plain: from_chars stops at it.
                double value = 0.0;
                return ParsePlainReal(token, end, &value) && PlainRealToFloat(value, slot) && std::isfinite(*slot);
            }))
            return SColladaTextReals{};
    }
    return ReadRealsSerial(text, count, out);
}

void ColladaText_ReadNaturals(const char* text, u64 expected, CFastBuffer<u32>& out, const SColladaTextSplit& split)
{
    STextCut cut;
    // The threads take a text whose every token is a natural.
    if (CutText(text, split, &cut) && cut.Tokens <= 0xFFFFFFFFu)
    {
        out.Clear();
        if (out.SetCount(u32(cut.Tokens)) &&
            ConvertChunks(cut, out.Items, split.Threads,
                          [](const char* token, const char* end, u32* slot) { return ParseNatural(token, end, slot); }))
            return;
    }
    ReadNaturalsSerial(text, expected, out);
}
