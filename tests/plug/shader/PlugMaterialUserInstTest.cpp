// Material user instances: the chunk at version 6 and its older reads, the
// refused list counts, and the comparison that merges equal materials.
#include "PlugMaterialUserInst.h"

#include "ChunkStreamTestSupport.h"
#include "LogTestSupport.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// The same id heads the hand-written streams and is handed straight to ArchiveChunk in the refusal
// test, where the stream itself starts after it.
constexpr u32 ChunkId = 0x090FD000u;

CMwId Id(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    return id;
}

CFastStringInt Wide(const char* text)
{
    CFastStringInt wide;
    wide.SetAscii(text, 0xFFFFFFFFu);
    return wide;
}

// The chunk up to PhysicsId: Name "Wall", Model "TDSN", BaseTexture "Brick",
// PhysicsId 46.
Bytes Head(u32 version, CIdBytes& ids)
{
    Bytes bytes;
    Word(bytes, ChunkId);
    Word(bytes, version);
    // One CIdBytes has to serve a whole chunk. The identifier table version stands once, ahead of
    // the first id, so a second object halfway through would not give the bytes the writer
    // produces.
    ids.Name(bytes, "Wall");
    ids.Name(bytes, "TDSN");
    String(bytes, "Brick");
    // PhysicsId takes a single byte, so the words after it are no longer aligned to four.
    bytes.push_back(46);
    return bytes;
}

// One constant "SelfIllumScale" Real with one value 2.0.
void Constants(Bytes& bytes, CIdBytes& ids)
{
    Word(bytes, 1);
    ids.Name(bytes, "SelfIllumScale");
    ids.Name(bytes, "Real");
    Word(bytes, 1);
    // Two counts stand side by side: the word before is how many values this constant has, this
    // one is the length of the value list shared by all constants. FirstValue is not in the
    // stream, so the reader has to work it out.
    Word(bytes, 1);
    Real(bytes, 2.0f);
}

// One UV animation: SelfIllum TransLinear, period 4, scales 0.5 and 0.25.
void UvAnim(Bytes& bytes, CIdBytes& ids, bool withInput)
{
    Word(bytes, 1);
    ids.Name(bytes, "SelfIllum");
    ids.Name(bytes, "TransLinear");
    Real(bytes, 4.0f);
    Real(bytes, 0.5f);
    Real(bytes, 0.25f);
    // InputVal came with version 5. For a version 4 chunk it must be left out, or the reader would
    // take its bytes for the visible id count.
    if (withInput)
        ids.Name(bytes, "Time");
}

// Creates the instance through its class id instead of with new, so the registration of the class
// is exercised as well. The caller owns the result and ends it with Delete(1).
CPlugMaterialUserInst* Read(const Bytes& chunk)
{
    CMwNod* nod = CMwNod_CreateByClassId(PlugClassId_MaterialUserInst);
    EXPECT_NE(nod, nullptr);
    const Bytes stream = CatBytes({chunk, ChunkStreamEnd});
    // Starts at 1 so that the zero check below fails if the reader never reports how many bytes
    // are left.
    u32 left = 1;
    EXPECT_EQ(ReadChunkStream(*nod, stream, &left), 0u);
    EXPECT_EQ(left, 0u);
    return static_cast<CPlugMaterialUserInst*>(nod);
}

} // namespace

// Writes an instance with one element in each list, compares the bytes, then reads those same
// bytes back. A field missing on both sides would still show up in the first comparison.
TEST(PlugMaterialUserInstTest, VersionSixWritesEveryListInOrder)
{
    CPlugMaterialUserInst inst;
    inst.Name = Id("Wall");
    inst.Model = Id("TDSN");
    inst.BaseTexture = Wide("Brick");
    inst.PhysicsId = 46;
    inst.Link = Id("TDOSN");
    inst.ConstantCount = 1;
    inst.Constants[0] = {Id("SelfIllumScale"), Id("Real"), 1, 0};
    const float two = 2.0f;
    u32 bits;
    // Values holds raw 32-bit words whatever the type of the constant, so 2.0f goes in as its bit
    // pattern, 0x40000000.
    std::memcpy(&bits, &two, sizeof(bits));
    inst.Values.Add(bits);
    inst.UvAnimCount = 1;
    inst.UvAnims[0].Layer = Id("SelfIllum");
    inst.UvAnims[0].Type = Id("TransLinear");
    inst.UvAnims[0].Period = 4.0f;
    inst.UvAnims[0].Params.Linear = {0.5f, 0.25f};
    inst.UvAnims[0].InputVal = Id("Time");
    inst.VisibleIdCount = 1;
    inst.VisibleIds[0] = Id("Background");
    inst.TextureCount = 1;
    inst.Textures[0].Layer = 3;
    inst.Textures[0].Name = Wide("Brick_N.dds");

    CIdBytes ids;
    Bytes expected = Head(6, ids);
    ids.Name(expected, "TDOSN");
    Constants(expected, ids);
    UvAnim(expected, ids, true);
    Word(expected, 1);
    ids.Name(expected, "Background");
    Word(expected, 1);
    Word(expected, 3);
    String(expected, "Brick_N.dds");
    EXPECT_EQ(WriteChunkStream(inst), CatBytes({expected, ChunkStreamEnd}));

    CPlugMaterialUserInst* read = Read(expected);
    EXPECT_TRUE(CPlugMaterialUserInst::IsSameAs(read, &inst, false));
    // IsSameAs looks at neither the UV animations nor the visible ids, so these need checks of
    // their own.
    EXPECT_EQ(read->UvAnims[0].InputVal, Id("Time"));
    EXPECT_EQ(read->VisibleIds[0], Id("Background"));
    read->Delete(1);
}

