/*
 * Gives a character physics model its defaults, moves it to and from versioned archive chunks, and
 * adjusts it after loading. Construction fills the fields from constant tables first, so whatever
 * an older file lacks keeps its default. ArchiveChunk then looks up the handler for a chunk number
 * and calls it with the version in force; the handlers move fields through SCharPhyIo, one code
 * path serving both reading and writing. OnArchiveLoaded runs after the chunks, turning an old
 * material list into a merged set and computing the bounding box. ApplyCustom later rescales the
 * loaded values.
 */
#include "PlugCharPhyModel.h"

#include "ClassicLog.h"
#include "FuncKeysReal.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwRefBuffer.h"
#include "PlugCharPhyMaterial.h"
#include "PlugCharPhyMaterials.h"
#include "PlugCharPhyModelCustom.h"
#include "PlugCharPhyModelIo.h"
#include "PlugCharPhyRecoilModel.h"
#include "PlugGameplayArchive.h"
#include "PlugSurface.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace
{

// Checks the class before casting, so a null nod or one of another class gives null. Callers can
// therefore pass whatever a reference slot holds and test the result.
CFuncKeysReal* AsCurve(CMwNod* nod)
{
    return nod && nod->IsA(CFuncKeysReal::ClassInfo.ClassId) ? static_cast<CFuncKeysReal*>(nod) : nullptr;
}

// A key time as a count: truncated toward zero; NaN and negative times give 0,
// times beyond the largest u32 that value.
u32 TimeAsNat(f32 time)
{
    // Written as a negated comparison because NaN fails every comparison: NaN, zero and -3 all
    // leave here with 0.
    if (!(time > 0.0f))
        return 0;
    // Compared as double because 4294967295 has no exact f32 form. The largest f32 below the limit
    // is 4294967040, which the cast below still holds; converting anything larger to u32 would be
    // undefined.
    if (double(time) >= 4294967295.0)
        return std::numeric_limits<u32>::max();
    // The fraction is cut off, so 1500.9 gives 1500.
    return u32(time);
}

// The model's defaults, in declaration order within each table. Curves are
// made in the order of their rows, the twin records' curves after them.
template <typename T>
struct SFieldDefault
{
    // A pointer to member, so one loop can set a field of whichever model it is given. The row
    // type fixes the field type: reals and u32 values need separate tables.
    T CPlugCharPhyModel::*Field;
    T Value;
};

// Up to four keys, a curve's default; a longer list does not compile.
struct SDefaultKeys
{
    // Copies the keys into its own array instead of keeping the initializer list, whose backing
    // storage would not outlive the construction of a table row. Entries from Count on are zero
    // filler and must not be read as keys.
    static constexpr u32 MaxCount = 4;

    // The limit on the number of keys is enforced by constant evaluation, which rejects the write
    // past the array. It therefore holds for constexpr objects such as the tables below, not for
    // one built at run time.
    constexpr SDefaultKeys(std::initializer_list<std::pair<f32, f32>> keys) : Count(u32(keys.size()))
    {
        u32 i = 0;
        for (const auto& key : keys)
            Keys[i++] = key;
    }

    u32 Count;
    std::pair<f32, f32> Keys[MaxCount] = {};
};

// The default tables list the keys of a curve by rising time, so the order in which they are added
// is also their time order. Keep that when adding a row.
enum ECurveKeys
{
    CurveKeys_Added,       // in the listed order (CFuncKeysReal::AddKeyValue)
    CurveKeys_InTimeOrder, // each placed by its time (CFuncKeysReal::SetKeyValue)
};

// Placement may be left out of a row; the keys are then added in listed order.
struct SCurveDefault
{
    CMwNod* CPlugCharPhyModel::*Field;
    SDefaultKeys Keys;
    ECurveKeys Placement = CurveKeys_Added;
};

// The twin records share one type and differ in their defaults: one column each.
template <typename T>
struct STwinDefault
{
    // The field is named once and applies to either record; the column is picked by the isC28
    // argument of SetTwinDefaults.
    T SCharPhyTwinBlock::*Field;
    T C14;
    T C28;
};

// Curve counterpart of STwinDefault. It has no placement column, so twin curves take their keys in
// listed order.
struct STwinCurveDefault
{
    CMwNod* SCharPhyTwinBlock::*Field;
    SDefaultKeys C14;
    SDefaultKeys C28;
};

using Model = CPlugCharPhyModel;
using Twin = SCharPhyTwinBlock;

// A chunk handler that skips a field for an older version leaves the value given here: a version 7
// chunk 0x011 has no C11Real3, so the model keeps 70. Changing a default thus also changes what
// older files load as. Members that do not fit a row's type, such as the arrays C23Range1 and
// C23Range2 or the 16-bit C1CNat16, are set by hand in SetDefaultContent.
constexpr SFieldDefault<f32> RealDefaults[] = {
    {&Model::SpeedCoef, 1.0f},
    {&Model::C12Real8, 1.0f},
    {&Model::UnsavedReal1, 0.07f},
    {&Model::C12Real1, 0.0f}, {&Model::C12Real2, 2.0f}, {&Model::C12Real3, 5.0f}, {&Model::C12Real4, 1.0f},
    {&Model::C12Real5, 5.0f}, {&Model::C12Real6, 10.0f}, {&Model::C12Real7, 25.0f},
    {&Model::C0FReal1, 1.0f}, {&Model::C0FReal2, 20.0f},
    {&Model::C18Real1, 1.2f},
    {&Model::C13Real1, 1.0f}, {&Model::C13Real2, 0.0f}, {&Model::C13Real3, 30.0f}, {&Model::C13Real4, 12.0f},
    {&Model::C1DReal1, 0.1f},
    {&Model::C27Real1, 0.0f}, {&Model::C27Real2, 1.6f}, {&Model::C27Real3, 1.2f}, {&Model::C27Real4, 5.0f},
    {&Model::C27Real5, 2.0f},
    {&Model::C17Real1, 2.0f}, {&Model::C17Real2, 1.0f}, {&Model::C17Real3, -0.8f}, {&Model::C17Real4, 1.0f},
    {&Model::C17Real5, 1.3f}, {&Model::C17Real6, 1.55f},
    {&Model::C16Real1, 0.3f},
    {&Model::C1BReal1, 1.0f}, {&Model::C1BReal2, 0.2f}, {&Model::C1BReal3, 0.8f}, {&Model::C1BReal4, 1.7f},
    {&Model::C1BReal5, 15.0f},
    {&Model::C0EReal1, 1.0f}, {&Model::C0EReal2, 1.2f}, {&Model::C0EReal3, 1.8f},
    {&Model::C1AReal1, 3.0f}, {&Model::C1AReal2, -20.0f}, {&Model::C1AReal3, 0.0f},
    {&Model::C19Real1, 0.1f}, {&Model::C19Real2, 3.0f}, {&Model::C19Real3, 5.0f}, {&Model::C19Real4, 0.0f},
    {&Model::C19Real5, 25.0f}, {&Model::C19Real6, 1.0f}, {&Model::C19Real7, 1.0f},
    {&Model::UnsavedReal2, 5.0f},
    {&Model::C26Real1, 1.0f},
    {&Model::UnsavedReal3, 100.0f}, {&Model::UnsavedReal4, 2.0f}, {&Model::UnsavedReal5, 100.0f},
    {&Model::UnsavedReal6, 180.0f}, {&Model::UnsavedReal7, 2.5f},
    {&Model::C22Real1, 0.01f}, {&Model::C22Real2, 1.0f}, {&Model::C22Real3, -1.0f}, {&Model::C22Real4, 0.4f},
    {&Model::C22Real5, 10000.0f}, {&Model::C22Real6, 0.6f}, {&Model::C22Real7, 0.1f}, {&Model::C22Real8, 50.0f},
    {&Model::Radius, 0.4f},
    {&Model::C25Real1, 1.8f},
    {&Model::C22Real9, 0.001f}, {&Model::C22Real10, 0.1f},
    {&Model::C0DReal1, 1.0f}, {&Model::C0DReal2, 1.0f}, {&Model::C0DReal3, 2.0f}, {&Model::C0DReal4, 2.0f},
    {&Model::C0DReal5, 2.0f}, {&Model::C0DReal6, 2.0f},
    {&Model::C11Real1, 1.0f}, {&Model::C11Real2, 1.0f}, {&Model::C11Real3, 70.0f},
    {&Model::EyesHeight, 1.6f},
    {&Model::UnsavedReal8, 5.0f},
    {&Model::C23Real1, 0.5f},
    {&Model::C1CReal1, 0.0f}, {&Model::C1CReal2, 0.333333f}, {&Model::C1CReal3, 1.0f}, {&Model::C1CReal4, 1.0f},
    {&Model::C1CReal5, 1.0f}, {&Model::C1CReal6, 1.0f}, {&Model::C1CReal7, 1.0f}, {&Model::C1CReal8, 1.0f},
    {&Model::C1CReal9, 0.8f}, {&Model::C1CReal10, 1.5f}, {&Model::C1CReal11, 2.0f}, {&Model::C1CReal12, 3.0f},
    {&Model::C1CReal13, 1.0f}, {&Model::C1CReal14, 3000.0f}, {&Model::C1CReal15, 3000.0f},
    {&Model::C1CReal16, 1000.0f}, {&Model::C1CReal17, 1000.0f}, {&Model::C1CReal18, 1000.0f},
    {&Model::C1CReal19, 1000.0f}, {&Model::C1CReal20, 1.0f},
};

// Bools, counts and words.
constexpr SFieldDefault<u32> NatDefaults[] = {
    {&Model::UnsavedNat1, 2000},
    {&Model::C12Bool1, 1}, {&Model::C12Nat1, 0}, {&Model::C12Nat2, 110},
    {&Model::C0FBool1, 1},
    {&Model::C1FBool1, 1}, {&Model::C1FNat1, 0}, {&Model::C1FNat2, 0},
    {&Model::C1DBool1, 1},
    {&Model::C27Bool1, 0}, {&Model::C27Bool2, 0}, {&Model::C27Bool3, 0},
    {&Model::C17Bool1, 1},
    {&Model::C16Bool1, 1}, {&Model::C16Bool2, 1},
    {&Model::C28Bool0, 1},
    {&Model::C1BBool1, 1}, {&Model::C1BBool2, 0}, {&Model::C1BNat1, 100}, {&Model::C1BNat2, 50},
    {&Model::C1BNat3, 200}, {&Model::C1BNat4, 0}, {&Model::C1BNat5, 30}, {&Model::C1BNat6, 60},
    {&Model::C1BNat7, 200}, {&Model::C1BNat8, 0}, {&Model::C1BNat9, 300},
    {&Model::C0EBool1, 1}, {&Model::C0EBool2, 1}, {&Model::C0ENat1, 150},
    {&Model::C1ABool1, 0}, {&Model::C1ABool2, 0},
    {&Model::C19Bool1, 0}, {&Model::C19Bool2, 0}, {&Model::C19Bool3, 0}, {&Model::C19Nat1, 1500},
    {&Model::C19Bool4, 1}, {&Model::C19Nat2, 100},
    {&Model::UnsavedWord1, 0}, {&Model::UnsavedNat2, 1}, {&Model::UnsavedNat3, 1},
    {&Model::C26Bool1, 0},
    {&Model::UnsavedWord2, 0}, {&Model::UnsavedNat4, 1}, {&Model::UnsavedWord3, 0}, {&Model::UnsavedNat5, 1},
    {&Model::UnsavedWord4, 0},
    {&Model::C22Nat1, 50},
    {&Model::C25Nat1, 0},
    {&Model::C29Nat1, 1},
    {&Model::C22Nat2, 20}, {&Model::C22Bool1, 0},
    {&Model::C0DBool1, 0},
    {&Model::C11Bool1, 0},
    {&Model::UnsavedWord5, 0},
    {&Model::C23Bool1, 0}, {&Model::C23Nat1, 100},
    {&Model::C1CNat1, 1}, {&Model::C1CNat2, 0}, {&Model::C1CNat3, 3}, {&Model::C1CNat4, 0}, {&Model::C1CNat5, 0},
    {&Model::C1CNat6, 0}, {&Model::C1CNat7, 1000}, {&Model::C1CBool1, 0},
};

// A new curve field needs a row here if it is to start non-null, and an entry in ReleaseAll so
// that its reference is given back.
constexpr SCurveDefault CurveDefaults[] = {
    {&Model::UnsavedCurve1, {{1000.0f, 1.0f}, {2000.0f, 0.1f}}},
    {&Model::C12Curve1, {{0.0f, 2.0f}, {6.0f, 2.0f}, {7.0f, 0.0f}}},
    {&Model::C12Curve2, {{0.0f, 0.2f}}},
    {&Model::C12Curve3, {{0.0f, 0.8f}, {1.0f, 1.0f}}},
    {&Model::C12Curve4, {{0.0f, 1.0f}, {0.1f, 2.0f}}},
    {&Model::C12Curve5, {{0.0f, 0.2f}}},
    {&Model::C12Curve6, {{0.0f, 5.0f}}},
    {&Model::C12Curve7, {{0.0f, 1.0f}}},
    {&Model::C12Curve8, {{0.0f, 0.0f}}},
    {&Model::C12Curve9, {{0.0f, 0.0f}}},
    {&Model::C12Curve10, {{0.0f, 1.0f}, {0.1f, 0.7f}, {0.6f, 0.7f}, {1.0f, 0.4f}}},
    {&Model::C12Curve11, {{0.0f, 0.0f}, {1.0f, 0.5f}, {10.0f, 1.0f}, {30.0f, 5.0f}}},
    {&Model::C12Curve12, {{0.0f, 0.0f}, {1.0f, 1.0f}}},
    {&Model::C12Curve13, {{0.0f, 0.0f}, {0.1f, 0.65f}, {1.0f, 1.0f}}},
    {&Model::C12Curve14, {{0.0f, 0.0f}}},
    {&Model::C12Curve15, {{0.0f, 0.0f}, {1.0f, 1.0f}}},
    {&Model::C12Curve16, {{0.0f, 1.0f}}},
    {&Model::C12Curve17, {{0.4f, 0.5f}, {0.8f, 1.0f}}},
    {&Model::C0FCurve1, {{0.0f, 50.0f}, {30.0f, 50.0f}, {35.0f, 0.0f}}},
    {&Model::C0FCurve2, {{0.0f, 0.0f}, {30.0f, 50.0f}}},
    {&Model::C0FCurve3, {{0.0f, 0.2f}}},
    {&Model::C0FCurve4, {{10.0f, 1.0f}, {15.0f, 0.0f}}},
    {&Model::C0FCurve5, {{0.0f, 0.0f}, {25.0f, 90.0f}}},
    {&Model::C0FCurve6, {{10.0f, 0.0f}, {15.0f, 1.0f}, {165.0f, 1.0f}, {170.0f, 0.0f}}},
    {&Model::C0FCurve7, {{0.0f, 0.0f}, {25.0f, 90.0f}}},
    {&Model::C18Curve1, {{0.0f, 2.0f}, {2.0f, 2.0f}, {3.0f, 0.0f}}},
    {&Model::C18Curve2, {{0.0f, 10.0f}}},
    {&Model::C13Curve1, {{0.0f, 0.0f}}},
    {&Model::C1FCurve1, {{15.0f, 0.0f}, {25.0f, 1.0f}}},
    {&Model::C1FCurve2, {{0.0f, 6.0f}, {6.0f, 3.0f}, {10.0f, 0.0f}}},
    {&Model::C1FCurve3, {{0.0f, 1.0f}}},
    {&Model::C1FCurve4, {{15.0f, 1.0f}, {25.0f, 0.0f}}},
    {&Model::C1DCurve1, {{0.1f, 0.0f}, {0.3f, 5.0f}, {1.0f, 0.0f}}},
    {&Model::C1DCurve2, {{0.0f, 0.8f}, {0.2f, 1.0f}, {0.75f, 0.0f}}},
    {&Model::C1DCurve3, {{10.0f, 0.0f}, {50.0f, 150.0f}}},
    {&Model::C1DCurve4, {{0.0f, 250.0f}}},
    {&Model::C1DCurve5, {{0.0f, 250.0f}}},
    {&Model::C1DCurve6, {{0.0f, 0.0f}, {0.5f, 1.0f}}},
    {&Model::C15Curve1, {{0.0f, 1.0f}}},
    {&Model::C15Curve2, {{0.0f, 0.2f}}},
    {&Model::C10Curve1, {{0.0f, 1.0f}, {10.0f, 1.0f}, {11.0f, 0.0f}}},
    {&Model::C10Curve2, {{0.0f, 0.1f}}},
    {&Model::C27Curve1, {{5.0f, 0.0f}, {30.0f, 10.0f}}},
    {&Model::C27Curve2, {{5.0f, 0.0f}, {50.0f, 10.0f}}},
    {&Model::C27Curve3, {{0.0f, 0.1f}}},
    {&Model::C27Curve4, {{0.0f, 1.0f}}},
    {&Model::C27Curve5, {{0.0f, 0.1f}, {1500.0f, 1.0f}}},
    {&Model::C27Curve6, {{10.0f, 0.0f}, {20.0f, 1.0f}}},
    {&Model::C27Curve7, {{1.0f, 1.0f}, {3.0f, 0.0f}}},
    {&Model::C27Curve8, {{1.0f, 0.0f}}},
    {&Model::C17Curve1, {{0.0f, 1.0f}}},
    {&Model::C17Curve2, {{0.0f, 20.0f}}},
    {&Model::C17Curve3, {{0.0f, 15.0f}}},
    {&Model::C16Curve1, {{0.0f, 1.0f}, {10.0f, 1.0f}, {11.0f, 0.0f}}},
    {&Model::C16Curve2, {{0.0f, 10.0f}}},
    {&Model::C1BCurve1, {{0.0f, 3.0f}}},
    {&Model::C1BCurve2, {{0.0f, 50.0f}}},
    {&Model::C1BCurve3, {{0.0f, 0.0f}}},
    {&Model::C1BCurve4, {{0.0f, 0.0f}, {30.0f, 10.0f}}},
    {&Model::C1BCurve5, {{0.0f, 1.0f}}},
    {&Model::C1BCurve6, {{0.0f, 0.5f}, {1.0f, 1.0f}}},
    {&Model::C1BCurve7, {{0.0f, 1.0f}, {0.1f, 0.7f}, {0.6f, 0.7f}, {0.7f, 0.0f}}},
    {&Model::C19Curve1, {{0.0f, 1.0f}, {180.0f, 1.0f}}},
    {&Model::C19Curve2, {{0.0f, 1.0f}, {30.0f, 0.1f}}},
    {&Model::C19Curve3, {{0.0f, 0.5f}, {1.0f, 1.0f}}},
    {&Model::C26Curve1, {{0.0f, 0.0f}, {50.0f, 5.0f}}},
    {&Model::C26Curve2, {{24.0f, 1.0f}, {32.0f, 0.0f}}},
    {&Model::C22Curve1, {{0.0f, 15.0f}}},
    {&Model::C11Curve1, {{30.0f, 30.0f}, {40.0f, 0.0f}}},
    {&Model::C23Curve1, {{0.0f, 80.0f}}},
    {&Model::C23Curve2, {{0.0f, 75.0f}}},
    {&Model::C23Curve3, {{0.0f, 1.0f}, {0.15f, 0.9f}, {0.3f, 0.5f}}},
    {&Model::C1CCurve1, {{0.0f, 0.33f}, {1.0f, 1.0f}}, CurveKeys_InTimeOrder},
    {&Model::C1CCurve2, {{0.0f, 500.0f}}},
    {&Model::C1CCurve3, {{0.0f, 0.0f}, {2000.0f, 10000.0f}}},
    {&Model::C1CCurve4, {{10.0f, 1000.0f}}},
};

// The two columns differ in few rows: Real6 starts at 2.0 in C14 and 1.5 in C28, Real8 at 30 and
// 4.
constexpr STwinDefault<f32> TwinRealDefaults[] = {
    {&Twin::Real1, 0.0f, 0.0f}, {&Twin::Real2, 0.0f, 0.0f}, {&Twin::Real3, 0.0f, 0.0f}, {&Twin::Real4, 0.0f, 0.0f},
    {&Twin::Real5, 0.0f, 0.0f}, {&Twin::Real6, 2.0f, 1.5f}, {&Twin::Real7, 30.0f, 30.0f}, {&Twin::Real8, 30.0f, 4.0f},
    {&Twin::Real9, 2.0f, 2.0f}, {&Twin::Real10, 0.00001f, 0.00001f}, {&Twin::Real11, 0.0f, 0.0f},
};

// Nat1 and Nat2 start at 0 in C14 but at 2 and 6 in C28; chunk 0x028 of versions 0 and 1 stores
// neither, so those two values stay.
constexpr STwinDefault<u32> TwinNatDefaults[] = {
    {&Twin::Bool1, 0, 0}, {&Twin::Bool2, 1, 1}, {&Twin::Bool3, 0, 0}, {&Twin::Nat1, 0, 2},
    {&Twin::Nat2, 0, 6}, {&Twin::Bool4, 1, 1}, {&Twin::Word1, 0, 0}, {&Twin::Nat3, 44, 48},
};

// Curve1 shows why the keys need a column each: one key for C14, two for C28.
constexpr STwinCurveDefault TwinCurveDefaults[] = {
    {&Twin::Curve1, {{0.0f, 0.0f}}, {{0.0f, 40.0f}, {10.0f, 0.0f}}},
    {&Twin::Curve2, {{0.0f, 1.0f}}, {{0.0f, 1.0f}}},
    {&Twin::Curve3, {{0.0f, 0.0f}, {1.0f, 0.01f}}, {{0.0f, 0.0f}, {1.0f, 0.01f}}},
    {&Twin::Curve4, {{0.0f, 1.0f}}, {{0.0f, 1.0f}}},
};

// A new curve with the keys in the slot (the old one released).
void SetDefaultCurve(CMwNod*& slot, const SDefaultKeys& keys, ECurveKeys placement = CurveKeys_Added)
{
    // The curve is completed before it goes into the slot, and the slot's reference is then what
    // keeps it alive. Building a new one, not editing the old, leaves the old curve's keys
    // unchanged for another holder.
    CFuncKeysReal* curve = new CFuncKeysReal();
    for (u32 i = 0; i < keys.Count; i++)
    {
        const auto& [x, y] = keys.Keys[i];
        if (placement == CurveKeys_InTimeOrder)
            curve->SetKeyValue(x, y);
        else
            curve->AddKeyValue(x, y);
    }
    MwNod_SetRef(slot, curve);
}

// Fills one record from its column of the three twin tables. The flag must match the record
// passed: false for C14, true for C28.
void SetTwinDefaults(SCharPhyTwinBlock& block, bool isC28)
{
    for (const auto& row : TwinRealDefaults)
        block.*row.Field = isC28 ? row.C28 : row.C14;
    for (const auto& row : TwinNatDefaults)
        block.*row.Field = isC28 ? row.C28 : row.C14;
    for (const STwinCurveDefault& row : TwinCurveDefaults)
        SetDefaultCurve(block.*row.Field, isC28 ? row.C28 : row.C14);
}

} // namespace

