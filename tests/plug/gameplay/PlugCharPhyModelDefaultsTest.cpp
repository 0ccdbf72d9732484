// The defaults of a new character physics model, field by field as the
// model's documentation lists them: every plain field, every curve with its
// keys, both twin records, the two shapes and the sub-objects. The defaults
// routine also runs on a model whose fields were changed: it must set every
// one of them again.
#include "FuncKeysReal.h"
#include "PlugCharPhyMaterials.h"
#include "PlugCharPhyModel.h"
#include "PlugCharPhyRecoilModel.h"
#include "support/GameplayDataClassCheck.h"

#include <set>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Compares a character physics model with tables that pair a pointer to member with the value
// expected there, so one loop per table covers all its fields. ExpectDefaults walks the tables and
// checks what they do not hold, handing curves to ExpectCurve and the C14 and C28 records to
// ExpectTwin. One set of curves already met travels through the whole walk and exposes sharing.
// The first test checks a freshly constructed model; the second spoils the fields, calls
// SetDefaultContent and repeats the same check.
class PlugCharPhyModelDefaultsTest : public GameplayDataClassTest
{
};

using Model = CPlugCharPhyModel;
using Twin = SCharPhyTwinBlock;
using KeyList = std::vector<std::pair<f32, f32>>;

// One row for a plain field. The value has the field's own type, so the comparison involves no
// conversion, and a field of another type cannot be put in the table by mistake: the pointer to
// member would not compile. Name serves only to identify the row in a failure message.
template <typename TOwner, typename TField>
struct SField
{
    const char* Name;
    TField TOwner::*Field;
    TField Value;
};

// The field is a plain CMwNod pointer, so the type system does not guarantee that it holds a
// curve; ExpectCurve checks the class before it reads any keys.
struct SCurveDefault
{
    const char* Name;
    CMwNod* Model::*Field;
    KeyList Keys;
};

// Both records have the same type but not the same defaults, so a row carries one expected value
// for each. Real8, for instance, is 30 in C14 and 4 in C28.
struct STwinField
{
    const char* Name;
    f32 Twin::*Field;
    f32 C14, C28;
};

struct STwinNat
{
    const char* Name;
    u32 Twin::*Field;
    u32 C14, C28;
};

// The two key lists may differ in length as well as in values: Curve1 has one key in C14 and two
// in C28.
struct STwinCurve
{
    const char* Name;
    CMwNod* Twin::*Field;
    KeyList C14, C28;
};

