#include "ClassicBufferZlib.h"

#include <algorithm>

namespace {

// zlib format: a zlib header and trailer around a deflate stream, 32 KiB window.
constexpr int ZlibWindowBits = 15;
constexpr int ZlibMemoryLevel = 8;

} // namespace

CClassicBufferZlib::CClassicBufferZlib() = default;

CClassicBufferZlib::~CClassicBufferZlib()
{
    Close();
}

bool CClassicBufferZlib::OpenForRead(CClassicBuffer* inner, u32 size)
{
    Close();
    if (!inner)
        return false;
    Stream = {};
    LastResult = inflateInit2(&Stream, ZlibWindowBits);
    if (LastResult != Z_OK)
        return false;
    Stream.next_in = Block;
    Stream.avail_in = 0;
    // Window starts empty: all of its room is free, nothing waits.
    Stream.next_out = Window;
    Stream.avail_out = ClassicBufferZlib_WindowBytes;
    Start(inner, size, ClassicBufferMode_Read);
    return true;
}

bool CClassicBufferZlib::OpenForWrite(CClassicBuffer* inner, s32 level)
{
    Close();
    if (!inner)
        return false;
    Stream = {};
    LastResult = deflateInit2(&Stream, level, Z_DEFLATED, ZlibWindowBits, ZlibMemoryLevel, Z_DEFAULT_STRATEGY);
    if (LastResult != Z_OK)
        return false;
    Stream.next_out = Block;
    Stream.avail_out = ClassicBufferZlib_BlockBytes;
    Start(inner, 0, ClassicBufferMode_Write);
    return true;
}

void CClassicBufferZlib::Start(CClassicBuffer* inner, u32 size, u32 mode)
{
    WindowUsed = 0;
    Delivered = 0;
    Failed = false;
    Inner = inner;
    Size = size;
    Mode = mode;
}

u32 CClassicBufferZlib::GetPosition() const
{
    // zlib counts in uLong, 64 bits here; a stream never exceeds 4 GiB.
    return Mode == ClassicBufferMode_Write ? u32(Stream.total_in) : Delivered;
}

bool CClassicBufferZlib::Close()
{
    if (!Inner)
        return true;
    if (Mode == ClassicBufferMode_Write)
    {
        Finish();
        LastResult = deflateEnd(&Stream);
    }
    else
        LastResult = inflateEnd(&Stream);
    Mode = ClassicBufferMode_Closed;
    Inner = nullptr;
    return true;
}

u32 CClassicBufferZlib::ReadSome(void* out, u32 size)
{
    if (size == 0 || Mode != ClassicBufferMode_Read || !Inner)
        return 0;

    // Plain bytes decoded ahead into Window and not delivered yet.
    const u32 decoded = ClassicBufferZlib_WindowBytes - Stream.avail_out;
    const u32 available = decoded - WindowUsed;
    if (available > 0)
    {
        const u32 step = std::min(available, size);
        ClassicBuffer_CopyBytes(out, Window + WindowUsed, step);
        WindowUsed += step;
        Delivered += step;
        return step;
    }
    if (Failed || LastResult == Z_STREAM_END)
        return 0;

    // Refill: a large read inflates straight into the caller's memory, a small
    // one decodes at most one Window ahead.
    const bool direct = size >= ClassicBufferZlib_WindowBytes;
    const u32 room = direct ? size : ClassicBufferZlib_WindowBytes;
    Stream.next_out = direct ? static_cast<Bytef*>(out) : Window;
    Stream.avail_out = room;
    WindowUsed = 0;
    // What was decoded before a failure is still good: it is delivered, and
    // the failure shows as the end of the stream on the next read.
    if (!InflateIntoRoom())
        Failed = true;
    const u32 produced = room - Stream.avail_out;

    if (direct)
    {
        // Window holds nothing: all of its room is free again.
        Stream.next_out = Window;
        Stream.avail_out = ClassicBufferZlib_WindowBytes;
        Delivered += produced;
        return produced;
    }
    const u32 step = std::min(produced, size);
    ClassicBuffer_CopyBytes(out, Window, step);
    WindowUsed = step;
    Delivered += step;
    return step;
}

bool CClassicBufferZlib::InflateIntoRoom()
{
    while (Stream.avail_out > 0)
    {
        if (Stream.avail_in == 0)
        {
            const u32 position = Inner->GetPosition();
            const u32 size = Inner->GetSize();
            const u32 left = size > position ? size - position : 0;
            if (left > 0)
            {
                Stream.next_in = Block;
                Stream.avail_in = Inner->Read(Block, std::min(left, ClassicBufferZlib_BlockBytes));
            }
        }
        // Without input, a stream that has not ended makes no progress and
        // answers Z_BUF_ERROR: the input was truncated.
        LastResult = inflate(&Stream, Z_SYNC_FLUSH);
        if (LastResult == Z_STREAM_END)
            return true;
        if (LastResult != Z_OK)
            return false;
    }
    return true;
}

u32 CClassicBufferZlib::WriteSome(const void* data, u32 size)
{
    if (DiscardWrites)
        return WriteDiscarded(data, size);
    if (size == 0 || Mode != ClassicBufferMode_Write || !Inner || Failed)
        return 0;

    Stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    Stream.avail_in = size;
    while (Stream.avail_in > 0)
    {
        LastResult = deflate(&Stream, Z_NO_FLUSH);
        if (Stream.avail_out == 0 && !FlushBlock())
        {
            Failed = true;
            Stream.avail_in = 0;
            return 0;
        }
        if (LastResult != Z_OK)
            break;
    }
    const u32 accepted = size - Stream.avail_in;
    // The caller's bytes are not ours beyond this call.
    Stream.next_in = nullptr;
    Stream.avail_in = 0;
    Size += accepted;
    return accepted;
}

bool CClassicBufferZlib::FlushBlock()
{
    const u32 used = ClassicBufferZlib_BlockBytes - Stream.avail_out;
    Stream.next_out = Block;
    Stream.avail_out = ClassicBufferZlib_BlockBytes;
    return used == 0 || Inner->Write(Block, used) == used;
}

u32 CClassicBufferZlib::Finish()
{
    if (Mode != ClassicBufferMode_Write || !Inner)
        return GetSize();
    if (Failed)
        return 0;
    // Each round empties Block and lets deflate fill it with more of the tail,
    // until the tail fits in the room that is left.
    do
    {
        if (!FlushBlock())
        {
            Failed = true;
            return 0;
        }
        LastResult = deflate(&Stream, Z_FINISH);
    } while (Stream.avail_out == 0 && LastResult == Z_OK);
    if (!FlushBlock() || LastResult != Z_STREAM_END)
    {
        Failed = true;
        return 0;
    }
    return GetSize();
}
