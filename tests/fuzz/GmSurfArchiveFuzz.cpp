// Fuzz target of the collision shape reader: a shape pointer (kind word and
// payload) is read from the input as a surface's chunk holds it. Nothing may
// crash, read outside the input or leak, also when the loader's read-failure
// hook throws out of the read. A shape read whole must survive being used,
// boxed, copied and re-tagged, and must come back the same from a write and a
// read.
//
// Input: byte 0 = bit 0 the holder's shape version, bit 1 a throwing hook; the
// rest = the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "GmSurf.h"
#include "GmSurfMesh.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct SLoadAborted {};

u32 ThrowingHook()
{
    throw SLoadAborted();
}

std::vector<u8> Write(GmSurf* shape, u32 version)
{
    CClassicBufferMemory memory;
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    GmSurf_ArchivePtr(&archive, version, shape);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
}

// Reads a shape from bytes; null when the read failed.
GmSurf* Read(const u8* bytes, u32 size, u32 version, bool* atEnd)
{
    CClassicBufferMemory memory;
    memory.AttachData(size ? const_cast<u8*>(bytes) : nullptr, size);
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    GmSurf* shape = nullptr;
    const u32 failures = ClassicArchive_GetReadFailureCount();
    const bool ok = GmSurf_ArchivePtr(&archive, version, shape);
    FuzzCheck(memory.Position <= memory.Size);
    FuzzCheck(ok == (ClassicArchive_GetReadFailureCount() == failures));
    FuzzCheck(ok || !shape);
    *atEnd = memory.Position == memory.Size;
    archive.DetachBuffer(true);
    return shape;
}

// What a holder and a physics user do with a shape.
void Exercise(GmSurf* shape)
{
    const GmIso4 turn = {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {1, 2, 3}};
    shape->BeginUse();
    GmBox box = GmBox::Empty();
    shape->GetLocalBox(box);
    shape->GetBox(turn, box);
    if (shape->IsMesh())
    {
        const GmSurfMesh* mesh = static_cast<const GmSurfMesh*>(shape);
        GmBox all;
        mesh->GetLocalBox(all);
        GmSurfMeshTreeBoxQuery query;
        query.Init(mesh->Tree, all);
        u32 leaves = 0;
        while (query.Next())
        {
            FuzzCheck(query.Current->GetTriangleIndex() < mesh->Triangles.Count);
            leaves++;
        }
        FuzzCheck(leaves <= mesh->Triangles.Count);
    }
    const u8 ids[4] = {1, 2, 3, 4};
    shape->UpdateMaterialIds(ids, 4);
    shape->SetMaterialId(9);
    if (GmSurf* copy = shape->Clone())
    {
        copy->AddRef();
        copy->Release();
    }
    shape->EndUse();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (ClassicMainThread_Begin(1), true);
    (void)started;
    if (size == 0 || size > 0x100000)
        return 0;
    const u32 version = data[0] & 1;
    const bool throwing = (data[0] & 2) != 0;
    // A copy, so that reads past the input are seen by the sanitizer.
    std::vector<u8> stream(data + 1, data + size);

    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(throwing ? ThrowingHook : nullptr);
    GmSurf* shape = nullptr;
    bool atEnd = false;
    try
    {
        shape = Read(stream.data(), u32(stream.size()), version, &atEnd);
    }
    catch (const SLoadAborted&)
    {
        shape = nullptr;
    }
    ClassicArchive_SetReadFailureHook(previous);
    if (!shape)
        return 0;

    shape->AddRef();
    Exercise(shape);
    // Written, read back, written again: the same bytes. A box in its corner
    // form may round on the way, so with boxes only the sizes must agree.
    std::vector<u8> first = Write(shape, version);
    bool backAtEnd = false;
    GmSurf* back = Read(first.data(), u32(first.size()), version, &backAtEnd);
    FuzzCheck(back != nullptr && backAtEnd);
    back->AddRef();
    const std::vector<u8> second = Write(back, version);
    FuzzCheck(second.size() == first.size());
    if (shape->Type != GmSurfType_Box && shape->Type != GmSurfType_Compound)
        FuzzCheck(second == first);
    back->Release();
    shape->Release();
    return 0;
}
