#pragma once
// CFastStringIntPool: the string pool of UTF-16 texts (see FastStringPool.h for
// the layout and the lifetime of the views), which can also take UTF-8 input.

#include "FastStringPool.h"

class CFastStringIntPool : public CFastTextPool<u16, CFastStringIntView>
{
public:
    // The len bytes decoded as UTF-8 straight into the pool: a zero byte ends the
    // text, U+FEFF is skipped, control characters are kept and code points above
    // 0xFFFF become surrogate pairs. The view's length is the number of units
    // written. Nothing is read at or past bytes + len.
    CFastStringIntView AddUtf8(const char* bytes, u32 len);
};
