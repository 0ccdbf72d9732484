// The vehicle visual shared part: its chunks written by hand (the variant
// copies, the file references of every old form, the effect parts), the part
// names after start-up, and damaged streams.
#include "PlugVehicleMaterialGroup.h"
#include "PlugVehicleVisModelShared.h"
#include "PlugVehicleVisPartNames.h"
#include "SystemFid.h"
#include "support/GameplayDataClassCheck.h"

#include <memory>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CGameplayEngineEnvironment());

// Builds chunk streams word by word, reads them into a new CPlugVehicleVisModelShared and checks
// the fields that result. A stream names a nod or a file by its index in the lists passed along
// with the bytes, so the order of those lists is part of each test's input. RefArchive_ReadChunk
// has to return 0 for a good stream, while damaged ones go through ExpectDamagedStreamFails. The
// reference counts checked at the end show which nods the model kept.
class PlugVehicleVisModelSharedTest : public GameplayDataClassTest
{
};

// Nods loaded from files of their own: each nod's file holds it, so that the
// old chunks can take the file for the nod.
class CLoadedNods
{
public:
    // Links each nod and its file in both directions: the nod's Fid leads an old chunk from the
    // nod to the file, and the file's Nod points back. Holders keeps one reference per nod, so a
    // count of 1 later means that nobody else holds it.
    explicit CLoadedNods(u32 count)
    {
        for (u32 i = 0; i < count; i++)
        {
            Holders.emplace_back(new CPlugVehicleMaterialGroup());
            Fids.push_back(std::make_unique<CSystemFid>());
            Holders.back()->Fid = Fids.back().get();
            Fids.back()->Nod = Holders.back().Get();
            Nods.push_back(Holders.back().Get());
        }
    }
    // Both raw links are cut before the members go. Fids is declared last and so is destroyed
    // first, which would leave each nod with a pointer to a deleted file while Holders releases
    // it.
    ~CLoadedNods()
    {
        for (u32 i = 0; i < Fids.size(); i++)
        {
            Fids[i]->Nod = nullptr;
            Holders[i]->Fid = nullptr;
        }
    }
    CSystemFid* Fid(u32 i) const { return Fids[i].get(); }

    // Borrowed pointers in creation order, kept alive by Holders. A position here is the index by
    // which a stream names the nod, so loaded.Nods[2] is word 2 and belongs to Fid(2).
    std::vector<CMwNod*> Nods;

private:
    std::vector<CMwNodRef> Holders;
    std::vector<std::unique_ptr<CSystemFid>> Fids;
};

TEST_F(PlugVehicleVisModelSharedTest, SharedPartSurvivesAnObjectFileByteForByte)
{
    CheckRoundTrip(0x090E8000u);
}

TEST_F(PlugVehicleVisModelSharedTest, PartNamesAfterStartUp)
{
    // The checks count back from the end of the table, so entries added in front don't disturb
    // them, but one appended at the end does. The last pair renames ShadowCast to an unassigned
    // id, and the pair before it maps LightFProj to itself.
    const SVehicleVisIdPair& shadow = PlugVehicleVis_PartRenames[PlugVehicleVis_PartRenameCount - 1];
    EXPECT_STREQ(shadow.Old.GetName(), "ShadowCast");
    EXPECT_TRUE(shadow.New.IsUnassigned());
    const SVehicleVisIdPair& proj = PlugVehicleVis_PartRenames[PlugVehicleVis_PartRenameCount - 2];
    EXPECT_STREQ(proj.Old.GetName(), "LightFProj");
    EXPECT_EQ(proj.Old, proj.New);
    EXPECT_EQ(proj.New, PlugVehicleVis_LightNames.FrontProj);
    EXPECT_STREQ(PlugVehicleVis_PartNames[15].GetName(), "FLArmBot");
    EXPECT_STREQ(PlugVehicleVis_PartNames[42].GetName(), "RRGuard");
    EXPECT_STREQ(PlugVehicleVis_PartNames[46].GetName(), "PilHead4");

    // The door names and values come from the constructor alone, as nothing is read into this
    // model.
    CPlugVehicleVisModelShared model;
    const char* const doors[] = {"LDoor", "RDoor", "Hood", "Trunk"};
    for (u32 i = 0; i < 4; i++)
        EXPECT_STREQ(model.Doors[i].Id.GetName(), doors[i]) << i;
    EXPECT_FLOAT_EQ(model.Doors[1].Reals[3], 0.261799f);
    EXPECT_FLOAT_EQ(model.Doors[2].Reals[6], 1.0f);
    EXPECT_EQ(model.Doors[3].Nat, 9u);
}