// Pins down the smallest chunk: six words, the PhysicsId byte, the Link word and five zero counts,
// which is 24 + 1 + 4 + 20 = 49 bytes ahead of the end marker.
TEST(PlugMaterialUserInstTest, AnInstanceWithoutConstantsWritesEmptyLists)
{
    CPlugMaterialUserInst inst;
    const Bytes written = WriteChunkStream(inst);
    Bytes expected;
    Word(expected, ChunkId);
    Word(expected, 6);
    // The table version is written with the first id even when that id is unassigned and no name
    // follows.
    Word(expected, 3);          // identifier table version
    Word(expected, 0xFFFFFFFF); // Name
    Word(expected, 0xFFFFFFFF); // Model
    Word(expected, 0);          // BaseTexture
    expected.push_back(0);      // PhysicsId
    Word(expected, 0xFFFFFFFF); // Link
    for (int i = 0; i < 5; i++) // constants, values, UV animations, visible ids, textures
        Word(expected, 0);
    EXPECT_EQ(written, CatBytes({expected, ChunkStreamEnd}));
}

TEST(PlugMaterialUserInstTest, OlderVersionsReadWhatTheyHeld)
{
    {
        CIdBytes ids;
        // A version 0 chunk ends right after PhysicsId. Read also checks that no byte is left
        // over, so a reader that went on to look for Link would fail here.
        CPlugMaterialUserInst* read = Read(Head(0, ids));
        EXPECT_EQ(read->Name, Id("Wall"));
        EXPECT_EQ(read->Model, Id("TDSN"));
        EXPECT_EQ(read->BaseTexture.Compare(Wide("Brick")), 0);
        EXPECT_EQ(read->PhysicsId, 46u);
        EXPECT_TRUE(read->Link.IsUnassigned());
        read->Delete(1);
    }
    // Both versions hold the link, constants, UV animations and visible ids; they differ just in
    // the InputVal of each animation.
    for (u32 version : {4u, 5u})
    {
        SCOPED_TRACE(version);
        CIdBytes ids;
        Bytes chunk = Head(version, ids);
        ids.Name(chunk, "TDOSN");
        Constants(chunk, ids);
        UvAnim(chunk, ids, version >= 5);
        Word(chunk, 1);
        ids.Name(chunk, "Background");
        CPlugMaterialUserInst* read = Read(chunk);
        EXPECT_EQ(read->Link, Id("TDOSN"));
        ASSERT_EQ(read->ConstantCount, 1u);
        // Rebuilt while reading: the first constant starts at the front of the value list.
        EXPECT_EQ(read->Constants[0].FirstValue, 0u);
        EXPECT_EQ(read->Values.Count, 1u);
        ASSERT_EQ(read->UvAnimCount, 1u);
        EXPECT_EQ(read->UvAnims[0].Type, Id("TransLinear"));
        EXPECT_EQ(read->UvAnims[0].Params.Linear.ScaleV, 0.25f);
        // Compares two booleans: unassigned has to be true for version 4 and false for version 5.
        EXPECT_EQ(read->UvAnims[0].InputVal.IsUnassigned(), version == 4);
        EXPECT_EQ(read->VisibleIdCount, 1u);
        // The texture list starts with version 6, so older chunks leave it empty.
        EXPECT_EQ(read->TextureCount, 0u);
        read->Delete(1);
    }
}

TEST(PlugMaterialUserInstTest, TextureNamesThatCouldLeaveTheDataFoldersAreDropped)
{
    Bytes chunk;
    Word(chunk, ChunkId);
    Word(chunk, 6);
    Word(chunk, 3);
    Word(chunk, 0xFFFFFFFF);
    Word(chunk, 0xFFFFFFFF);
    String(chunk, "..\\..\\Secret");
    chunk.push_back(0);
    Word(chunk, 0xFFFFFFFF);
    // Constants, values, UV animations and visible ids are empty. The fifth list, the textures,
    // follows with two entries.
    for (int i = 0; i < 4; i++)
        Word(chunk, 0);
    Word(chunk, 2);
    Word(chunk, 0);
    // A drive prefix is refused even without any folder separator in the name.
    String(chunk, "D:Wall_D.dds");
    Word(chunk, 3);
    String(chunk, "Wall_N.dds");
    CLogCapture log;
    CPlugMaterialUserInst* read = Read(chunk);
    EXPECT_EQ(read->BaseTexture.GetLength(), 0u);
    // A refused name is blanked but its entry stays, so the count is still 2 and the good name
    // keeps index 1.
    ASSERT_EQ(read->TextureCount, 2u);
    EXPECT_EQ(read->Textures[0].Name.GetLength(), 0u);
    EXPECT_EQ(read->Textures[1].Name.Compare(Wide("Wall_N.dds")), 0);
    EXPECT_NE(log.Get().find("not a plain file name"), std::string::npos);
    read->Delete(1);
}

