#pragma once
// What the tests of the Function engine share: the start-up of the object
// model with the System and Function classes (and a test's own), member
// lookup by name, and chunk streams written to and read from bytes through an
// archive that carries nod references as numbers into a table of the test's
// nods (1-based, 0 for none), as the object file carries indexes.

#include "ArchiveTestSupport.h"
#include "EngineTestEnvironment.h"
#include "FunctionEngine.h"
#include "GoldenBytesTestSupport.h"
#include "MwClassInfo.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwParamPath.h"
#include "SystemEngineClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

class CSystemFid;

class CFunctionTestEnvironment : public CEngineTestEnvironment
{
public:
    // Test classes to register besides the engines' own.
    explicit CFunctionTestEnvironment(std::initializer_list<CMwClassInfo*> testClasses = {})
        : CEngineTestEnvironment({SystemEngine_RegisterClasses, FunctionEngine_RegisterClasses}, testClasses)
    {
    }
};

// The member of the class or one of its ancestors named name, or null.
inline const CMwMemberInfo* FuncTest_Member(const CMwClassInfo& info, const char* name)
{
    for (const CMwClassInfo* c = &info; c; c = c->Parent)
        for (u32 i = 0; i < c->MemberCount; i++)
            if (c->Members[i] && std::strcmp(c->Members[i]->Name, name) == 0)
                return c->Members[i];
    return nullptr;
}

// A path of one member, then index entries, positioned at its start.
inline void FuncTest_MakePath(CMwParamPath& path, const CMwClassInfo& info, const char* member,
                              std::initializer_list<u32> indexes = {})
{
    path.Clear();
    path.PushMember(FuncTest_Member(info, member));
    for (u32 index : indexes)
        path.PushIndex(index);
    path.Position = 0;
}

// Nod references as numbers into Nods (1-based, 0 for none). Writing appends
// the nods it meets; reading gives the nods of the table.
class CFuncTestArchive : public CClassicArchive
{
public:
    explicit CFuncTestArchive(bool writing, const Bytes& bytes = {})
    {
        if (!bytes.empty())
            Memory.Write(bytes.data(), u32(bytes.size()));
        Memory.Rewind();
        AttachBuffer(&Memory);
        IsWriting = writing;
    }
    // A reference is its number, a u32, as in an object file.
    u32 GetNodRefBytes() const override { return 4; }
    void DoNodPtr(CMwNod** nod) override
    {
        if (IsWriting)
        {
            u32 number = 0;
            for (u32 i = 0; i < Nods.size() && *nod && !number; i++)
                if (Nods[i] == *nod)
                    number = i + 1;
            if (*nod && !number)
            {
                Nods.push_back(*nod);
                number = u32(Nods.size());
            }
            WriteNat32(number);
            return;
        }
        u32 number = 0;
        ReadNat32(&number);
        *nod = number && number <= Nods.size() ? Nods[number - 1] : nullptr;
    }
    // File identifiers travel the same way, numbered in a table of their own.
    void DoFid(CSystemFid** fid) override
    {
        CMwNod* nod = reinterpret_cast<CMwNod*>(*fid);
        std::vector<CMwNod*> nods;
        nods.swap(Nods);
        Nods.swap(Fids);
        DoNodPtr(&nod);
        Nods.swap(Fids);
        nods.swap(Nods);
        *fid = reinterpret_cast<CSystemFid*>(nod);
    }
    Bytes Content() const { return ::Content(Memory); }
    bool AtEnd() const { return Memory.Position == Memory.Size; }

    std::vector<CMwNod*> Nods;
    std::vector<CMwNod*> Fids;
    CClassicBufferMemory Memory;
};

// The nod's whole chunk stream.
inline Bytes FuncTest_Save(CMwNod* nod, std::vector<CMwNod*>* nods = nullptr)
{
    CFuncTestArchive archive(true);
    nod->Archive(&archive);
    if (nods)
        *nods = archive.Nods;
    return archive.Content();
}

// Reads bytes into nod: the chunk loop's answer (0 when the stream was read
// whole and nothing failed).
inline u32 FuncTest_Load(CMwNod* nod, const Bytes& bytes, const std::vector<CMwNod*>& nods = {})
{
    CFuncTestArchive archive(false, bytes);
    archive.Nods = nods;
    return nod->Archive(&archive);
}

// How many read failures a load of bytes into nod reported (a refused
// stream, or a nod of the wrong class in a field).
inline u32 FuncTest_LoadFailures(CMwNod* nod, const Bytes& bytes, const std::vector<CMwNod*>& nods = {})
{
    const u32 before = ClassicArchive_GetReadFailureCount();
    FuncTest_Load(nod, bytes, nods);
    return ClassicArchive_GetReadFailureCount() - before;
}

// Golden stream pieces.
// The root class's chunk of older streams (the developer name), read and
// dropped.
inline void NodChunk(Bytes& bytes)
{
    Word(bytes, 0x01001000);
    String(bytes, "No DevName");
}
inline void EndMarker(Bytes& bytes)
{
    Word(bytes, 0xFACADE01);
}
// An unassigned identifier, first of its archive (version word, then the value).
inline void UnassignedId(Bytes& bytes)
{
    Word(bytes, 3);
    Word(bytes, 0xFFFFFFFF);
}
