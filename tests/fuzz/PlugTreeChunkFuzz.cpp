// Fuzz target of the scene-tree, light and visual-class chunks: a node or one of the
// visual classes reads its chunk stream from the input, with the read-failure
// hook throwing as an object-file load does. References are indexes into a
// table of a node and a visual, so that child lists and content slots meet
// nods of the right and of the wrong class. Nothing may crash, leak or read
// outside the input; whatever was read whole must write again, and the
// visuals (which hold no reference of their own) must read back their bytes.
//
// Input: byte 0 = the class (see Classes), the rest = the stream.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "PlugEngine.h"
#include "PlugTree.h"
#include "SystemEngineClasses.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

const u32 Classes[] = {0x0904F000, 0x0903B000, 0x09009000, 0x0902A000, 0x0904B000, 0x09014000, 0x09028000,
                       0x09027000, 0x09016000, 0x090B1000, 0x04001000, 0x04003000, 0x04002000, 0x0400B000,
                       0x0400A000, 0x0901D000, 0x09062000, 0x09015000, 0x0906B000, 0x090A0000,
                       0x09010000, 0x090AC000, 0x09007000};

// Nodes hold references of their own: they are written, not compared.
bool IsTreeNode(u32 classId)
{
    return classId == 0x0904F000 || classId == 0x09062000 || classId == 0x09015000 || classId == 0x0906B000 ||
           classId == 0x09007000;
}
constexpr u32 ClassCount = u32(sizeof(Classes) / sizeof(Classes[0]));

// 0: read whole; 1: read with a failure; 2: the hook threw. Each pass has an
// archive of its own, as each file has its own identifier table.
u32 ReadInto(CMwNod& nod, CMwNod* const (&nods)[2], std::vector<u8> bytes)
{
    CFuzzRefArchive archive;
    archive.Nods[0] = nods[0];
    archive.Nods[1] = nods[1];
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    archive.AttachBuffer(&memory);
    try
    {
        const u32 result = nod.Archive(&archive);
        archive.AttachBuffer(nullptr);
        return result;
    }
    catch (const SFuzzReadFailed&)
    {
        archive.AttachBuffer(nullptr);
        return 2;
    }
}

std::vector<u8> WriteOut(CMwNod& nod, CMwNod* const (&nods)[2])
{
    CFuzzRefArchive archive;
    archive.Nods[0] = nods[0];
    archive.Nods[1] = nods[1];
    CClassicBufferMemory memory;
    archive.AttachBuffer(&memory);
    archive.IsWriting = 1;
    nod.Archive(&archive);
    archive.IsWriting = 0;
    archive.AttachBuffer(nullptr);
    return std::vector<u8>(memory.Data, memory.Data + memory.Size);
}

// The table's nods, held as a loader holds what it made; a node the loaded
// one adopted as its child is its to delete.
struct SRefTable
{
    CMwNod* Nods[2];
    SRefTable() : Nods{CMwNod_CreateByClassId(0x0904F000), CMwNod_CreateByClassId(0x09028000)}
    {
        for (CMwNod* nod : Nods)
            nod->AddRef();
    }
    void LetGo()
    {
        // A node the loaded one adopted (as child or level) keeps its parent's reference.
        CPlugTree* node = static_cast<CPlugTree*>(Nods[0]);
        if (node->Parent)
            node->RefCount--;
        else
            node->Release();
        Nods[1]->Release();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        PlugEngine_RegisterClasses();
        FuzzCheck(CMwNod::MwNod_StaticInit());
        FuzzCheck(MwMembers_StaticInit());
        return true;
    }();
    (void)started;
    if (size == 0 || size > 0x100000)
        return 0;
    const u32 classId = Classes[data[0] % ClassCount];
    const std::vector<u8> stream(data + 1, data + size);
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(Fuzz_ThrowOnReadFailure);
    {
        SRefTable table;
        CMwNod* nod = CMwNod_CreateByClassId(classId);
        nod->AddRef();
        if (ReadInto(*nod, table.Nods, stream) == 0)
        {
            const std::vector<u8> written = WriteOut(*nod, table.Nods);
            if (!IsTreeNode(classId))
            {
                CMwNod* back = CMwNod_CreateByClassId(classId);
                back->AddRef();
                FuzzCheck(ReadInto(*back, table.Nods, written) == 0);
                FuzzCheck(WriteOut(*back, table.Nods) == written);
                back->Release();
            }
        }
        table.LetGo(); // before the loaded node deletes what it adopted
        nod->Release();
    }
    ClassicArchive_SetReadFailureHook(previous);
    return 0;
}
