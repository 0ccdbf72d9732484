#pragma once
// minizip's file functions over bytes in memory: the zip writer builds an
// archive in memory before it is written out whole (the zip container reads
// its archives without minizip).
//
// A source is named to minizip by its address (the "path" argument of
// unzOpen2_64 / zipOpen2_64); the record is copied at the open, so it may live
// on the caller's stack. Every open makes a cursor of its own over the
// source, so that several heads read one source at once; the bytes of a read
// source must not change while a head is open. A written source grows as
// minizip writes and seeks.

#include <minizip/ioapi.h>

#include <cstdint>
#include <string>

struct SPlugZipMemorySource
{
    const unsigned char* Data = nullptr; // read source
    uint64_t Size = 0;
    std::string* Output = nullptr;       // write source (Data and Size unused)
};

// The functions; opaque unused.
zlib_filefunc64_def PlugZipMemoryIo_Functions();