// The run-time counterpart of SetDefaultCurve: the readers use it when a file holds plain values
// where a curve now stands. It takes a list of any length and adds the keys in the order given, so
// callers list them by rising time.
void CharPhy_SetCurve(CMwNod*& slot, std::initializer_list<std::pair<f32, f32>> keys)
{
    CFuncKeysReal* curve = new CFuncKeysReal();
    for (const auto& [x, y] : keys)
        curve->AddKeyValue(x, y);
    MwNod_SetRef(slot, curve);
}

// Changes the curve in place, so it must run once per curve read: a time of 10 becomes 36, and a
// second run would make it 129.6. A null nod or one that is not a curve is left alone.
void CharPhy_ScaleKeyTimes(CMwNod* nod)
{
    if (CFuncKeysReal* curve = AsCurve(nod))
        for (u32 i = 0; i < curve->Xs.Count; i++)
            curve->Xs.Items[i] *= 3.6f;
}

// Works on the key values, where CharPhy_ScaleKeyTimes works on the times, and divides: 18 becomes
// 5. The times stay as they are. It is for versions whose values were stored 3.6 times larger than
// the model now holds them.
void CharPhy_DivideKeyValues(CMwNod* nod)
{
    if (CFuncKeysReal* curve = AsCurve(nod))
        for (u32 i = 0; i < curve->Ys.Count; i++)
            curve->Ys.Items[i] /= 3.6f;
}

