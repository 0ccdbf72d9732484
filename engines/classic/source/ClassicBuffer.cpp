#include "ClassicBuffer.h"

#include "ClassicBufferMemory.h"

#include <algorithm>
#include <cstring>

CClassicBuffer::~CClassicBuffer() = default;

bool CClassicBuffer::IsSeekable() const
{
    return false;
}

void CClassicBuffer::SetPosition(u32)
{
}

const CFastStringInt* CClassicBuffer::GetFileName() const
{
    return nullptr;
}

u32 CClassicBuffer::ReadSome(void* out, u32 size)
{
    return Read(out, size);
}

u32 CClassicBuffer::WriteSome(const void* data, u32 size)
{
    return Write(data, size);
}

bool CClassicBuffer::ReadExact(void* out, u32 size)
{
    return Read(out, size) == size;
}

bool CClassicBuffer::WriteExact(const void* data, u32 size)
{
    return Write(data, size) == size;
}

u32 CClassicBuffer::Skip(u32 size)
{
    // Short skips read: for a few bytes that is cheaper than a seek of a file.
    if (size > 32 && IsSeekable())
    {
        // Never past the end, and never backwards on a position that would
        // overflow: the answer is the distance really passed over.
        const u32 start = GetPosition();
        const u32 end = GetSize();
        if (start >= end)
            return 0;
        const u32 target = u32(std::min<u64>(u64(start) + size, end));
        SetPosition(target);
        const u32 reached = GetPosition();
        return reached > start ? reached - start : 0;
    }

    u8 step[ClassicBuffer_StepBytes];
    u32 left = size;
    while (left > 0)
    {
        const u32 got = ReadSome(step, std::min(left, ClassicBuffer_StepBytes));
        if (got == 0)
            break;
        left -= std::min(got, left);
    }
    return size - left;
}

bool CClassicBuffer::AppendFrom(CClassicBuffer& src, u32 size)
{
    u32 count = std::min(size, src.GetSize());
    if (IsMemory)
    {
        // One allocation up front instead of a growth per step.
        const u64 need = u64(count) + GetPosition();
        static_cast<CClassicBufferMemory*>(this)->Reserve(u32(std::min<u64>(need, 0xFFFFFFFFu)));
    }

    u8 step[ClassicBuffer_StepBytes];
    while (count > 0)
    {
        // What the step really delivered is what counts: a step that comes
        // back short must not be taken for a whole one.
        const u32 got = src.ReadSome(step, std::min(count, ClassicBuffer_StepBytes));
        if (got == 0)
            return false;
        if (Write(step, got) < got)
            return false;
        count -= std::min(got, count);
    }
    return true;
}

bool CClassicBuffer::CompareContent(CClassicBuffer& other, u32 maxSize)
{
    u32 n = std::min(GetSize(), maxSize);
    if (n != std::min(other.GetSize(), maxSize))
        return false;

    for (CClassicBuffer* stream : {static_cast<CClassicBuffer*>(this), &other})
    {
        if (stream->GetPosition() == 0)
            continue;
        if (!stream->IsSeekable())
            return false;
        stream->SetPosition(0);
    }

    u8 mine[ClassicBuffer_StepBytes];
    u8 theirs[ClassicBuffer_StepBytes];
    while (n > 0)
    {
        const u32 step = std::min(n, ClassicBuffer_StepBytes);
        const u32 got = ReadSome(mine, step);
        if (got == 0)
            return false;
        if (other.Read(theirs, got) < got)
            return false;
        if (std::memcmp(mine, theirs, got) != 0)
            return false;
        n -= std::min(got, n);
    }
    return true;
}
