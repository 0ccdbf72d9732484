#pragma once
// Member access by path for the tests of classes' own member handling: a path
// to member index of a class's table (and optionally an element index), then
// the by-path operation's answer.

#include "MwClassInfo.h"
#include "MwNod.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

#include <gtest/gtest.h>

#include <optional>

class CTestMemberPath
{
public:
    CTestMemberPath(const CMwClassInfo& info, u32 index, std::optional<u32> element = std::nullopt)
    {
        EXPECT_LT(index, info.MemberCount) << info.Name;
        if (index < info.MemberCount)
            Path.PushMember(info.Members[index]);
        if (element)
            Path.PushIndex(*element);
        Path.Position = 0;
    }
    u32 Get(CMwNod* nod, CMwParamValue* out) { return CMwNod_GetParamByPath(nod, &Path, out); }
    u32 Set(CMwNod* nod, const void* value) { return CMwNod_SetParamByPath(nod, &Path, value); }
    u32 Add(CMwNod* nod, const void* value) { return CMwNod_AddParamItemByPath(nod, &Path, value); }
    u32 Remove(CMwNod* nod) { return CMwNod_RemoveParamItemByPath(nod, &Path, nullptr); }

    CMwParamPath Path;
};

// The u32 a member reads (a bool, a natural, an enum), or 0xDEADBEEF when the
// read fails.
inline u32 TestMember_GetWord(CMwNod* nod, const CMwClassInfo& info, u32 index)
{
    CTestMemberPath path(info, index);
    CMwParamValue out;
    if (path.Get(nod, &out) != 0 || !out.Value)
        return 0xDEADBEEFu;
    return *out.As<u32>();
}

inline u32 TestMember_SetWord(CMwNod* nod, const CMwClassInfo& info, u32 index, u32 value)
{
    CTestMemberPath path(info, index);
    return path.Set(nod, &value);
}
