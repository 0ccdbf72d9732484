#pragma once
// IFuncCurve: a list of keys sorted by a real abscissa x, each with a value,
// seen without its value type, so that generic code can search, insert, move,
// cut and copy keys. CFuncCurveKeys<TValue> implements it over one CFastBuffer
// of keys {f32 x; TValue value}, for four value types: a counted nod (the
// curve families), and a 32-bit bool, four reals and a rotation record (the
// animation tracks).
//
// Keys are in increasing x after every operation that inserts; SetKeyX and
// ShiftKeysX do not re-sort (SortKeys does). Indexes given to the operations
// must be below the key count.
//
// Nod values are counted: each key holds one reference to its nod. A key that
// leaves the list (RemoveKey, ClearKeys, the destructor) releases its nod at
// once and its slot becomes null, so slots beyond the count never hold a
// reference and the storage owns exactly the nods its keys name.

#include "FastBuffer.h"
#include "GmKeyTimes.h"
#include "GmQuat.h"
#include "MwNodRef.h"

#include <cmath>
#include <cstring>

class IFuncCurve
{
public:
    IFuncCurve() = default;
    virtual ~IFuncCurve() = default;

    virtual u32 GetKeyCount() const = 0;
    virtual f32 GetKeyX(u32 i) const = 0;
    virtual void SetKeyX(u32 i, f32 x) = 0;
    virtual f32 GetFirstX() const = 0;
    virtual f32 GetLastX() const = 0;
    // The keys behind i move down by one.
    virtual void RemoveKey(u32 i) = 0;
    // The segment search over GetKeyXs (GmKeyTimes_FindSegment); false without
    // keys. With fromCached the search starts from *i0.
    virtual bool FindSegment(f32 x, u32* i0, u32* i1, f32* frac, bool fromCached) const = 0;
    // Adds delta to x of every key from index from on.
    virtual void ShiftKeysX(u32 from, f32 delta) = 0;
    // Count 0, storage kept.
    virtual void ClearKeys() = 0;
    // By x, ascending; keys less than 1e-5 apart compare equal.
    virtual void SortKeys() = 0;
    // With at least one key and x beyond the last, appends a key at x with a
    // copy of the last value; true then.
    virtual bool ExtendToX(f32 x) = 0;
    // The value of key dst becomes a copy of key src's (x unchanged).
    virtual void CopyKeyValue(u32 src, u32 dst) = 0;
    // The bracketing keys of x, without a fraction (GmKeyTimes_FindKeys).
    virtual void FindBracket(f32 x, u32* i0, u32* i1, bool fromCached) const = 0;
    // False without keys or for an x more than 1e-5 outside the keys;
    // otherwise *index is the last key whose x is at most x + 1e-5.
    virtual bool FindKeyIndex(f32 x, u32* index) const = 0;
    // The first key within tolerance of x (inserted false), or a new key at x
    // placed behind every key of x or less (inserted true). The new key's value
    // is a copy of the key it was inserted before; at the end it is the
    // type's neutral value (for nods none), which the caller sets.
    virtual u32 InsertKey(f32 x, f32 tolerance, bool* inserted) = 0;
    // Removes the first key within tolerance of x; its index, or -1 when none.
    virtual s32 RemoveKeyNear(f32 x, f32 tolerance) = 0;
    // The strided view of the key times that the searches take.
    virtual GmKeyTimes GetKeyXs() const = 0;

protected:
    IFuncCurve(const IFuncCurve&) = default;
    IFuncCurve& operator=(const IFuncCurve&) = default;
};

// The value types and how a value is copied, dropped and made neutral.
struct SFuncCurveReal4
{
    f32 V[4];
};
struct SFuncCurveRotation
{
    GmQuat Rotation;
    f32 V[3];
};
static_assert(sizeof(SFuncCurveRotation) == 28, "a rotation record is seven reals");

template <class TValue>
struct SFuncCurveValue
{
    static void Copy(TValue& to, const TValue& from) { to = from; }
    static void Drop(TValue&) {}
    // The value of a key appended at the end before its caller sets it:
    // false, zeros.
    static TValue Neutral() { return TValue{}; }
};

template <>
struct SFuncCurveValue<SFuncCurveRotation>
{
    static void Copy(SFuncCurveRotation& to, const SFuncCurveRotation& from) { to = from; }
    static void Drop(SFuncCurveRotation&) {}
    // The identity rotation.
    static SFuncCurveRotation Neutral() { return SFuncCurveRotation{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}; }
};

template <>
struct SFuncCurveValue<CMwNod*>
{
    static void Copy(CMwNod*& to, CMwNod* const& from) { MwNod_SetRef(to, from); }
    static void Drop(CMwNod*& value)
    {
        CMwNod* old = value;
        value = nullptr;
        if (old)
            old->Release();
    }
    static CMwNod* Neutral() { return nullptr; }
};

template <class TValue>
struct SFuncCurveKey
{
    f32 X;
    TValue Value;
};

template <class TValue>
class CFuncCurveKeys : public IFuncCurve
{
public:
    using Key = SFuncCurveKey<TValue>;
    using ValueRule = SFuncCurveValue<TValue>;

    CFuncCurveKeys() = default;
    ~CFuncCurveKeys() override { ClearKeys(); }
    CFuncCurveKeys(const CFuncCurveKeys&) = delete;
    CFuncCurveKeys& operator=(const CFuncCurveKeys&) = delete;

    u32 GetKeyCount() const override { return Keys.Count; }
    f32 GetKeyX(u32 i) const override { return Keys.Items[i].X; }
    void SetKeyX(u32 i, f32 x) override { Keys.Items[i].X = x; }
    f32 GetFirstX() const override { return Keys.Items[0].X; }
    f32 GetLastX() const override { return Keys.Items[Keys.Count - 1].X; }

