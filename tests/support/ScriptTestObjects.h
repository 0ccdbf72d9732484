#pragma once
// Engine objects for the script tests to run against: CScriptTestObject holds
// members like a lens dirt generator's (a count and two ranged reals, with the
// visibility bits such classes carry), and one of every other kind a script
// reaches: a vector, a real, an Integer array, one array that only allows
// adding, a member scripts cannot see, a read-only member, a reference to a
// file, an action and methods: results in a first, out-only parameter, arrays in and
// out.
// CScriptTestObjectDerived adds one member. The object saves its values in one
// chunk. It keeps script attributes: plain ones, persistent ones and metadata
// (its attribute support is 0x12), each in its own list. Version and Twice
// carry deprecation notes.
//
// The header defines the classes: include it in one source file of a program
// and register their class infos (ScriptTestObjects_ClassInfos).

#include "ClassicArchive.h"
#include "FastBuffer.h"
#include "GmVec.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "MwParamPath.h"
#include "ScriptAttributeRecord.h"
#include "ScriptTraitsMetadata.h"
#include "SystemFidFile.h"

#include <vector>

namespace ScriptTestObjects {

constexpr u32 ObjectClassId = 0x11F02000;
constexpr u32 DerivedClassId = 0x11F03000;
constexpr u32 ChunkId = 0x11F02001;
// The visibility bits of the members scripts see.
constexpr u32 Visible = 0x2F80;
inline const u32 AttributeSupport = 0x12;

inline const SMwProcArg TwiceArgs[] = {{MwProcArg_Value, MwMemberType_Integer},
                                       {MwProcArg_Value, MwMemberType_Integer}};
inline const char* const TwiceArgNames[] = {"Result", "Value"};
inline const u8 TwiceArgFlags[] = {2, 1};
inline constexpr SMwProcArgs TwiceProcArgs = {2, TwiceArgs, TwiceArgNames, TwiceArgFlags};

inline const SMwProcArg SumArgs[] = {{MwProcArg_Value, MwMemberType_Integer},
                                     {MwProcArg_Value, MwMemberType_FastBufferOf(MwMemberType_Integer)}};
inline const char* const SumArgNames[] = {"Result", "Values"};
inline const u8 SumArgFlags[] = {2, 1};
inline constexpr SMwProcArgs SumProcArgs = {2, SumArgs, SumArgNames, SumArgFlags};

inline const SMwProcArg NamesArgs[] = {{MwProcArg_Value, MwMemberType_FastBufferOf(MwMemberType_StringInt)}};
inline const char* const NamesArgNames[] = {"Names"};
inline const u8 NamesArgFlags[] = {3};
inline constexpr SMwProcArgs NamesProcArgs = {1, NamesArgs, NamesArgNames, NamesArgFlags};

// Deprecation notes: the member Version and the method Twice.
inline const SMwScriptRecord Notes[] = {{ObjectClassId | 8, "read the chunk version", 1},
                                        {ObjectClassId | 11, "double it yourself", 1},
                                        {ObjectClassId | 4, "a note that deprecates nothing", 0}};
inline const SMwScriptRecordTable NoteTable = {1, Notes, 3};

} // namespace ScriptTestObjects

class CScriptTestObject : public CMwNod
{
    MW_DECLARE_CLASS(CScriptTestObject, CMwNod)
public:
    CScriptTestObject()
    {
        Record.Cloud = &Cloud;
        Record.Holders[0] = &Persistent;
        Record.Holders[3] = &Metadata.Traits;
    }
    ~CScriptTestObject() override
    {
        if (Record.Plain)
            Record.Plain->Release();
        MwNod_SetRef(Fid, nullptr);
        Values.Free();
        AddOnly.Free();
        Ids.Free();
    }

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override
    {
        if (chunkId != ScriptTestObjects::ChunkId)
            return Super::ArchiveChunk(archive, chunkId);
        archive->DoNat32(&Count);
        archive->DoReal(&IntensMin);
        archive->DoReal(&ScreenSizeYMax);
        archive->DoReal(&Center.x);
        archive->DoReal(&Center.y);
        archive->DoReal(&Center.z);
        archive->DoReal(&GravityCoef);
    }

    void* GetCloudAttributes() override { return &Record; }

    void ResetCount()
    {
        Count = 0;
        Resets++;
    }

    // Result = 2 x Value; the last argument entry is parameter 0.
    u32 Twice(CMwParamPath* path)
    {
        const u32 last = path->FindLastArgumentEntry();
        if (last == 0xFFFFFFFFu || last < 1)
            return 2;
        s32* result = reinterpret_cast<s32*>(path->GetEntry(last)->Value);
        const s32* value = reinterpret_cast<const s32*>(path->GetEntry(last - 1)->Value);
        *result = s32(u32(*value) * 2u);
        return 0;
    }

    // Result = the sum of the words of Values.
    u32 Sum(CMwParamPath* path)
    {
        const u32 last = path->FindLastArgumentEntry();
        if (last == 0xFFFFFFFFu || last < 1)
            return 2;
        u32* result = reinterpret_cast<u32*>(path->GetEntry(last)->Value);
        const auto* values = reinterpret_cast<const CFastBuffer<u32>*>(path->GetEntry(last - 1)->Value);
        *result = 0;
        for (u32 value : *values)
            *result += value;
        return 0;
    }