TEST(PlugMaterialUserInstTest, AListLongerThanItsRoomIsRefused)
{
    struct SCase
    {
        u32 Version;
        u32 Count;
        const char* What;
    };
    // Each list's count one past its room, written where the list stands.
    for (const SCase& c : {SCase{2, 9, "9 material constants"}, SCase{3, 3, "3 UV animations"},
                           SCase{4, 3, "3 visible ids"}, SCase{6, 7, "7 material textures"}})
    {
        SCOPED_TRACE(c.What);
        CIdBytes ids;
        Bytes chunk = Head(c.Version, ids);
        ids.Name(chunk, "TDOSN");
        // The lists ahead of the tested one are written empty, so the bad count stands exactly
        // where its reader looks. With version 6, four zero words come before the 7.
        if (c.Version > 2)
        {
            Word(chunk, 0); // no constants
            Word(chunk, 0); // no values
        }
        if (c.Version > 3)
            Word(chunk, 0); // no UV animations
        if (c.Version > 4)
            Word(chunk, 0); // no visible ids
        Word(chunk, c.Count);
        // Leaves 64 bytes for each claimed element, 576 for the nine constants, so that the
        // failure comes from the count and not from data running out.
        chunk.resize(chunk.size() + 64 * c.Count, 0);

        CPlugMaterialUserInst inst;
        CReadFailureCounter failures;
        CLogCapture log;
        // The handler reads what follows the chunk id.
        CArchiveOver over(false, false, Bytes(chunk.begin() + 4, chunk.end()));
        inst.ArchiveChunk(&over.Archive, ChunkId);
        EXPECT_GE(failures.Calls(), 1u);
        EXPECT_NE(log.Get().find(c.What), std::string::npos) << log.Get();
        // The counts are unsigned, so one sum of zero covers all four lists: a refused count must
        // not be stored, as later loops would run past the fixed arrays.
        EXPECT_EQ(inst.ConstantCount + inst.UvAnimCount + inst.VisibleIdCount + inst.TextureCount, 0u);
    }
}

TEST(PlugMaterialUserInstTest, InstancesCompareByNamesTexturesConstantsAndSurface)
{
    // Link stays unassigned here, so the "link" case compares an unassigned id with a set one.
    auto make = [](CPlugMaterialUserInst& inst) {
        inst.Name = Id("Wall");
        inst.Model = Id("TDSN");
        inst.BaseTexture = Wide("Brick");
        inst.PhysicsId = 3;
        inst.TextureCount = 1;
        inst.Textures[0].Layer = 0;
        inst.Textures[0].Name = Wide("Brick_D.dds");
        inst.ConstantCount = 1;
        inst.Constants[0] = {Id("SelfIllumScale"), Id("Real"), 1, 0};
        inst.Values.Add(5);
    };
    struct SCase
    {
        const char* Change;
        void (*Apply)(CPlugMaterialUserInst&);
        bool Same;
        bool SameIgnoringPhysics;
    };
    // The two flags are the results without and with the physics id ignored, and the "physics id"
    // row is the one where they differ. Case matters in the base texture but not in the texture
    // list. The last two rows raise just a count, which is enough to show that those lists are not
    // compared.
    const SCase cases[] = {
        {"nothing", [](CPlugMaterialUserInst&) {}, true, true},
        {"texture name case", [](CPlugMaterialUserInst& i) { i.Textures[0].Name = Wide("BRICK_d.DDS"); }, true,
         true},
        {"base texture case", [](CPlugMaterialUserInst& i) { i.BaseTexture = Wide("brick"); }, false, false},
        {"physics id", [](CPlugMaterialUserInst& i) { i.PhysicsId = 4; }, false, true},
        {"link", [](CPlugMaterialUserInst& i) { i.Link = Id("TE"); }, false, false},
        {"value word", [](CPlugMaterialUserInst& i) { i.Values.Items[0] = 6; }, false, false},
        {"texture layer", [](CPlugMaterialUserInst& i) { i.Textures[0].Layer = 1; }, false, false},
        {"UV animations", [](CPlugMaterialUserInst& i) { i.UvAnimCount = 1; }, true, true},
        {"visible ids", [](CPlugMaterialUserInst& i) { i.VisibleIdCount = 1; }, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Change);
        CPlugMaterialUserInst a;
        CPlugMaterialUserInst b;
        make(a);
        make(b);
        c.Apply(b);
        EXPECT_EQ(CPlugMaterialUserInst::IsSameAs(&a, &b, false), c.Same);
        EXPECT_EQ(CPlugMaterialUserInst::IsSameAs(&a, &b, true), c.SameIgnoringPhysics);
    }
}
