// The compressed block reader on arbitrary bytes: from memory (decompressed
// where the bytes lie) and from a stream that is not memory (copied first),
// which must agree; a block that reads must come back the same after writing
// it again.
#include "ClassicBuffer.h"
#include "ClassicBufferMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the input as a file would: not memory, not seekable.
class CBytesStream : public CClassicBuffer
{
public:
    CBytesStream(const u8* data, u32 size) : Data(data), Size(size) { Mode = ClassicBufferMode_Read; }
    u32 Read(void* out, u32 size) override
    {
        const u32 step = std::min(size, Size - Position);
        if (step > 0)
            std::memcpy(out, Data + Position, step);
        Position += step;
        return step;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 GetPosition() const override { return Position; }
    u32 GetSize() const override { return Size; }
    bool Close() override { return true; }

private:
    const u8* Data;
    u32 Size;
    u32 Position = 0;
};

bool SameContent(const CClassicBufferMemory& a, const CClassicBufferMemory& b)
{
    return a.Size == b.Size && (a.Size == 0 || std::memcmp(a.Data, b.Data, a.Size) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;

    // The memory path only reads the attached bytes.
    CClassicBufferMemory stored;
    stored.AttachData(const_cast<std::uint8_t*>(data), u32(size));
    CClassicBufferMemory fromMemory;
    const bool readFromMemory = stored.ReadCompressedBlock(fromMemory);

    CBytesStream stream(data, u32(size));
    CClassicBufferMemory fromStream;
    const bool readFromStream = stream.ReadCompressedBlock(fromStream);

    if (readFromMemory != readFromStream || (readFromMemory && !SameContent(fromMemory, fromStream)))
        std::abort();
    if (!readFromMemory)
        return 0;

    CClassicBufferMemory rewritten;
    if (!rewritten.WriteCompressedBlock(fromMemory))
        std::abort();
    rewritten.Rewind();
    CClassicBufferMemory back;
    if (!rewritten.ReadCompressedBlock(back) || !SameContent(back, fromMemory))
        std::abort();
    return 0;
}