// Passes the curve class and the current chunk id along with the reference. The slot may still be
// null after reading, as Chunk23 allows for, so code that needs keys must go through AsCurve.
void SCharPhyIo::Curve(CMwNod*& curve)
{
    PlugGameplay_DoClassRef(Archive, curve, CFuncKeysReal::ClassInfo.ClassId, ChunkId);
}

// The times are scaled after reading alone; scaling on writing would alter the model that is being
// saved.
void SCharPhyIo::CurveOfOldTimes(CMwNod*& curve)
{
    Curve(curve);
    if (Reading())
        CharPhy_ScaleKeyTimes(curve);
}

// Names no expected class, unlike Curve, so the nod must not be cast without checking what it is.
void SCharPhyIo::Nod(CMwNod*& nod)
{
    Archive->DoNodRef(nod);
}

// For layouts that stored one number where the model now has a curve. Reading 0.2 replaces the
// curve by one with the single key (0, 0.2). The handlers below call it for versions older than
// the one they write, since on writing it would store 0 and not the curve's value.
void SCharPhyIo::OneKey(CMwNod*& curve)
{
    f32 value = 0.0f;
    Archive->DoReal(&value);
    if (Reading())
        CharPhy_SetCurve(curve, {{0.0f, value}});
}

// Goes past references that no field keeps any more. The count has to match the layout of that
// version exactly, or what follows in the chunk is read from the wrong place.
void SCharPhyIo::DropNods(u32 count)
{
    for (u32 i = 0; i < count; i++)
        PlugGameplay_DoDroppedRef(Archive);
}

// Setting the slots to null, not just giving the references back, leaves the record without
// dangling pointers.
void SCharPhyTwinBlock::Release()
{
    for (CMwNod** curve : {&Curve1, &Curve2, &Curve3, &Curve4})
        MwNod_SetRef(*curve, nullptr);
}

// The defaults come before any chunk is read, because the handlers overwrite just the fields that
// the stored version has.
CPlugCharPhyModel::CPlugCharPhyModel()
{
    SetDefaultContent();
}

CPlugCharPhyModel::~CPlugCharPhyModel()
{
    ReleaseAll();
}

