#pragma once
// CSystemParamSwitch (kind 2): an identifier with an on/off flag or a real
// value, which nods read to pick their own variant (shaders and materials ask
// for their switches by identifier). A switch is about the same thing as
// another when both have the same Id; it is neutral when its value is 0 (off,
// or the real 0.0).
//
// Sharing and ownership as for every entry (SystemParametrizationEntry.h).

#include "SystemParametrizationEntry.h"

class CSystemParamSwitch : public CSystemParametrizationEntry
{
public:
    // Id 0 (Key 0), value 0.
    CSystemParamSwitch();
    // A switch of the identifier value id (a CMwId value) with a raw value.
    CSystemParamSwitch(u32 id, u32 value);
    ~CSystemParamSwitch() override;

    // Virtual operations of the entry.
    bool IsNeutral() const override;
    CSystemParametrizationEntry* Clone() const override;
    void CopyFrom(const CSystemParametrizationEntry& other) override;
    void Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const override;

    // Id and Key together.
    void SetId(u32 id);
    void SetFlag(bool on) { Value = on ? 1u : 0u; }
    bool GetFlag() const { return Value != 0; }
    // The value as the bits of a real number.
    void SetReal(f32 value);
    f32 GetReal() const;

    // Fields after those of the entry, in order.
    u32 Id = 0; // Key holds the same value
    u32 Value = 0;
};
