/*
 * Builds, loads, copies and measures a shape made of placed child shapes. Children and
 * ChildLocations run in parallel: entry i of one belongs to entry i of the other, so AddChild
 * appends to both and the box code walks them together. Each entry in Children owns one reference,
 * taken when it is appended and given back in RemoveAllChildren, which the destructor and each
 * read go through. Reading can come back into this code through GmSurf_ArchivePtr, and a
 * per-thread depth counter bounds that recursion.
 */
#include "GmSurfCompound.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"

namespace {

// Compounds read inside compounds on this thread. A file could nest them as
// deep as its size allows; every level takes some stack.
thread_local u32 ReadDepth = 0;

// Lowers the counter on every way out of ReadChildren. A failed read that left it raised would
// make later, shallow compounds on this thread look too deep.
struct SReadDepthScope {
    SReadDepthScope() { ReadDepth++; }
    ~SReadDepthScope() { ReadDepth--; }
};

} // namespace

GmSurfCompound::GmSurfCompound() : GmSurf(GmSurfType_Compound) {}

GmSurfCompound::~GmSurfCompound()
{
    RemoveAllChildren();
}

void GmSurfCompound::BeginUse()
{
    GmSurf::BeginUse();
    for (GmSurf* child : Children)
        child->BeginUse();
}

void GmSurfCompound::EndUse()
{
    GmSurf::EndUse();
    for (GmSurf* child : Children)
        child->EndUse();
}

void GmSurfCompound::Archive(CClassicArchive* archive, u32 version)
{
    if (archive->IsWriting)
    {
        u32 count = Children.Count;
        archive->DoNat32(&count);
        for (GmSurf*& child : Children)
            GmSurf_ArchivePtr(archive, version, child);
        for (GmIso4& location : ChildLocations)
            location.Archive(*archive);
    }
    else if (!ReadChildren(archive, version))
        return;
    // Version 0 carries no ids: on a read ChildIds then stays empty, as RemoveAllChildren left it.
    if (version >= 1)
        ChildIds.Archive(archive);
}

bool GmSurfCompound::ReadChildren(CClassicArchive* archive, u32 version)
{
    // The old children go before anything is read, so a failed read never brings them back. It may
    // leave the children read so far without locations, which the box code tolerates.
    RemoveAllChildren();
    // Counted before the test, so the outermost compound sees depth 1, the 32nd level passes and
    // the 33rd is refused.
    const SReadDepthScope depth;
    if (ReadDepth > GmSurfCompound_MaxReadDepth)
    {
        ClassicLog_LogLinef("[Gm] Compound shapes nested deeper than %u.", GmSurfCompound_MaxReadDepth);
        ClassicArchive_OnReadFailure();
        return false;
    }
    // Compared again at the end, so that a failure in a nested child or in a location also makes
    // this read false.
    const u32 failuresBefore = ClassicArchive_GetReadFailureCount();
    u32 count = 0;
    archive->DoNat32(&count);
    // Every child takes at least its kind word: a count the stream cannot hold
    // is refused before anything is reserved for it.
    if (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 4))
        return false;
    Children.InitReserve(count);
    for (u32 i = 0; i < count; i++)
    {
        GmSurf* child = nullptr;
        if (!GmSurf_ArchivePtr(archive, version, child))
            return false; // already reported
        if (!child)
        {
            ClassicLog_LogLinef("[Gm] Child %u of a compound shape is missing.", i);
            ClassicArchive_OnReadFailure();
            return false;
        }
        // This is the list's own reference, the one RemoveAllChildren releases.
        child->AddRef();
        Children.Add(child);
    }
    if (!ChildLocations.SetCount(count))
    {
        ClassicArchive_OnReadFailure();
        return false;
    }
    for (GmIso4& location : ChildLocations)
        location.Archive(*archive);
    return ClassicArchive_GetReadFailureCount() == failuresBefore;
}

void GmSurfCompound::SetDefault() {}

void GmSurfCompound_GetChildrenBox(const CFastBuffer<GmSurf*>& children, const CFastBuffer<GmIso4>& locations,
                                   const GmIso4* location, GmBox& box)
{
    box.SetEmpty();
    // Stops at the shorter list, since a broken read can leave more children than locations.
    for (u32 i = 0; i < children.Count && i < locations.Count; i++)
    {
        // The child's own location applies first, then the outer one: without rotation, a child at
        // x = 2 in a compound at x = 10 is measured at x = 12.
        GmIso4 placed = locations[i];
        if (location)
            placed.PreMultiply(*location);
        GmBox childBox = GmBox::Empty();
        children[i]->GetBox(placed, childBox);
        box.AddBox(childBox);
    }
}

void GmSurfCompound::GetLocalBox(GmBox& box) const
{
    GmSurfCompound_GetChildrenBox(Children, ChildLocations, nullptr, box);
}

void GmSurfCompound::GetBox(const GmIso4& location, GmBox& box) const
{
    GmSurfCompound_GetChildrenBox(Children, ChildLocations, &location, box);
}

bool GmSurfCompound::UpdateMaterialIds(const u8* idByIndex, u32 count)
{
    bool allFound = true;
    // The call stands left of &&, so a child that reports a missing material does not keep the
    // later ones from being updated.
    for (GmSurf* child : Children)
        allFound = child->UpdateMaterialIds(idByIndex, count) && allFound;
    return allFound;
}

void GmSurfCompound::SetMaterialId(u8 id)
{
    for (GmSurf* child : Children)
        child->SetMaterialId(id);
}

void GmSurfCompound::AddChild(GmSurf* child, const GmIso4& location)
{
    if (!child)
        return; // a compound never holds a null child
    child->AddRef();
    Children.Add(child);
    ChildLocations.Add(location);
}

void GmSurfCompound::AddChild(GmSurf* child, const GmIso4& location, u16 id)
{
    // Tested here as well: the other overload returns silently on null, and the id added after it
    // would then belong to no child. An id matches its child's index only if every earlier child
    // got one too.
    if (!child)
        return;
    AddChild(child, location);
    ChildIds.Add(id);
}

void GmSurfCompound::RemoveAllChildren()
{
    for (GmSurf* child : Children)
        child->Release();
    Children.Free();
    ChildLocations.Free();
    ChildIds.Free();
}

GmSurfCompound* GmSurfCompound::CloneCompound() const
{
    GmSurfCompound* copy = new GmSurfCompound();
    copy->ChildLocations.Copy(ChildLocations);
    copy->ChildIds.Copy(ChildIds);
    copy->Children.InitReserve(Children.Count);
    for (GmSurf* child : Children)
    {
        // A child that cannot be copied is shared, so that the copy keeps one
        // child per location and id.
        GmSurf* childCopy = child->Clone();
        if (!childCopy)
            childCopy = child;
        // Needed for a new child and a shared one alike, because the copy will release each entry
        // once.
        childCopy->AddRef();
        copy->Children.Add(childCopy);
    }
    return copy;
}