// One node entry: the name, two identifiers (each with its unused flag), the
// suspension flag, the node flag and the word.
void NodeEntry(Bytes& bytes, CIdBytes& ids, const char* name, u32 isSuspension, u32 nat)
{
    // The order of the writes is the file's order. The same ids object has to go through all
    // entries of one stream, as it is passed by reference and may carry state from one identifier
    // to the next.
    ids.Name(bytes, name);
    Word(bytes, 0);
    for (int i = 0; i < 2; i++)
    {
        ids.Unassigned(bytes);
        Word(bytes, 0);
    }
    for (u32 word : {isSuspension, 0u, nat})
        Word(bytes, word);
}

TEST_F(PlugVehicleVisModelSharedTest, VariantCopiesKeepTheFirst)
{
    CIdBytes ids;
    // Chunk 6 announces three variants, so chunk 9 holds three lists one after the other: 2
    // entries, then 1, then 0. All three must be read to reach the end of the chunk, but only the
    // first list stays and VariantCount drops to 1.
    Bytes chunks = Words({0x090E8006, 3, 0x090E8009, 2});
    NodeEntry(chunks, ids, "RRSusp", 0, 1);
    NodeEntry(chunks, ids, "RRHub", 0, 2);
    Word(chunks, 1);
    NodeEntry(chunks, ids, "Other", 1, 3);
    Word(chunks, 0);
    CPlugVehicleVisModelShared model;
    ASSERT_EQ(RefArchive_ReadChunk(model, chunks), 0u);
    EXPECT_EQ(model.VariantCount, 1u);
    ASSERT_EQ(model.NodeEntries.GetCount(), 2u);
    EXPECT_STREQ(model.NodeEntries[0].NodeName.GetName(), "RRSusp");
    EXPECT_EQ(model.NodeEntries[0].IsSuspension, 1u); // a suspension name
    EXPECT_EQ(model.NodeEntries[1].IsSuspension, 0u); // keeps its stored flag
    EXPECT_EQ(model.NodeEntries[1].NodeNat, 2u);

    // Saved with one copy.
    Bytes one = Words({0x090E8009, 2});
    // The expected bytes are a stream of their own and so need a new CIdBytes. RRSusp now has
    // suspension flag 1, though 0 was read, because the model writes the flag it derived from the
    // name.
    CIdBytes again;
    NodeEntry(one, again, "RRSusp", 1, 1);
    // The model writes its other chunks too, so the single copy is searched for within the output
    // instead of being compared with all of it.
    const Bytes written = RefArchive_WriteChunks(model);
    EXPECT_TRUE(std::search(written.begin(), written.end(), one.begin(), one.end()) != written.end());
}

