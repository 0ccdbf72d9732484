/*
 * Forwards the lock calls to the platform layer and adds a scope object that pairs one enter with
 * one leave, early returns from the block included.
 */
#include "ClassicLock.h"

void ClassicCriticalSection_Init(CClassicCriticalSection* section)
{
    WinCriticalSection_Init(section);
}

void ClassicCriticalSection_Delete(CClassicCriticalSection* section)
{
    WinCriticalSection_Delete(section);
}

void ClassicCriticalSection_Enter(CClassicCriticalSection* section)
{
    WinCriticalSection_Enter(section);
}

void ClassicCriticalSection_Leave(CClassicCriticalSection* section)
{
    WinCriticalSection_Leave(section);
}

void ClassicConditionVariable_Init(CClassicConditionVariable* variable)
{
    WinConditionVariable_Init(variable);
}

// The section must be initialised already and must outlive the scope, whose destructor uses the
// pointer again.
CClassicCriticalSectionScope::CClassicCriticalSectionScope(CClassicCriticalSection* section)
    : m_Section(section)
{
    ClassicCriticalSection_Enter(m_Section);
}

CClassicCriticalSectionScope::~CClassicCriticalSectionScope()
{
    ClassicCriticalSection_Leave(m_Section);
}
