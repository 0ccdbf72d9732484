/*
 * Builds a thread's description and reserves its log line up front.
 */
#include "ClassicThreadInfo.h"

CClassicThreadInfo::CClassicThreadInfo(const char* name, u32 isProfiled, u32 isMainThread)
    : IsProfiled(isProfiled)
    , IsMainThread(isMainThread)
{
    // A null name becomes empty text.
    Name.Set(name ? name : "");
    Line.Reserve(ClassicThreadInfo_LineCapacity);
}

CClassicThreadInfo::~CClassicThreadInfo() = default;
