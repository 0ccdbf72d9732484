// Fuzz target of the crystal reader: a whole crystal archive is read from the
// input, with or without the loader's throwing read-failure hook. Nothing may
// crash, loop, leak or read outside the input. A crystal read whole must
// crystallise, draw every face, give its mesh data, and write a form that
// reads whole again.
//
// Input: byte 0 = bit 0 a throwing hook; the rest = the crystal archive.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "Crystal.h"
#include "MwId.h"
#include "PlugCrystal.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

// 0: read whole; 1: refused; 2: the hook threw.
u32 Read(CCrystal& crystal, const std::vector<u8>& bytes)
{
    std::vector<u8> copy = bytes;
    CClassicBufferMemory memory;
    memory.AttachData(copy.empty() ? nullptr : copy.data(), u32(copy.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    const u32 failures = ClassicArchive_GetReadFailureCount();
    u32 status = 1;
    try
    {
        status = crystal.ArchiveCrystal(&archive) && failures == ClassicArchive_GetReadFailureCount() ? 0 : 1;
    }
    catch (const SFuzzReadFailed&)
    {
        status = 2;
    }
    FuzzCheck(memory.Position <= memory.Size);
    archive.DetachBuffer(true);
    return status;
}

std::vector<u8> Write(CCrystal& crystal)
{
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    FuzzCheck(crystal.ArchiveCrystal(&archive));
    archive.DetachBuffer(true);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
}

void Exercise(CCrystal& crystal)
{
    crystal.DirtyMarker = Crystal_DirtyAll;
    crystal.Crystallise();
    CFastBuffer<CrystalDrawVertex> vertices;
    CFastBuffer<CrystalDrawTriangle> triangles;
    crystal.Faces.ForEach([&](const CCrystalFace& face, u32) {
        for (u32 level = 0; level < 2; level++)
        {
            CPlugCrystal::CrystalFace_ComputeDraw(&crystal, &face, level, &vertices, &triangles);
            for (u32 t = 0; t < triangles.Count; t++)
                for (u32 c = 0; c < 3; c++)
                    FuzzCheck(triangles[t].Indices[c] < vertices.Count);
        }
    });
    CCrystalMeshData data;
    crystal.GetMeshData(&data);
    FuzzCheck(data.Faces.Count == crystal.Faces.Count && data.Positions.Count == crystal.Vertices.Count);
    for (u32 k = 0; k < data.Faces.Count; k++)
        for (u32 j = 0; j < data.Faces[k].CornerCount; j++)
            FuzzCheck(data.Faces[k].PositionIndices[j] < data.Positions.Count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        return true;
    }();
    (void)started;
    if (size < 1 || size > 0x100000)
        return 0;
    const bool throwing = data[0] & 1;
    const std::vector<u8> stream(data + 1, data + size);
    const CFuzzThrowingReads throwingReads(throwing);
    {
        CCrystal crystal;
        if (Read(crystal, stream) == 0)
        {
            Exercise(crystal);
            const std::vector<u8> written = Write(crystal);
            CCrystal back;
            FuzzCheck(Read(back, written) == 0);
            Exercise(back);
        }
    }
    return 0;
}