// These values are compared exactly, so the literal matters: 0.333333f is not the same float as
// 1.0f / 3.0f. No row may expect 7, because the second test uses that value to spoil the fields
// and would then miss one that was not reset.
const SField<Model, f32> RealDefaults[] = {
    {"SpeedCoef", &Model::SpeedCoef, 1.0f},
    {"C12Real8", &Model::C12Real8, 1.0f},
    {"UnsavedReal1", &Model::UnsavedReal1, 0.07f},
    {"C12Real1", &Model::C12Real1, 0.0f},
    {"C12Real2", &Model::C12Real2, 2.0f},
    {"C12Real3", &Model::C12Real3, 5.0f},
    {"C12Real4", &Model::C12Real4, 1.0f},
    {"C12Real5", &Model::C12Real5, 5.0f},
    {"C12Real6", &Model::C12Real6, 10.0f},
    {"C12Real7", &Model::C12Real7, 25.0f},
    {"C0FReal1", &Model::C0FReal1, 1.0f},
    {"C0FReal2", &Model::C0FReal2, 20.0f},
    {"C18Real1", &Model::C18Real1, 1.2f},
    {"C13Real1", &Model::C13Real1, 1.0f},
    {"C13Real2", &Model::C13Real2, 0.0f},
    {"C13Real3", &Model::C13Real3, 30.0f},
    {"C13Real4", &Model::C13Real4, 12.0f},
    {"C1DReal1", &Model::C1DReal1, 0.1f},
    {"C27Real1", &Model::C27Real1, 0.0f},
    {"C27Real2", &Model::C27Real2, 1.6f},
    {"C27Real3", &Model::C27Real3, 1.2f},
    {"C27Real4", &Model::C27Real4, 5.0f},
    {"C27Real5", &Model::C27Real5, 2.0f},
    {"C17Real1", &Model::C17Real1, 2.0f},
    {"C17Real2", &Model::C17Real2, 1.0f},
    {"C17Real3", &Model::C17Real3, -0.8f},
    {"C17Real4", &Model::C17Real4, 1.0f},
    {"C17Real5", &Model::C17Real5, 1.3f},
    {"C17Real6", &Model::C17Real6, 1.55f},
    {"C16Real1", &Model::C16Real1, 0.3f},
    {"C1BReal1", &Model::C1BReal1, 1.0f},
    {"C1BReal2", &Model::C1BReal2, 0.2f},
    {"C1BReal3", &Model::C1BReal3, 0.8f},
    {"C1BReal4", &Model::C1BReal4, 1.7f},
    {"C1BReal5", &Model::C1BReal5, 15.0f},
    {"C0EReal1", &Model::C0EReal1, 1.0f},
    {"C0EReal2", &Model::C0EReal2, 1.2f},
    {"C0EReal3", &Model::C0EReal3, 1.8f},
    {"C1AReal1", &Model::C1AReal1, 3.0f},
    {"C1AReal2", &Model::C1AReal2, -20.0f},
    {"C1AReal3", &Model::C1AReal3, 0.0f},
    {"C19Real1", &Model::C19Real1, 0.1f},
    {"C19Real2", &Model::C19Real2, 3.0f},
    {"C19Real3", &Model::C19Real3, 5.0f},
    {"C19Real4", &Model::C19Real4, 0.0f},
    {"C19Real5", &Model::C19Real5, 25.0f},
    {"C19Real6", &Model::C19Real6, 1.0f},
    {"C19Real7", &Model::C19Real7, 1.0f},
    {"UnsavedReal2", &Model::UnsavedReal2, 5.0f},
    {"C26Real1", &Model::C26Real1, 1.0f},
    {"UnsavedReal3", &Model::UnsavedReal3, 100.0f},
    {"UnsavedReal4", &Model::UnsavedReal4, 2.0f},
    {"UnsavedReal5", &Model::UnsavedReal5, 100.0f},
    {"UnsavedReal6", &Model::UnsavedReal6, 180.0f},
    {"UnsavedReal7", &Model::UnsavedReal7, 2.5f},
    {"C22Real1", &Model::C22Real1, 0.01f},
    {"C22Real2", &Model::C22Real2, 1.0f},
    {"C22Real3", &Model::C22Real3, -1.0f},
    {"C22Real4", &Model::C22Real4, 0.4f},
    {"C22Real5", &Model::C22Real5, 10000.0f},
    {"C22Real6", &Model::C22Real6, 0.6f},
    {"C22Real7", &Model::C22Real7, 0.1f},
    {"C22Real8", &Model::C22Real8, 50.0f},
    {"Radius", &Model::Radius, 0.4f},
    {"C25Real1", &Model::C25Real1, 1.8f},
    {"C22Real9", &Model::C22Real9, 0.001f},
    {"C22Real10", &Model::C22Real10, 0.1f},
    {"C0DReal1", &Model::C0DReal1, 1.0f},
    {"C0DReal2", &Model::C0DReal2, 1.0f},
    {"C0DReal3", &Model::C0DReal3, 2.0f},
    {"C0DReal4", &Model::C0DReal4, 2.0f},
    {"C0DReal5", &Model::C0DReal5, 2.0f},
    {"C0DReal6", &Model::C0DReal6, 2.0f},
    {"C11Real1", &Model::C11Real1, 1.0f},
    {"C11Real2", &Model::C11Real2, 1.0f},
    {"C11Real3", &Model::C11Real3, 70.0f},
    {"EyesHeight", &Model::EyesHeight, 1.6f},
    {"UnsavedReal8", &Model::UnsavedReal8, 5.0f},
    {"C23Real1", &Model::C23Real1, 0.5f},
    {"C1CReal1", &Model::C1CReal1, 0.0f},
    {"C1CReal2", &Model::C1CReal2, 0.333333f},
    {"C1CReal3", &Model::C1CReal3, 1.0f},
    {"C1CReal4", &Model::C1CReal4, 1.0f},
    {"C1CReal5", &Model::C1CReal5, 1.0f},
    {"C1CReal6", &Model::C1CReal6, 1.0f},
    {"C1CReal7", &Model::C1CReal7, 1.0f},
    {"C1CReal8", &Model::C1CReal8, 1.0f},
    {"C1CReal9", &Model::C1CReal9, 0.8f},
    {"C1CReal10", &Model::C1CReal10, 1.5f},
    {"C1CReal11", &Model::C1CReal11, 2.0f},
    {"C1CReal12", &Model::C1CReal12, 3.0f},
    {"C1CReal13", &Model::C1CReal13, 1.0f},
    {"C1CReal14", &Model::C1CReal14, 3000.0f},
    {"C1CReal15", &Model::C1CReal15, 3000.0f},
    {"C1CReal16", &Model::C1CReal16, 1000.0f},
    {"C1CReal17", &Model::C1CReal17, 1000.0f},
    {"C1CReal18", &Model::C1CReal18, 1000.0f},
    {"C1CReal19", &Model::C1CReal19, 1000.0f},
    {"C1CReal20", &Model::C1CReal20, 1.0f},
};

