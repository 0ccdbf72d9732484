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
#include "PlugTree.h"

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

// The table's nods, held as a loader holds what it made; a node the loaded
// one adopted as its child is its to delete.
struct SRefTable
{
    SFuzzKnownRefs Known = {{Fuzz_Create(0x0904F000), Fuzz_Create(0x09028000)}, {}};
    void LetGo()
    {
        // A node the loaded one adopted (as child or level) keeps its parent's reference.
        CPlugTree* node = static_cast<CPlugTree*>(Known.Nods[0]);
        if (node->Parent)
            node->RefCount--;
        else
            node->Release();
        Known.Nods[1]->Release();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEnginesAndRegistry();
    if (size == 0 || size > 0x100000)
        return 0;
    const u32 classId = Classes[data[0] % ClassCount];
    const std::vector<u8> stream(data + 1, data + size);
    {
        const CFuzzThrowingReads throwingReads;
        SRefTable table;
        CMwNod* nod = Fuzz_Create(classId);
        if (Fuzz_ReadWithRefs(*nod, stream, table.Known))
        {
            const std::vector<u8> written = Fuzz_WriteWithRefs(*nod, table.Known, false);
            if (!IsTreeNode(classId))
            {
                CMwNod* back = Fuzz_Create(classId);
                FuzzCheck(Fuzz_ReadWithRefs(*back, written, table.Known));
                FuzzCheck(Fuzz_WriteWithRefs(*back, table.Known, false) == written);
                back->Release();
            }
        }
        table.LetGo(); // before the loaded node deletes what it adopted
        nod->Release();
    }
    return 0;
}
