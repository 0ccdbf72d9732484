/*
 * Streams an operator-model record to or from an archive, one path serving both directions with
 * IsWriting choosing between them. SPlugOpModelData::Archive walks the record in a fixed order:
 * nodes, ids, elements, instances, bindings, groups, spans, selection. Counts and value lists go
 * before the index lists that point into them, because the size of the target decides how wide an
 * index is stored. The version word read near the start selects the compact forms for index lists,
 * normals and UVs. A failed size check on a read empties the list or ends the walk early, leaving
 * the record partly filled.
 */
#include "PlugOpModelData.h"

#include "ClassicArchive.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{

// Sizes a list read from the stream to n plain items (contents unset); false,
// list empty, when n is corrupt or cannot be had.
template <class T>
bool SizeForRead(CFastBuffer<T>& list, u64 n)
{
    // Compared at 64 bits, so the cast to u32 below cannot cut a huge count down to a small one.
    if (n > FastArray_MaxArchivedCount)
    {
        ClassicArchive_OnReadFailure();
        list.Free();
        return false;
    }
    if (!list.SetCount(u32(n)))
    {
        ClassicArchive_OnReadFailure();
        list.Free();
        return false;
    }
    return true;
}

// n × 4 bytes without a count; reading first checks the stream holds them.
void ArchiveRawRun(CFastBuffer<u32>& list, u64 n, CClassicArchive* archive)
{
    if (!archive->IsWriting)
    {
        // A count beyond 32 bits is clamped for this test instead of cut: 0x100000002 is tested as
        // 0xFFFFFFFF, not as 2.
        if (!FastArray_CheckArchivedCount(u32(n > 0xFFFFFFFFu ? 0xFFFFFFFFu : n)) ||
            !FastArray_CheckArchivedBytes(archive, u32(n), 4) || !SizeForRead(list, n))
        {
            list.Free();
            return;
        }
        for (u32 i = 0; i < list.Count; i++)
            archive->ReadNat32(&list[i]);
        return;
    }
    // Exactly n values go out, zeros standing in for entries the list lacks, since no count goes
    // with the run to tell a reader where it ends.
    for (u32 i = 0; i < n; i++)
    {
        u32 v = i < list.Count ? list[i] : 0u;
        archive->WriteNat32(v);
    }
}

void ArchiveIds(CFastBuffer<CMwId>& ids, u32 count, CClassicArchive* archive)
{
    if (!archive->IsWriting)
    {
        if (count == 0)
            return;
        if (!FastArray_CheckArchivedBytes(archive, count, 4) || !SizeForRead(ids, count))
            return;
        // SizeForRead leaves the contents unset, so each id is reset before it archives itself.
        for (CMwId& id : ids)
            id = CMwId();
    }
    for (u32 i = 0; i < count && i < ids.Count; i++)
        ids[i].Archive(archive);
}

// The entries a list stores against the count its record states, which a
// write of the compact forms takes as the list's length. A list stored longer
// than its count would run past it, and one whose missing entries outnumber
// what the stream still holds was never written whole: both corrupt (so that
// no stated count makes a write longer than the stream it was read from).
bool CheckStoredCount(u32 count, u32 stored, CClassicArchive* archive)
{
    const bool tooLong = stored > count;
    // When stored exceeds count the difference is taken as 0, so the unsigned subtraction cannot
    // wrap. With count 10 and stored 4, the 6 missing entries must not outnumber the bytes left.
    const bool tooShort = u64(count - (tooLong ? count : stored)) > archive->GetBytesLeft();
    if (!tooLong && !tooShort)
        return true;
    ClassicArchive_OnReadFailure();
    return false;
}

