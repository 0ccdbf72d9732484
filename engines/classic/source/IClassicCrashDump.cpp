/*
 * Empty bodies leave the line passed to DescribeValue untouched; the virtual destructor lets
 * handlers be deleted through this interface.
 */
#include "IClassicCrashDump.h"

IClassicCrashDump::~IClassicCrashDump()
{
}

void IClassicCrashDump::OnCrashCallback()
{
}

void IClassicCrashDump::OnVideoLibraryCrash()
{
}

void IClassicCrashDump::DescribeValue(uintptr_t, CFastString&)
{
}

void IClassicCrashDump::BeginDescribe()
{
}

void IClassicCrashDump::EndDescribe()
{
}

void IClassicCrashDump::OnCrashLogCopied(const CFastStringInt&)
{
}
