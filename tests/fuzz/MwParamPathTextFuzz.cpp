// Fuzz target of member paths and values as text: the input is a path text and
// a value text ("path=value"), resolved against a nod class of the target's own
// (one member of each family, nod references and an array of counted nods) and
// evaluated on a nod of it. Nothing may crash or write outside a value; a failed
// resolution leaves no entries; a resolved path written back as text resolves to
// the same entries; every nod made is freed. The value text is also read by
// every value type's handler, and what a handler accepts must write a text that
// reads back to the same text.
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

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const char* const ModeLabels[] = {"Line", "BSpline"};
constexpr SMwEnumRecord ModeEnum = {"CFuzzPathNod::EMode::", 2, ModeLabels};

constexpr CMwMemberInfo WithFlags(CMwMemberInfo info, u32 flags)
{
    info.Flags = flags;
    return info;
}

} // namespace

class CFuzzPathNod : public CMwNod
{
    MW_DECLARE_CLASS(CFuzzPathNod, CMwNod)
public:
    CFuzzPathNod() { Loc.SetIdentity(); }
    ~CFuzzPathNod() override
    {
        MwNod_SetRef(Child, nullptr);
        MwNodBuffer_ReleaseAll(Nods);
    }
    CMwId* GetIdPtr() override { return &Id; }
    void Reset() { Resets++; }

    CMwId Id;
    u32 Flag = 0;
    u32 Mode = 0;
    s32 Count = 0;
    u32 Amount = 0;
    f32 Speed = 0.0f;
    CMwId Tag;
    CFastString Name;
    CFastStringInt Title;
    GmVec3 Pos = {0.0f, 0.0f, 0.0f};
    SMwInt3 Size = {0, 0, 0};
    SMwNat3 Cells = {0, 0, 0};
    GmQuat Rot = {1.0f, 0.0f, 0.0f, 0.0f};
    GmIso4 Loc;
    GmVec4 Plane = {0.0f, 0.0f, 0.0f, 0.0f};
    CMwNod* Link = nullptr;
    CMwNod* Child = nullptr;
    CFastBuffer<CMwNod*> Nods;
    CFastBuffer<f32> Values;
    CFastArray<GmVec3> Points;
    SMwParamDataRef Ref;
    void* Ptr = nullptr;
    u32 Resets = 0;
};

MW_DEFINE_CLASS(CFuzzPathNod, 0x2D0C1000, "CFuzzPathNod", MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CFuzzPathNod);

MW_BEGIN_MEMBERS(CFuzzPathNod)
    MW_MEMBER(0, Bool, "Flag", Flag, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(1, "Mode", Mode, MwMemberFlags_ReadWrite, ModeEnum),
    MW_MEMBER(2, Integer, "Count", Count, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Natural, "Amount", Amount, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Real, "Speed", Speed, MwMemberFlags_ReadWrite),
    MW_MEMBER(5, MwId, "Tag", Tag, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, String, "Name", Name, MwMemberFlags_ReadWrite),
    MW_MEMBER(7, StringInt, "Title", Title, MwMemberFlags_ReadWrite),
    MW_MEMBER(8, Vec3, "Pos", Pos, MwMemberFlags_ReadWrite),
    MW_MEMBER(9, Int3, "Size", Size, MwMemberFlags_ReadWrite),
    MW_MEMBER(10, Nat3, "Cells", Cells, MwMemberFlags_ReadOnly),
    MW_MEMBER(11, Quat, "Rot", Rot, MwMemberFlags_ReadWrite),
    MW_MEMBER(12, Iso4, "Loc", Loc, MwMemberFlags_ReadWrite),
    MW_MEMBER(13, Vec4, "Plane", Plane, MwMemberFlags_ReadWrite),
    MW_MEMBER_NOD(14, "Link", Link, MwMemberFlags_ReadWrite, CFuzzPathNod),
    MW_MEMBER_NODREF(15, "Child", Child, MwMemberFlags_ReadWrite, CFuzzPathNod),
    MW_MEMBER_NODREF_ARRAY(16, FastBuffer, "Nods", Nods, MwMemberFlags_Array, "Nod", CFuzzPathNod),
    MW_MEMBER_ARRAY(17, FastBuffer, Real, "Values", Values, MwMemberFlags_Array, "X"),
    MW_MEMBER_ARRAY(18, FastArray, Vec3, "Points", Points, MwMemberFlags_Array, "Point"),
    MW_MEMBER(19, DataRef, "Ref", Ref, MwMemberFlags_ReadWrite),
    MW_MEMBER(20, Ptr, "Ptr", Ptr, MwMemberFlags_ReadWrite),
    WithFlags(MW_MEMBER_ACTION(21, "Reset", Reset), MwMemberFlag_Write),
MW_END_MEMBERS(CFuzzPathNod);

namespace {

const CMwMemberInfo ModeMember = MwMember_Enum(0, 0, "Mode", MwMemberFlags_ReadWrite, ModeEnum);

// A nod with a child (also linked), a grandchild, and two items, one named.
CFuzzPathNod* MakeTree()
{
    CFuzzPathNod* root = new CFuzzPathNod;
    root->AddRef();
    CFuzzPathNod* child = new CFuzzPathNod;
    MwNod_SetRef(root->Child, child);
    MwNod_SetRef(child->Child, new CFuzzPathNod);
    root->Link = child;
    child->Link = root;
    MwNodBuffer_AddNod(root->Nods, new CFuzzPathNod);
    CFuzzPathNod* named = new CFuzzPathNod;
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
        Check(path.Count == 0 && path.Position == MwParamPath_NoPosition && answer <= tokenLimit + 1);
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
    Check(again.SetFromText(MwClassId_None, nod, &text) == 0 && again.Count == path.Count);
    for (u32 i = 0; i < path.Count; i++)
        Check(again.GetEntry(i)->Kind == path.GetEntry(i)->Kind && again.GetEntry(i)->Value == path.GetEntry(i)->Value);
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
    Check(handler->FromText(&back, &first, member));
    CFastStringInt second;
    if (type == MwMemberType_String)
    {
        const CFastString copy(*back.As<CFastString>());
        handler->ToText(&second, &copy, member);
    }
    else
        handler->ToText(&second, back.Value, member);
    Check(second.IsEqual(first));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        ClassicMainThread_Begin(1);
        CMwClassInfo_Register(&CFuzzPathNod::ClassInfo);
        return true;
    }();
    (void)started;
    if (size > 0x10000)
        return 0;
    // A fresh name table for each input, so that a long run never fills it.
    CMwNod_StaticShutdown();
    CMwId::StaticShutdown();
    CMwId::StaticInit();
    Check(CMwNod::MwNod_StaticInit());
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
        CFuzzPathNod* tree = MakeTree();
        CheckResolution(tree, pathText, tokenLimit);
        CheckResolution(nullptr, pathText, tokenLimit);
        CMwParamPath byClass;
        const u32 answer = byClass.SetFromText(CFuzzPathNod::ClassInfo.ClassId, nullptr, &pathText);
        Check(answer <= tokenLimit + 1);
        CMwNod_EvalParamPathText(tree, &pathText, &valueText);
        tree->Release();
    }
    Check(CMwNod_GetLiveCount() == liveBefore);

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