void ArchiveIndexList16(CFastBuffer<u32>& list, u32 count, u32 version, CClassicArchive* archive)
{
    const bool deltas = (version & PlugOpModel_VersionDeltas) != 0;
    if (archive->IsWriting)
    {
        archive->WriteNat32(count);
        u32 previous = 0;
        for (u32 i = 0; i < count; i++)
        {
            const u32 v = i < list.Count ? list[i] : 0u;
            // The difference may wrap, and the reader's 16-bit sum undoes it: the list 5, 3 is
            // written as 5, 65534, and 5 + 65534 cut to 16 bits is 3 again.
            archive->WriteNat16(u16(deltas ? v - previous : v));
            previous = v;
        }
        return;
    }
    u32 stored = 0;
    archive->ReadNat32(&stored);
    if (!CheckStoredCount(count, stored, archive) || !FastArray_CheckArchivedBytes(archive, stored, 2))
    {
        list.Free();
        return;
    }
    if (!SizeForRead(list, count))
        return;
    u16 sum = 0;
    for (u32 i = 0; i < count; i++)
    {
        u16 v = 0;
        if (i < stored)
            archive->ReadNat16(&v);
        if (deltas && i < stored)
            v = u16(sum + v);
        // Entries past the stored ones become 0 and do not repeat the last sum.
        sum = v;
        list[i] = v;
    }
}

void ArchiveDeltas32(CFastBuffer<u32>& list, u32 count, CClassicArchive* archive)
{
    CFastBuffer<u32> stored;
    if (archive->IsWriting)
    {
        // Differences are built in a separate list, so writing leaves the caller's values
        // untouched.
        stored.SetCount(list.Count);
        u32 previous = 0;
        for (u32 i = 0; i < list.Count; i++)
        {
            stored[i] = list[i] - previous;
            previous = list[i];
        }
        FastArray_ArchiveRaw(stored, archive);
        return;
    }
    FastArray_ArchiveRaw(stored, archive);
    const u32 given = stored.Count;
    // The number of entries read was kept in given beforehand, because resizing to the full count
    // changes stored.Count.
    if (!CheckStoredCount(count, given, archive) || !SizeForRead(stored, count))
    {
        list.Free();
        return;
    }
    // Entries missing at the end are zero, as in the 16-bit form.
    u32 sum = 0;
    // The differences become values in place: 7, 2, 0xFFFFFFFF turns into 7, 9, 8.
    for (u32 i = 0; i < count; i++)
    {
        sum += i < given ? stored[i] : 0u;
        stored[i] = i < given ? sum : 0u;
    }
    list.MoveFrom(stored);
}

void ArchiveOptionalIndexList(u32 present, CFastBuffer<u32>*& slot, u64 count, u32 bound, bool hasBound, u32 version,
                              CClassicArchive* archive)
{
    if (!archive->IsWriting)
    {
        // A read drops the old list first, so a slot whose flag is off ends up null.
        delete slot;
        slot = present ? new CFastBuffer<u32>() : nullptr;
    }
    if (!present || !slot)
        return;
    // The count comes in at 64 bits because corners are three times the triangle count. 0x60000000
    // triangles give 0x120000000 corners, which a cast made before this test would turn into
    // 0x20000000.
    if (count > FastArray_MaxArchivedCount)
    {
        ClassicArchive_OnReadFailure();
        return;
    }
    PlugOpModel_ArchiveIndexList(*slot, u32(count), bound, hasBound, version, archive);
}

void ArchiveNormals(CFastBuffer<GmVec3>& normals, u32 version, CClassicArchive* archive)
{
    if (!(version & PlugOpModel_VersionPackedNormals))
    {
        FastArray_ArchiveRaw(normals, archive);
        return;
    }
    CFastBuffer<u32> packed;
    if (archive->IsWriting)
    {
        packed.SetCount(normals.Count);
        for (u32 i = 0; i < normals.Count; i++)
            packed[i] = PlugOpModel_PackNormal(normals[i]);
        FastArray_ArchiveRaw(packed, archive);
        return;
    }
    FastArray_ArchiveRaw(packed, archive);
    if (!normals.SetCount(packed.Count))
        return;
    for (u32 i = 0; i < packed.Count; i++)
        normals[i] = PlugOpModel_UnpackNormal(packed[i]);
}