// Set by the constructor only: the defaults routine leaves them as they are.
const SField<Model, f32> ConstructedReals[] = {
    {"C29Real1", &Model::C29Real1, 0.0f},
    {"C29Real2", &Model::C29Real2, 0.0f},
    {"C29Real3", &Model::C29Real3, 0.5f},
    {"C29Real4", &Model::C29Real4, 0.0f},
    {"C11Real4", &Model::C11Real4, 0.0f},
};

// Bools, counts and 32-bit words.
const SField<Model, u32> NatDefaults[] = {
    {"UnsavedNat1", &Model::UnsavedNat1, 2000},
    {"C12Bool1", &Model::C12Bool1, 1},
    {"C12Nat1", &Model::C12Nat1, 0},
    {"C12Nat2", &Model::C12Nat2, 110},
    {"C0FBool1", &Model::C0FBool1, 1},
    {"C1FBool1", &Model::C1FBool1, 1},
    {"C1FNat1", &Model::C1FNat1, 0},
    {"C1FNat2", &Model::C1FNat2, 0},
    {"C1DBool1", &Model::C1DBool1, 1},
    {"C27Bool1", &Model::C27Bool1, 0},
    {"C27Bool2", &Model::C27Bool2, 0},
    {"C27Bool3", &Model::C27Bool3, 0},
    {"C17Bool1", &Model::C17Bool1, 1},
    {"C16Bool1", &Model::C16Bool1, 1},
    {"C16Bool2", &Model::C16Bool2, 1},
    {"C28Bool0", &Model::C28Bool0, 1},
    {"C1BBool1", &Model::C1BBool1, 1},
    {"C1BBool2", &Model::C1BBool2, 0},
    {"C1BNat1", &Model::C1BNat1, 100},
    {"C1BNat2", &Model::C1BNat2, 50},
    {"C1BNat3", &Model::C1BNat3, 200},
    {"C1BNat4", &Model::C1BNat4, 0},
    {"C1BNat5", &Model::C1BNat5, 30},
    {"C1BNat6", &Model::C1BNat6, 60},
    {"C1BNat7", &Model::C1BNat7, 200},
    {"C1BNat8", &Model::C1BNat8, 0},
    {"C1BNat9", &Model::C1BNat9, 300},
    {"C0EBool1", &Model::C0EBool1, 1},
    {"C0EBool2", &Model::C0EBool2, 1},
    {"C0ENat1", &Model::C0ENat1, 150},
    {"C1ABool1", &Model::C1ABool1, 0},
    {"C1ABool2", &Model::C1ABool2, 0},
    {"C19Bool1", &Model::C19Bool1, 0},
    {"C19Bool2", &Model::C19Bool2, 0},
    {"C19Bool3", &Model::C19Bool3, 0},
    {"C19Nat1", &Model::C19Nat1, 1500},
    {"C19Bool4", &Model::C19Bool4, 1},
    {"C19Nat2", &Model::C19Nat2, 100},
    {"UnsavedWord1", &Model::UnsavedWord1, 0},
    {"UnsavedNat2", &Model::UnsavedNat2, 1},
    {"UnsavedNat3", &Model::UnsavedNat3, 1},
    {"C26Bool1", &Model::C26Bool1, 0},
    {"UnsavedWord2", &Model::UnsavedWord2, 0},
    {"UnsavedNat4", &Model::UnsavedNat4, 1},
    {"UnsavedWord3", &Model::UnsavedWord3, 0},
    {"UnsavedNat5", &Model::UnsavedNat5, 1},
    {"UnsavedWord4", &Model::UnsavedWord4, 0},
    {"C22Nat1", &Model::C22Nat1, 50},
    {"C25Nat1", &Model::C25Nat1, 0},
    {"C29Nat1", &Model::C29Nat1, 1},
    {"C22Nat2", &Model::C22Nat2, 20},
    {"C22Bool1", &Model::C22Bool1, 0},
    {"C0DBool1", &Model::C0DBool1, 0},
    {"C11Bool1", &Model::C11Bool1, 0},
    {"UnsavedWord5", &Model::UnsavedWord5, 0},
    {"C23Bool1", &Model::C23Bool1, 0},
    {"C23Nat1", &Model::C23Nat1, 100},
    {"C1CNat1", &Model::C1CNat1, 1},
    {"C1CNat2", &Model::C1CNat2, 0},
    {"C1CNat3", &Model::C1CNat3, 3},
    {"C1CNat4", &Model::C1CNat4, 0},
    {"C1CNat5", &Model::C1CNat5, 0},
    {"C1CNat6", &Model::C1CNat6, 0},
    {"C1CNat7", &Model::C1CNat7, 1000},
    {"C1CBool1", &Model::C1CBool1, 0},
};

