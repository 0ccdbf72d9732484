#pragma once
// The engine's default settings records: one combined record of seven parts,
// built with its values by static initialisation, and seven pointer globals
// that CSystemEngine::StaticInit points at the parts (and StaticShutdown
// clears). The display configuration writes its level-of-detail factor into
// the first value, through the first pointer; nothing else in this program
// reads them, so the other values keep their positional names.

#include "ClassicTypes.h"

struct SSystemDefaultSettingsA
{
    f32 GeomLodFactor = 1.0f;
    u32 Value1 = 4;
    u32 Values2To5[4] = {};
    u32 Value6 = 256;
    u32 Values7To12[6] = {};
    u32 Value13 = 128;
    u32 Value14 = 33;
    u32 Value15 = 256;
    f32 Value16 = 1.0f;
    u32 Value17 = 512;
    u32 Value18 = 256;
    f32 Value19 = 0.5f;
    f32 Value20 = 20.0f;
    u32 Value21 = 0;
    u32 Value22 = 0;
    f32 Value23 = 1.5f;
    u32 Value24 = 1;
    u32 Values25To28[4] = {};
};
static_assert(sizeof(SSystemDefaultSettingsA) == 29 * 4);

struct SSystemDefaultSettingsB
{
    f32 Value0 = -1.0f;
    u32 Value1 = 0;
    u8 Bytes2[4] = {4, 4, 4, 3};
    u32 Value3 = 0;
    u32 Value4 = 0;
    f32 Value5 = 1.0f;
};
static_assert(sizeof(SSystemDefaultSettingsB) == 6 * 4);

struct SSystemDefaultSettingsC
{
    u32 Value0 = 1;
};

struct SSystemDefaultSettingsD
{
    u32 Value0 = 0;
    u32 Value1 = 1;
    u32 Value2 = 0;
    u32 Value3 = 5;
    f32 Value4 = 1.0f;
    f32 Value5 = 0.5f;
    f32 Value6 = 5.0f;
    f32 Value7 = 0.3f;
    f32 Value8 = 0.5f;
    u32 Value9 = 0;
    u32 Value10 = 32;
    u32 Value11 = 1;
    f32 Value12 = 8.0f;
    u32 Value13 = 1;
    u32 Value14 = 1;
    u32 Value15 = 1;
    f32 Value16 = 0.1f;
    u32 Value17 = 0;
    u32 Value18 = 0;
};
static_assert(sizeof(SSystemDefaultSettingsD) == 19 * 4);

struct SSystemDefaultSettingsE
{
    f32 Value0 = 1000.0f;
    u32 Value1 = 1;
    u32 Value2 = 4;
    u32 Value3 = 1;
    u32 Value4 = 1;
    u32 Values5To7[3] = {};
    f32 Value8 = 1.0f;
    u32 Value9 = 0;
};
static_assert(sizeof(SSystemDefaultSettingsE) == 10 * 4);

struct SSystemDefaultSettingsF
{
    u32 Value0 = 1;
    u32 Values1To4[4] = {};
    f32 Value5 = 0.25f;
    f32 Value6 = 0.5f;
};
static_assert(sizeof(SSystemDefaultSettingsF) == 7 * 4);

// The combined record, parts in this order.
struct SSystemDefaultRecords
{
    SSystemDefaultSettingsA A;
    SSystemDefaultSettingsB B;
    u32 Spare = 0;
    SSystemDefaultSettingsC C;
    SSystemDefaultSettingsE E;
    SSystemDefaultSettingsD D;
    SSystemDefaultSettingsF F;
};

// The seven pointer globals, one per part, in the record's order; the first is
// the combined record itself. All null outside StaticInit..StaticShutdown.
struct SSystemDefaultRecordPointers
{
    SSystemDefaultRecords* Combined = nullptr;
    SSystemDefaultSettingsB* B = nullptr;
    u32* Spare = nullptr;
    SSystemDefaultSettingsC* C = nullptr;
    SSystemDefaultSettingsE* E = nullptr;
    SSystemDefaultSettingsD* D = nullptr;
    SSystemDefaultSettingsF* F = nullptr;
};

extern SSystemDefaultRecords SystemDefaultRecords;
extern SSystemDefaultRecordPointers SystemDefaultRecordPointers;

// CSystemEngine::StaticInit / StaticShutdown.
void SystemDefaultRecords_SetPointers();
void SystemDefaultRecords_ClearPointers();
