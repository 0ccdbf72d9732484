// Fuzz target of the folder tree of a reference table: folder records are read
// from the input through a reading archive, binary and text, below a fresh
// anchor. Nothing may crash or read outside the input; no folder read may have a
// name that leads outside its parent; a tree read whole must come back unchanged
// from a write and a read; and merging what was read into a tree must keep that
// tree's folders plain names under one owner.
#include "FuzzSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicMainThread.h"
#include "MwId.h"
#include "MwNod.h"
#include "SystemEngineClasses.h"
#include "SystemFids.h"
#include "SystemFidsDrive.h"
#include "SystemFidsFolder.h"
#include "SystemPath.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The names of the tree below folder, depth first, with the depth of each.
void Describe(const CSystemFids* folder, u32 depth, std::vector<std::pair<u32, std::u16string>>& out)
{
    for (const CSystemFids* sub : folder->Trees)
    {
        const CFastStringInt& name = static_cast<const CSystemFidsFolder*>(sub)->DirName;
        out.emplace_back(depth, std::u16string(reinterpret_cast<const char16_t*>(name.GetText()), name.GetLength()));
        FuzzCheck(sub->Parent == folder);
        Describe(sub, depth + 1, out);
    }
}

void CheckNamesAndOwner(const CSystemFids* folder, const CSystemFids* owner)
{
    for (const CSystemFids* sub : folder->Trees)
    {
        FuzzCheck(sub->Owner == owner);
        FuzzCheck(SystemPath_IsSafeName(static_cast<const CSystemFidsFolder*>(sub)->DirName.GetView()));
        CheckNamesAndOwner(sub, owner);
    }
}

bool ReadTree(CSystemFidsFolder& anchor, const u8* data, u32 size, bool textForm)
{
    CClassicBufferMemory memory;
    memory.AttachData(const_cast<u8*>(data), size);
    CClassicArchive archive;
    archive.AttachBuffer(&memory);
    archive.IsText = textForm;
    const bool ok = anchor.CSystemFids::ArchiveTree(&archive, nullptr);
    FuzzCheck(memory.Position <= memory.Size);
    return ok;
}

void Delete(CSystemFids* folder)
{
    folder->DeleteContents();
    folder->Delete(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwId::StaticInit();
        SystemEngine_RegisterClasses();
        return CMwNod::MwNod_StaticInit();
    }();
    FuzzCheck(started);
    if (size > 0x100000)
        return 0;

    for (const bool textForm : {false, true})
    {
        CSystemFidsFolder* anchor = new CSystemFidsFolder();
        const bool ok = ReadTree(*anchor, data, u32(size), textForm);
        std::vector<std::pair<u32, std::u16string>> names;
        Describe(anchor, 0, names);
        // Records that were read whole carry safe names; a refused one stays
        // unnamed, never named as the input said.
        for (const auto& entry : names)
            FuzzCheck(entry.second.empty() ||
                  SystemPath_IsSafeName(CFastStringIntView(reinterpret_cast<const u16*>(entry.second.data()),
                                                           u32(entry.second.size()))));

        if (ok)
        {
            CClassicBufferMemory written;
            CClassicArchive writer;
            writer.AttachBuffer(&written);
            writer.IsWriting = 1;
            writer.IsText = textForm;
            anchor->CSystemFids::ArchiveTree(&writer, nullptr);
            CSystemFidsFolder* again = new CSystemFidsFolder();
            FuzzCheck(ReadTree(*again, written.Data, written.Size, textForm));
            std::vector<std::pair<u32, std::u16string>> namesAgain;
            Describe(again, 0, namesAgain);
            FuzzCheck(namesAgain == names);
            Delete(again);

            // Merged into a tree that already has some of the names.
            CSystemFidsDrive* drive = new CSystemFidsDrive();
            if (!names.empty() && !names[0].second.empty())
            {
                const std::u16string& first = names[0].second;
                const CFastStringIntView name(reinterpret_cast<const u16*>(first.data()), u32(first.size()));
                drive->CreateFolderByPath(name, nullptr, false);
            }
            drive->MergeTrees(anchor->Trees);
            CheckNamesAndOwner(drive, drive);
            Delete(anchor);
            Delete(drive);
        }
        else
            Delete(anchor);
        FuzzCheck(CSystemFids_GetReplacementCount() == 0);
    }
    return 0;
}
