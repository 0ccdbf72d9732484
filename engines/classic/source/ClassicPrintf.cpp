#include "ClassicPrintf.h"

#include "ClassicFormatScratch.h"
#include "ClassicMem.h"
#include "FastLinearAllocator.h"

#include <cstdio>
#include <cstring>

namespace
{

// vsnprintf reports a text that does not fit by its full length (C99); a negative
// result is a real error (a bad conversion, a length beyond int), which a bigger
// buffer does not cure. The growth retries are therefore bounded.
constexpr u32 NegativeResultRetries = 8;
constexpr u32 NegativeResultGrowth = 512;

// Runs vsnprintf under the engine's "C" locale, leaving args untouched.
int FormatInto(char* buffer, u32 size, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const locale_t previous = uselocale(ClassicLocale_C());
    const int result = vsnprintf(buffer, size, format, copy);
    uselocale(previous);
    va_end(copy);
    return result;
}

// A heap buffer that the scheme replaces as it retries.
struct SHeapBuffer
{
    char* Block = nullptr;
    ~SHeapBuffer() { ClassicMem_Free(Block); }
    char* Take(u32 size)
    {
        ClassicMem_Free(Block);
        Block = static_cast<char*>(ClassicMem_Alloc(size));
        return Block;
    }
};

void AppendToString(void* context, const char* text, u32 length)
{
    static_cast<CFastString*>(context)->Append(text, length);
}

void SetString(void* context, const char* text, u32 length)
{
    static_cast<CFastString*>(context)->Set(text, length);
}

void AppendAsciiToStringInt(void* context, const char* text, u32 length)
{
    static_cast<CFastStringInt*>(context)->AppendAscii(text, length);
}

} // namespace

locale_t ClassicLocale_C()
{
    // One process-wide object, made on first use, so that it is there before the
    // main thread starts and after it ends. glibc serves "C" from static storage,
    // so it is never freed.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

void ClassicPrintf_FormatTo(ClassicPrintf_Sink sink, void* context, const char* format, va_list args)
{
    SClassicFormatScratch* scratch = ClassicFormatScratch_Get();
    SHeapBuffer heap;
    // The thread's buffer when it is free; a nested call takes one of its own.
    char* buffer = (scratch && scratch->PrintfNesting == 0) ? scratch->PrintfBuffer
                                                             : heap.Take(ClassicPrintf_BufferSize);
    if (scratch)
        scratch->PrintfNesting++;

    u32 size = ClassicPrintf_BufferSize;
    int result = buffer ? FormatInto(buffer, size, format, args) : -1;
    if (result >= 0 && u32(result) >= size)
    {
        size = u32(result) + 1;
        buffer = heap.Take(size);
        result = buffer ? FormatInto(buffer, size, format, args) : -1;
    }
    for (u32 retry = 0; result < 0 && retry < NegativeResultRetries; retry++)
    {
        size += NegativeResultGrowth;
        buffer = heap.Take(size);
        result = buffer ? FormatInto(buffer, size, format, args) : -1;
    }

    if (buffer && result >= 0 && u32(result) < size)
        sink(context, buffer, u32(result));
    else
        sink(context, "", 0); // a conversion the C library refuses gives an empty text

    if (scratch)
        scratch->PrintfNesting--;
}

// The printf operations of the strings, one row each: the variadic form hands
// its arguments to the va_list form, which formats into the row's sink.
#define CLASSIC_PRINTF_STRING_FORMAT(Name, String, sink) \
    void Name(String& s, const char* format, ...) \
    { \
        va_list args; \
        va_start(args, format); \
        Name##V(s, format, args); \
        va_end(args); \
    } \
    void Name##V(String& s, const char* format, va_list args) \
    { \
        ClassicPrintf_FormatTo(sink, &s, format, args); \
    }

CLASSIC_PRINTF_STRING_FORMAT(FastString_AppendFormat, CFastString, AppendToString)
CLASSIC_PRINTF_STRING_FORMAT(FastString_Format, CFastString, SetString)
CLASSIC_PRINTF_STRING_FORMAT(FastStringInt_AppendFormat, CFastStringInt, AppendAsciiToStringInt)

#undef CLASSIC_PRINTF_STRING_FORMAT

void Text_FormatToAllocator(const char** outText, u32* outLength, CFastLinearAllocatorScope& scope,
                            const char* format, va_list args)
{
    *outText = nullptr;
    *outLength = 0;
    SClassicFormatScratch* scratch = ClassicFormatScratch_Get();
    CFastString local;
    CFastString& text = scratch ? scratch->Text[0] : local;
    FastString_FormatV(text, format, args);
    const u32 length = text.GetLength();
    if (length == 0)
        return;
    SFastSpan<u8> bytes;
    scope.AllocBytes(bytes, length + 1);
    if (!bytes.Items)
        return;
    memcpy(bytes.Items, text.GetText(), length + 1);
    *outText = reinterpret_cast<const char*>(bytes.Items);
    *outLength = length;
}