// The reference slots are raw pointers, so nothing gives their counts back unless it is done here.
// A nod field added to the model must be added to this function too, or what it refers to leaks.
void CPlugCharPhyModel::ReleaseAll()
{
    MwNod_SetRef(Materials, nullptr);
    MwNod_SetRef(OldMaterials, nullptr);
    MwNod_SetRef(RecoilModel, nullptr);
    MwNodBuffer_ReleaseAll(C23Nods);
    MwNod_SetRef(Surface, nullptr);
    C28.Release();
    C14.Release();
    for (CMwNod** nod : {&C12Curve1, &C12Curve2, &C12Curve3, &C12Curve4, &C12Curve5, &C12Curve6, &C12Curve7,
                         &C12Curve8, &C12Curve9, &C12Curve10, &C12Curve11, &C12Curve12, &C12Curve13, &C12Curve14,
                         &C12Curve15, &C12Curve16, &C12Curve17, &UnsavedCurve1, &C0FCurve1, &C0FCurve2, &C0FCurve3,
                         &C0FCurve4, &C0FCurve5, &C0FCurve6, &C0FCurve7, &C18Curve1, &C18Curve2, &C18Nod1,
                         &C13Curve1, &C1FCurve1, &C1FCurve2, &C1FCurve3, &C1FCurve4, &C1DCurve1, &C1DCurve2,
                         &C1DCurve3, &C1DCurve4, &C1DCurve5, &C1DCurve6, &C15Curve1, &C15Curve2, &C10Curve1,
                         &C10Curve2, &C27Curve1, &C27Curve2, &C27Curve3, &C27Curve4, &C27Curve5, &C27Curve6,
                         &C27Curve7, &C27Curve8, &C17Curve1, &C17Curve2, &C17Curve3, &C16Curve1, &C16Curve2,
                         &C1BCurve1, &C1BCurve2, &C1BCurve3, &C1BCurve4, &C1BCurve5, &C1BCurve6, &C1BCurve7,
                         &C19Curve1, &C19Curve2, &C19Curve3, &C26Curve1, &C26Curve2, &C22Curve1, &C11Curve1,
                         &C11Nod1, &C23Curve1, &C23Curve2, &C23Curve3, &C1CCurve1, &C1CCurve2, &C1CCurve3,
                         &C1CCurve4})
        MwNod_SetRef(*nod, nullptr);
}

MW_DEFINE_CLASS(CPlugCharPhyModel, PlugClassId_CharPhyModel, MwClass_Creatable);

// Files written before the class moved carry 0x0A07Cxxx; the chunk loop reads
// them as the current chunk of the same number.
MW_DEFINE_CHUNKS(CPlugCharPhyModel,
    {0x090C9000, MwChunk_ReadWrite},
    {0x090C9001, MwChunk_ReadOnly}, {0x090C9002, MwChunk_ReadOnly}, {0x090C9003, MwChunk_ReadOnly},
    {0x090C9004, MwChunk_ReadOnly}, {0x090C9005, MwChunk_ReadOnly}, {0x090C9006, MwChunk_ReadOnly},
    {0x090C9007, MwChunk_ReadOnly}, {0x090C9008, MwChunk_ReadOnly}, {0x090C9009, MwChunk_ReadOnly},
    {0x090C900A, MwChunk_ReadOnly}, {0x090C900B, MwChunk_ReadOnly}, {0x090C900C, MwChunk_ReadOnly},
    {0x090C900D, MwChunk_ReadWrite}, {0x090C900E, MwChunk_ReadWrite}, {0x090C900F, MwChunk_ReadWrite},
    {0x090C9010, MwChunk_ReadWrite}, {0x090C9011, MwChunk_ReadWrite}, {0x090C9012, MwChunk_ReadWrite},
    {0x090C9013, MwChunk_ReadWrite}, {0x090C9014, MwChunk_ReadWrite}, {0x090C9015, MwChunk_ReadWrite},
    {0x090C9016, MwChunk_ReadWrite}, {0x090C9017, MwChunk_ReadWrite}, {0x090C9018, MwChunk_ReadWrite},
    {0x090C9019, MwChunk_ReadWrite}, {0x090C901A, MwChunk_ReadWrite}, {0x090C901B, MwChunk_ReadWrite},
    {0x090C901C, MwChunk_ReadWrite}, {0x090C901D, MwChunk_ReadWrite}, {0x090C901E, MwChunk_ReadOnly},
    {0x090C901F, MwChunk_ReadWrite}, {0x090C9020, MwChunk_ReadWrite}, {0x090C9021, MwChunk_ReadOnly},
    {0x090C9022, MwChunk_ReadWrite}, {0x090C9023, MwChunk_ReadWrite}, {0x090C9024, MwChunk_ReadWrite},
    {0x090C9025, MwChunk_ReadWrite}, {0x090C9026, MwChunk_ReadWrite}, {0x090C9027, MwChunk_ReadWrite},
    {0x090C9028, MwChunk_ReadWrite}, {0x090C9029, MwChunk_ReadWrite});

// Brings the model to a complete state that works without a file. The slots are filled through
// MwNod_SetRef, so what they held before is released and not lost.
void CPlugCharPhyModel::SetDefaultContent()
{
    for (const auto& row : RealDefaults)
        this->*row.Field = row.Value;
    for (const auto& row : NatDefaults)
        this->*row.Field = row.Value;
    // Set apart from NatDefaults because the field is 16 bits wide (Chunk1C moves it with DoNat16)
    // and a pointer to it does not fit a u32 row.
    C1CNat16 = 10000;
    const f32 range[3] = {5.0f, 40.0f, 200.0f};
    // Both ranges start as 5, 40, 200.
    for (u32 i = 0; i < 3; i++)
        C23Range1[i] = C23Range2[i] = range[i];
    for (const SCurveDefault& row : CurveDefaults)
        SetDefaultCurve(this->*row.Field, row.Keys, row.Placement);
    SetTwinDefaults(C14, false);
    SetTwinDefaults(C28, true);

    // The set starts with one default material. Its MaterialIndex is 0 and the remap of a new set
    // is all zeros, so each surface identifier leads to that material. MwNod_SetRef comes last,
    // when the set is already filled.
    MwNod_SetRef(RecoilModel, new CPlugCharPhyRecoilModel());
    CPlugCharPhyMaterials* materials = new CPlugCharPhyMaterials();
    MwNodBuffer_AddNod(materials->Materials, new CPlugCharPhyMaterial());
    MwNod_SetRef(Materials, materials);

    // The cylinder's size is set before the prism is built, because the prism is derived from it:
    // with a radius of 0.3 and a height of 2.0, PrismA is 0.3, PrismB 0.1 and PrismHeight 2.0.
    Cylinder.SetMaterialId(PlugCharPhy_PlayerMaterial);
    Cylinder.Radius = 0.3f;
    Cylinder.Height = 2.0f;
    const f32 a = Cylinder.Radius;
    Polyhedron.Kind = 1;
    Polyhedron.PrismA = a;
    Polyhedron.PrismB = a / 3.0f;
    Polyhedron.PrismHeight = Cylinder.Height;
    Polyhedron.BuildPrism(a, a / 3.0f, Cylinder.Height);
    Polyhedron.SetMaterialId(PlugCharPhy_PlayerMaterial);
}

