/*
 * Lets minizip read and write archives held in memory, through a table of I/O callbacks. Open
 * allocates a cursor that the other callbacks receive as their stream, and Close frees it. A
 * source with an Output string is read and written there; one without it is read-only over Data
 * and Size. The cursor copies only the pointers, so the bytes must outlive the stream.
 */
#include "PlugZipMemoryIo.h"

#include <algorithm>
#include <cstring>

namespace
{

struct SCursor
{
    SPlugZipMemorySource Source; // a copy: minizip forgets the name once open
    uint64_t Position = 0;
};

// Asked anew on each call, since Write can lengthen the output string.
uint64_t SizeOf(const SCursor& cursor)
{
    return cursor.Source.Output ? cursor.Source.Output->size() : cursor.Source.Size;
}

voidpf ZCALLBACK Open(voidpf, const void* name, int)
{
    return name ? new SCursor{*static_cast<const SPlugZipMemorySource*>(name)} : nullptr;
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size)
{
    SCursor& cursor = *static_cast<SCursor*>(stream);
    const uint64_t total = SizeOf(cursor);
    // Seek sets no upper bound, so Position may lie past the end, where the subtraction below
    // would wrap.
    if (cursor.Position >= total)
        return 0;
    const uint64_t count = std::min<uint64_t>(size, total - cursor.Position);
    const unsigned char* data = cursor.Source.Output
        ? reinterpret_cast<const unsigned char*>(cursor.Source.Output->data())
        : cursor.Source.Data;
    std::memcpy(buffer, data + cursor.Position, count);
    cursor.Position += count;
    return uLong(count);
}

uLong ZCALLBACK Write(voidpf, voidpf stream, const void* buffer, uLong size)
{
    SCursor& cursor = *static_cast<SCursor*>(stream);
    std::string* output = cursor.Source.Output;
    if (!output)
        return 0;
    // Only a write past the end grows the string: at Position 14 of 10 bytes, writing 4 resizes to
    // 18 and leaves bytes 10 to 13 zero.
    if (output->size() < cursor.Position + size)
        output->resize(cursor.Position + size);
    std::memcpy(output->data() + cursor.Position, buffer, size);
    cursor.Position += size;
    return size;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream)
{
    return static_cast<SCursor*>(stream)->Position;
}

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    SCursor& cursor = *static_cast<SCursor*>(stream);
    uint64_t base = 0;
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = cursor.Position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = SizeOf(cursor);
        break;
    default:
        return -1;
    }
    // The offset is unsigned, so a seek never moves back from its base; a sum beyond 64 bits fails
    // with Position unchanged.
    if (offset > UINT64_MAX - base)
        return -1;
    cursor.Position = base + offset;
    return 0;
}

int ZCALLBACK Close(voidpf, voidpf stream)
{
    delete static_cast<SCursor*>(stream);
    return 0;
}

int ZCALLBACK TestError(voidpf, voidpf)
{
    return 0;
}

} // namespace

zlib_filefunc64_def PlugZipMemoryIo_Functions()
{
    zlib_filefunc64_def functions = {};
    functions.zopen64_file = &Open;
    functions.zread_file = &Read;
    functions.zwrite_file = &Write;
    functions.ztell64_file = &Tell;
    functions.zseek64_file = &Seek;
    functions.zclose_file = &Close;
    functions.zerror_file = &TestError;
    functions.opaque = nullptr;
    return functions;
}
