#include "ClassicBufferMemory.h"

#include "ClassicArchive.h"
#include "ClassicMem.h"

#include <algorithm>
#include <cstring>

CClassicBufferMemory::~CClassicBufferMemory()
{
    if (OwnsData())
        ClassicMem_Free(Data);
}

u32 CClassicBufferMemory::Read(void* out, u32 size)
{
    if (Position >= Size)
        return 0;
    size = std::min(size, Size - Position);
    if (size == 0)
        return 0;
    ClassicBuffer_CopyBytes(out, Data + Position, size);
    Position += size;
    return size;
}

u32 CClassicBufferMemory::Write(const void* data, u32 size)
{
    if (AppendIfRoom(data, size))
        return size;
    if (DiscardWrites)
        return size;
    if (size == 0)
        return 0;

    // The content never goes beyond 4 GiB; a write that would is refused.
    const u64 end = u64(Position) + size;
    if (end > 0xFFFFFFFFu)
        return 0;
    if (end > Capacity)
    {
        if (OwnsData())
        {
            const u64 grown = (end / GrowStep + 1) * GrowStep;
            Reserve(u32(std::min<u64>(grown, 0xFFFFFFFFu)));
        }
        // Attached data cannot grow, and a failed allocation leaves the old
        // block: store what fits and say so through the count.
        if (Position >= Capacity)
            return 0;
        size = std::min(size, Capacity - Position);
    }

    // A write beyond the end of the content (after SetPosition) would leave
    // the bytes in between as they happened to be: they become zeros.
    if (Position > Size)
        std::memset(Data + Size, 0, Position - Size);
    ClassicBuffer_CopyBytes(Data + Position, data, size);
    Position += size;
    Size = std::max(Size, Position);
    return size;
}

bool CClassicBufferMemory::Close()
{
    Position = 0;
    return true;
}

void CClassicBufferMemory::SetPosition(u32 position)
{
    Position = position == ClassicBuffer_End ? Size : position;
}

bool CClassicBufferMemory::Reserve(u32 capacity)
{
    if (capacity > Capacity)
    {
        if (!OwnsData())
            return false;
        u8* block = nullptr;
        if (Data && Size >= ClassicBufferMemory_MoveLargeBytes)
        {
            // A failed realloc leaves the old block as it was.
            block = static_cast<u8*>(ClassicMem_Realloc(Data, capacity));
            if (!block)
                return false;
        }
        else
        {
            block = static_cast<u8*>(ClassicMem_Alloc(capacity));
            if (!block)
                return false;
            if (Size > 0)
                std::memcpy(block, Data, Size);
            ClassicMem_Free(Data);
        }
        Data = block;
        Capacity = capacity;
    }
    // The step follows the capacity, which makes growth by writing geometric.
    // An attached buffer keeps its step of 0: it must stay non-owning.
    if (OwnsData())
        GrowStep = std::max(GrowStep, Capacity);
    return true;
}

void CClassicBufferMemory::Reset()
{
    Position = 0;
    Size = 0;
}

void CClassicBufferMemory::Rewind()
{
    Position = 0;
}

void CClassicBufferMemory::Release()
{
    Reset();
    if (OwnsData())
        ClassicMem_Free(Data);
    Data = nullptr;
    Capacity = 0;
    GrowStep = ClassicBufferMemory_InitialGrowStep;
}

void CClassicBufferMemory::AttachData(void* data, u32 size)
{
    if (OwnsData() && Data != data)
        ClassicMem_Free(Data);
    if (!data)
    {
        Data = nullptr;
        Size = Position = Capacity = 0;
        GrowStep = ClassicBufferMemory_InitialGrowStep;
        return;
    }
    Data = static_cast<u8*>(data);
    Size = Capacity = size;
    Position = 0;
    GrowStep = 0;
}

void* CClassicBufferMemory::DetachData()
{
    void* data = Data;
    Data = nullptr;
    Size = Position = Capacity = 0;
    GrowStep = ClassicBufferMemory_InitialGrowStep;
    return data;
}

void CClassicBufferMemory::Archive(CClassicArchive& archive)
{
    if (archive.IsWriting)
    {
        archive.WriteNat32(Size);
        archive.WriteData(Data, Size, false);
        return;
    }

    u32 size = 0;
    Size = 0;
    if (!archive.ReadNat32(&size))
        return;
    // Nothing is allocated for a size the stream cannot hold.
    if (!archive.CheckSizeRead(size))
        return;
    if (!Reserve(size))
    {
        // Attached data too small for the content, or out of memory: the
        // bytes are passed over so that the stream stays in step, and the
        // read has failed.
        archive.Skip(size);
        ClassicArchive_OnReadFailure();
        return;
    }
    Size = size;
    if (size > 0)
        archive.ReadData(Data, size, false);
}