// Each inner pair of braces is one key, x first and y second, so {{0.0f, 0.2f}} is a single key at
// 0 with the value 0.2, not two keys. Rows with equal keys, such as C12Curve2 and C12Curve5, still
// stand for separate curve objects. A field missing from this table is neither checked nor cleared
// by the second test.
const SCurveDefault CurveDefaults[] = {
    {"UnsavedCurve1", &Model::UnsavedCurve1, {{1000.0f, 1.0f}, {2000.0f, 0.1f}}},
    {"C12Curve1", &Model::C12Curve1, {{0.0f, 2.0f}, {6.0f, 2.0f}, {7.0f, 0.0f}}},
    {"C12Curve2", &Model::C12Curve2, {{0.0f, 0.2f}}},
    {"C12Curve3", &Model::C12Curve3, {{0.0f, 0.8f}, {1.0f, 1.0f}}},
    {"C12Curve4", &Model::C12Curve4, {{0.0f, 1.0f}, {0.1f, 2.0f}}},
    {"C12Curve5", &Model::C12Curve5, {{0.0f, 0.2f}}},
    {"C12Curve6", &Model::C12Curve6, {{0.0f, 5.0f}}},
    {"C12Curve7", &Model::C12Curve7, {{0.0f, 1.0f}}},
    {"C12Curve8", &Model::C12Curve8, {{0.0f, 0.0f}}},
    {"C12Curve9", &Model::C12Curve9, {{0.0f, 0.0f}}},
    {"C12Curve10", &Model::C12Curve10, {{0.0f, 1.0f}, {0.1f, 0.7f}, {0.6f, 0.7f}, {1.0f, 0.4f}}},
    {"C12Curve11", &Model::C12Curve11, {{0.0f, 0.0f}, {1.0f, 0.5f}, {10.0f, 1.0f}, {30.0f, 5.0f}}},
    {"C12Curve12", &Model::C12Curve12, {{0.0f, 0.0f}, {1.0f, 1.0f}}},
    {"C12Curve13", &Model::C12Curve13, {{0.0f, 0.0f}, {0.1f, 0.65f}, {1.0f, 1.0f}}},
    {"C12Curve14", &Model::C12Curve14, {{0.0f, 0.0f}}},
    {"C12Curve15", &Model::C12Curve15, {{0.0f, 0.0f}, {1.0f, 1.0f}}},
    {"C12Curve16", &Model::C12Curve16, {{0.0f, 1.0f}}},
    {"C12Curve17", &Model::C12Curve17, {{0.4f, 0.5f}, {0.8f, 1.0f}}},
    {"C0FCurve1", &Model::C0FCurve1, {{0.0f, 50.0f}, {30.0f, 50.0f}, {35.0f, 0.0f}}},
    {"C0FCurve2", &Model::C0FCurve2, {{0.0f, 0.0f}, {30.0f, 50.0f}}},
    {"C0FCurve3", &Model::C0FCurve3, {{0.0f, 0.2f}}},
    {"C0FCurve4", &Model::C0FCurve4, {{10.0f, 1.0f}, {15.0f, 0.0f}}},
    {"C0FCurve5", &Model::C0FCurve5, {{0.0f, 0.0f}, {25.0f, 90.0f}}},
    {"C0FCurve6", &Model::C0FCurve6, {{10.0f, 0.0f}, {15.0f, 1.0f}, {165.0f, 1.0f}, {170.0f, 0.0f}}},
    {"C0FCurve7", &Model::C0FCurve7, {{0.0f, 0.0f}, {25.0f, 90.0f}}},
    {"C18Curve1", &Model::C18Curve1, {{0.0f, 2.0f}, {2.0f, 2.0f}, {3.0f, 0.0f}}},
    {"C18Curve2", &Model::C18Curve2, {{0.0f, 10.0f}}},
    {"C13Curve1", &Model::C13Curve1, {{0.0f, 0.0f}}},
    {"C1FCurve1", &Model::C1FCurve1, {{15.0f, 0.0f}, {25.0f, 1.0f}}},
    {"C1FCurve2", &Model::C1FCurve2, {{0.0f, 6.0f}, {6.0f, 3.0f}, {10.0f, 0.0f}}},
    {"C1FCurve3", &Model::C1FCurve3, {{0.0f, 1.0f}}},
    {"C1FCurve4", &Model::C1FCurve4, {{15.0f, 1.0f}, {25.0f, 0.0f}}},
    {"C1DCurve1", &Model::C1DCurve1, {{0.1f, 0.0f}, {0.3f, 5.0f}, {1.0f, 0.0f}}},
    {"C1DCurve2", &Model::C1DCurve2, {{0.0f, 0.8f}, {0.2f, 1.0f}, {0.75f, 0.0f}}},
    {"C1DCurve3", &Model::C1DCurve3, {{10.0f, 0.0f}, {50.0f, 150.0f}}},
    {"C1DCurve4", &Model::C1DCurve4, {{0.0f, 250.0f}}},
    {"C1DCurve5", &Model::C1DCurve5, {{0.0f, 250.0f}}},
    {"C1DCurve6", &Model::C1DCurve6, {{0.0f, 0.0f}, {0.5f, 1.0f}}},
    {"C15Curve1", &Model::C15Curve1, {{0.0f, 1.0f}}},
    {"C15Curve2", &Model::C15Curve2, {{0.0f, 0.2f}}},
    {"C10Curve1", &Model::C10Curve1, {{0.0f, 1.0f}, {10.0f, 1.0f}, {11.0f, 0.0f}}},
    {"C10Curve2", &Model::C10Curve2, {{0.0f, 0.1f}}},
    {"C27Curve1", &Model::C27Curve1, {{5.0f, 0.0f}, {30.0f, 10.0f}}},
    {"C27Curve2", &Model::C27Curve2, {{5.0f, 0.0f}, {50.0f, 10.0f}}},
    {"C27Curve3", &Model::C27Curve3, {{0.0f, 0.1f}}},
    {"C27Curve4", &Model::C27Curve4, {{0.0f, 1.0f}}},
    {"C27Curve5", &Model::C27Curve5, {{0.0f, 0.1f}, {1500.0f, 1.0f}}},
    {"C27Curve6", &Model::C27Curve6, {{10.0f, 0.0f}, {20.0f, 1.0f}}},
    {"C27Curve7", &Model::C27Curve7, {{1.0f, 1.0f}, {3.0f, 0.0f}}},
    {"C27Curve8", &Model::C27Curve8, {{1.0f, 0.0f}}},
    {"C17Curve1", &Model::C17Curve1, {{0.0f, 1.0f}}},
    {"C17Curve2", &Model::C17Curve2, {{0.0f, 20.0f}}},
    {"C17Curve3", &Model::C17Curve3, {{0.0f, 15.0f}}},
    {"C16Curve1", &Model::C16Curve1, {{0.0f, 1.0f}, {10.0f, 1.0f}, {11.0f, 0.0f}}},
    {"C16Curve2", &Model::C16Curve2, {{0.0f, 10.0f}}},
    {"C1BCurve1", &Model::C1BCurve1, {{0.0f, 3.0f}}},
    {"C1BCurve2", &Model::C1BCurve2, {{0.0f, 50.0f}}},
    {"C1BCurve3", &Model::C1BCurve3, {{0.0f, 0.0f}}},
    {"C1BCurve4", &Model::C1BCurve4, {{0.0f, 0.0f}, {30.0f, 10.0f}}},
    {"C1BCurve5", &Model::C1BCurve5, {{0.0f, 1.0f}}},
    {"C1BCurve6", &Model::C1BCurve6, {{0.0f, 0.5f}, {1.0f, 1.0f}}},
    {"C1BCurve7", &Model::C1BCurve7, {{0.0f, 1.0f}, {0.1f, 0.7f}, {0.6f, 0.7f}, {0.7f, 0.0f}}},
    {"C19Curve1", &Model::C19Curve1, {{0.0f, 1.0f}, {180.0f, 1.0f}}},
    {"C19Curve2", &Model::C19Curve2, {{0.0f, 1.0f}, {30.0f, 0.1f}}},
    {"C19Curve3", &Model::C19Curve3, {{0.0f, 0.5f}, {1.0f, 1.0f}}},
    {"C26Curve1", &Model::C26Curve1, {{0.0f, 0.0f}, {50.0f, 5.0f}}},
    {"C26Curve2", &Model::C26Curve2, {{24.0f, 1.0f}, {32.0f, 0.0f}}},
    {"C22Curve1", &Model::C22Curve1, {{0.0f, 15.0f}}},
    {"C11Curve1", &Model::C11Curve1, {{30.0f, 30.0f}, {40.0f, 0.0f}}},
    {"C23Curve1", &Model::C23Curve1, {{0.0f, 80.0f}}},
    {"C23Curve2", &Model::C23Curve2, {{0.0f, 75.0f}}},
    {"C23Curve3", &Model::C23Curve3, {{0.0f, 1.0f}, {0.15f, 0.9f}, {0.3f, 0.5f}}},
    {"C1CCurve1", &Model::C1CCurve1, {{0.0f, 0.33f}, {1.0f, 1.0f}}},
    {"C1CCurve2", &Model::C1CCurve2, {{0.0f, 500.0f}}},
    {"C1CCurve3", &Model::C1CCurve3, {{0.0f, 0.0f}, {2000.0f, 10000.0f}}},
    {"C1CCurve4", &Model::C1CCurve4, {{10.0f, 1000.0f}}},
};

