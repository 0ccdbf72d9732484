// The compressed block operations of CClassicBuffer, over liblzo2.
#include "ClassicLzoBlock.h"

#include "ClassicBuffer.h"
#include "ClassicBufferMemory.h"
#include "ClassicBufferMemoryTemp.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "FastStringFormat.h"

#include <lzo/lzo1x.h>

#include <optional>

namespace {

// The compressor's work memory (a table of pointers) rides at the end of the
// buffer it compresses into, aligned for it: no allocation per block.
constexpr u32 WorkMemoryAlignment = 16;
static_assert(alignof(lzo_align_t) <= WorkMemoryAlignment, "work memory alignment");

constexpr u64 AlignUp(u64 value, u64 alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Stands in for the bytes of an empty run, which an empty buffer has none of.
u8 NoBytes[1] = {};

bool LzoReady()
{
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

void PutU32(u8* to, u32 value)
{
    to[0] = u8(value);
    to[1] = u8(value >> 8);
    to[2] = u8(value >> 16);
    to[3] = u8(value >> 24);
}

u32 GetU32(const u8* from)
{
    return u32(from[0]) | u32(from[1]) << 8 | u32(from[2]) << 16 | u32(from[3]) << 24;
}

u32 BytesLeft(const CClassicBuffer& stream)
{
    const u32 position = stream.GetPosition();
    const u32 size = stream.GetSize();
    return size > position ? size - position : 0;
}

void ReportCorruptedBlock(u32 plainSize, u32 packedSize)
{
    CFastString line("[CrashInfo] Corrupted compressed Block? (size = ");
    FastString_AppendNatural(line, plainSize);
    line.Append(", ");
    FastString_AppendNatural(line, packedSize);
    line.Append(")");
    ClassicLog_LogLine(line.GetText());
}

void ReportShortData(u32 plainSize, u32 packedSize)
{
    ClassicLog_LogLinef("[CrashInfo] Could not read all compressed data. (CompressedSize = %d, UncompressedSize=%d)",
                        s32(packedSize), s32(plainSize));
}

// A temporary buffer taken only on the path that needs one, given back on
// every path.
class CTempWhenNeeded
{
public:
    CTempWhenNeeded() = default;
    ~CTempWhenNeeded() { ClassicBufferMemory_ReleaseTemp(Buffer); }
    CTempWhenNeeded(const CTempWhenNeeded&) = delete;
    CTempWhenNeeded& operator=(const CTempWhenNeeded&) = delete;

    CClassicBufferMemory& Take()
    {
        if (!Buffer)
            Buffer = ClassicBufferMemory_GetTemp();
        return *Buffer;
    }

private:
    CClassicBufferMemory* Buffer = nullptr;
};

// Compresses plainSize bytes of in into to + start, with room for the worst
// case and the compressor's work memory after it (reserved here); the packed
// length, or nothing when to cannot have the room.
std::optional<u32> CompressInto(const CClassicBufferMemory& in, CClassicBufferMemory& to, u32 start)
{
    const u32 plainSize = in.Size;
    // The work memory's offset is aligned from the block's start, which the
    // allocator aligns.
    const u64 workOffset = AlignUp(u64(start) + ClassicLzoBlock_WorstCaseBytes(plainSize), WorkMemoryAlignment);
    const u64 room = workOffset + LZO1X_1_MEM_COMPRESS;
    if (room > 0xFFFFFFFFu || !to.Reserve(u32(room)))
        return std::nullopt;
    // LZO's lengths are lzo_uint, 64 bits here.
    lzo_uint packedLength = 0;
    const int result = lzo1x_1_compress(in.Data ? in.Data : NoBytes, plainSize, to.Data + start, &packedLength,
                                        to.Data + workOffset);
    if (result != LZO_E_OK)
        return std::nullopt;
    return u32(packedLength);
}

// A memory stream of its own that is written at its end takes the block in
// place: the compressor writes behind the header, and no second copy of the
// packed bytes (as large as a whole object file) is made.
bool WriteCompressedBlockInPlace(CClassicBufferMemory& in, CClassicBufferMemory& to)
{
    const u32 start = to.Position;
    const std::optional<u32> packedSize = CompressInto(in, to, start + ClassicLzoBlock_HeaderBytes);
    if (!packedSize)
        return false;
    PutU32(to.Data + start, in.Size);
    PutU32(to.Data + start + 4, *packedSize);
    to.Position = start + ClassicLzoBlock_HeaderBytes + *packedSize;
    to.Size = to.Position;
    return true;
}

} // namespace

bool CClassicBuffer::WriteCompressedBlock(CClassicBufferMemory& in)
{
    const u32 plainSize = in.Size;
    // A block of that size could never be read back: nothing is written.
    if (plainSize >= ClassicLzoBlock_PlainLimit || !LzoReady())
        return false;

    if (IsMemory)
    {
        CClassicBufferMemory& self = static_cast<CClassicBufferMemory&>(*this);
        if (&self != &in && self.OwnsData() && !self.DiscardWrites && self.Position == self.Size)
            return WriteCompressedBlockInPlace(in, self);
    }

    CClassicBufferMemoryTemp packed;
    const std::optional<u32> compressed = CompressInto(in, *packed, 0);
    if (!compressed)
        return false;
    const u32 packedSize = *compressed;

    u8 header[ClassicLzoBlock_HeaderBytes];
    PutU32(header, plainSize);
    PutU32(header + 4, packedSize);
    const bool headerWritten = Write(header, ClassicLzoBlock_HeaderBytes) == ClassicLzoBlock_HeaderBytes;
    const bool dataWritten = packedSize == 0 || Write(packed->Data, packedSize) == packedSize;
    packed->Reset();
    return headerWritten && dataWritten;
}

bool CClassicBuffer::ReadCompressedBlock(CClassicBufferMemory& out)
{
    u8 header[ClassicLzoBlock_HeaderBytes];
    if (Read(header, 4) != 4 || Read(header + 4, 4) != 4)
        return false;
    const u32 plainSize = GetU32(header);
    const u32 packedSize = GetU32(header + 4);

    // Sizes are checked before anything is allocated: the format's limit, the
    // most the compressed bytes can stand for, and the bytes really there.
    if (plainSize >= ClassicLzoBlock_PlainLimit || u64(plainSize) > u64(packedSize) * ClassicLzoBlock_MostPlainPerByte)
    {
        ReportCorruptedBlock(plainSize, packedSize);
        return false;
    }
    if (packedSize > BytesLeft(*this))
    {
        ReportShortData(plainSize, packedSize);
        return false;
    }

    // A memory stream is decompressed where its bytes lie (unless it is also
    // the destination, which is emptied below).
    CTempWhenNeeded staging;
    const u8* packed = nullptr;
    if (packedSize == 0)
        packed = NoBytes;
    else if (IsMemory && this != &out)
    {
        const CClassicBufferMemory& self = static_cast<const CClassicBufferMemory&>(*this);
        packed = self.Data + self.Position;
        if (Skip(packedSize) != packedSize)
            packed = nullptr;
    }
    else
    {
        CClassicBufferMemory& copy = staging.Take();
        if (copy.Reserve(packedSize) && Read(copy.Data, packedSize) == packedSize)
            packed = copy.Data;
    }
    if (!packed)
    {
        ReportShortData(plainSize, packedSize);
        return false;
    }

    out.Reset();
    if (!out.Reserve(plainSize))
        return false;
    // The safe decompressor stops at the room it is given: the announced size.
    lzo_uint plainLength = plainSize;
    const int result = lzo1x_decompress_safe(packed, packedSize, out.Data ? out.Data : NoBytes,
                                             &plainLength, nullptr);
    if (result != LZO_E_OK)
    {
        ClassicLog_LogLinef("[CrashInfo] Corrupted data? LzoRet (%d) != LZO_E_OK", result);
        return false;
    }
    if (plainLength > plainSize)
    {
        ClassicLog_LogLinef("[CrashInfo] Corrupted data? RealUncompressedSize (%d) > UncompressedSize(%d)",
                            s32(plainLength), s32(plainSize));
        return false;
    }
    out.Size = u32(plainLength);
    out.Position = 0;
    return true;
}
