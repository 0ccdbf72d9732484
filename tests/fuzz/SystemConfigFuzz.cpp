// Fuzz target of the configuration's chunk stream: a CSystemConfig (with its
// embedded display settings and every retired layout) reads the input as its
// stream, failing the way an object-file load does (the read-failure hook
// throws). Nothing may crash or read outside the input; whatever was read must
// write, read back without any failure, and write again to the same bytes.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "SystemConfig.h"
#include "SystemEngineClasses.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

bool ReadInto(CSystemConfig& config, const std::vector<u8>& bytes)
{
    CClassicArchive archive;
    return Fuzz_ReadFrom(config, bytes, archive);
}

std::vector<u8> WriteOut(CSystemConfig& config)
{
    CClassicArchive archive;
    return Fuzz_WriteOut(config, archive);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        FuzzCheck(CMwNod::MwNod_StaticInit());
        FuzzCheck(MwMembers_StaticInit());
        return true;
    }();
    (void)started;
    if (size > 0x40000)
        return 0;
    const std::vector<u8> stream(data, data + size);
    {
        const CFuzzThrowingReads throwingReads;
        auto config = std::make_unique<CSystemConfig>();
        ReadInto(*config, stream);

        const std::vector<u8> written = WriteOut(*config);
        auto back = std::make_unique<CSystemConfig>();
        FuzzCheck(ReadInto(*back, written));
        const std::vector<u8> again = WriteOut(*back);
        auto backAgain = std::make_unique<CSystemConfig>();
        FuzzCheck(ReadInto(*backAgain, again));
        FuzzCheck(WriteOut(*backAgain) == again);
    }
    return 0;
}
