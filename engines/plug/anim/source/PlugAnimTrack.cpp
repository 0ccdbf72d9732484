/*
 * Implements the track operations once as a template and instantiates it for the three kinds,
 * matching the header's extern declarations. A track in a file goes through
 * PlugAnimTrack_ArchiveSlot, which handles the kind first so that loading has the right object
 * before its body is read. The editing operations work directly on the key buffer: they rely on
 * keys in rising time order and cast the source without checking its kind.
 */
#include "PlugAnimTrack.h"

#include "ClassicArchive.h"
#include "PlugAnimFileItem.h"

namespace
{

// The gap between two tracks joined end to end.
constexpr f32 AppendGap = 0.03f;

} // namespace

template <u32 TKind, u32 TValueType, class TDefault, class TValue>
void CPlugAnimTrackOf<TKind, TValueType, TDefault, TValue>::ArchiveValue(CClassicArchive* archive, TDefault& value)
{
    if constexpr (TKind == PlugAnimTrack_Real)
        archive->DoReal(&value);
    else if constexpr (TKind == PlugAnimTrack_Bool)
        archive->DoBool(&value);
    else
        value.Archive(*archive);
}

// Separate from ArchiveValue because a key can hold more than the default: a real track has a
// single real as default but several reals per key.
template <u32 TKind, u32 TValueType, class TDefault, class TValue>
void CPlugAnimTrackOf<TKind, TValueType, TDefault, TValue>::ArchiveKeyValue(CClassicArchive* archive, TValue& value)
{
    if constexpr (TKind == PlugAnimTrack_Real)
    {
        for (f32& v : value.V)
            archive->DoReal(&v);
    }
    else if constexpr (TKind == PlugAnimTrack_Bool)
        archive->DoBool(&value);
    else
    {
        value.Rotation.Archive(*archive);
        for (f32& v : value.V)
            archive->DoReal(&v);
    }
}

template <u32 TKind, u32 TValueType, class TDefault, class TValue>
void CPlugAnimTrackOf<TKind, TValueType, TDefault, TValue>::Archive(CClassicArchive* archive)
{
    ArchiveValue(archive, Default);
    CFastBuffer<typename Keys::Key>& keys = KeyList.Keys;
    const u32 count = PlugAnim_ArchiveCount(archive, keys.Count, u32(sizeof(typename Keys::Key)));
    u16 reserved = 0;
    archive->DoNat16(&reserved);
    // The list gets its full size before the loop fills it by index; if that fails, the exception
    // ends the load before a key is touched.
    if (!archive->IsWriting && !KeyList.Recreate(count))
        throw SPlugAnimRefused{};
    for (u32 i = 0; i < count; i++)
    {
        archive->DoReal(&keys[i].X);
        ArchiveKeyValue(archive, keys[i].Value);
    }
}

template <u32 TKind, u32 TValueType, class TDefault, class TValue>
void CPlugAnimTrackOf<TKind, TValueType, TDefault, TValue>::CopyRange(const CPlugAnimTrack* src, f32 from, f32 to)
{
    // Written as a negation so that a NaN bound also returns, leaving this track untouched.
    if (!(from < to))
        return;
    const CPlugAnimTrackOf& source = Same(src);
    Default = source.Default;
    KeyList.ClearKeys();
    const CFastBuffer<typename Keys::Key>& keys = source.KeyList.Keys;
    u32 start = 0xFFFFFFFFu;
    u32 end = 0xFFFFFFFFu;
    for (u32 i = 0; i < keys.Count; i++)
    {
        if (start == 0xFFFFFFFFu && keys[i].X > from)
            start = i;
        if (keys[i].X < to)
            end = i;
    }
    // With keys at 0, 1, 2, 3 and the range 0.5 to 2.5, start is 1 and end is 2, giving keys at 0
    // and 1. The range 1.2 to 1.8 gives start 2 and end 1: no key lies inside, and the track keeps
    // only the source's default.
    if (start == 0xFFFFFFFFu || end == 0xFFFFFFFFu || end < start)
        return;
    const f32 base = keys[start].X;
    for (u32 i = start; i <= end; i++)
    {
        typename Keys::Key key = keys[i];
        key.X -= base;
        KeyList.Keys.Add(key);
    }
}

template <u32 TKind, u32 TValueType, class TDefault, class TValue>
void CPlugAnimTrackOf<TKind, TValueType, TDefault, TValue>::CopyFrom(const CPlugAnimTrack* src)
{
    const CPlugAnimTrackOf& source = Same(src);
    Default = source.Default;
    KeyList.ClearKeys();
    KeyList.Keys.Copy(source.KeyList.Keys);
}

