// Fuzz target of member paths and values as text: the input is a path text and
// a value text ("path=value"), resolved against the tests' nod class with one
// member of each family (nod references and arrays of counted nods among them) and
// evaluated on a nod of it. Nothing may crash or write outside a value; a failed
// resolution leaves no entries; a resolved path written back as text resolves to
// the same entries; every nod made is freed. The value text is also read by
// every value type's handler, and what a handler accepts must write a text that
// reads back to the same text.
#include "FuzzSupport.h"
#include "ClassicMainThread.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "GmIso4.h"
#include "MwArrayContainer.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamPathText.h"
#include "MwParamPrototypeSet.h"
#include "MwTestPathNod.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const CMwMemberInfo ModeMember = MwMember_Enum(0, 0, "Mode", MwMemberFlags_ReadWrite, ModeEnum);

// A nod with a child (also linked), a grandchild, and two items, one named.
CTestPathNod* MakeTree()
{
    CTestPathNod* root = new CTestPathNod;
    root->AddRef();
    CTestPathNod* child = new CTestPathNod;
    MwNod_SetRef(root->Child, child);
    MwNod_SetRef(child->Child, new CTestPathNod);
    root->Link = child;
    child->Link = root;
    MwNodBuffer_AddNod(root->Nods, new CTestPathNod);
    CTestPathNod* named = new CTestPathNod;
    named->Id.SetFromName("Wheel");
    MwNodBuffer_AddNod(root->Nods, named);
    root->Values.Add(1.0f);
    root->Points.Add({1.0f, 2.0f, 3.0f});
    return root;
}

bool HasLengthIndex(const CMwParamPath& path)
{
    for (u32 i = 0; i < path.Count; i++)
        if (path.GetEntry(i)->Kind == MwParamPathKind_Index && path.GetEntry(i)->Value == MwParamPath_LengthIndex)
            return true;
    return false;
}

void CheckResolution(CMwNod* nod, const CFastString& pathText, u32 tokenLimit)
{
    CMwParamPath path;
    const u32 answer = path.SetFromText(MwClassId_None, nod, &pathText);
    if (answer != 0)
    {
        FuzzCheck(path.Count == 0 && path.Position == MwParamPath_NoPosition && answer <= tokenLimit + 1);
        return;
    }
    CMwMemberInfo target;
    if (path.Count > 0)
        path.GetTargetInfo(&target);
    if (path.Count == 0 || HasLengthIndex(path))
        return;
    // The path's own text names the same entries.
    CFastString text;
    path.GetText(&text, false);
    CMwParamPath again;
    FuzzCheck(again.SetFromText(MwClassId_None, nod, &text) == 0 && again.Count == path.Count);
    for (u32 i = 0; i < path.Count; i++)
        FuzzCheck(again.GetEntry(i)->Kind == path.GetEntry(i)->Kind && again.GetEntry(i)->Value == path.GetEntry(i)->Value);
}

// What a value handler accepts writes a text that reads back to that text.
void CheckValueText(u32 type, const CFastStringInt& valueText, const CMwMemberInfo* member)
{
    CMwParam* handler = MwParam_GetHandler(type);
    CMwParamValue value;
    if (!handler->FromText(&value, &valueText, member) || !value.Value)
        return;
    CFastStringInt first;
    if (type == MwMemberType_String)
    {
        const CFastString copy(*value.As<CFastString>());
        handler->ToText(&first, &copy, member);
    }
    else if (type == MwMemberType_StringInt)
    {
        const CFastStringInt copy(*value.As<CFastStringInt>());
        handler->ToText(&first, &copy, member);
    }
    else
    {
        u8 bytes[CMwParamValue::ScratchSize];
        std::memcpy(bytes, value.Value, sizeof(GmIso4) <= sizeof(bytes) ? sizeof(GmIso4) : sizeof(bytes));
        handler->ToText(&first, bytes, member);
    }
    CMwParamValue back;
    FuzzCheck(handler->FromText(&back, &first, member));
    CFastStringInt second;
    if (type == MwMemberType_String)
    {
        const CFastString copy(*back.As<CFastString>());
        handler->ToText(&second, &copy, member);
    }
    else
        handler->ToText(&second, back.Value, member);
    FuzzCheck(second.IsEqual(first));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwClassInfo_Register(&CTestPathNod::ClassInfo);
        return true;
    }();
    (void)started;
    if (size > 0x10000)
        return 0;
    Fuzz_ResetNames();
    const u32 liveBefore = CMwNod_GetLiveCount();

    const char* text = reinterpret_cast<const char*>(data);
    const void* equals = std::memchr(text, '=', size);
    const u32 pathLength = equals ? u32(static_cast<const char*>(equals) - text) : u32(size);
    const CFastString pathText(text, pathLength);
    CFastStringInt valueText;
    if (equals)
        valueText.SetUtf8(text + pathLength + 1, u32(size) - pathLength - 1);
    u32 tokenLimit = 0;
    for (u32 i = 0; i < pathLength; i++)
        tokenLimit += text[i] == '.' || text[i] == '[' || text[i] == ']' ? 1u : 0u;

    {
        CTestPathNod* tree = MakeTree();
        CheckResolution(tree, pathText, tokenLimit);
        CheckResolution(nullptr, pathText, tokenLimit);
        CMwParamPath byClass;
        const u32 answer = byClass.SetFromText(CTestPathNod::ClassInfo.ClassId, nullptr, &pathText);
        FuzzCheck(answer <= tokenLimit + 1);
        CMwNod_EvalParamPathText(tree, &pathText, &valueText);
        tree->Release();
    }
    FuzzCheck(CMwNod_GetLiveCount() == liveBefore);

    const u32 valueTypes[] = {MwMemberType_Bool,  MwMemberType_Integer, MwMemberType_Natural, MwMemberType_Real,
                              MwMemberType_MwId,  MwMemberType_String,  MwMemberType_StringInt,
                              MwMemberType_Vec2,  MwMemberType_Vec3,    MwMemberType_Vec4,    MwMemberType_Color,
                              MwMemberType_Quat,  MwMemberType_Int2,    MwMemberType_Int3,    MwMemberType_Nat3,
                              MwMemberType_Iso3,  MwMemberType_Iso4};
    for (u32 type : valueTypes)
        CheckValueText(type, valueText, nullptr);
    CheckValueText(MwMemberType_Enum, valueText, &ModeMember);
    return 0;
}
