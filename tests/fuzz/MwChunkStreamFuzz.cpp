// Fuzz target of the chunk loop: a nod of the target's own (plain, retired,
// versioned, skippable and filtered chunks, a string and an identifier, a
// nested child stream and a counted array of nods) reads its chunk stream from
// the input, binary or text. Reads fail the way an object-file load does: the
// read-failure hook throws. Nothing may crash or read outside the input; the
// archive must be back on its own buffer however the read ended; and whatever
// was read must write, read back without any failure, and write again to the
// same bytes.
//
// Input: byte 0 = mode (bit 0 text form, bit 1 FilterR), the rest = the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "FastString.h"
#include "MwId.h"
#include "MwNod.h"
#include "MwNodRef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Nested child streams deeper than this are not read (nor written).
constexpr u32 MaxDepth = 4;

class CFuzzBase : public CMwNod
{
    MW_DECLARE_CLASS(CFuzzBase, CMwNod)
public:
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 A = 0;
    u32 B = 0;
    u32 Retired = 0;
    u32 Versioned[2] = {};
};

class CFuzzNod : public CFuzzBase
{
    MW_DECLARE_CLASS(CFuzzNod, CFuzzBase)
public:
    explicit CFuzzNod(u32 depth = 0) : Depth(depth) {}
    ~CFuzzNod() override
    {
        MwNodBuffer_ReleaseAll(Nods);
        delete Child;
    }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override { Loaded++; }

    u32 Depth;
    CFastString Text;
    CMwId Id;
    u32 Skippable = 0;
    u32 FilterChunks[2] = {};
    CFuzzNod* Child = nullptr;
    CFastBuffer<CMwNod*> Nods;
    u32 Loaded = 0;
};

void CFuzzBase::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x2D0F0000:
            archive->DoNat32(&A);
            archive->DoNat32(&B);
            break;
        case 0x2D0F0001:
            archive->DoNat32(&Retired);
            break;
        case 0x2D0F0002:
        {
            u32 version = 2;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoNat32(&Versioned[0]);
            if (version >= 2)
                archive->DoNat32(&Versioned[1]);
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CFuzzNod::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x2D0F1000:
            archive->DoString(&Text);
            Id.Archive(archive);
            break;
        case 0x2D0F1001:
        {
            u32 version = 1;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                archive->DoNat32(&Skippable);
            break;
        }
        case 0x2D0F1002:
        {
            u32 hasChild = Child != nullptr;
            archive->DoBool(&hasChild);
            if (archive->IsWriting)
            {
                if (Child)
                    Child->Archive(archive);
                break;
            }
            delete Child;
            Child = nullptr;
            if (hasChild && Depth < MaxDepth)
            {
                Child = new CFuzzNod(Depth + 1);
                Child->Archive(archive);
            }
            break;
        }
        case 0x2D0F1003:
            MwNodBuffer_ArchiveNods(Nods, archive);
            break;
        case 0x2D0F1004: // retired skippable: never read, skipped by its size
            break;
        case 0x2D0F1005:
            archive->DoNat32(&FilterChunks[0]);
            break;
        case 0x2D0F1006:
            archive->DoNat32(&FilterChunks[1]);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

} // namespace

MW_DEFINE_CLASS(CFuzzBase, 0x2D0F0000, MwClass_Creatable);
MW_DEFINE_CHUNKS(CFuzzBase,
                 {0x2D0F0000, MwChunk_ReadWrite},
                 {0x2D0F0001, MwChunk_ReadOnly},
                 {0x2D0F0002, MwChunk_ReadWrite});

MW_DEFINE_CLASS(CFuzzNod, 0x2D0F1000, MwClass_Creatable);
MW_DEFINE_CHUNKS(CFuzzNod,
                 {0x2D0F1000, MwChunk_SkippableReadWrite},
                 {0x2D0F1001, MwChunk_SkippableReadWrite},
                 {0x2D0F1002, MwChunk_ReadWrite},
                 {0x2D0F1003, MwChunk_ReadWrite},
                 {0x2D0F1004, MwChunkFlag_Skippable},
                 {MwChunk_NoChunk, MwChunk_NoChunkFlags},
                 {0x2D0F1005, 0x07},
                 {0x2D0F1006, 0x0B});

namespace {

struct SRead
{
    u32 Result = 0;
    bool Threw = false;
};

SRead ReadInto(CFuzzNod& nod, std::vector<u8>& bytes, bool text, u32 filterR, CMwNod* const known[2])
{
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    CFuzzRefArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsText = text;
    archive.FilterR = filterR;
    archive.Nods[0] = known[0];
    archive.Nods[1] = known[1];
    SRead read;
    try
    {
        read.Result = nod.Archive(&archive);
    }
    catch (const SFuzzReadFailed&)
    {
        read.Threw = true;
    }
    FuzzCheck(archive.Buffer == &memory);
    FuzzCheck(memory.Position <= memory.Size);
    return read;
}

std::vector<u8> WriteOut(CFuzzNod& nod, bool text, u32 filterR, CMwNod* const known[2])
{
    CClassicBufferMemory memory;
    CFuzzRefArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    archive.IsText = text;
    archive.FilterR = filterR;
    archive.Nods[0] = known[0];
    archive.Nods[1] = known[1];
    FuzzCheck(nod.Archive(&archive) == 0);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwClassInfo_Register(&CFuzzBase::ClassInfo);
        CMwClassInfo_Register(&CFuzzNod::ClassInfo);
        return true;
    }();
    (void)started;
    if (size == 0 || size > 0x100000)
        return 0;
    Fuzz_ResetNames();

    const bool text = data[0] & 1;
    const u32 filterR = (data[0] >> 1) & 1;
    std::vector<u8> stream(data + 1, data + size);

    CMwNod knownA;
    CMwNod knownB;
    knownA.AddRef(); // held by the target, so that the arrays never free them
    knownB.AddRef();
    CMwNod* const known[2] = {&knownA, &knownB};
    {
        const CFuzzThrowingReads throwingReads;
        CFuzzNod nod;
        const SRead first = ReadInto(nod, stream, text, filterR, known);
        FuzzCheck(first.Threw || nod.Loaded == 1);

        // Whatever was read survives a write and a read whole. (Values of a
        // failed read may not be in their read form yet, a string cut short
        // keeps its raw bytes: they are after one more write and read.)
        std::vector<u8> written = WriteOut(nod, text, filterR, known);
        CFuzzNod back;
        const SRead second = ReadInto(back, written, text, filterR, known);
        FuzzCheck(!second.Threw && second.Result == 0 && back.Loaded == 1);
        std::vector<u8> again = WriteOut(back, text, filterR, known);
        CFuzzNod backAgain;
        const SRead third = ReadInto(backAgain, again, text, filterR, known);
        FuzzCheck(!third.Threw && third.Result == 0 && backAgain.Loaded == 1);
        FuzzCheck(WriteOut(backAgain, text, filterR, known) == again);
    }
    FuzzCheck(knownA.RefCount == 1 && knownB.RefCount == 1);
    return 0;
}
