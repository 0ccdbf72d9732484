#pragma once
// Thin wrappers of the platform locks. Critical sections are recursive: a
// thread that holds one may enter it again (the log's operations call one
// another under its lock) and must leave it as often as it entered.

#include "ClassicTypes.h"
#include "windows/WinStandIn.h"

using CClassicCriticalSection = WinCriticalSection;
using CClassicConditionVariable = WinConditionVariable;

void ClassicCriticalSection_Init(CClassicCriticalSection* section);
void ClassicCriticalSection_Delete(CClassicCriticalSection* section);
void ClassicCriticalSection_Enter(CClassicCriticalSection* section);
void ClassicCriticalSection_Leave(CClassicCriticalSection* section);

void ClassicConditionVariable_Init(CClassicConditionVariable* variable);

// Holds a critical section for the lifetime of the scope.
class CClassicCriticalSectionScope
{
public:
    explicit CClassicCriticalSectionScope(CClassicCriticalSection* section);
    ~CClassicCriticalSectionScope();

    CClassicCriticalSectionScope(const CClassicCriticalSectionScope&) = delete;
    CClassicCriticalSectionScope& operator=(const CClassicCriticalSectionScope&) = delete;

private:
    CClassicCriticalSection* m_Section;
};
