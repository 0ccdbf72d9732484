#include "FastStringIntPool.h"

#include "ClassicUtf.h"

CFastStringIntView CFastStringIntPool::AddUtf8(const char* bytes, u32 len)
{
    // Every code point uses at least one byte and at most two units, and two only
    // when it took four bytes or more: len units always suffice.
    u16* const at = ReserveText(len);
    if (!at)
        return CFastStringIntView();
    const u8* cursor = reinterpret_cast<const u8*>(bytes);
    const u8* const end = cursor + len;
    u32 units = 0;
    while (u32 cp = len ? Utf8_DecodeNext(cursor, end) : 0)
    {
        if (cp <= 0xFFFF)
        {
            at[units++] = u16(cp);
            continue;
        }
        cp -= 0x10000;
        at[units++] = u16(0xD800 + (cp >> 10));
        at[units++] = u16(0xDC00 + (cp & 0x3FF));
    }
    return CommitText(at, units);
}
