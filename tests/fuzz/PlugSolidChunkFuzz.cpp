// Fuzz target of the solid's chunks: a solid reads its chunk stream from the
// input, with the read-failure hook throwing as an object-file load does.
// References are indexes into a table of a tree node, a solid and a visual,
// so that the tree and model slots meet nods of the right and of the wrong
// class, and one nod named twice. Nothing may crash, leak or read outside the
// input, and whatever was read whole must write again.
//
// Input: the stream.
#include "FuzzSupport.h"
#include "PlugSolid.h"
#include "PlugTree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

constexpr u32 TableClasses[] = {0x0904F000, 0x09005000, 0x09028000};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz_StartEnginesAndRegistry();
    if (size > 0x100000)
        return 0;
    const std::vector<u8> stream(data, data + size);
    {
        const CFuzzThrowingReads throwingReads;
        SFuzzKnownRefs table;
        for (u32 classId : TableClasses)
            table.Nods.push_back(Fuzz_Create(classId));
        CMwNod* nod = Fuzz_Create(0x09005000);
        if (Fuzz_ReadWithRefs(*nod, stream, table))
            Fuzz_WriteWithRefs(*nod, table, false);
        // The table lets go first: a tree the solid adopted is the solid's to delete.
        for (CMwNod* held : table.Nods)
            held->Release();
        nod->Release();
    }
    return 0;
}