// Maps min..max onto 0..65535, rounding down. With a range of 0 to 2, 0.5 gives 16383.75 and is
// stored as 16383, which reads back just under 0.5.
u32 Quantise(f32 value, f32 min, f32 max)
{
    const f32 q = (value - min) / (max - min) * 65535.f;
    // Written as a negated test so that NaN also yields 0. That happens when all values are equal,
    // as 0 / 0, and converting NaN to an integer would be undefined.
    if (!(q >= 0.f))
        return 0;
    if (q > 65535.f)
        return 65535;
    return u32(q);
}

void ArchiveUvs(CFastBuffer<GmVec2>& uvs, u32 version, CClassicArchive* archive)
{
    if (!(version & PlugOpModel_VersionQuantisedUvs))
    {
        FastArray_ArchiveRaw(uvs, archive);
        return;
    }
    // Order is min x, min y, max x, max y. The range starts inverted so the first UV replaces it;
    // an empty list writes these start values, and its reader has no entries to apply them to.
    f32 bounds[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    CFastBuffer<u32> packed;
    if (archive->IsWriting)
    {
        for (const GmVec2& uv : uvs)
        {
            bounds[0] = std::fmin(bounds[0], uv.x);
            bounds[1] = std::fmin(bounds[1], uv.y);
            bounds[2] = std::fmax(bounds[2], uv.x);
            bounds[3] = std::fmax(bounds[3], uv.y);
        }
        for (f32& b : bounds)
            archive->WriteReal(b);
        packed.SetCount(uvs.Count);
        for (u32 i = 0; i < uvs.Count; i++)
            packed[i] = Quantise(uvs[i].x, bounds[0], bounds[2]) | (Quantise(uvs[i].y, bounds[1], bounds[3]) << 16);
        FastArray_ArchiveRaw(packed, archive);
        return;
    }
    for (f32& b : bounds)
        archive->ReadReal(&b);
    FastArray_ArchiveRaw(packed, archive);
    if (!uvs.SetCount(packed.Count))
        return;
    for (u32 i = 0; i < packed.Count; i++)
    {
        // When max equals min the first product is 0, so a flat channel comes back as exactly min.
        uvs[i].x = (bounds[2] - bounds[0]) * f32(packed[i] & 0xFFFF) / 65535.f + bounds[0];
        uvs[i].y = (bounds[3] - bounds[1]) * f32(packed[i] >> 16) / 65535.f + bounds[1];
    }
}

u32 PackComponent(f32 c)
{
    // The clamp also settles NaN: fmin and fmax return the other operand, so NaN becomes 1 and the
    // cast below stays defined.
    const f32 held = std::fmax(-1.f, std::fmin(1.f, c));
    // Ten bits of two's complement, truncated towards zero: -0.5 gives -255, kept as 0x301.
    return u32(s32(held * 511.f)) & 0x3FFu;
}

f32 UnpackComponent(u32 bits)
{
    const u32 field = bits & 0x3FFu;
    // Bit 9 is the sign, so 0x301 (769) becomes 769 - 1024 = -255. PackComponent never produces
    // 0x200, which would read as slightly below -1.
    const s32 v = (field & 0x200u) ? s32(field) - 0x400 : s32(field);
    return f32(v) / 511.f;
}

// Reading creates count new items; writing goes over the ones there.
template <class T>
bool CreateItems(CFastBuffer<T*>& items, u32 count, CClassicArchive* archive)
{
    if (archive->IsWriting)
        return true;
    // Each item takes at least one 4-byte value from the stream.
    if (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 4))
        return false;
    for (u32 i = 0; i < count; i++)
        items.Add(new T());
    return true;
}

} // namespace

