// Fuzz target of nods as ".hvk.xml" documents: the input is read from a
// memory fid into the tests' XML nods (numbers, a real, a string, an enum, a
// vector, a list of reals, counted nods inline and by file name, a list of
// them). Nothing may crash or read outside the document; a document that
// loads must write, and from the second written form on the text stays the
// same. A file name in a document only ever finds fids of the folder tree:
// no root is on disk, so nothing outside the input is read.
#include "FuzzSupport.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "MwEngineMain.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "SystemEngine.h"
#include "SystemEngineClasses.h"
#include "SystemFid.h"
#include "SystemFidLoaderMem.h"
#include "SystemNodXml.h"
#include "SystemTestXmlNods.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

void Start()
{
    ClassicMainThread_Begin(1);
    CMwId::StaticInit();
    SystemEngine_RegisterClasses();
    CMwClassInfo_Register(&CTestXmlPart::ClassInfo);
    CMwClassInfo_Register(&CTestXmlNod::ClassInfo);
    FuzzCheck(CMwNod::MwNod_StaticInit());
    MwMembers_StaticInit();
    CMwEngineMain* main = new CMwEngineMain();
    main->AddRef();
    FuzzCheck(main->AddEngine(MwEngineId_System, new CSystemEngine()));
    SystemXml_AdmitClass(&CTestXmlNod::ClassInfo);
}

// A fid over one memory buffer, as a document in memory.
struct SMemoryDocument
{
    SMemoryDocument() { Fid.SetLoader(&LoaderMem, reinterpret_cast<uintptr_t>(&Memory)); }
    ~SMemoryDocument() { Fid.SetLoader(nullptr, 0); }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(Memory.Data), Memory.Size); }

    CClassicBufferMemory Memory;
    CSystemFid Fid;
};

// The errors a read collects go to the thread's pending line: dropped here.
void DropPendingLine()
{
    if (CClassicThreadContext* context = ClassicThreadContext_Get())
        if (context->Info)
            context->Info->Line.Clear();
}

CMwNod* Load(SMemoryDocument& document)
{
    document.Memory.Rewind();
    CMwNod* nod = SystemXml_LoadNod(&document.Fid, SystemNodXml_DefaultMask);
    DropPendingLine();
    FuzzCheck(!nod || nod->IsA(CTestXmlNod::ClassInfo.ClassId));
    if (nod)
        nod->AddRef();
    return nod;
}

std::string Save(CMwNod* nod)
{
    SMemoryDocument out;
    FuzzCheck(SystemXml_SaveNod(nod, &out.Fid, SystemNodXml_DefaultMask));
    return out.Text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        Start();
        return true;
    }();
    (void)started;
    if (size > 0x10000)
        return 0;
    SMemoryDocument input;
    if (size)
        input.Memory.Write(data, u32(size));
    CMwNod* nod = Load(input);
    if (!nod)
        return 0;
    // A document read may hold what the writer refuses (a nod that refers
    // back to itself): then there is nothing to compare.
    SMemoryDocument first;
    const bool written = SystemXml_SaveNod(nod, &first.Fid, SystemNodXml_DefaultMask);
    DropPendingLine();
    nod->Release();
    if (!written)
        return 0;
    CMwNod* back = Load(first);
    FuzzCheck(back != nullptr);
    const std::string second = Save(back);
    back->Release();
    SMemoryDocument again;
    again.Memory.Write(second.data(), u32(second.size()));
    back = Load(again);
    FuzzCheck(back != nullptr);
    FuzzCheck(Save(back) == second);
    back->Release();
    return 0;
}
