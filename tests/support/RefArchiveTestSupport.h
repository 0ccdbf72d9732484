#pragma once
// An archive whose nod and file references are plain u32 indices into tables
// the test gives (0xFFFFFFFF for null), so that chunk handlers that archive
// references can be held to hand-written bytes without an object file around
// them. Reading a nod index hands out the table's nod (no reference added: the
// counted handlers add their own).

#include "ArchiveTestSupport.h"
#include "ChunkStreamTestSupport.h"
#include "GoldenBytesTestSupport.h"
#include "MwNod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CTestRefArchive : public CClassicArchive
{
public:
    CTestRefArchive(bool writing, const Bytes& bytes = {})
    {
        if (!bytes.empty())
            Memory.Write(bytes.data(), u32(bytes.size()));
        Memory.Rewind();
        AttachBuffer(&Memory);
        IsWriting = writing;
        FilterR = 1;
    }

    void DoNodPtr(CMwNod** nod) override { DoRef(Nods, nod); }
    void DoFid(CSystemFid** fid) override { DoRef(Fids, fid); }
    // A reference is its index, as in an object file.
    u32 GetNodRefBytes() const override { return 4; }

    Bytes Content() const { return ::Content(Memory); }
    bool AtEnd() const { return Memory.Position == Memory.Size; }

    std::vector<CMwNod*> Nods;
    std::vector<CSystemFid*> Fids;
    CClassicBufferMemory Memory;

private:
    template <class T>
    void DoRef(const std::vector<T*>& table, T** ref)
    {
        if (IsWriting)
        {
            u32 index = 0xFFFFFFFFu;
            for (u32 i = 0; i < table.size(); i++)
                if (table[i] == *ref)
                    index = i;
            WriteNat32(*ref ? index : 0xFFFFFFFFu);
            return;
        }
        u32 index = 0;
        ReadNat32(&index);
        *ref = index < table.size() ? table[index] : nullptr;
    }
};

// The chunk stream nod writes with nods as the reference table (the write
// must succeed).
inline Bytes RefArchive_WriteChunks(CMwNod& nod, const std::vector<CMwNod*>& nods = {})
{
    CTestRefArchive writer(true);
    writer.Nods = nods;
    EXPECT_EQ(nod.Archive(&writer), 0u);
    return writer.Content();
}

// Reads chunk and the end marker with nods and fids as the reference tables;
// the chunk loop's answer.
inline u32 RefArchive_ReadChunk(CMwNod& nod, const Bytes& chunk, const std::vector<CMwNod*>& nods = {},
                                const std::vector<CSystemFid*>& fids = {})
{
    CTestRefArchive reader(false, CatBytes({chunk, ChunkStreamEnd}));
    reader.Nods = nods;
    reader.Fids = fids;
    return nod.Archive(&reader);
}

// The golden bytes of identifiers in an archive's first use order: the table
// version before the first one, a name's text on its first use, its position
// afterwards.
class CIdBytes
{
public:
    void Name(Bytes& bytes, const char* text)
    {
        Start(bytes);
        for (u32 i = 0; i < Names.size(); i++)
            if (Names[i] == text)
            {
                Word(bytes, 0x40000000u | (i + 1));
                return;
            }
        Names.push_back(text);
        Word(bytes, 0x40000000u);
        String(bytes, text);
    }
    void Unassigned(Bytes& bytes)
    {
        Start(bytes);
        Word(bytes, 0xFFFFFFFFu);
    }

private:
    void Start(Bytes& bytes)
    {
        if (!Started)
            Word(bytes, 3);
        Started = true;
    }
    bool Started = false;
    std::vector<std::string> Names;
};
