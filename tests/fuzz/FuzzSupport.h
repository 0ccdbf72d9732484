#pragma once
// What the fuzz targets share: a check that stops the run where a property
// fails, a read-failure hook that unwinds out of a half-read stream as the
// object-file loader's does, and an archive that carries nod and fid
// references as indexes into small tables of the target's own, as an
// object file carries them as indexes into its reference table.

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicTypes.h"

#include <cstdio>
#include <vector>

class CMwNod;
class CSystemFid;

// Names the failed check's place before stopping.
inline void FuzzCheck(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "%s:%d: fuzz check failed\n", file, line);
    __builtin_trap();
}

struct SFuzzReadFailed
{
};

inline u32 Fuzz_ThrowOnReadFailure()
{
    throw SFuzzReadFailed();
}

class CFuzzRefArchive : public CClassicArchive
{
public:
    void DoNodPtr(CMwNod** nod) override { DoRef(Nods, nod); }
    void DoFid(CSystemFid** fid) override { DoRef(Fids, fid); }

    // Room for the known references of any target; unused slots stay null.
    static constexpr u32 TableSize = 8;
    CMwNod* Nods[TableSize] = {};
    CSystemFid* Fids[TableSize] = {};

private:
    // A reference outside the table is written as 0xFFFFFFFF and read as null.
    template <class T>
    void DoRef(T* const (&table)[TableSize], T** ref)
    {
        if (IsWriting)
        {
            u32 index = 0xFFFFFFFFu;
            for (u32 i = 0; i < TableSize; i++)
                if (*ref && *ref == table[i])
                    index = i;
            WriteNat32(index);
            return;
        }
        u32 index = 0xFFFFFFFFu;
        ReadNat32(&index);
        *ref = index < TableSize ? table[index] : nullptr;
    }
};

// A chunk stream read into nod (anything with Archive(CClassicArchive*)) from
// a copy of bytes, through archive as the caller set it up (form, reference
// tables). The answer tells how the read ended: 0 whole, 1 failed, 2 the
// read-failure hook unwound out of it. The archive is left without a buffer.
template <class TNod>
u32 Fuzz_ReadStatus(TNod& nod, const std::vector<u8>& bytes, CClassicArchive& archive)
{
    std::vector<u8> copy = bytes;
    CClassicBufferMemory memory;
    memory.AttachData(copy.empty() ? nullptr : copy.data(), u32(copy.size()));
    archive.AttachBuffer(&memory);
    u32 status = 2;
    try
    {
        status = nod.Archive(&archive) == 0 ? 0 : 1;
    }
    catch (const SFuzzReadFailed&)
    {
        status = 2;
    }
    FuzzCheck(archive.Buffer == &memory);
    FuzzCheck(memory.Position <= memory.Size);
    archive.AttachBuffer(nullptr);
    return status;
}

// True when the read ended whole.
template <class TNod>
bool Fuzz_ReadFrom(TNod& nod, const std::vector<u8>& bytes, CClassicArchive& archive)
{
    return Fuzz_ReadStatus(nod, bytes, archive) == 0;
}

// Nod's chunk stream written through archive (set up by the caller but for
// its direction); with mustSucceed, a failed write stops the run.
template <class TNod>
std::vector<u8> Fuzz_WriteOut(TNod& nod, CClassicArchive& archive, bool mustSucceed = true)
{
    CClassicBufferMemory memory;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    const bool written = nod.Archive(&archive) == 0;
    FuzzCheck(written || !mustSucceed);
    archive.AttachBuffer(nullptr);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
}

// A stream read into a fresh nod, written, read back and written again: the
// written form must read whole and be stable from its second write on (a read
// cut short may keep what a write would filter). create makes a nod with one
// reference; read and write are the target's own over its archives.
template <class TCreate, class TRead, class TWrite>
void Fuzz_CheckStableRoundTrip(const std::vector<u8>& stream, TCreate create, TRead read, TWrite write)
{
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(Fuzz_ThrowOnReadFailure);
    auto* nod = create();
    read(*nod, stream);
    const std::vector<u8> written = write(*nod);
    auto* back = create();
    FuzzCheck(read(*back, written));
    const std::vector<u8> again = write(*back);
    auto* backAgain = create();
    FuzzCheck(read(*backAgain, again));
    FuzzCheck(write(*backAgain) == again);
    nod->Release();
    back->Release();
    backAgain->Release();
    ClassicArchive_SetReadFailureHook(previous);
}