TEST_F(PlugVehicleVisModelSharedTest, OldChunksKeepTheFilesOfTheirNods)
{
    // Indices 0 to 6 are nods with a file and index 7 is a plain nod without one. A slot that
    // should take a file and one that should take a nod can therefore not be confused.
    CLoadedNods loaded(7);
    CMwNodRef held(new CPlugVehicleMaterialGroup());
    std::vector<CMwNod*> nods = loaded.Nods;
    nods.push_back(held.Get()); // index 7
    // 0x090E801A: four nods for files 0 to 3, then NodRefs6 0 to 3 and 5;
    // 0x090E801B: file 4 and NodRefs6 4; 0x090E801C: file 6, and 5 from 2.
    const Bytes chunks = CChunkBytes()
                             .W(0x090E801A, 0, 1, 2, 3, 7, 7, 7, 7, 7)
                             .W(0x0A03901B, 4, 7)
                             .W(0x090E801C, 6)
                             .B;
    CPlugVehicleVisModelShared model;
    ASSERT_EQ(RefArchive_ReadChunk(model, chunks, nods), 0u);
    for (u32 i : {0u, 1u, 2u, 3u, 4u, 6u})
        EXPECT_EQ(model.FileRefs[i], loaded.Fid(i)) << i;
    EXPECT_EQ(model.FileRefs[5], loaded.Fid(2));
    for (u32 i = 0; i < 6; i++)
        EXPECT_EQ(model.NodRefs6[i], held.Get()) << i;
    // The nods read for their files are not kept.
    EXPECT_EQ(loaded.Nods[0]->RefCount, 1u);
}

TEST_F(PlugVehicleVisModelSharedTest, FileReferencesInEveryVersion)
{
    CLoadedNods loaded(7);
    CMwNodRef held(new CPlugVehicleMaterialGroup());
    std::vector<CMwNod*> nods = loaded.Nods;
    nods.push_back(held.Get());
    // The file list runs backwards, so that index 0 means Fid(6) as a file but Fid(0) by way of
    // its nod. A reader that mixes up the two forms fails at each index but 3, where both orders
    // meet.
    std::vector<CSystemFid*> fids;
    for (u32 i = 0; i < 7; i++)
        fids.push_back(loaded.Fid(6 - i));
    for (u32 version : {1u, 2u, 3u})
    {
        SCOPED_TRACE(version);
        CChunkBytes chunk;
        // The 7 after the version is the number of file references. Version 1 follows them with
        // seven further nods that must be read and dropped, or the references after them would be
        // taken from the wrong words.
        chunk.W(0x090E801E, version, 7);
        chunk.W(0, 1, 2, 3, 4, 5, 6); // nods (versions 1, 2) or files (3)
        if (version == 1)
            chunk.W(7, 7, 7, 7, 7, 7, 7); // dropped
        // The null in second place has to arrive in NodRefs6[1] while its neighbours hold the nod,
        // which shows a shift by one slot. SharedReal12 is the second of the two reals.
        chunk.W(7, 0xFFFFFFFFu, 7, 7, 7, 7).R(-0.5, 0.5);
        CPlugVehicleVisModelShared model;
        ASSERT_EQ(RefArchive_ReadChunk(model, chunk.B, nods, fids), 0u);
        for (u32 i = 0; i < 7; i++)
            EXPECT_EQ(model.FileRefs[i], version == 3 ? fids[i] : loaded.Fid(i)) << i;
        EXPECT_EQ(model.NodRef5, held.Get());
        EXPECT_EQ(model.NodRefs6[1], nullptr);
        EXPECT_EQ(model.NodRefs6[4], held.Get());
        EXPECT_FLOAT_EQ(model.SharedReal12, 0.5f);
    }
    // Each model died at the end of its pass, so only the test's own reference may remain. A
    // higher count would mean that a kept or dropped nod was not released.
    EXPECT_EQ(held->RefCount, 1u);
}

