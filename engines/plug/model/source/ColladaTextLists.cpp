#include "ColladaTextLists.h"

#include "ClassicParse.h"
#include "FastStringView.h"
#include "PlugModelMesh.h"
#include "PlugParallelFor.h"

#include <algorithm>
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

u32 CountTokens(const char* text)
{
    u32 tokens = 0;
    ColladaText_ForEachToken(text, [&tokens](const char*, const char*) {
        if (tokens != 0xFFFFFFFFu)
            tokens++;
    });
    return tokens;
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

// A token starts at each byte that is no blank after one that is (or at the
// start). Written without a state carried from byte to byte, so that the
// compiler takes many bytes a step.
u64 CountTokensIn(const char* p, const char* end)
{
    if (p == end)
        return 0;
    const auto blank = [](char c) { return u32(c == ' ') | u32(c == '\t') | u32(c == '\r') | u32(c == '\n'); };
    u64 tokens = blank(*p) ^ 1u;
    for (const char* q = p + 1; q != end; q++)
        tokens += blank(q[-1]) & (blank(*q) ^ 1u);
    return tokens;
}

// The plain decimal form every exporter writes, converted by from_chars, which
// rounds to the same double as strtod. False for anything else (the general
// reader's forms, or no real at all).
bool ParsePlainReal(const char* token, const char* end, double* out)
{
    const char* first = *token == '-' ? token + 1 : token;
    if (first == end || !(IsDigit(*first) || *first == '.'))
        return false;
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
// the one-thread read. False when any chunk met one.
template <class T, class Parse>
bool ConvertChunks(const STextCut& cut, T* out, u32 threads, Parse parse)
{
    std::vector<u8> plain(cut.ChunkCount(), 1);
    Plug_ParallelFor(cut.ChunkCount(), 1, threads, [&](u32 begin, u32 stop) {
        for (u32 k = begin; k < stop; k++)
        {
            T* slot = out + cut.Starts[k];
            bool ok = true;
            ForEachTokenIn(cut.Bounds[k], cut.Bounds[k + 1], [&](const char* token, const char* end) {
                ok = ok && parse(token, end, slot++);
            });
            plain[k] = ok;
        }
    });
    return std::all_of(plain.begin(), plain.end(), [](u8 ok) { return ok != 0; });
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
    const char* comma = ColladaText_DecimalComma(token, end);
    if (!comma)
        return ParseReal(token, end, out);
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
        if (out.SetCount(u32(cut.Tokens)) && ConvertChunks(cut, out.Items, split.Threads, ParseNatural))
            return;
    }
    ReadNaturalsSerial(text, expected, out);
}
