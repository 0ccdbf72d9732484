#include "StreamBuf.h"

#include <cstring>

namespace
{
constexpr u32 StreamBuf_PendingReserve = 2048;
constexpr u32 StreamBuf_TextReserve = 102400;

// 2^(b+1) - 2 for b the bit length of (total + 2) / 2: the text grows by
// doubling once it outgrows its first reservation. Clamped to 32 bits, which
// the allocator refuses.
u32 StreamBuf_TextCapacityFor(u64 total)
{
    u64 half = (total + 2) / 2;
    u32 bits = 0;
    while (half)
    {
        ++bits;
        half >>= 1;
    }
    const u64 capacity = (u64(1) << (bits + 1)) - 2;
    return capacity > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(capacity);
}
}

CStreamBuf::CStreamBuf() : GetAreaSet(false)
{
    Pending.ReserveExact(StreamBuf_PendingReserve);
    Text.Reserve(StreamBuf_TextReserve);
}

CStreamBuf::int_type CStreamBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return 0;
    const char ch = traits_type::to_char_type(c);
    Pending.Add(ch);
    if (ch != '\n')
        return 0;

    // The line leaves Pending before it is stored: should storing it allocate
    // and the out-of-memory report log a line of its own (the log's lock is
    // recursive), that line starts in an empty Pending instead of being mixed
    // into this one.
    CFastBuffer<char> line;
    line.MoveFrom(Pending);
    AppendLine(line.Items, line.Count);
    if (Pending.GetCount() == 0)
    {
        line.Clear();
        Pending.MoveFrom(line); // keep the reserved block for the next line
    }
    return 0;
}

std::streamsize CStreamBuf::xsputn(const char* text, std::streamsize count)
{
    // A whole line arriving while nothing is pending is stored straight from the
    // writer's text. Besides saving a call per character, this keeps a line
    // whole when storing it makes a report log a line of its own meanwhile:
    // nothing of it sits in Pending for the report's line to join.
    std::streamsize done = 0;
    while (done < count)
    {
        const char* start = text + done;
        const size_t remaining = size_t(count - done);
        const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', remaining));
        const size_t part = lineFeed ? size_t(lineFeed - start) + 1 : remaining;
        if (lineFeed && Pending.GetCount() == 0 && part <= 0xFFFFFFFFu)
            AppendLine(start, u32(part));
        else
            for (size_t i = 0; i < part; ++i)
                overflow(traits_type::to_int_type(start[i]));
        done += std::streamsize(part);
    }
    return count;
}

void CStreamBuf::AppendLine(const char* line, u32 len)
{
    const u64 getOffset = GetAreaSet ? u64(gptr() - eback()) : 0;
    const u64 getEnd = GetAreaSet ? u64(egptr() - eback()) : 0;

    // The larger block is had before the text moves into it: should getting it
    // make the out-of-memory report log a line into this very text, that line
    // lands in the old block and moves along with the rest.
    const u32 capacity = StreamBuf_TextCapacityFor(u64(len) + Text.GetLength());
    if (capacity > Text.GetCapacity())
    {
        CFastString grown;
        if (grown.Reserve(capacity, false) && grown.GetCapacity() > Text.GetCapacity() &&
            grown.GetCapacity() >= Text.GetLength())
        {
            grown.Set(Text.GetText(), Text.GetLength());
            Text.MoveFrom(grown);
        }
    }
    Text.Append(line, len);

    // A get area that was offered keeps pointing at the same characters when
    // the text moved to a larger block.
    if (GetAreaSet)
    {
        char* text = const_cast<char*>(Text.GetText());
        setg(text, text + getOffset, text + getEnd);
    }
}

CStreamBuf::int_type CStreamBuf::underflow()
{
    if (GetAreaSet || Text.IsEmpty())
        return traits_type::eof();
    GetAreaSet = true;
    char* text = const_cast<char*>(Text.GetText());
    setg(text, text, text + Text.GetLength());
    return traits_type::to_int_type(*text);
}

u32 CStreamBuf::ReadOut(const char** text)
{
    if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof()))
        return 0;
    *text = gptr();
    const u32 len = u32(egptr() - gptr());
    setg(eback(), egptr(), egptr());
    return len;
}