void PlugOpModel_ArchiveIndexList(CFastBuffer<u32>& list, u32 count, u32 bound, bool hasBound, u32 version,
                                  CClassicArchive* archive)
{
    // The form chosen is not stored with the list, so reader and writer must arrive here with the
    // same version and bound. A bound of 65535 takes the 16-bit form, 65536 a 32-bit one. Changing
    // this test changes the format.
    if ((version & PlugOpModel_Version16Bit) && hasBound && bound < 0x10000)
        ArchiveIndexList16(list, count, version, archive);
    else if (version & PlugOpModel_VersionDeltas)
        ArchiveDeltas32(list, count, archive);
    else
        ArchiveRawRun(list, count, archive);
}

u32 PlugOpModel_PackNormal(const GmVec3& n)
{
    // x takes bits 0 to 9, y 10 to 19 and z 20 to 29, the top two staying 0: (1, 0, -1) packs to
    // 0x201001FF.
    return PackComponent(n.x) | (PackComponent(n.y) << 10) | (PackComponent(n.z) << 20);
}

GmVec3 PlugOpModel_UnpackNormal(u32 packed)
{
    return GmVec3{UnpackComponent(packed), UnpackComponent(packed >> 10), UnpackComponent(packed >> 20)};
}

SPlugOpModelElement::~SPlugOpModelElement()
{
    for (CFastBuffer<u32>*& list : StreamIndices)
    {
        delete list;
        list = nullptr;
    }
    delete TriangleValues;
}

// The stream numbers follow the bits of StreamFlags, so this gives the bound for the index list of
// the same bit.
u32 SPlugOpModelElement::GetStreamValueCount(u32 stream) const
{
    switch (stream)
    {
        case 0: return Positions.Count;
        case 1: return Normals.Count;
        case 2: return Colors.Count;
        case 3: return Uvs0.Count;
        default: return Uvs1.Count;
    }
}

void SPlugOpModelElement::Archive(SPlugOpModelElement* e, const u32* version, CClassicArchive* archive)
{
    u32 zero = 0;
    archive->DoNat32(&zero);
    archive->DoNat32(&e->TriangleCount);
    archive->DoNat32(&e->StreamFlags);
    archive->DoNat32(&e->TriangleFlags);
    // The flags are already known here and decide which streams follow. Flags of 5 mean positions
    // and colours, then one index list for each of the two.
    if (e->StreamFlags & 1)
        FastArray_ArchiveRaw(e->Positions, archive);
    if (e->StreamFlags & 2)
        ArchiveNormals(e->Normals, *version, archive);
    if (e->StreamFlags & 4)
        FastArray_ArchiveRaw(e->Colors, archive);
    if (e->StreamFlags & 8)
        ArchiveUvs(e->Uvs0, *version, archive);
    if (e->StreamFlags & 16)
        ArchiveUvs(e->Uvs1, *version, archive);
    const u64 corners = u64(e->TriangleCount) * 3;
    for (u32 i = 0; i < PlugOpModel_StreamCount; i++)
        ArchiveOptionalIndexList(e->StreamFlags & (1u << i), e->StreamIndices[i], corners, e->GetStreamValueCount(i),
                                 true, *version, archive);
    // One value per triangle and no bound, so this list never takes the 16-bit form.
    ArchiveOptionalIndexList(e->TriangleFlags & 1, e->TriangleValues, e->TriangleCount, 0, false, *version, archive);
}

SPlugOpModelData* SPlugOpModelData::Create()
{
    return new SPlugOpModelData();
}

void SPlugOpModelData::Delete(SPlugOpModelData** holder)
{
    SPlugOpModelData* record = holder ? *holder : nullptr;
    if (!record)
        return;
    // The lists hold plain pointers, so the items are freed before the record that lists them.
    for (SPlugOpModelElement* element : record->Elements)
        delete element;
    for (u32 i = record->Groups.Count; i-- > 0;)
        delete record->Groups[i];
    for (u32 i = record->Spans.Count; i-- > 0;)
        delete record->Spans[i];
    delete record;
    *holder = nullptr;
}

