#pragma once
// The data-class check of the gameplay classes, shared by their tests:
//
// - a class created by id (with its default content) saved to an object file
//   in memory, loaded back, and saved again to the same bytes;
// - chunks pinned by hand-written bytes, read through an archive whose nod
//   references are indices into a table the test gives (CTestRefArchive);
// - a runner for tables of damaged streams (truncated, a count beyond the
//   stream, a version above the current one, an unknown chunk without a skip
//   marker, a reference of the wrong class): each must fail its read and log
//   the line the row names.
//
// A test program registers CGameplayEngineEnvironment and derives its fixture
// from GameplayDataClassTest (an engine over a fresh folder).

#include "../../../system/SystemEngineFixture.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "FunctionEngine.h"
#include "GoldenBytesTestSupport.h"
#include "LogTestSupport.h"
#include "MwNodRef.h"
#include "PlugEngine.h"
#include "RefArchiveTestSupport.h"
#include "SystemArchiveNod.h"
#include "SystemObjectFileFormat.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// The gameplay classes hold curves and envelopes of the Function engine.
class CGameplayEngineEnvironment : public CEngineTestEnvironment
{
public:
    CGameplayEngineEnvironment()
        : CEngineTestEnvironment({SystemEngine_RegisterClasses, FunctionEngine_RegisterClasses,
                                  PlugEngine_RegisterClasses},
                                 {})
    {
    }
};

class GameplayDataClassTest : public SystemEngineFixture
{
protected:
    // The nod as an object file in memory (binary, not compressed).
    Bytes SaveToMemory(CMwNod* nod)
    {
        CClassicBufferMemory memory;
        CSystemArchiveNod writer;
        const bool saved = writer.SaveToMemory(memory, nod, SystemSaveMode_FilterR);
        Engine->ReleaseMemoryFid(&memory);
        EXPECT_TRUE(saved);
        return Bytes(memory.Data, memory.Data + memory.Size);
    }

    // The object file loaded into a new nod (held), or an empty reference.
    CMwNodRef LoadFromMemory(const Bytes& image)
    {
        Bytes copy = image;
        CClassicBufferMemory memory;
        memory.AttachData(copy.empty() ? nullptr : copy.data(), u32(copy.size()));
        CMwNod* nod = nullptr;
        if (!SystemArchiveNod_LoadFromMemory(memory, &nod, true))
            return CMwNodRef();
        return CMwNodRef(nod);
    }

    // Created by id, given its default content, saved, loaded and saved again:
    // the class survives and the second image is the first.
    void CheckRoundTrip(u32 classId)
    {
        SCOPED_TRACE(classId);
        CMwNodRef nod(CMwNod_CreateByClassId(classId));
        ASSERT_NE(nod.Get(), nullptr);
        nod->SetDefaultContent();
        const Bytes first = SaveToMemory(nod.Get());
        CMwNodRef back = LoadFromMemory(first);
        ASSERT_NE(back.Get(), nullptr);
        EXPECT_EQ(back->GetClassId(), classId);
        EXPECT_EQ(SaveToMemory(back.Get()), first);
    }
};

// One damaged stream: a name for the trace, the chunk bytes (the end marker is
// added), the nods its references index, and a text the log must hold.
struct SDamagedStream
{
    const char* Name;
    Bytes Chunks;
    std::string Logged;
    std::vector<CMwNod*> Nods = {};
};

// The stream read into nod fails: the chunk loop answers 1 or the read went
// through the read-failure path, and the log holds the row's line.
inline void ExpectDamagedStreamFails(CMwNod& nod, const SDamagedStream& row)
{
    SCOPED_TRACE(row.Name);
    CLogCapture log;
    const u32 failures = ClassicArchive_GetReadFailureCount();
    const u32 answer = RefArchive_ReadChunk(nod, row.Chunks, row.Nods);
    EXPECT_TRUE(answer == 1 || ClassicArchive_GetReadFailureCount() != failures) << "the read did not fail";
    EXPECT_NE(log.Get().find(row.Logged), std::string::npos) << log.Get();
}

// Little-endian words and reals for hand-written chunks.
inline Bytes Words(std::initializer_list<u32> words)
{
    Bytes bytes;
    for (u32 word : words)
        Word(bytes, word);
    return bytes;
}

inline Bytes Reals(std::initializer_list<f32> reals)
{
    Bytes bytes;
    for (f32 real : reals)
        Real(bytes, real);
    return bytes;
}

// Hand-written chunk bytes, built in file order:
//     CChunkBytes().W(0x090B2030, 0).R(1.0f, 0.0f).W(0).B
class CChunkBytes
{
public:
    template <class... T>
    CChunkBytes& W(T... words)
    {
        (Word(B, u32(words)), ...);
        return *this;
    }
    template <class... T>
    CChunkBytes& R(T... reals)
    {
        (Real(B, f32(reals)), ...);
        return *this;
    }
    CChunkBytes& S(const char* text)
    {
        String(B, text);
        return *this;
    }
    // The identity isometry: the rotation row by row, then the translation.
    CChunkBytes& Identity() { return R(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0); }
    // A null reference in the reference archive.
    CChunkBytes& Null() { return W(0xFFFFFFFFu); }

    Bytes B;
};