template <u32 TKind, u32 TValueType, class TDefault, class TValue>
void CPlugAnimTrackOf<TKind, TValueType, TDefault, TValue>::Append(CPlugAnimTrack* src)
{
    CPlugAnimTrackOf& source = *static_cast<CPlugAnimTrackOf*>(src);
    if (source.KeyList.GetKeyCount() == 0)
        return;
    // An empty track takes the source's times unchanged. Otherwise, with a last key at 2.0 and a
    // source starting at 0.5, the offset is 2.0 - 0.5 + 0.03 = 1.53, so the first new key lands at
    // 2.03.
    f32 offset = 0.0f;
    if (KeyList.GetKeyCount() != 0)
        offset = KeyList.GetLastX() - source.KeyList.GetFirstX() + AppendGap;
    // The source itself is shifted for the copy and shifted back below, which is why it is not
    // const.
    source.KeyList.ShiftKeysX(0, offset);
    const u32 n = source.KeyList.Keys.Count;
    for (u32 i = 0; i < n; i++)
        KeyList.Keys.Add(source.KeyList.Keys[i]);
    source.KeyList.ShiftKeysX(0, -offset);
}

template <u32 TKind, u32 TValueType, class TDefault, class TValue>
void CPlugAnimTrackOf<TKind, TValueType, TDefault, TValue>::Insert(const CPlugAnimTrack* src, f32 at)
{
    const CPlugAnimTrackOf& source = Same(src);
    const u32 n = source.KeyList.GetKeyCount();
    if (n == 0)
        return;
    CFastBuffer<typename Keys::Key>& keys = KeyList.Keys;
    u32 index = 0;
    // Stops at the first key later than the given time, so a key exactly at that time stays ahead
    // of the inserted ones.
    while (index < keys.Count && !(keys[index].X > at))
        index++;
    // With keys at 0, 1, 2 and a source at 0, 0.5 inserted at 1, index is 2: the key at 2 moves to
    // 2.5 and the new ones land at 1 and 1.5.
    KeyList.ShiftKeysX(index, source.KeyList.GetLastX());
    const u32 tail = keys.Count - index;
    if (!keys.SetCount(keys.Count + n))
        return;
    // Runs from the back because the old and new places can overlap; a forward copy would
    // overwrite keys not yet moved.
    for (u32 i = tail; i-- > 0;)
        keys[index + n + i] = keys[index + i];
    for (u32 i = 0; i < n; i++)
    {
        keys[index + i] = source.KeyList.Keys[i];
        keys[index + i].X += at;
    }
}

// The template bodies are visible only here, so another kind needs a line here, an extern line in
// the header and a case in Create.
template class CPlugAnimTrackOf<PlugAnimTrack_Real, 0, f32, SFuncCurveReal4>;
template class CPlugAnimTrackOf<PlugAnimTrack_Bool, 1, u32, u32>;
template class CPlugAnimTrackOf<PlugAnimTrack_Quat, 2, GmQuat, SFuncCurveRotation>;

CPlugAnimTrack* CPlugAnimTrack::Create(u32 kind)
{
    switch (kind)
    {
        case PlugAnimTrack_Real: return new CPlugAnimTrackReal();
        case PlugAnimTrack_Bool: return new CPlugAnimTrackBool();
        case PlugAnimTrack_Quat: return new CPlugAnimTrackQuat();
        default: return nullptr;
    }
}

CPlugAnimTrackReal* CPlugAnimTrack_CreateReal(f32 value)
{
    CPlugAnimTrackReal* track = new CPlugAnimTrackReal();
    track->Default = value;
    return track;
}

CPlugAnimTrackQuat* CPlugAnimTrack_CreateQuat(const GmQuat& value)
{
    CPlugAnimTrackQuat* track = new CPlugAnimTrackQuat();
    track->Default = value;
    return track;
}

// The tracks start without keys, with the rest pose as defaults. Pointers already in the slots are
// overwritten, not deleted, and the caller owns the new ones.
void CPlugAnimTrack_CreateJointSet(const GmQuatTrans& rest, CPlugAnimTrack* slots[4])
{
    slots[0] = CPlugAnimTrack_CreateReal(rest.trans.x);
    slots[1] = CPlugAnimTrack_CreateReal(rest.trans.y);
    slots[2] = CPlugAnimTrack_CreateReal(rest.trans.z);
    slots[3] = CPlugAnimTrack_CreateQuat(rest.quat);
}

void PlugAnimTrack_ArchiveSlot(CClassicArchive* archive, CPlugAnimTrack*& slot)
{
    u32 kind = slot ? slot->GetKind() : PlugAnimTrack_None;
    archive->DoNat32(&kind);
    if (!archive->IsWriting)
    {
        // No track has kind 0, so a stored empty slot also deletes the track held here.
        if (slot && slot->GetKind() != kind)
        {
            delete slot;
            slot = nullptr;
        }
        if (kind == PlugAnimTrack_None)
            return;
        if (!slot)
            slot = CPlugAnimTrack::Create(kind);
        if (!slot)
            PlugAnim_Refuse("track kind %u is none of the three", kind);
    }
    if (slot)
        slot->Archive(archive);
}
