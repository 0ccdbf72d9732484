/*
 * Defines the default settings record and its pointer globals, both constant-initialised; the
 * pointers are null until set and become null again when cleared.
 */
#include "SystemDefaultRecords.h"

constinit SSystemDefaultRecords SystemDefaultRecords;
constinit SSystemDefaultRecordPointers SystemDefaultRecordPointers;

void SystemDefaultRecords_SetPointers()
{
    SSystemDefaultRecordPointers& p = SystemDefaultRecordPointers;
    SSystemDefaultRecords& r = SystemDefaultRecords;
    p.Combined = &r;
    p.B = &r.B;
    p.Spare = &r.Spare;
    p.C = &r.C;
    p.E = &r.E;
    p.D = &r.D;
    p.F = &r.F;
}

void SystemDefaultRecords_ClearPointers()
{
    SystemDefaultRecordPointers = SSystemDefaultRecordPointers();
}