namespace
{

// Like the handlers after it, this moves fields in the order in which they lie in the chunk, so
// the order of statements and of names in a list is the file format. On writing, v is the version
// in CurrentChunks, so steps for lower versions happen on reading alone. A version 1 file ends
// after the six reals here, and C0DBool1 keeps its default 0.
void Chunk0D(Model& m, SCharPhyIo& io, u32 v)
{
    io.Reals({&m.C0DReal1, &m.C0DReal2, &m.C0DReal3, &m.C0DReal4, &m.C0DReal5, &m.C0DReal6});
    if (v >= 2)
        io.Bools({&m.C0DBool1});
}

// The version is ignored because the table knows only version 0. A field added here later needs a
// higher version and a test of it.
void Chunk0E(Model& m, SCharPhyIo& io, u32)
{
    io.Bools({&m.C0EBool1, &m.C0EBool2});
    io.Nats({&m.C0ENat1});
    io.Reals({&m.C0EReal2, &m.C0EReal3});
}

// A version 1 chunk holds the two curves, a reference and a real that are dropped, then C0FReal1
// and C0FReal2. The four later curves and C0FBool1 keep their defaults.
void Chunk0F(Model& m, SCharPhyIo& io, u32 v)
{
    io.Curves({&m.C0FCurve1, &m.C0FCurve3});
    if (v < 3)
    {
        io.DropNods(1);
        io.DropReals(1);
    }
    if (v >= 1)
        io.Reals({&m.C0FReal1, &m.C0FReal2});
    if (v >= 2)
        io.Curves({&m.C0FCurve4, &m.C0FCurve5, &m.C0FCurve6, &m.C0FCurve7});
    if (v >= 4)
        io.Bools({&m.C0FBool1});
}

void Chunk10(Model& m, SCharPhyIo& io, u32 v)
{
    io.Curves({&m.C10Curve1, &m.C10Curve2});
    if (v < 1)
        io.DropReals(1);
}

// Version 3 kept one mode number where three fields now stand.
void SetFromOldMode(Model& m, u32 k)
{
    // The three fields belong to chunks 0x00F, 0x01B and 0x01C. If one of those is read after this
    // one in a version that stores the field, its value replaces the one set here. Mode 3 gives
    // the same as mode 1: 0, 1 and 2. A mode above 3 changes nothing.
    if (k == 0)
    {
        m.C0FBool1 = 1;
        m.C1BNat8 = 0;
        m.C1CNat1 = 1;
    }
    else if (k == 1 || k == 3)
    {
        m.C0FBool1 = 0;
        m.C1BNat8 = 1;
        m.C1CNat1 = 2;
    }
    else if (k == 2)
    {
        m.C0FBool1 = 0;
        m.C1BNat8 = 2;
        m.C1CNat1 = 2;
    }
}

void Chunk11(Model& m, SCharPhyIo& io, u32 v)
{
    io.Nod(m.C11Nod1);
    if (v >= 1)
        io.Reals({&m.C11Real1});
    // Version 2 had a flag in place of the mode. A set flag selects C1CNat1 = 2; a clear one
    // leaves the field as it is. Version 3 goes through SetFromOldMode, and from version 4 on
    // neither is stored in this chunk.
    if (v == 2)
    {
        u32 flag = 0;
        io.Bools({&flag});
        if (flag)
            m.C1CNat1 = 2;
    }
    if (v == 3)
    {
        u32 k = 0;
        io.Nats({&k});
        SetFromOldMode(m, k);
    }
    if (v >= 5)
        io.Reals({&m.C11Real4});
    if (v >= 6)
        io.Reals({&m.SpeedCoef});
    // The dropped real has no upper version limit, so it is part of the layout for version 9, the
    // one written, as well. Removing it would shift C11Real3 and what follows.
    if (v >= 7)
    {
        io.Reals({&m.C11Real2});
        io.DropReals(1);
    }
    if (v >= 8)
    {
        io.Reals({&m.C11Real3});
        io.Bools({&m.C11Bool1});
    }
    if (v >= 9)
        io.Curve(m.C11Curve1);
}

// The tests overlap, so a version runs through several of them in turn. A field goes where its
// version put it: new ones are added at the end, while dropped ones keep their old place in the
// middle. Moving a step changes how existing files are read.
void Chunk12(Model& m, SCharPhyIo& io, u32 v)
{
    io.Curves({&m.C12Curve1, &m.C12Curve2});
    if (v < 11)
        io.DropNods(1);
    if (v < 17)
        io.DropReals(1);
    io.Reals({&m.C12Real1});
    if (v >= 2)
        io.DropBools(1);
    if (v == 3)
        io.DropReals(1);
    if (v >= 4)
        io.DropNats(1);
    if (v >= 5)
    {
        io.Nats({&m.C12Nat1});
        io.Curve(m.C12Curve5);
    }
    if (v >= 6 && v <= 8)
    {
        io.DropReals(2);
        io.DropNods(2);
    }
    if (v >= 6)
        io.Curve(m.C12Curve11);
    // C1CCurve2 is stored here from version 7 on, whatever its prefix suggests. Chunk1C also sets
    // it, from a single value, for its versions below 13; when a file has both, the chunk read
    // later decides.
    if (v >= 7)
        io.Curves({&m.C1CCurve2, &m.C12Curve3});
    if (v >= 8)
        io.Curve(m.C12Curve4);
    if (v >= 9)
    {
        io.Nats({&m.C12Nat2});
        io.Curves({&m.C12Curve12, &m.C12Curve14});
    }
    if (v >= 10)
        io.Curve(m.C12Curve15);
    // Version 12 alone holds the curve's values 3.6 times too large and has a reference after it.
    // From version 13 on the values are taken as they are.
    if (v == 12)
    {
        io.Curve(m.C12Curve6);
        if (io.Reading())
            CharPhy_DivideKeyValues(m.C12Curve6);
        io.DropNods(1);
    }
    if (v >= 13)
        io.Curve(m.C12Curve6);
    if (v >= 14)
        io.Bools({&m.C12Bool1});
    if (v >= 15)
    {
        io.Curve(m.C12Curve9);
        // Versions 15 to 18 stored a single level in place of the curve. A level of 0.5 gives the
        // keys (0, 1), (0.1, 0.5), (0.6, 0.5) and (1, 0.3), the last being 0.6 of the level.
        if (v <= 18)
        {
            f32 s = 0.0f;
            io.Reals({&s});
            if (io.Reading())
                CharPhy_SetCurve(m.C12Curve10, {{0.0f, 1.0f}, {0.1f, s}, {0.6f, s}, {1.0f, s * 0.6f}});
        }
        else
            io.Curve(m.C12Curve10);
    }
    if (v >= 16)
        io.Curve(m.C12Curve8);
    if (v >= 18)
    {
        io.Curve(m.C12Curve7);
        io.Reals({&m.C12Real8});
    }
    if (v >= 20)
        io.Reals({&m.C12Real2, &m.C12Real3});
    if (v >= 20 && v <= 22)
        io.DropNods(1);
    if (v >= 21)
        io.Reals({&m.C12Real4});
    if (v >= 23)
        io.Reals({&m.C12Real5, &m.C12Real6, &m.C12Real7});
    if (v >= 24)
        io.Curve(m.C12Curve16);
    if (v >= 25)
        io.Curve(m.C12Curve13);
}

// Version 5 added a real at the end that version 6 no longer has, which is why the test is for 5
// exactly. Version 0 had a single number for the curve.
void Chunk13(Model& m, SCharPhyIo& io, u32 v)
{
    if (v < 3)
        io.DropNods(1);
    if (v == 0)
        io.OneKey(m.C13Curve1);
    else
        io.Curve(m.C13Curve1);
    io.Reals({&m.C13Real3});
    if (v >= 2)
        io.Reals({&m.C13Real4});
    if (v >= 4)
        io.Reals({&m.C13Real1, &m.C13Real2});
    if (v == 5)
        io.DropReals(1);
}

// Fills the C14 record; Chunk28 does the same for C28 with a different layout, so the two cannot
// share a handler.
void Chunk14(Model& m, SCharPhyIo& io, u32 v)
{
    SCharPhyTwinBlock& b = m.C14;
    io.DropNods(2);
    io.Reals({&b.Real1});
    if (v <= 1)
        io.DropReals(1);
    io.Reals({&b.Real3});
    // Stored twice; the second copy is the one kept.
    io.Reals({&b.Real1});
    if (v <= 1)
        io.DropReals(1);
    io.Reals({&b.Real6});
    io.DropReals(1);
    io.Reals({&b.Real2, &b.Real5});
    // The same position held a real in version 0 and a reference in versions 1 to 3, and has
    // nothing from version 4 on.
    if (v == 0)
        io.DropReals(1);
    else if (v <= 3)
        io.DropNods(1);
    if (v < 7)
    {
        io.DropBools(2);
        io.DropReals(1);
    }
    io.Bools({&b.Bool3});
    if (v < 7)
        io.DropBools(1);
    io.Reals({&b.Real7});
    io.DropReals(1);
    io.Reals({&b.Real8});
    if (v >= 3)
        io.Bools({&b.Bool1});
    // Curve4 has two places in the layout: a single value here in versions 5 to 8, and a full
    // curve at the very end from version 9 on. No version has both.
    if (v >= 5 && v <= 8)
        io.OneKey(b.Curve4);
    if (v == 5)
        io.DropReals(1);
    if (v >= 6)
    {
        io.Reals({&b.Real9});
        io.Curve(b.Curve3);
    }
    if (v >= 7)
        io.Bools({&b.Bool2});
    if (v >= 8)
        io.Bools({&b.Bool4});
    if (v >= 9)
        io.Curve(b.Curve4);
}

// A curve that version 0 stored as its one value.
void CurveOrOneKey(SCharPhyIo& io, CMwNod*& curve, bool oneKey)
{
    // The caller decides from which version on the curve is complete: version 1 in chunks 0x015 to
    // 0x018, version 6 in chunk 0x01B.
    if (oneKey)
        io.OneKey(curve);
    else
        io.Curve(curve);
}

void Chunk15(Model& m, SCharPhyIo& io, u32 v)
{
    io.Curve(m.C15Curve1);
    CurveOrOneKey(io, m.C15Curve2, v == 0);
}

void Chunk16(Model& m, SCharPhyIo& io, u32 v)
{
    if (v >= 2)
        io.Bools({&m.C16Bool1});
    io.Curve(m.C16Curve1);
    CurveOrOneKey(io, m.C16Curve2, v == 0);
    io.Reals({&m.C16Real1});
    io.Bools({&m.C16Bool2});
}

// Versions 0 and 1 have two reals that are dropped where later versions have C17Real1, C17Real2
// and C17Curve3, so those three keep their defaults. The curve's values are divided for version 3
// alone: 54 becomes 15.
void Chunk17(Model& m, SCharPhyIo& io, u32 v)
{
    if (v >= 6)
        io.Bools({&m.C17Bool1});
    io.Curve(m.C17Curve1);
    CurveOrOneKey(io, m.C17Curve2, v == 0);
    if (v < 5)
        io.DropReals(1);
    if (v <= 1)
        io.DropReals(2);
    else
    {
        io.Reals({&m.C17Real1, &m.C17Real2});
        io.Curve(m.C17Curve3);
        if (v == 3 && io.Reading())
            CharPhy_DivideKeyValues(m.C17Curve3);
    }
    if (v >= 5)
        io.Reals({&m.C17Real3, &m.C17Real4, &m.C17Real5, &m.C17Real6});
}

void Chunk18(Model& m, SCharPhyIo& io, u32 v)
{
    io.Curve(m.C18Curve1);
    CurveOrOneKey(io, m.C18Curve2, v == 0);
    io.Reals({&m.C18Real1});
    if (v == 2)
        io.DropReals(1);
    if (v >= 3)
        io.Nod(m.C18Nod1);
}

// Besides its own fields this chunk stores C1CReal17 and C1CNat5, which Chunk1C does not move. A
// field's prefix is thus no proof of the chunk that holds it; search for the field before changing
// its layout.
void Chunk19(Model& m, SCharPhyIo& io, u32 v)
{
    io.Bools({&m.C19Bool1, &m.C19Bool3});
    io.Reals({&m.C19Real1, &m.C19Real2, &m.C19Real3, &m.C19Real4});
    if (v >= 1)
        io.Reals({&m.C19Real5});
    if (v >= 2 && v <= 5)
        io.DropNats(1);
    if (v >= 3)
    {
        io.Reals({&m.C1CReal17});
        io.Nats({&m.C1CNat5});
        io.Curve(m.C19Curve3);
    }
    if (v >= 4)
    {
        io.Nats({&m.C19Nat1});
        io.Curve(m.C19Curve2);
    }
    if (v == 5)
        io.DropNats(1);
    if (v >= 6)
        io.Curve(m.C19Curve1);
    if (v >= 7)
        io.Reals({&m.C19Real6});
    if (v >= 8)
        io.Bools({&m.C19Bool2});
    if (v >= 9)
        io.Reals({&m.C19Real7});
    if (v >= 10)
    {
        io.Bools({&m.C19Bool4});
        io.Nats({&m.C19Nat2});
    }
}

void Chunk1A(Model& m, SCharPhyIo& io, u32)
{
    io.Bools({&m.C1ABool2});
    io.Reals({&m.C1AReal1, &m.C1AReal2, &m.C1AReal3});
}

// Within a relative 1e-5 of 1.2.
bool IsOldDefault(f32 x)
{
    // Near 1.2 the scale is 1.2, so the allowed difference is 0.000012: 1.20001 still matches,
    // 1.2001 does not. An exact comparison could miss a value that had been rounded on its way to
    // the file.
    const f32 scale = std::fmax(1.0f, std::fmax(std::fabs(x), 1.2f));
    return std::fabs(x - 1.2f) <= 0.00001f * scale;
}

// Stores C1CNat4 and C1CReal16 as well as its own fields. C1CReal16 and C1BCurve6 also occur in
// versions of chunk 0x01C up to 11, so for such files the chunk read later decides.
void Chunk1B(Model& m, SCharPhyIo& io, u32 v)
{
    io.Curve(m.C1BCurve1);
    CurveOrOneKey(io, m.C1BCurve3, v < 6);
    if (v >= 1)
        io.Reals({&m.C1BReal5});
    if (v >= 2)
        io.Nats({&m.C1BNat8, &m.C1CNat4});
    if (v >= 4)
    {
        io.Reals({&m.C1BReal1, &m.C1CReal16});
        io.Curve(m.C1BCurve6);
        // Before version 14 a C1BReal1 of about 1.2 is taken as an untouched default and becomes
        // 1.44. Another value, say 1.3, is kept as it was stored.
        if (v < 14 && io.Reading() && IsOldDefault(m.C1BReal1))
            m.C1BReal1 = 1.44f;
    }
    if (v >= 5)
        io.Reals({&m.C1BReal2});
    if (v >= 7)
        io.Curve(m.C1BCurve5);
    // Version 8 passes both this test and the next and so drops two references; versions 9 and 10
    // drop one.
    if (v == 8)
        io.DropNods(1);
    if (v >= 8 && v <= 10)
        io.DropNods(1);
    if (v >= 9)
        io.Reals({&m.C1BReal3});
    if (v >= 10)
        io.Bools({&m.C1BBool1});
    if (v >= 12)
    {
        if (v == 12)
            io.DropReals(1);
        else
            io.Curve(m.C1BCurve7);
        io.Curve(m.C1BCurve4);
    }
    if (v >= 14)
        io.Bools({&m.C1BBool2});
    if (v >= 14 && v <= 15)
    {
        // The count once was the time of this curve's last key.
        CMwNod* curve = nullptr;
        // Read into a local slot because no field keeps this curve. With a last key at 300.7,
        // C1BNat1 becomes 300; a null curve or one without keys leaves C1BNat1 unchanged.
        io.Curve(curve);
        const CFuncKeysReal* keys = AsCurve(curve);
        if (keys && keys->Xs.Count > 0)
            m.C1BNat1 = TimeAsNat(keys->Xs.Items[keys->Xs.Count - 1]);
        // Gives back the reference taken by reading. It must come after the key time is copied,
        // since keys points into the curve.
        MwNod_SetRef(curve, nullptr);
    }
    if (v >= 15)
        io.Curve(m.C1BCurve2);
    if (v >= 16)
    {
        io.Nats({&m.C1BNat1, &m.C1BNat7});
        io.Reals({&m.C1BReal4});
    }
    if (v >= 17)
        io.Nats({&m.C1BNat2});
    if (v >= 18)
        io.Nats({&m.C1BNat3, &m.C1BNat4});
    if (v >= 19)
        io.Nats({&m.C1BNat5, &m.C1BNat6});
}

// The first value is 16 bits wide and is moved through the archive directly, because the lists of
// SCharPhyIo take u32 fields. Many steps have an upper version limit: C1CReal16, C1BCurve6 and
// C1CCurve2 were stored here once and are now in chunks 0x01B and 0x012.
void Chunk1C(Model& m, SCharPhyIo& io, u32 v)
{
    io.Archive->DoNat16(&m.C1CNat16);
    if (v <= 1)
        io.DropReals(1);
    if (v < 13)
        io.OneKey(m.C1CCurve2);
    io.Reals({&m.C1CReal14});
    io.Curve(m.C1CCurve3);
    if (v >= 1 && v <= 11)
        io.Reals({&m.C1CReal16});
    if (v >= 2 && v <= 13)
        io.DropNods(1);
    if (v >= 3 && v <= 11)
        io.Curve(m.C1BCurve6);
    if (v >= 4 && v <= 13)
        io.DropReals(1);
    if (v >= 5)
        io.Reals({&m.C1CReal15});
    if (v >= 6 && v <= 12)
        io.DropNods(1);
    if (v >= 7 && v <= 12)
        io.DropNods(2);
    if (v >= 8)
    {
        io.Nats({&m.C1CNat2});
        io.Reals({&m.C1CReal2, &m.C1CReal6, &m.C1CReal7, &m.C1CReal8, &m.C1CReal9, &m.C1CReal10,
                  &m.C1CReal11, &m.C1CReal12});
    }
    if (v >= 9 && v <= 10)
        io.DropReals(4);
    if (v >= 10)
    {
        io.Nats({&m.C1CNat1, &m.C1CNat3});
        io.Reals({&m.C1CReal1, &m.C1CReal5, &m.C1CReal3, &m.C1CReal4});
    }
    if (v >= 13)
        io.Reals({&m.C1CReal13});
    if (v >= 15)
        io.Reals({&m.C1CReal20});
    if (v >= 16)
        io.Curve(m.C1CCurve1);
    if (v == 17)
        io.DropReals(1);
    if (v >= 18)
        io.Curve(m.C1CCurve4);
    if (v >= 19)
        io.Nats({&m.C1CNat7});
    if (v >= 20)
        io.Bools({&m.C1CBool1});
}

// Versions 1 and 2 stored two numbers for what are now C1DCurve4 and C1DCurve5, in the opposite
// order: the first goes to C1DCurve5, the second to C1DCurve4. Version 0 has neither, so both
// curves keep their default key of 250.
void Chunk1D(Model& m, SCharPhyIo& io, u32 v)
{
    if (v >= 4)
        io.Bools({&m.C1DBool1});
    io.Curves({&m.C1DCurve3, &m.C1DCurve1, &m.C1DCurve2});
    if (v >= 1 && v <= 2)
    {
        f32 a = 0.0f;
        f32 b = 0.0f;
        io.Reals({&a, &b});
        if (io.Reading())
        {
            CharPhy_SetCurve(m.C1DCurve4, {{0.0f, b}});
            CharPhy_SetCurve(m.C1DCurve5, {{0.0f, a}});
        }
    }
    if (v >= 2)
        io.Nats({&m.C1CNat6});
    if (v >= 3)
    {
        io.Reals({&m.C1DReal1});
        io.Curves({&m.C1DCurve4, &m.C1DCurve5});
    }
}

// Version 1 alone has a real after the two curves. C1FCurve1, from version 3 on, lies after
// C1FCurve4, so the numbers in the names do not give the order.
void Chunk1F(Model& m, SCharPhyIo& io, u32 v)
{
    if (v >= 4)
        io.Bools({&m.C1FBool1});
    io.Curves({&m.C1FCurve2, &m.C1FCurve3});
    if (v == 1)
        io.DropReals(1);
    if (v >= 2)
        io.Curve(m.C1FCurve4);
    if (v >= 3)
        io.Curve(m.C1FCurve1);
    if (v >= 5)
        io.Nats({&m.C1FNat1, &m.C1FNat2});
}

// Holds one field of each of two other prefixes, C1CReal18 and C1ABool1; chunks 0x01C and 0x01A do
// not move them.
void Chunk20(Model& m, SCharPhyIo& io, u32 v)
{
    io.Reals({&m.C1CReal18});
    if (v >= 2)
        io.Bools({&m.C1ABool1});
}

// The drops for versions below 5 lie between fields that are kept, so they cannot be gathered into
// one step.
void Chunk22(Model& m, SCharPhyIo& io, u32 v)
{
    io.Reals({&m.C22Real9});
    if (v < 5)
        io.DropReals(1);
    io.Nats({&m.C22Nat2});
    if (v < 5)
    {
        io.DropBools(1);
        io.DropReals(2);
    }
    if (v >= 1)
    {
        if (v < 5)
            io.DropBools(1);
        io.Reals({&m.C22Real10});
    }
    if (v >= 2)
    {
        io.Reals({&m.C22Real7});
        io.Curve(m.C22Curve1);
        io.Nats({&m.C22Nat1});
        io.Reals({&m.C22Real1, &m.C22Real2, &m.C22Real3, &m.C22Real4});
        // Inside the test for version 2 and up this means version 2 alone. The stored C22Real4 is
        // read to keep the position, then replaced by the radius the model holds at this point.
        if (v < 3 && io.Reading())
            m.C22Real4 = m.Radius;
    }
    if (v >= 4)
        io.Reals({&m.C22Real5});
    if (v >= 6)
        io.Bools({&m.C22Bool1});
}

void Chunk23(Model& m, SCharPhyIo& io, u32 v)
{
    io.Reals({&m.EyesHeight});
    io.Curve(m.C23Curve1);
    // A curve without a key stands for its one default key; a file that
    // leaves it null gets the default curve.
    if (io.Reading())
    {
        if (CFuncKeysReal* curve = AsCurve(m.C23Curve1))
        {
            if (curve->Xs.Count == 0)
                curve->AddKeyValue(0.0f, 80.0f);
        }
        else
            CharPhy_SetCurve(m.C23Curve1, {{0.0f, 80.0f}});
    }
    io.Curves({&m.C23Curve2, &m.C23Curve3});
    // The buffer goes with MwClassId_None where the material set's own chunk passes a material
    // class, so do not cast these nods without a check.
    if (v >= 1)
        PlugGameplay_ArchiveClassRefs(io.Archive, m.C23Nods, MwClassId_None, io.ChunkId);
    // The dropped count goes before the ranges in the version written now too, so it remains part
    // of the layout. Files below version 2 keep 5, 40, 200 in both ranges.
    if (v >= 2)
    {
        io.DropNats(1);
        io.Reals({&m.C23Range1[0], &m.C23Range1[1], &m.C23Range1[2]});
        io.Reals({&m.C23Range2[0], &m.C23Range2[1], &m.C23Range2[2]});
    }
    if (v >= 3)
    {
        io.Bools({&m.C23Bool1});
        io.Nats({&m.C23Nat1});
        io.Reals({&m.C23Real1});
    }
}

// Version 0 holds a plain list of materials, which goes to OldMaterials and is merged in
// OnArchiveLoaded; version 1 holds the finished set. Writing uses version 1, so a model loaded
// from an old list is saved with its set.
void Chunk24(Model& m, SCharPhyIo& io, u32 v)
{
    if (v == 0)
        CharPhy_ArchiveOldMaterials(io, m);
    else
        PlugGameplay_DoClassRef(io.Archive, m.Materials, PlugClassId_CharPhyMaterials, io.ChunkId);
}

// Stores the two values the bounding box is made from, Radius and Cylinder.Height. The box is not
// updated here but in OnArchiveLoaded. A version 0 file leaves the cylinder at 0.3 by 2.0.
void Chunk25(Model& m, SCharPhyIo& io, u32 v)
{
    io.Nats({&m.C25Nat1});
    io.Reals({&m.Radius, &m.C25Real1});
    if (v >= 1)
        io.Reals({&m.Cylinder.Radius, &m.Cylinder.Height});
}

void Chunk26(Model& m, SCharPhyIo& io, u32 v)
{
    io.Bools({&m.C26Bool1});
    io.Curve(m.C26Curve1);
    if (v >= 1)
        io.Reals({&m.C26Real1});
    // For versions 0 and 1 the values just read are replaced by fixed ones: 0.6, and a curve that
    // ends at (50, 8) where the model's default ends at (50, 5). They are still read first,
    // because the bytes are in the file.
    if (v <= 1 && io.Reading())
    {
        m.C26Real1 = 0.6f;
        CharPhy_SetCurve(m.C26Curve1, {{0.0f, 0.0f}, {50.0f, 8.0f}});
    }
}

// C27Curve8 needs version 10, so an older file keeps its one default key. Version 7 alone has a
// reference to drop, between C27Bool3 and C27Bool2.
void Chunk27(Model& m, SCharPhyIo& io, u32 v)
{
    io.Bools({&m.C27Bool1});
    io.Curves({&m.C27Curve3, &m.C27Curve4, &m.C27Curve5});
    if (v < 5)
        io.DropReals(1);
    if (v >= 1)
        io.Curve(m.C27Curve1);
    if (v >= 2)
    {
        if (v <= 4)
            io.DropNats(1);
        io.Reals({&m.C27Real1});
    }
    if (v >= 3)
        io.Reals({&m.C27Real4});
    if (v >= 4)
        io.Curves({&m.C27Curve6, &m.C27Curve7});
    if (v >= 6)
    {
        io.Curve(m.C27Curve2);
        io.Bools({&m.C27Bool3});
    }
    if (v == 7)
        io.DropNods(1);
    if (v >= 9)
        io.Bools({&m.C27Bool2});
    if (v >= 10)
        io.Curve(m.C27Curve8);
}

void Chunk28(Model& m, SCharPhyIo& io, u32 v)
{
    SCharPhyTwinBlock& b = m.C28;
    io.Reals({&b.Real1, &b.Real3});
    // Stored twice; the second copy is the one kept.
    io.Reals({&b.Real1});
    io.Reals({&b.Real6, &b.Real2, &b.Real5});
    io.Bools({&b.Bool3});
    io.Reals({&b.Real7, &b.Real8});
    io.Bools({&b.Bool1});
    io.Reals({&b.Real9});
    io.Curve(b.Curve3);
    io.Bools({&b.Bool2, &b.Bool4});
    io.Curve(b.Curve4);
    // A real lies here in each version; version 0's is not taken over, so Real11 keeps its default
    // 0.
    if (v >= 1)
        io.Reals({&b.Real11});
    else
        io.DropReals(1);
    // The count of version 2 is read for its place in the file but not used: Nat1 and Nat2 both
    // become 0, not their defaults 2 and 6.
    if (v == 2)
    {
        io.Curve(b.Curve1);
        io.Nats({&b.Nat1});
        if (io.Reading())
            b.Nat1 = b.Nat2 = 0;
    }
    // Nat2 goes before Nat1. Curve1 is missing from version 3 and returns from version 4 on, now
    // after Curve2.
    if (v >= 3)
    {
        io.Nats({&b.Nat2, &b.Nat1});
        io.Curve(b.Curve2);
    }
    if (v >= 4)
        io.Curve(b.Curve1);
    if (v >= 5)
        io.Bools({&m.C28Bool0});
}

// The surface goes through CharPhy_ArchiveSurface, which also sets its material after reading, so
// this handler must not move the reference itself.
void Chunk29(Model& m, SCharPhyIo& io, u32 v)
{
    CharPhy_ArchiveSurface(io, m.Surface);
    io.Nats({&m.C29Nat1});
    if (v >= 1)
        io.Reals({&m.C29Real1, &m.C29Real2, &m.C29Real3, &m.C29Real4});
}

// One row ties a chunk number to its handler and its layout version. To extend a chunk, add a step
// to the handler that tests for the next version, then raise Version here. Without the raise the
// new step never runs on writing.
struct SCharPhyChunk
{
    u32 Number;  // the low 12 bits of the id
    u32 Version; // written, and the highest read
    void (*Handle)(Model&, SCharPhyIo&, u32);
};

// Together with 0x000 these are the chunks declared as MwChunk_ReadWrite. The numbers left out,
// such as 0x01E and 0x021, are read-only and go to ArchiveOldChunk. A number may stand here once,
// since the search in ArchiveChunk stops at the first match.
constexpr SCharPhyChunk CurrentChunks[] = {
    {0x00D, 2, Chunk0D},  {0x00E, 0, Chunk0E},  {0x00F, 4, Chunk0F},  {0x010, 1, Chunk10},  {0x011, 9, Chunk11},
    {0x012, 25, Chunk12}, {0x013, 6, Chunk13},  {0x014, 9, Chunk14},  {0x015, 1, Chunk15},  {0x016, 2, Chunk16},
    {0x017, 6, Chunk17},  {0x018, 3, Chunk18},  {0x019, 10, Chunk19}, {0x01A, 0, Chunk1A},  {0x01B, 19, Chunk1B},
    {0x01C, 20, Chunk1C}, {0x01D, 4, Chunk1D},  {0x01F, 6, Chunk1F},  {0x020, 2, Chunk20},  {0x022, 6, Chunk22},
    {0x023, 3, Chunk23},  {0x024, 1, Chunk24},  {0x025, 1, Chunk25},  {0x026, 2, Chunk26},  {0x027, 10, Chunk27},
    {0x028, 5, Chunk28},  {0x029, 1, Chunk29},
};

} // namespace

