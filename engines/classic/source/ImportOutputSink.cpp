#include "ImportOutputSink.h"

#include "FastStringInt.h"

#include <algorithm>

// The largest room the text is given ahead of what it holds.
static constexpr u64 ImportOutputSink_MaxCapacity = 0x3FFFFFFFu;

void ImportOutputSink::Write(const char* text, u32 len)
{
    if (!Target)
        return;
    // A run over thousands of sources reports a line for each: the text grows
    // by doubling rather than by what each line needs, or every line would copy
    // all the text before it. A refused reserve leaves the append to grow it.
    const u64 needed = u64(Target->GetLength()) + len;
    const u32 capacity = Target->GetCapacity();
    if (needed > capacity)
        Target->Reserve(u32(std::min(std::max(needed, 2 * u64(capacity)), ImportOutputSink_MaxCapacity)));
    CFastStringInt piece;
    piece.SetUtf8(text, len);
    Target->Append(piece.GetText(), piece.GetLength(), false);
}