// The first number belongs to C14 and the second to C28. As in the model's own table, 7 must not
// appear as an expected value.
const STwinField TwinRealDefaults[] = {
    {"Real1", &Twin::Real1, 0.0f, 0.0f},     {"Real2", &Twin::Real2, 0.0f, 0.0f},
    {"Real3", &Twin::Real3, 0.0f, 0.0f},     {"Real4", &Twin::Real4, 0.0f, 0.0f},
    {"Real5", &Twin::Real5, 0.0f, 0.0f},     {"Real6", &Twin::Real6, 2.0f, 1.5f},
    {"Real7", &Twin::Real7, 30.0f, 30.0f},   {"Real8", &Twin::Real8, 30.0f, 4.0f},
    {"Real9", &Twin::Real9, 2.0f, 2.0f},     {"Real10", &Twin::Real10, 0.00001f, 0.00001f},
    {"Real11", &Twin::Real11, 0.0f, 0.0f},
};

// Bools and words share this table with the counts because all of these fields are u32. Nat1, Nat2
// and Nat3 differ between the records: 0, 0 and 44 in C14 against 2, 6 and 48 in C28.
const STwinNat TwinNatDefaults[] = {
    {"Bool1", &Twin::Bool1, 0, 0}, {"Bool2", &Twin::Bool2, 1, 1}, {"Bool3", &Twin::Bool3, 0, 0},
    {"Nat1", &Twin::Nat1, 0, 2},   {"Nat2", &Twin::Nat2, 0, 6},   {"Bool4", &Twin::Bool4, 1, 1},
    {"Word1", &Twin::Word1, 0, 0}, {"Nat3", &Twin::Nat3, 44, 48},
};

