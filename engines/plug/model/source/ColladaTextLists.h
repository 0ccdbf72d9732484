#pragma once
// The number lists of a Collada document's texts (<float_array>, <p>,
// <vcount>) and the tokens they are made of. Lists are split on blanks, tabs,
// carriage returns and line feeds.
//
// The lists of a large document are most of its bytes, so a long text is
// converted on several threads: it is cut at blanks into chunks, the tokens of
// every chunk are counted, and every chunk then converts its own tokens
// straight into their places in the list. The threads only do the common case
// (every token in the plain form exporters write, the count the caller
// expects); a text with anything else in it is read again on the calling
// thread alone, so that every value, count and refusal is the one-thread
// read's whatever the cut and the thread count.

#include "ClassicTypes.h"
#include "FastBuffer.h"

inline bool ColladaText_IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Calls take(begin, end) for each blank-separated token of the text (ended by
// its zero).
template <class F>
void ColladaText_ForEachToken(const char* p, F take)
{
    for (;;)
    {
        while (ColladaText_IsBlank(*p))
            p++;
        if (!*p)
            return;
        const char* token = p;
        while (*p && !ColladaText_IsBlank(*p))
            p++;
        take(token, p);
    }
}

// A real as the engine's list readers take it (the C locale's strtod, trailing
// characters ignored, a zero only when written as one), the one comma of a
// decimal comma ("0,500000", from tools run under some locales) read as the
// point. False for a token that is no real (the lists skip it).
bool ColladaText_ParseReal(const char* token, const char* end, f32* out);

// The token's one comma between digits, or null when it has no such comma.
const char* ColladaText_DecimalComma(const char* token, const char* end);

// How a long text is shared among threads. The cut depends on the text alone;
// no value depends on it or on the thread count.
struct SColladaTextSplit
{
    u64 MinBytes = 0;   // a shorter text is read on the calling thread
    u32 ChunkBytes = 0; // a longer one is cut into chunks of about this size
    u32 Threads = 0;    // at most this many threads; 0: the machine's (Plug_ThreadCount)
};

// Measured on lists of one size after another: when the machine is busy, the
// threads' start costs more than the conversion they share up to about 1 MiB
// of text (on an idle one, up to some 64 KiB). The lists of a document large
// enough to wait for are longer.
constexpr SColladaTextSplit ColladaText_DefaultSplit = {u64(1) << 20, u32(64) << 10, 0};

// What ColladaText_ReadReals read.
struct SColladaTextReals
{
    u64 Extra = 0;       // reals after the first count, not read
    bool Finite = true;  // false: one of the first count reals is not finite
};

// The first count reals of the text into out (replaced; the values that are
// no real skipped; a value not finite is not kept but ends Finite). out holds
// fewer than count values when the text does.
SColladaTextReals ColladaText_ReadReals(const char* text, u32 count, CFastBuffer<f32>& out,
                                        const SColladaTextSplit& split = ColladaText_DefaultSplit);

// Every token of the text as a natural into out (replaced): the natural its
// digits start with, PlugMesh_NoValue for a signed or too large one (so that
// it is refused rather than skipped); tokens without digits are skipped. out
// is sized once when the text holds expected tokens.
void ColladaText_ReadNaturals(const char* text, u64 expected, CFastBuffer<u32>& out,
                              const SColladaTextSplit& split = ColladaText_DefaultSplit);