// The cast relies on the CPlugSurface class id given with the reference. A null surface, or one
// without geometry, is passed over.
void CharPhy_ArchiveSurface(SCharPhyIo& io, CMwNod*& surface)
{
    PlugGameplay_DoClassRef(io.Archive, surface, CPlugSurface::ClassInfo.ClassId, io.ChunkId);
    // The character's surface is of the "Player" material whatever its file says.
    if (io.Reading() && surface)
        if (GmSurf* shape = static_cast<CPlugSurface*>(surface)->GetGeom())
            shape->SetMaterialId(PlugCharPhy_PlayerMaterial);
}

// The empty Materials slot is the signal OnArchiveLoaded waits for. If the file's list is null,
// the default set stays and nothing is merged.
void CharPhy_ArchiveOldMaterials(SCharPhyIo& io, CPlugCharPhyModel& model)
{
    PlugGameplay_DoClassRef(io.Archive, model.OldMaterials, CMwRefBuffer::ClassInfo.ClassId, io.ChunkId);
    // Every model is made with a default material set; a file that holds its
    // materials as an old list replaces that set, so that the list is merged
    // after the load instead of being lost behind the default.
    if (io.Reading() && model.OldMaterials)
        MwNod_SetRef(model.Materials, nullptr);
}

// Chunks of other classes go to the base class first. For its own, the low 12 bits select the row:
// 0x090C9012 gives 0x012 and so Chunk12. A number with no row is offered to ArchiveOldChunk, and
// to the base class if that declines it.
void CPlugCharPhyModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if ((chunkId & 0xFFFFF000u) != 0x090C9000u)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    if (chunkId == 0x090C9000)
    {
        Name.Archive(archive);
        return;
    }
    for (const SCharPhyChunk& chunk : CurrentChunks)
    {
        if ((chunkId & 0xFFFu) != chunk.Number)
            continue;
        // A copy, because reading replaces it with the file's version while the table is constant.
        // If the version step fails, the handler is not called and the fields keep their values.
        u32 version = chunk.Version;
        if (!ArchiveChunkVersion(archive, chunkId, &version))
            return;
        SCharPhyIo io{archive, chunkId};
        chunk.Handle(*this, io, version);
        return;
    }
    if (!ArchiveOldChunk(archive, chunkId))
        Super::ArchiveChunk(archive, chunkId);
}