void SPlugOpModelData::Archive(SPlugOpModelData* r, u32* version, CClassicArchive* archive)
{
    u32 zero = 0;
    archive->DoNat32(&zero);
    archive->DoNat32(version);
    // Taken only after the version is archived, since a read replaces the caller's word with the
    // stored one.
    const u32 v = *version;
    archive->DoNat32(&r->NodeCount);
    if (!archive->IsWriting && r->NodeCount &&
        (!FastArray_CheckArchivedBytes(archive, r->NodeCount, 12) || !SizeForRead(r->NodeValues, r->NodeCount)))
        return;
    // The node lists are streamed once per node: three nodes mean three runs of this group. On a
    // read, each pass refills NodeIds and NodeValues, so the last pass is what stays.
    for (u32 pass = 0; pass < r->NodeCount; pass++)
    {
        ArchiveIds(r->NodeIds, r->NodeCount, archive);
        FastArray_ArchiveRaw(r->NodeRecords, archive);
        ArchiveRawRun(r->NodeValues, r->NodeCount, archive);
    }
    archive->DoNat32(&r->IdCountA);
    ArchiveIds(r->IdsA, r->IdCountA, archive);
    archive->DoNat32(&r->IdCountB);
    ArchiveIds(r->IdsB, r->IdCountB, archive);

    archive->DoNat32(&r->ElementCount);
    if (!CreateItems(r->Elements, r->ElementCount, archive))
        return;
    // The count was archived from its own field while this loop follows the list, so the two must
    // agree before a write. The same holds for groups and spans.
    for (SPlugOpModelElement* element : r->Elements)
        SPlugOpModelElement::Archive(element, version, archive);

    archive->DoNat32(&r->InstanceCount);
    // InstanceElements and InstanceNodes run in parallel: entry i of each belongs to instance i.
    // The binding lists below pair up the same way.
    PlugOpModel_ArchiveIndexList(r->InstanceElements, r->InstanceCount, r->Elements.Count, true, v, archive);
    PlugOpModel_ArchiveIndexList(r->InstanceNodes, r->InstanceCount, r->NodeCount, true, v, archive);
    archive->DoNat32(&r->BindingCount);
    PlugOpModel_ArchiveIndexList(r->BindingIds, r->BindingCount, r->IdsB.Count, true, v, archive);
    PlugOpModel_ArchiveIndexList(r->BindingNodes, r->BindingCount, r->NodeCount, true, v, archive);

    archive->DoNat32(&r->GroupCount);
    if (!CreateItems(r->Groups, r->GroupCount, archive))
        return;
    for (SPlugOpModelGroup* group : r->Groups)
    {
        // A write sends the list's own length; a read overwrites this variable with the stored
        // count before using it.
        u32 instances = group->Instances.Count;
        archive->DoNat32(&instances);
        PlugOpModel_ArchiveIndexList(group->Instances, instances, r->InstanceCount, true, v, archive);
        u32 bindings = group->Bindings.Count;
        archive->DoNat32(&bindings);
        PlugOpModel_ArchiveIndexList(group->Bindings, bindings, r->BindingCount, true, v, archive);
    }

    archive->DoNat32(&r->SpanCount);
    if (!CreateItems(r->Spans, r->SpanCount, archive))
        return;
    for (SPlugOpModelSpan* span : r->Spans)
    {
        // One count serves both runs, so First and Second come back equally long.
        archive->DoNat32(&span->Count);
        ArchiveRawRun(span->First, span->Count, archive);
        ArchiveRawRun(span->Second, span->Count, archive);
    }

    archive->DoNat32(&r->SelectionCount);
    PlugOpModel_ArchiveIndexList(r->Selection, r->SelectionCount, r->InstanceCount, true, v, archive);
}