    // Appends "x" to the names, in and out.
    u32 AddName(CMwParamPath* path)
    {
        const u32 last = path->FindLastArgumentEntry();
        if (last == 0xFFFFFFFFu)
            return 2;
        auto* names = reinterpret_cast<CFastBuffer<CFastStringInt>*>(path->GetEntry(last)->Value);
        CFastStringInt name;
        name.SetUtf8("x", 1);
        names->Add(name);
        return 0;
    }

    u32 Count = 100;
    f32 IntensMin = 0.5f;
    f32 ScreenSizeYMax = 0.05f;
    GmVec3 Center = {0.0f, 0.0f, 0.0f};
    f32 GravityCoef = 1.0f;
    CFastBuffer<s32> Values;
    CFastBuffer<s32> AddOnly;
    CFastBuffer<CMwId> Ids;
    s32 Hidden = 7;
    u32 Version = 3;
    CMwNod* Fid = nullptr;
    u32 Resets = 0;
    SScriptAttributeRecord Record;
    SScriptCloudState Cloud;
    CScriptTraitsHolder Persistent;
    CScriptTraitsMetadata Metadata;
};

class CScriptTestObjectDerived : public CScriptTestObject
{
    MW_DECLARE_CLASS(CScriptTestObjectDerived, CScriptTestObject)
public:
    CMwId* GetIdPtr() override { return &Id; }

    s32 Extra = 0;
    CMwId Id; // unassigned unless a test names the object
};

MW_DEFINE_CLASS(CScriptTestObject, ScriptTestObjects::ObjectClassId, MwClass_Creatable);
MW_DEFINE_CHUNKS(CScriptTestObject, {ScriptTestObjects::ChunkId, MwChunk_ReadWrite});
MW_BEGIN_MEMBERS(CScriptTestObject)
    MW_MEMBER(0, Natural, "Count", Count, MwMemberFlags_ReadWrite, ScriptTestObjects::Visible),
    MW_MEMBER_REAL_RANGE(1, "Intens_Min", IntensMin, MwMemberFlags_ReadWrite, 0.0f, 1.0f, 0x2F84),
    MW_MEMBER_REAL_RANGE(2, "ScreenSizeYMax", ScreenSizeYMax, MwMemberFlags_ReadWrite, 0.0f, 1.0f,
                         ScriptTestObjects::Visible),
    MW_MEMBER(3, Vec3, "Center", Center, MwMemberFlags_ReadWrite, ScriptTestObjects::Visible),
    MW_MEMBER(4, Real, "GravityCoef", GravityCoef, MwMemberFlags_ReadWrite, ScriptTestObjects::Visible),
    MW_MEMBER_ARRAY(5, FastBuffer, Integer, "Values", Values, MwMemberFlags_Array, "Value",
                    ScriptTestObjects::Visible),
    MW_MEMBER_ARRAY(6, FastBuffer, Integer, "AddOnly", AddOnly, MwMemberFlag_Read | MwMemberFlag_Add, "Value",
                    ScriptTestObjects::Visible),
    MW_MEMBER(7, Integer, "Hidden", Hidden, MwMemberFlags_ReadWrite, 0),
    MW_MEMBER(8, Natural, "Version", Version, MwMemberFlags_ReadOnly, ScriptTestObjects::Visible),
    MW_MEMBER_NODREF(9, "Fid", Fid, MwMemberFlags_ReadWrite, CSystemFidFile, ScriptTestObjects::Visible),
    MW_MEMBER_ACTION(10, "ResetCount", ResetCount, ScriptTestObjects::Visible),
    MW_MEMBER_PROC(11, "Twice", MwMemberFlag_Write, Twice, ScriptTestObjects::TwiceProcArgs,
                   ScriptTestObjects::Visible),
    MW_MEMBER_PROC(12, "Sum", MwMemberFlag_Write, Sum, ScriptTestObjects::SumProcArgs, ScriptTestObjects::Visible),
    MW_MEMBER_PROC(13, "AddName", MwMemberFlag_Write, AddName, ScriptTestObjects::NamesProcArgs,
                   ScriptTestObjects::Visible),
    MW_MEMBER_ARRAY(14, FastBuffer, MwId, "Ids", Ids, MwMemberFlags_Array, "Id", ScriptTestObjects::Visible),
MW_END_MEMBERS(CScriptTestObject);

MW_DEFINE_CLASS(CScriptTestObjectDerived, ScriptTestObjects::DerivedClassId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CScriptTestObjectDerived);
MW_BEGIN_MEMBERS(CScriptTestObjectDerived)
    MW_MEMBER(0, Integer, "Extra", Extra, MwMemberFlags_ReadWrite, ScriptTestObjects::Visible),
MW_END_MEMBERS(CScriptTestObjectDerived);

// The classes to register with the object model, the file classes the
// reference member names among them; the attribute support is set on the way.
inline std::vector<CMwClassInfo*> ScriptTestObjects_ClassInfos()
{
    CScriptTestObject::ClassInfo.ScriptExtra = &ScriptTestObjects::AttributeSupport;
    CScriptTestObject::ClassInfo.ScriptRecords = &ScriptTestObjects::NoteTable;
    return {&CSystemFid::ClassInfo, &CSystemFidFile::ClassInfo, &CScriptTestObject::ClassInfo,
            &CScriptTestObjectDerived::ClassInfo};
}
