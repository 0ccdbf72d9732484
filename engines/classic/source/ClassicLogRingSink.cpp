#include "ClassicLogRingSink.h"

#include "ClassicMem.h"

#include <cstring>

namespace
{
// Records sit back to back in the block; keeping their sizes a multiple of the
// record's alignment keeps every record's links and text pointer aligned.
constexpr u32 RecordAlign = alignof(ClassicLogRingSink::SRecord);

// Bytes a text of len bytes takes in the ring: the record, the text and its
// terminator, rounded up to the alignment; 0xFFFFFFFF when that overflows.
u32 RecordBytes(u32 len)
{
    const u64 bytes = u64(sizeof(ClassicLogRingSink::SRecord)) + len + 1;
    const u64 aligned = (bytes + RecordAlign - 1) / RecordAlign * RecordAlign;
    return aligned > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(aligned);
}
}

ClassicLogRingSink::ClassicLogRingSink()
    : Begin(nullptr), End(nullptr), Newest(nullptr), Oldest(nullptr), NextId(1), Count(0)
{
}

ClassicLogRingSink::~ClassicLogRingSink()
{
    Free();
}

void ClassicLogRingSink::Init(u32 bytes)
{
    Free();
    Begin = static_cast<u8*>(ClassicMem_Alloc(bytes));
    End = Begin ? Begin + bytes : nullptr;
}

void ClassicLogRingSink::Free()
{
    ClassicMem_Free(Begin);
    Begin = End = nullptr;
    Newest = Oldest = nullptr;
    NextId = 1;
    Count = 0;
}

void ClassicLogRingSink::Write(const char* text, u32 len)
{
    // 1. A text larger than the whole ring is dropped.
    const u32 need = RecordBytes(len);
    if (!Begin || u64(End - Begin) < need || (!text && len))
        return;

    // 2. The candidate place is just after the newest record.
    u8* candidate = Newest ? reinterpret_cast<u8*>(Newest) + Newest->Size : Begin;

    // 3. Find room: past the oldest record up to the end of the block (else wrap
    // to the start), or before the oldest record (else evict it).
    for (;;)
    {
        u8* oldest = reinterpret_cast<u8*>(Oldest);
        if (!Oldest || oldest < candidate)
        {
            if (u64(End - candidate) >= need)
                break;
            candidate = Begin;
        }
        else
        {
            if (u64(oldest - candidate) >= need)
                break;
            EvictOldest();
            if (!Oldest)
                candidate = Begin;
        }
    }

    // 4. Link the new record as the newest and copy the text.
    SRecord* record = reinterpret_cast<SRecord*>(candidate);
    char* copy = reinterpret_cast<char*>(record + 1);
    record->Newer = nullptr;
    record->Older = Newest;
    record->Size = need;
    record->Id = NextId++;
    record->Length = len;
    record->Text = copy;
    if (len)
        std::memcpy(copy, text, len);
    copy[len] = 0;
    if (Newest)
        Newest->Newer = record;
    else
        Oldest = record;
    Newest = record;
    Count++;
}

void ClassicLogRingSink::EvictOldest()
{
    SRecord* next = Oldest->Newer;
    if (next)
        next->Older = nullptr;
    else
        Newest = nullptr;
    Oldest = next;
}