void CPlugCharPhyModel::UpdateBoundingBox()
{
    const f32 r = Radius;
    const f32 h = Cylinder.Height;
    const GmVec3 low = {-r, 0.0f, -r};
    const GmVec3 high = {r, h, r};
    BoundingBox.Center = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    BoundingBox.HalfSize = {(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f};
}

namespace
{

// The set made from an old list: equal materials merged (the first of each
// kind kept, in list order), each old material's surface sent to the surface
// of the one that stands for it. Entries that are null or not materials are
// skipped; surfaces beyond the table place no remap entry.
CPlugCharPhyMaterials* MergeOldMaterials(const CMwRefBuffer& list)
{
    // The caller must put the returned set into a counted slot, as OnArchiveLoaded does. For
    // example, surfaces 2, 5 and 7, where the first two have equal values, give two materials and
    // a remap of 2 to 2, 5 to 2 and 7 to 7. Surfaces not named in the list keep remap 0.
    CPlugCharPhyMaterials* set = new CPlugCharPhyMaterials();
    // Plain pointers for the comparison; the references that keep the materials alive belong to
    // the list and the set.
    std::vector<CPlugCharPhyMaterial*> kept;
    for (u32 i = 0; i < list.GetCount(); i++)
    {
        CMwNod* nod = list.GetNod(i);
        if (!nod || !nod->IsA(PlugClassId_CharPhyMaterial))
            continue;
        CPlugCharPhyMaterial* material = static_cast<CPlugCharPhyMaterial*>(nod);
        CPlugCharPhyMaterial* standIn = nullptr;
        // Real8 is not compared, so a merged group takes the Real8 of its first material.
        for (CPlugCharPhyMaterial* candidate : kept)
            if (material->SameValuesAs(*candidate))
            {
                standIn = candidate;
                break;
            }
        if (!standIn)
        {
            standIn = material;
            kept.push_back(material);
            MwNodBuffer_AddNod(set->Materials, material);
        }
        // The index comes from a file and is as wide as a byte, so it can exceed the table of 69;
        // the test prevents a write past its end. If two entries name the same surface, the later
        // one decides its remap.
        if (material->MaterialIndex < PlugCharPhy_SurfaceCount)
            set->SurfaceRemap[material->MaterialIndex] = standIn->MaterialIndex;
    }
    return set;
}

} // namespace

// Runs after the chunks because both steps need values from several of them. The merge is skipped
// when a set is present, so a file that stored its set is left as it is.
void CPlugCharPhyModel::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    if (!Materials && OldMaterials)
    {
        MwNod_SetRef(Materials, MergeOldMaterials(*static_cast<CMwRefBuffer*>(OldMaterials)));
        // Released after the merge, which reads the list. The materials that were kept live on
        // through the set's own references.
        MwNod_SetRef(OldMaterials, nullptr);
    }
    UpdateBoundingBox();
}

