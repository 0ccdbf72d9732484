#pragma once
// An archive over a memory buffer and a counter of read failures, for the tests
// of everything that archives itself.

#include "BufferTestSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"

// Counts the read-failure hook's calls while it lives; the hook returns, so
// that reading goes on after a failure.
class CReadFailureCounter
{
public:
    CReadFailureCounter() : Previous(ClassicArchive_SetReadFailureHook(Count)) { CallCount = 0; }
    ~CReadFailureCounter() { ClassicArchive_SetReadFailureHook(Previous); }
    u32 Calls() const { return CallCount; }

private:
    static u32 Count()
    {
        CallCount++;
        return 0;
    }
    static inline u32 CallCount = 0;
    ClassicArchiveReadFailureHook Previous;
};

// A writing or reading archive over its own memory buffer, binary or text;
// a reading archive starts from the given bytes.
struct CArchiveOver
{
    CArchiveOver(bool writing, bool text, const Bytes& bytes = {})
    {
        if (!bytes.empty())
            Memory.Write(bytes.data(), u32(bytes.size()));
        Memory.Rewind();
        Archive.AttachBuffer(&Memory);
        Archive.IsWriting = writing;
        Archive.IsText = text;
    }
    // What the buffer holds.
    Bytes Content() const { return ::Content(Memory); }
    // The archive has read everything the buffer holds.
    bool AtEnd() const { return Memory.Position == Memory.Size; }

    CClassicBufferMemory Memory;
    CClassicArchive Archive;
};
