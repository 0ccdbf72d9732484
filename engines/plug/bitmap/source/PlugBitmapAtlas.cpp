/*
 * Keeps the rectangles of a texture's sub-images and a name table that leads from an identifier to
 * a rectangle's index. Lookup is a binary search, so the load path and the insertion path both
 * leave the names in ascending identifier value with no value twice. Rectangles are archived
 * before names, because a loaded name can only be checked once the element count is known. A name
 * table that fails its checks is reported as a read failure.
 */
#include "PlugBitmapAtlas.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"

#include <algorithm>

CPlugBitmapAtlas::CPlugBitmapAtlas()
{
}

CPlugBitmapAtlas::~CPlugBitmapAtlas()
{
}

MW_DEFINE_CLASS(CPlugBitmapAtlas, PlugClassId_BitmapAtlas, MwClass_Creatable);

// Skippable, so that a file from a later version still loads.
MW_DEFINE_CHUNKS(CPlugBitmapAtlas, {0x090A8000, MwChunk_SkippableReadWrite});

namespace
{

// Compares an entry with a bare identifier value, so std::lower_bound can search without building
// a whole entry for the key.
bool RanksBelow(const SPlugBitmapAtlasName& name, u32 key)
{
    return name.Id.Value < key;
}

void RefuseAtlas(const char* why)
{
    ClassicLog_LogLinef("[Plug] CPlugBitmapAtlas: bad atlas in file (%s)", why);
    ClassicArchive_OnReadFailure();
}

} // namespace

void CPlugBitmapAtlas::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090A8000)
        return Super::ArchiveChunk(archive, chunkId);
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    Rects.Archive(archive);
    ArchiveNames(archive);
    // Runs after a refused name count too; the table is empty then and passes.
    if (!archive->IsWriting && !SortLoadedNames())
    {
        Names.Clear();
        RefuseAtlas("a name of an element the atlas does not have");
    }
}

void CPlugBitmapAtlas::ArchiveNames(CClassicArchive* archive)
{
    u32 count = Names.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // Emptied before the checks, so that a refused count leaves no names from an earlier
        // state.
        Names.Clear();
        // An identifier takes at least one word, its element index another.
        if (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 8))
            return RefuseAtlas("a name count the file cannot hold");
        if (!Names.SetCount(count))
            return RefuseAtlas("no memory for the names");
    }
    for (SPlugBitmapAtlasName& name : Names)
    {
        name.Id.Archive(archive);
        archive->DoNat32(&name.ElementIndex);
    }
}

bool CPlugBitmapAtlas::SortLoadedNames()
{
    // With 3 rectangles the valid indices are 0 to 2; index 3 refuses the whole table.
    for (const SPlugBitmapAtlasName& name : Names)
        if (name.ElementIndex >= Rects.Count)
            return false;
    auto* const begin = Names.Items;
    auto* const end = Names.Items + Names.Count;
    // The sort must be stable: equal identifiers stay in file order, and std::unique then keeps
    // the earlier one. Stored values 7, 3, 7 with elements 2, 0, 1 become 3 and 7 with elements 0
    // and 2.
    std::stable_sort(begin, end, [](const SPlugBitmapAtlasName& a, const SPlugBitmapAtlasName& b) {
        return a.Id.Value < b.Id.Value;
    });
    auto* const last = std::unique(begin, end, [](const SPlugBitmapAtlasName& a, const SPlugBitmapAtlasName& b) {
        return a.Id.Value == b.Id.Value;
    });
    Names.SetCount(u32(last - begin));
    return true;
}

u32 CPlugBitmapAtlas::AddEntry(const SPlugBitmapAtlasRect& rect, const CMwId& id)
{
    const u32 index = Rects.Count;
    Rects.Add(rect);
    // The rectangle is in place already, so an unnamed or doubly named element can still be
    // reached by its index.
    if (id.IsUnassigned())
        return index;
    // Kept sorted for the binary search; an identifier named twice keeps its
    // first element.
    const auto end = Names.Items + Names.Count;
    const auto at = std::lower_bound(Names.Items, end, id.Value, RanksBelow);
    if (at != end && at->Id.Value == id.Value)
        return index;
    // Taken as an index because Add may move the items and leave the pointer dangling.
    const u32 position = u32(at - Names.Items);
    Names.Add(SPlugBitmapAtlasName{});
    // Opens a gap at position: adding 20 to 10, 30 gives position 1, moves 30 to slot 2 and writes
    // 20 in slot 1.
    std::move_backward(Names.Items + position, Names.Items + Names.Count - 1, Names.Items + Names.Count);
    Names[position] = SPlugBitmapAtlasName{id, index};
    return index;
}

u32 CPlugBitmapAtlas::FindIndex(const CPlugBitmapAtlas* atlas, const CMwId* subId)
{
    if (!atlas || !subId)
        return PlugBitmapAtlas_NotFound;
    const auto end = atlas->Names.Items + atlas->Names.Count;
    const auto at = std::lower_bound(atlas->Names.Items, end, subId->Value, RanksBelow);
    // lower_bound gives the first value not below the key, which may be a larger one, hence the
    // equality test.
    return at != end && at->Id.Value == subId->Value ? at->ElementIndex : PlugBitmapAtlas_NotFound;
}

MW_DEFINE_NO_MEMBERS(CPlugBitmapAtlas);
