#include "ImportOutputSink.h"

#include "FastStringInt.h"

void ImportOutputSink::Write(const char* text, u32 len)
{
    if (Target)
        Target->AppendAscii(text, len);
}