const STwinCurve TwinCurveDefaults[] = {
    {"Curve1", &Twin::Curve1, {{0.0f, 0.0f}}, {{0.0f, 40.0f}, {10.0f, 0.0f}}},
    {"Curve2", &Twin::Curve2, {{0.0f, 1.0f}}, {{0.0f, 1.0f}}},
    {"Curve3", &Twin::Curve3, {{0.0f, 0.0f}, {1.0f, 0.01f}}, {{0.0f, 0.0f}, {1.0f, 0.01f}}},
    {"Curve4", &Twin::Curve4, {{0.0f, 1.0f}}, {{0.0f, 1.0f}}},
};

// The keys exactly, in order; every curve a CFuncKeysReal of its own.
void ExpectCurve(CMwNod* nod, const KeyList& keys, std::set<CMwNod*>& seen)
{
    // A fatal check leaves only this function, so the caller goes on with its next curve and one
    // missing curve does not hide the others. It has to come first because the next line calls
    // through the pointer.
    ASSERT_NE(nod, nullptr);
    // Makes the static_cast below valid, since the cast itself checks nothing at run time.
    ASSERT_TRUE(nod->IsA(CFuncKeysReal::ClassInfo.ClassId));
    // insert reports false in second when the pointer is already in the set, which means another
    // field holds the same object. Changing the keys of one would then change the other. The check
    // is not fatal, so the keys are still compared.
    EXPECT_TRUE(seen.insert(nod).second) << "shares its curve";
    const auto* curve = static_cast<const CFuncKeysReal*>(nod);
    // Xs and Ys are separate arrays that must run in parallel. Both counts are checked fatally
    // because the loop indexes each of them by the expected number of keys, and a shorter array
    // would be read past its end.
    ASSERT_EQ(curve->Xs.Count, keys.size());
    ASSERT_EQ(curve->Ys.Count, keys.size());
    for (u32 i = 0; i < keys.size(); i++)
    {
        // Compared without tolerance: the expected keys are plain literals and no arithmetic lies
        // between them and the stored values.
        EXPECT_EQ(curve->Xs.Items[i], keys[i].first) << "key " << i;
        EXPECT_EQ(curve->Ys.Items[i], keys[i].second) << "key " << i;
    }
}

