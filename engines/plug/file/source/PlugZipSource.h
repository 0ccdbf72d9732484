#pragma once
// CPlugZipSource: where the bytes of a zip archive are read from: a string in
// memory (the source only looks at it), or a file it was handed open, read
// piece by piece where a reader asks. A zip on disk may be large: its
// directory sits at its end and an entry anywhere, so a reader that needs
// only those reads only those, not the whole file.
//
// Reads of a file go through pread and keep no state, so that two threads may
// read one source at once.

#include "ClassicTypes.h"

#include <string>

class CPlugZipSource
{
public:
    CPlugZipSource() = default;
    ~CPlugZipSource();
    CPlugZipSource(const CPlugZipSource&) = delete;
    CPlugZipSource& operator=(const CPlugZipSource&) = delete;

    // The bytes of a string that outlives the source (or until the next Set).
    void SetMemory(const std::string& bytes);
    // A file open for reading, size bytes long; the source closes it.
    void SetFile(int fd, u64 size);
    // No bytes (a file held is closed).
    void Clear();

    u64 GetSize() const { return Size; }
    // The bytes when they are in memory, else null.
    const u8* GetMemory() const { return Memory; }
    // size bytes from at into out; false when they do not all lie in the
    // source or cannot be read.
    bool Read(u64 at, void* out, u64 size) const;

private:
    const u8* Memory = nullptr;
    int Fd = -1;
    u64 Size = 0;
};