namespace
{

// The factor that takes a model value to the custom's: 1 when the custom has
// none; when the model's value cannot be divided by, the field takes the
// custom's value alone.
f32 ScaleTo(f32 custom, f32& field)
{
    // The negated tests also catch NaN. A custom value that is zero, negative or NaN means no
    // change, and the factor 1 leaves the caller's dependent fields alone.
    if (!(custom > 0.0f))
        return 1.0f;
    if (!(field > 0.0f))
    {
        field = custom;
        return 1.0f;
    }
    // A field of 1.6 with a custom value of 1.8 gives a factor of 1.125 and becomes 1.8. The
    // factor is returned so that the caller can scale related sizes by the same proportion.
    const f32 k = custom / field;
    field *= k;
    return k;
}

} // namespace

// Changes the model itself, so apply it to a model that may be altered. Eye height and radius
// carry related sizes with them, while the speed coefficient is simply replaced. Applying the same
// custom again gives factors of about 1, so the scaling does not add up.
void CPlugCharPhyModel::ApplyCustom(const CPlugCharPhyModelCustom& custom)
{
    // With eyes going from 1.6 to 1.8, C25Real1 goes from 1.8 to 2.025 and the cylinder from 2.0
    // to 2.25 high.
    const f32 heightScale = ScaleTo(custom.EyesHeight, EyesHeight);
    C25Real1 *= heightScale;
    Cylinder.Height *= heightScale;
    // With the radius going from 0.4 to 0.5 the factor is 1.25, so Cylinder.Radius goes from 0.3
    // to 0.375 and C22Real4 from 0.4 to 0.5.
    const f32 radiusScale = ScaleTo(custom.Radius, Radius);
    Cylinder.Radius *= radiusScale;
    C22Real4 *= radiusScale;
    if (custom.SpeedCoef > 0.0f)
        SpeedCoef = custom.SpeedCoef;
    // The surface is dropped even if the custom changed no size, so code that runs after this must
    // accept a null Surface.
    MwNod_SetRef(Surface, nullptr);
    C29Nat1 = 1;
    // Comes last because it reads the scaled Radius and Cylinder.Height.
    UpdateBoundingBox();
}

MW_DEFINE_NO_MEMBERS(CPlugCharPhyModel);