// isC28 chooses the column and must match the record passed in, since both have the same type and
// a mix-up would compile. Swapped, it would fail on rows such as Real6, which is 2.0 in C14 and
// 1.5 in C28.
void ExpectTwin(const Twin& twin, bool isC28, std::set<CMwNod*>& seen)
{
    SCOPED_TRACE(isC28 ? "C28" : "C14");
    // The dot binds tighter than the pointer-to-member operator, so twin.*row.Field means
    // twin.*(row.Field) and needs no parentheses.
    for (const STwinField& row : TwinRealDefaults)
        EXPECT_EQ(twin.*row.Field, isC28 ? row.C28 : row.C14) << row.Name;
    for (const STwinNat& row : TwinNatDefaults)
        EXPECT_EQ(twin.*row.Field, isC28 ? row.C28 : row.C14) << row.Name;
    for (const STwinCurve& row : TwinCurveDefaults)
    {
        SCOPED_TRACE(row.Name);
        ExpectCurve(twin.*row.Field, isC28 ? row.C28 : row.C14, seen);
    }
}

// Returns void because the fatal checks inside it need that. Such a failure ends this function
// early, but not the test that called it.
void ExpectDefaults(const Model& model)
{
    for (const auto& row : RealDefaults)
        EXPECT_EQ(model.*row.Field, row.Value) << row.Name;
    for (const auto& row : ConstructedReals)
        EXPECT_EQ(model.*row.Field, row.Value) << row.Name;
    for (const auto& row : NatDefaults)
        EXPECT_EQ(model.*row.Field, row.Value) << row.Name;
    // Not part of NatDefaults, so it needs its own check here and its own line in the second test
    // where it is spoiled.
    EXPECT_EQ(model.C1CNat16, 10000u);
    // Lives for the whole walk and is passed on to both records, so a curve shared between the
    // model and C14, or between C14 and C28, is found as well as one shared within a table.
    std::set<CMwNod*> seen;
    for (const SCurveDefault& row : CurveDefaults)
    {
        SCOPED_TRACE(row.Name);
        // The model is const, but that protects only the pointer stored in it, not the node it
        // points to, so the field can be passed as a plain CMwNod pointer.
        ExpectCurve(model.*row.Field, row.Keys, seen);
    }
    ExpectTwin(model.C14, false, seen);
    ExpectTwin(model.C28, true, seen);
    // Both ranges must start with the same three values, 5, 40 and 200, so one array serves for
    // both.
    const f32 range[3] = {5.0f, 40.0f, 200.0f};
    for (u32 i = 0; i < 3; i++)
    {
        EXPECT_EQ(model.C23Range1[i], range[i]) << i;
        EXPECT_EQ(model.C23Range2[i], range[i]) << i;
    }
    // References that must be null in a new model and also after the defaults routine has run
    // again.
    EXPECT_EQ(model.C18Nod1, nullptr);
    EXPECT_EQ(model.C11Nod1, nullptr);
    EXPECT_EQ(model.Surface, nullptr);
    EXPECT_EQ(model.OldMaterials, nullptr);
    EXPECT_EQ(model.C23Nods.Count, 0u);
    ASSERT_NE(model.RecoilModel, nullptr);
    EXPECT_TRUE(model.RecoilModel->IsA(CPlugCharPhyRecoilModel::ClassInfo.ClassId));
    // Null and class are both checked fatally, because the line after them casts the node to
    // CPlugCharPhyMaterials and reads its count.
    ASSERT_NE(model.Materials, nullptr);
    ASSERT_TRUE(model.Materials->IsA(CPlugCharPhyMaterials::ClassInfo.ClassId));
    EXPECT_EQ(static_cast<const CPlugCharPhyMaterials*>(model.Materials)->Materials.Count, 1u);
    EXPECT_EQ(model.Cylinder.MaterialId, PlugCharPhy_PlayerMaterial);
    EXPECT_EQ(model.Cylinder.Radius, 0.3f);
    EXPECT_EQ(model.Cylinder.Height, 2.0f);
    EXPECT_EQ(model.Polyhedron.MaterialId, PlugCharPhy_PlayerMaterial);
    EXPECT_EQ(model.Polyhedron.Kind, 1u);
    EXPECT_EQ(model.Polyhedron.PrismA, 0.3f);
    // Written as a quotient to show the relation to PrismA: a third of 0.3, about 0.1.
    EXPECT_EQ(model.Polyhedron.PrismB, 0.3f / 3.0f);
    EXPECT_EQ(model.Polyhedron.PrismHeight, 2.0f);
    EXPECT_EQ(model.Polyhedron.Vertices.Count, 16u);
}

