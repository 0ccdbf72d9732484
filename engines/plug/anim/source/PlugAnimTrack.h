#pragma once
// CPlugAnimTrack: a time-sorted list of keys of one value type with a default
// value, inside the animation file's curve clips. Three kinds, told apart by a
// kind code that is also their tag in files: real tracks (keys of four reals),
// bool tracks and quaternion tracks (a rotation and three reals). The keys sit
// in a CFuncCurveKeys behind IFuncCurve, so that generic code searches and
// edits them without the value type; the track adds its default, its stored
// form and four editing operations between tracks of the same kind. Tracks are
// plain heap objects, deleted by their owner.

#include "FuncCurveKeys.h"
#include "GmIso4.h"

class CClassicArchive;

enum EPlugAnimTrackKind : u32
{
    PlugAnimTrack_None = 0, // the tag of an empty slot
    PlugAnimTrack_Real = 1,
    PlugAnimTrack_Bool = 2,
    PlugAnimTrack_Quat = 3,
};

class CPlugAnimTrack
{
public:
    CPlugAnimTrack() = default;
    virtual ~CPlugAnimTrack() = default;
    CPlugAnimTrack(const CPlugAnimTrack&) = delete;
    CPlugAnimTrack& operator=(const CPlugAnimTrack&) = delete;

    virtual u32 GetKind() const = 0;
    // 0 real, 1 bool, 2 quaternion.
    virtual u32 GetValueType() const = 0;
    virtual IFuncCurve* GetCurve() = 0;
    virtual const IFuncCurve* GetCurve() const = 0;
    // The default, the key count, a reserved u16 (written 0) and the keys.
    virtual void Archive(CClassicArchive* archive) = 0;
    // The editing operations take a source of the same kind (the caller's
    // guarantee). CopyRange: the keys strictly between from and to, rebased so
    // that the first is at 0; nothing unless from < to.
    virtual void CopyRange(const CPlugAnimTrack* src, f32 from, f32 to) = 0;
    virtual void CopyFrom(const CPlugAnimTrack* src) = 0;
    // src's keys after this track's last key, 0.03 behind it.
    virtual void Append(CPlugAnimTrack* src) = 0;
    // src's keys at time at; the later keys move by src's last time.
    virtual void Insert(const CPlugAnimTrack* src, f32 at) = 0;

    // A new empty track of the kind; null for another code.
    static CPlugAnimTrack* Create(u32 kind);
};

// The key list and default of one kind, and the operations written once.
template <u32 TKind, u32 TValueType, class TDefault, class TValue>
class CPlugAnimTrackOf : public CPlugAnimTrack
{
public:
    using Keys = CFuncCurveKeys<TValue>;

    u32 GetKind() const override { return TKind; }
    u32 GetValueType() const override { return TValueType; }
    IFuncCurve* GetCurve() override { return &KeyList; }
    const IFuncCurve* GetCurve() const override { return &KeyList; }
    void Archive(CClassicArchive* archive) override;
    void CopyRange(const CPlugAnimTrack* src, f32 from, f32 to) override;
    void CopyFrom(const CPlugAnimTrack* src) override;
    void Append(CPlugAnimTrack* src) override;
    void Insert(const CPlugAnimTrack* src, f32 at) override;

    Keys KeyList;
    TDefault Default{};

private:
    static const CPlugAnimTrackOf& Same(const CPlugAnimTrack* src) { return *static_cast<const CPlugAnimTrackOf*>(src); }
    void ArchiveValue(CClassicArchive* archive, TDefault& value);
    void ArchiveKeyValue(CClassicArchive* archive, TValue& value);
};

using CPlugAnimTrackReal = CPlugAnimTrackOf<PlugAnimTrack_Real, 0, f32, SFuncCurveReal4>;
using CPlugAnimTrackBool = CPlugAnimTrackOf<PlugAnimTrack_Bool, 1, u32, u32>;
using CPlugAnimTrackQuat = CPlugAnimTrackOf<PlugAnimTrack_Quat, 2, GmQuat, SFuncCurveRotation>;

CPlugAnimTrackReal* CPlugAnimTrack_CreateReal(f32 value);
CPlugAnimTrackQuat* CPlugAnimTrack_CreateQuat(const GmQuat& value);
// The four slots of a joint's transform: real tracks of the translation's x,
// y and z, then a quaternion track of the rotation.
void CPlugAnimTrack_CreateJointSet(const GmQuatTrans& rest, CPlugAnimTrack* slots[4]);

// A track slot in a file: u32 kind (0 for none), then the track's body.
// Reading keeps the slot's track when it is of the stored kind and otherwise
// replaces it; a kind outside 1 to 3 is refused, since its body cannot be read.
void PlugAnimTrack_ArchiveSlot(CClassicArchive* archive, CPlugAnimTrack*& slot);

extern template class CPlugAnimTrackOf<PlugAnimTrack_Real, 0, f32, SFuncCurveReal4>;
extern template class CPlugAnimTrackOf<PlugAnimTrack_Bool, 1, u32, u32>;
extern template class CPlugAnimTrackOf<PlugAnimTrack_Quat, 2, GmQuat, SFuncCurveRotation>;