    void RemoveKey(u32 i) override
    {
        if (i >= Keys.Count)
            return;
        ValueRule::Drop(Keys.Items[i].Value);
        // The later keys move down as they are: their references move with
        // them, and the vacated last slot is left null.
        std::memmove(static_cast<void*>(&Keys.Items[i]), static_cast<const void*>(&Keys.Items[i + 1]),
                     size_t(Keys.Count - i - 1) * sizeof(Key));
        Keys.Items[Keys.Count - 1].Value = ValueRule::Neutral();
        Keys.Count--;
    }

    bool FindSegment(f32 x, u32* i0, u32* i1, f32* frac, bool fromCached) const override
    {
        if (Keys.Count == 0)
            return false;
        if (!fromCached)
            *i0 = 0;
        return GmKeyTimes_FindSegment(GetKeyXs(), x, i0, i1, frac, true);
    }

    void ShiftKeysX(u32 from, f32 delta) override
    {
        for (u32 i = from; i < Keys.Count; i++)
            Keys.Items[i].X += delta;
    }

    void ClearKeys() override
    {
        for (u32 i = 0; i < Keys.Count; i++)
            ValueRule::Drop(Keys.Items[i].Value);
        Keys.Clear();
    }

    void SortKeys() override
    {
        // An insertion sort: stable, so that keys of equal x keep their order
        // whatever the C library, and it moves keys whole.
        for (u32 i = 1; i < Keys.Count; i++)
        {
            const Key key = Keys.Items[i];
            u32 j = i;
            while (j > 0 && Keys.Items[j - 1].X - key.X >= 1e-5f)
            {
                Keys.Items[j] = Keys.Items[j - 1];
                j--;
            }
            Keys.Items[j] = key;
        }
    }

    bool ExtendToX(f32 x) override
    {
        if (Keys.Count == 0 || !(x > GetLastX()))
            return false;
        Key* slot = Keys.AddSlot();
        if (!slot)
            return false;
        slot->X = x;
        slot->Value = ValueRule::Neutral();
        ValueRule::Copy(slot->Value, Keys.Items[Keys.Count - 2].Value);
        return true;
    }

    void CopyKeyValue(u32 src, u32 dst) override { ValueRule::Copy(Keys.Items[dst].Value, Keys.Items[src].Value); }

    void FindBracket(f32 x, u32* i0, u32* i1, bool fromCached) const override
    {
        if (!fromCached)
            *i0 = 0;
        GmKeyTimes_FindKeys(GetKeyXs(), x, i0, i1, true);
    }

    bool FindKeyIndex(f32 x, u32* index) const override
    {
        if (Keys.Count == 0 || x < GetFirstX() - 1e-5f || x > GetLastX() + 1e-5f)
            return false;
        u32 i = 0;
        while (i + 1 < Keys.Count && Keys.Items[i + 1].X - 1e-5f <= x)
            i++;
        *index = i;
        return true;
    }

    u32 InsertKey(f32 x, f32 tolerance, bool* inserted) override
    {
        for (u32 i = 0; i < Keys.Count; i++)
        {
            if (std::fabs(Keys.Items[i].X - x) < tolerance)
            {
                *inserted = false;
                return i;
            }
        }
        u32 index = 0;
        while (index < Keys.Count && !(Keys.Items[index].X > x))
            index++;
        if (!Keys.AddSlot())
        {
            *inserted = false;
            return 0;
        }
        Key* at = &Keys.Items[index];
        std::memmove(static_cast<void*>(at + 1), static_cast<const void*>(at),
                     size_t(Keys.Count - 1 - index) * sizeof(Key));
        at->X = x;
        at->Value = ValueRule::Neutral();
        if (index + 1 < Keys.Count)
            ValueRule::Copy(at->Value, Keys.Items[index + 1].Value);
        *inserted = true;
        return index;
    }

    s32 RemoveKeyNear(f32 x, f32 tolerance) override
    {
        for (u32 i = 0; i < Keys.Count; i++)
        {
            if (std::fabs(Keys.Items[i].X - x) < tolerance)
            {
                RemoveKey(i);
                return s32(i);
            }
        }
        return -1;
    }

    GmKeyTimes GetKeyXs() const override
    {
        return GmKeyTimes{Keys.Count ? &Keys.Items[0].X : nullptr, u32(sizeof(Key)), Keys.Count};
    }

    // The value of key i, and its replacement with the copy rule.
    const TValue& GetValue(u32 i) const { return Keys.Items[i].Value; }
    void SetValue(u32 i, const TValue& value) { ValueRule::Copy(Keys.Items[i].Value, value); }
    // Appends a key at x with the neutral value, without sorting; false when no
    // room could be had.
    bool AppendKey(f32 x)
    {
        Key* slot = Keys.AddSlot();
        if (!slot)
            return false;
        slot->X = x;
        slot->Value = ValueRule::Neutral();
        return true;
    }
    // Releases every key, then count keys at x 0 with neutral values; false
    // (no keys) when no room could be had.
    bool Recreate(u32 count)
    {
        ClearKeys();
        Keys.Free();
        if (count == 0)
            return true;
        if (!Keys.InitReserve(count))
            return false;
        for (u32 i = 0; i < count; i++)
            Keys.Items[i] = Key{0.0f, ValueRule::Neutral()};
        Keys.Count = count;
        return true;
    }

    CFastBuffer<Key> Keys;
};

using CFuncCurveNodKeys = CFuncCurveKeys<CMwNod*>;
