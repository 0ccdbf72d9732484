#pragma once
// CClassicBufferMemory: a byte stream over one block of memory, readable and
// writable at once (Mode 3), seekable, never closed (Close only rewinds it).
//
// Ownership is told by GrowStep:
// - GrowStep != 0: the buffer owns Data (a ClassicMem_Alloc block), grows it on
//   writes and frees it in its destructor and in Release.
// - GrowStep == 0: Data was attached (AttachData) and belongs to someone else.
//   The buffer never frees, reallocates or grows it: a write past Capacity
//   stores what fits and answers the shorter count, and Reserve beyond
//   Capacity fails.
//
// Growth: a write that does not fit reserves ((Position + size) / GrowStep + 1)
// x GrowStep bytes, and every Reserve raises GrowStep to the capacity, so a
// buffer that grows by writing roughly doubles (32, 64, 128, ...), while an
// explicit large Reserve makes later steps that large. A block of
// ClassicBufferMemory_MoveLargeBytes or more that grows is moved by the
// system's realloc, which remaps its pages instead of copying them: a body of
// some hundred megabytes never lives twice while it doubles.
//
// Short-lived work buffers come from ClassicBufferMemory_GetTemp
// (ClassicBufferMemoryTemp.h).

#include "ClassicBuffer.h"

#include <atomic>

class CClassicArchive;

// The growth step of a new or released buffer.
constexpr u32 ClassicBufferMemory_InitialGrowStep = 32;
// Owned content from this size on grows in place (see above).
constexpr u32 ClassicBufferMemory_MoveLargeBytes = 4u << 20;

class CClassicBufferMemory : public CClassicBuffer
{
public:
    constexpr CClassicBufferMemory()
    {
        IsMemory = 1;
        Mode = ClassicBufferMode_ReadWrite;
    }
    // Frees Data when the buffer owns it.
    ~CClassicBufferMemory() override;

    // Virtual operations of CClassicBuffer.
    u32 Read(void* out, u32 size) override;
    // With DiscardWrites set, answers size and changes nothing.
    u32 Write(const void* data, u32 size) override;
    u32 GetPosition() const override { return Position; }
    u32 GetSize() const override { return Size; }
    // Rewinds; always true.
    bool Close() override;
    bool IsSeekable() const override { return true; }
    // ClassicBuffer_End gives Size; any other value becomes the position (a
    // read there gives nothing; a write there fills the gap with zeros).
    void SetPosition(u32 position) override;

    // Makes room for at least capacity bytes, keeping the content. False when
    // the room cannot be had (attached data, or out of memory); the buffer is
    // then unchanged.
    bool Reserve(u32 capacity);
    // Position and Size 0; the allocation stays.
    void Reset();
    // Position 0.
    void Rewind();
    // Reset, then frees Data (when owned: attached data is only forgotten);
    // the buffer is empty and owning again.
    void Release();
    // Shows data that the buffer does not own: Size = Capacity = size,
    // Position 0, GrowStep 0. A block the buffer owned before is freed first.
    // AttachData(null, 0) makes it empty and owning again.
    void AttachData(void* data, u32 size);
    // Forgets Data without freeing it and returns it: the caller takes it over
    // (free an owned block with ClassicMem_Free). The buffer is empty and owning.
    void* DetachData();
    // Whether the buffer owns Data (see above).
    bool OwnsData() const { return GrowStep != 0; }

    // The common case of a write, inline: size bytes (not 0) appended at the end
    // of the content within the capacity. The archive writes every number on its
    // own, a few bytes at a time, so most writes of a save are this case; they
    // skip the virtual call and the growth and gap handling of Write. False, with
    // nothing written, in any other case, which Write then handles.
    bool AppendIfRoom(const void* data, u32 size)
    {
        if (DiscardWrites || size == 0 || Position != Size || size > Capacity - Position)
            return false;
        ClassicBuffer_CopyBytes(Data + Position, data, size);
        const u32 end = Position + size;
        Size = end;
        // Two plain stores, not one merged: the next append reads each field
        // on its own, which a merged (vector) store would not hand on at once.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        Position = end;
        return true;
    }

    // The common case of a read, inline: size bytes (not 0) taken at the
    // position when the content holds them all. False, nothing read, otherwise
    // (the caller then takes the general road).
    bool TakeIfThere(void* out, u32 size)
    {
        if (size == 0 || Position > Size || size > Size - Position)
            return false;
        ClassicBuffer_CopyBytes(out, Data + Position, size);
        Position += size;
        return true;
    }

    // The content through the archive: its size (DoNat32), then its bytes
    // (DoData). Reading replaces the content: the bytes land at the start of
    // Data and Position does not move. A size that needs more bytes than the
    // stream holds, or that the buffer cannot take, fails the read (the
    // archive's read-failure path) and leaves the buffer empty.
    void Archive(CClassicArchive& archive);

    // Fields after the base, in order.
    u8* Data = nullptr; // null when empty
    u32 Size = 0;       // bytes of content
    u32 Position = 0;   // read and write position
    u32 Capacity = 0;   // bytes allocated (or attached) at Data
    u32 GrowStep = ClassicBufferMemory_InitialGrowStep; // 0: Data is not ours
};
