#include "ClassicLogConsoleSink.h"

#include <cstring>

void ClassicLogConsoleSink::Write(const char* text, u32 len)
{
    if (!Out || !text)
        return;
    const void* zero = memchr(text, 0, len);
    const size_t length = zero ? size_t(static_cast<const char*>(zero) - text) : len;
    fwrite(text, 1, length, Out);
    // Lines built by the log convention already end in "\r\n": a second line end
    // would double-space the console.
    if (length == 0 || text[length - 1] != '\n')
        fputc('\n', Out);
}