TEST_F(PlugCharPhyModelDefaultsTest, ANewModelHoldsEveryDefault)
{
    // Nothing is called after construction, so the constructor alone has to bring about every
    // value, including those in ConstructedReals.
    Model model;
    ExpectDefaults(model);
}

TEST_F(PlugCharPhyModelDefaultsTest, TheDefaultsRoutineSetsEveryFieldAgain)
{
    Model model;
    // No table expects 7, so a field the routine passes over keeps it and fails under its own
    // name. ConstructedReals is left out on purpose: the routine does not set those fields, and
    // spoiling them would make the final check fail.
    for (const auto& row : RealDefaults)
        model.*row.Field = 7.0f;
    for (const auto& row : NatDefaults)
        model.*row.Field = 7;
    // Once cleared, a curve field that is not rebuilt is caught by the null check in ExpectCurve.
    // Keeping the old curves would hide that, as their keys would still be right.
    for (const SCurveDefault& row : CurveDefaults)
        MwNod_SetRef(model.*row.Field, nullptr);
    model.C1CNat16 = 7;
    // The list holds addresses, so the writes reach the model's own records; a list of the records
    // themselves would change copies and leave the model as it was.
    for (Twin* twin : {&model.C14, &model.C28})
    {
        for (const STwinField& row : TwinRealDefaults)
            twin->*row.Field = 7.0f;
        for (const STwinNat& row : TwinNatDefaults)
            twin->*row.Field = 7;
        for (const STwinCurve& row : TwinCurveDefaults)
            MwNod_SetRef(twin->*row.Field, nullptr);
    }
    // The middle entry goes from 40 to 7, and the check at the end wants 5, 40 and 200 again.
    model.C23Range1[1] = 7.0f;
    model.SetDefaultContent();
    // The complete check runs again, with a new set of met curves, so the rebuilt ones must also
    // be separate objects. The counts must not have grown either: one material and 16 polyhedron
    // vertices, which a routine that added to existing lists instead of replacing them would
    // exceed.
    ExpectDefaults(model);
}

} // namespace
