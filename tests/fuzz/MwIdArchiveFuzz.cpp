// Fuzz target of the identifier reader: identifiers are read from the input
// through a reading archive, binary and text, once as the input stands (its first
// word is the table version) and once behind each known version word. Nothing may
// crash or read outside the input; every name read must be one the table holds;
// and whatever was read must come back unchanged from a write and a read.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// At most this many identifiers per stream: each one takes at least four bytes,
// so the input's size bounds the loop anyway.
constexpr u32 MaxIdentifiers = 4096;

std::vector<CMwId> ReadAll(std::vector<u8>& bytes, bool textForm)
{
    CClassicBufferMemory memory;
    memory.AttachData(bytes.empty() ? nullptr : bytes.data(), u32(bytes.size()));
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsText = textForm;
    std::vector<CMwId> ids;
    while (ids.size() < MaxIdentifiers && memory.Position < memory.Size)
    {
        const u32 before = memory.Position;
        CMwId id;
        id.Archive(&archive);
        FuzzCheck(memory.Position <= memory.Size);
        if (id.IsName())
        {
            const char* name = id.GetName();
            FuzzCheck(name != nullptr);
            FuzzCheck(id.EqualsName(name, u32(std::strlen(name))));
        }
        ids.push_back(id);
        // An unknown version reads nothing: nothing more will come.
        if (memory.Position == before)
            break;
    }
    return ids;
}

void CheckRoundTrip(const std::vector<CMwId>& ids, bool textForm)
{
    CClassicBufferMemory memory;
    {
        CClassicArchive writer;
        writer.AttachBuffer(&memory);
        writer.IsWriting = 1;
        writer.IsText = textForm;
        for (CMwId id : ids)
            id.Archive(&writer);
    }
    memory.Rewind();
    CClassicArchive reader;
    reader.AttachBuffer(&memory);
    reader.IsText = textForm;
    for (const CMwId& id : ids)
    {
        CMwId back;
        back.Archive(&reader);
        FuzzCheck(back == id);
    }
    FuzzCheck(memory.Position == memory.Size);
}

std::vector<u8> VersionWord(u32 version, bool textForm)
{
    if (textForm)
    {
        const std::string line = std::to_string(version) + "\r\n";
        return std::vector<u8>(line.begin(), line.end());
    }
    return {u8(version), 0, 0, 0};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (ClassicMainThread_Begin(1), true);
    (void)started;
    if (size > 0x100000)
        return 0;
    // A fresh name table for each input, so that a long run never fills it.
    CMwId::StaticShutdown();
    CMwId::StaticInit();

    for (const bool textForm : {false, true})
    {
        for (u32 version = 0; version <= CMwId_ArchiveVersion; version++)
        {
            // Version 0: the input as it stands.
            std::vector<u8> bytes = version ? VersionWord(version, textForm) : std::vector<u8>();
            bytes.insert(bytes.end(), data, data + size);
            const std::vector<CMwId> ids = ReadAll(bytes, textForm);
            CheckRoundTrip(ids, textForm);
        }
    }
    return 0;
}
