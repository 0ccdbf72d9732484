/*
 * Builds whole reads and writes from the single steps each filter supplies, adding up what the
 * steps moved. A step of 0 ends the loop, so the caller sees a short count.
 */
#include "ClassicBufferFilter.h"

CClassicBufferFilter::~CClassicBufferFilter() = default;

u32 CClassicBufferFilter::Read(void* out, u32 size)
{
    u8* to = static_cast<u8*>(out);
    u32 total = 0;
    while (total < size)
    {
        const u32 step = ReadSome(to + total, size - total);
        if (step == 0)
            break;
        total += step;
    }
    return total;
}

u32 CClassicBufferFilter::Write(const void* data, u32 size)
{
    const u8* from = static_cast<const u8*>(data);
    u32 total = 0;
    while (total < size)
    {
        const u32 step = WriteSome(from + total, size - total);
        if (step == 0)
            break;
        total += step;
    }
    return total;
}

const CFastStringInt* CClassicBufferFilter::GetFileName() const
{
    return Inner ? Inner->GetFileName() : nullptr;
}

u32 CClassicBufferFilter::WriteDiscarded(const void* data, u32 size)
{
    if (!Inner)
        return 0;
    // The flag is put back rather than cleared, since the inner buffer may already have been
    // discarding on its own account.
    const u32 previous = Inner->DiscardWrites;
    Inner->DiscardWrites = 1;
    const u32 accepted = Inner->Write(data, size);
    Inner->DiscardWrites = previous;
    return accepted;
}