TEST_F(PlugVehicleVisModelSharedTest, EffectsOfVersionsSixAndSeven)
{
    CMwNodRef part(new CPlugVehicleMaterialGroup());
    CMwNodRef fx(CMwNod_CreateByClassId(PlugClassId_VisEntFxModel));
    const std::vector<CMwNod*> nods = {part.Get(), fx.Get()};
    // Returns the part that both versions share, for the caller to append its own ending. Index 0
    // is the part and index 1 the effects nod: five references to the part, then a list with one
    // entry, then two nulls.
    const auto effects = [](u32 version) {
        CChunkBytes chunk;
        chunk.W(0x090E801F, version).W(0, 0, 0, 0, 0).W(10, 1, 0).W(0xFFFFFFFFu, 0xFFFFFFFFu);
        return chunk;
    };
    CPlugVehicleVisModelShared six;
    // Version 6 ends in four words and names no effects nod, so the model must come out with one
    // of its own. Version 7 ends in a single reference, index 1, and must take exactly that nod.
    ASSERT_EQ(RefArchive_ReadChunk(six, effects(6).W(0, 0, 0, 0).B, nods), 0u);
    ASSERT_NE(six.VisEntFx, nullptr);
    EXPECT_NE(six.VisEntFx, fx.Get()); // made here
    EXPECT_TRUE(six.VisEntFx->IsA(PlugClassId_VisEntFxModel));
    EXPECT_EQ(six.NodRefs4[4], part.Get());
    ASSERT_EQ(six.NodList.GetCount(), 1u);

    CPlugVehicleVisModelShared seven;
    ASSERT_EQ(RefArchive_ReadChunk(seven, effects(7).W(1).B, nods), 0u);
    EXPECT_EQ(seven.VisEntFx, fx.Get());
}

TEST_F(PlugVehicleVisModelSharedTest, OldMaterialGroupsGetTheirMaskAfterLoading)
{
    CPlugVehicleVisModelShared model;
    // Two groups follow the count: one surface id, 5, and then two ids, 3 and 68. The second
    // group's mask must have 68 set but not 5, which belongs to the first.
    ASSERT_EQ(RefArchive_ReadChunk(model, Words({0x090E800C, 2, 1, 5, 2, 3, 68})), 0u);
    ASSERT_EQ(model.MaterialGroups.GetCount(), 2u);
    auto* second = MwNod_Cast<CPlugVehicleMaterialGroup>(model.MaterialGroups[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->SurfaceMask[68], 1u);
    EXPECT_EQ(second->SurfaceMask[5], 0u);
}

// Twenty surface ids of one digit take three bytes each in the text form, less
// than their binary width: a count bound by that width refused the group.
TEST_F(PlugVehicleVisModelSharedTest, AMaterialGroupOfShortIdsLoadsBackInTheTextForm)
{
    CMwNodRef held(new CPlugVehicleMaterialGroup());
    auto* group = static_cast<CPlugVehicleMaterialGroup*>(held.Get());
    // The ids run 0 to 9 twice. All 20 must come back, so duplicates count as entries of their
    // own.
    for (u32 i = 0; i < 20; i++)
        group->SurfaceIds.Add(i % 10);
    CClassicBufferMemory memory;
    CSystemArchiveNod writer;
    ASSERT_TRUE(writer.SaveToMemory(memory, group, SystemSaveMode_Text | SystemSaveMode_FilterR));
    Engine->ReleaseMemoryFid(&memory);
    const CMwNodRef back = LoadFromMemory(Bytes(memory.Data, memory.Data + memory.Size));
    const auto* loaded = MwNod_Cast<CPlugVehicleMaterialGroup>(back.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->SurfaceIds.Count, 20u);
}

TEST_F(PlugVehicleVisModelSharedTest, DamagedStreamsFail)
{
    CMwNodRef notACurve(new CPlugVehicleMaterialGroup());
    // A row gives a label, the bytes, the text expected in the log and, where needed, the nods the
    // stream can name. The node count 0x01000000 promises 16,777,216 entries with no byte behind
    // it, so reading has to fail on the missing data.
    const SDamagedStream rows[] = {
        {"effects of version 8", Words({0x090E801F, 8, 0}), "unknown version"},
        {"the old id's chunk 0x22", Words({0x0A039022, 0, 0, 0}), "Unknown ChunkId"},
        {"node count beyond the stream", Words({0x090E8009, 0x01000000}), "ReadAll failed"},
        {"corrupt part count", Words({0x090E8015, 0x20000000}), ""},
        {"a curve of another class", Words({0x090E8016, 0}), "where a", {notACurve.Get()}},
    };
    for (const SDamagedStream& row : rows)
    {
        // A new model for each row, so that nothing left by one failed read can affect the next.
        CPlugVehicleVisModelShared model;
        ExpectDamagedStreamFails(model, row);
    }
}

} // namespace
