// Materials: the saved chunks, every shader list form read back, the loaded
// flags words, and the choice of the shader entry by quality key.
#include "PlugMaterial.h"

#include "ChunkStreamTestSupport.h"
#include "PlugShaderTestSupport.h"
#include "PlugTestEnvironment.h"
#include "RefArchiveTestSupport.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment({&CTestShader::ClassInfo}));

constexpr u32 None = 0xFFFFFFFFu;

void Half(Bytes& bytes, u16 value)
{
    bytes.push_back(u8(value));
    bytes.push_back(u8(value >> 8));
}

SPlugShaderQuality Key(u8 level, u8 minor, u16 major)
{
    return SPlugShaderQuality{level, minor, major};
}

// The current key for one test, restored afterwards.
class CCurrentQuality
{
public:
    explicit CCurrentQuality(SPlugShaderQuality key) : Saved(PlugShaderQuality_Current)
    {
        PlugShaderQuality_Current = key;
    }
    ~CCurrentQuality() { PlugShaderQuality_Current = Saved; }

private:
    SPlugShaderQuality Saved;
};

// Reads one chunk (and the end marker) into a new material.
CPlugMaterial* ReadMaterial(const Bytes& chunk, const std::vector<CMwNod*>& nods, const std::vector<CSystemFid*>& fids)
{
    CPlugMaterial* material = new CPlugMaterial();
    CTestRefArchive reader(false, CatBytes({chunk, ChunkStreamEnd}));
    reader.Nods = nods;
    reader.Fids = fids;
    EXPECT_EQ(material->Archive(&reader), 0u);
    EXPECT_TRUE(reader.AtEnd());
    return material;
}

} // namespace

TEST(PlugMaterialTest, ASavedMaterialHoldsItsCurrentChunksInOrder)
{
    // One entry whose shader has no file of its own (saved inside), one whose
    // shader lives in a file (saved by file).
    CSystemFid* file = new CSystemFid();
    file->Kind = SystemFidKind_File;
    CPlug* inside = new CPlug();
    CPlug* filed = new CPlug();
    filed->Fid = file;

    CPlugMaterial material;
    ASSERT_TRUE(material.Shaders.SetCount(2));
    material.Shaders[0].Quality = Key(2, 0, 2);
    material.Shaders[0].Current.Set(inside);
    material.Shaders[1].Quality = Key(3, 0, 3);
    material.Shaders[1].Current.Set(filed);
    material.Shaders[1].DaySource = file;
    material.ExtraWords.Add(7);
    CMwId param;
    param.SetFromName("IsNight");
    material.ParamIds.Add(param);

    Bytes expected;
    Word(expected, 0x09079001);
    Word(expected, None); // no effect
    Word(expected, 0x09079007);
    Word(expected, None); // no custom material
    Word(expected, 0x0907900D);
    Word(expected, None); // no base material
    Word(expected, 2);
    Half(expected, 2);
    expected.push_back(0);
    expected.push_back(2);
    Word(expected, 0); // by nod
    Word(expected, 0); // nod 0
    Word(expected, None);
    Word(expected, None);
    Half(expected, 3);
    expected.push_back(0);
    expected.push_back(3);
    Word(expected, 1); // by file
    Word(expected, 0); // fid 0, the current source
    Word(expected, 0); // day
    Word(expected, None);
    Word(expected, 1); // extra words
    Word(expected, 7);
    Word(expected, 0x0907900E);
    Word(expected, 0x800E0000);
    Word(expected, 0x0907900F);
    Word(expected, 0);
    Word(expected, 0x09079010);
    Real(expected, 1.0f);
    Word(expected, 0x09079011);
    Word(expected, 1);
    CIdBytes ids;
    ids.Name(expected, "IsNight");
    expected.insert(expected.end(), ChunkStreamEnd.begin(), ChunkStreamEnd.end());

    CTestRefArchive writer(true);
    writer.Nods = {inside};
    writer.Fids = {file};
    EXPECT_EQ(material.Archive(&writer), 0u);
    EXPECT_EQ(writer.Content(), expected);
    EXPECT_EQ(material.Shaders[1].CurrentSource, file) << "the shader's file became the entry's source";

    // Outside the filtered form the retired reference is written, as none.
    CTestRefArchive unfiltered(true);
    unfiltered.FilterR = 0;
    unfiltered.Nods = {inside};
    unfiltered.Fids = {file};
    material.Archive(&unfiltered);
    const Bytes all = unfiltered.Content();
    const Bytes retired = {0x0B, 0x90, 0x07, 0x09, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_GE(all.size(), 24u);
    EXPECT_EQ(Bytes(all.begin() + 16, all.begin() + 24), retired);

    filed->Fid = nullptr;
    material.ClearShaders();
    file->Delete(1);
}

TEST(PlugMaterialTest, EveryShaderListFormReadsItsEntries)
{
    CTestShader shader;
    shader.AddRef(); // the test's own: the materials never free it
    CSystemFid* const day = reinterpret_cast<CSystemFid*>(0x100);
    CSystemFid* const night = reinterpret_cast<CSystemFid*>(0x200);
    struct SCase
    {
        const char* Form;
        u32 ChunkId;
        bool BaseFirst; // the list follows a base-material reference
        bool ByFile;
        bool Version5Minor; // a u8 minor and a level, else a u16 minor
        bool DayNight;      // two more file references
    };
    const SCase cases[] = {
        {"A", 0x09079000, false, false, false, false}, {"B", 0x09079003, false, true, false, false},
        {"C by nod", 0x09079004, false, false, false, false}, {"C by file", 0x09079008, true, true, false, false},
        {"D", 0x09079009, true, true, false, true},    {"E", 0x0907900D, true, false, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Form);
        const bool formA = c.ChunkId == 0x09079000;
        const bool formB = c.ChunkId == 0x09079003;
        Bytes chunk;
        Word(chunk, c.ChunkId);
        if (c.BaseFirst)
            Word(chunk, None);
        Word(chunk, 2);
        for (u32 i = 0; i < 2; i++)
        {
            // Entry 0: major 2, minor 0x0107; entry 1: major 3, minor 5.
            Half(chunk, i == 0 ? 2 : 3);
            if (c.Version5Minor)
            {
                chunk.push_back(i == 0 ? 7 : 5);
                chunk.push_back(4);
            }
            else
                Half(chunk, i == 0 ? 0x0107 : 5);
            if (!formA && !formB)
                Word(chunk, c.ByFile ? 1 : 0);
            Word(chunk, 0); // nod 0 or fid 0
            if (c.DayNight)
            {
                Word(chunk, 0);
                Word(chunk, 1);
            }
        }
        if (c.ChunkId == 0x0907900D)
            Word(chunk, 0); // no extra words

        CPlugMaterial* material = ReadMaterial(chunk, {&shader}, {day, night});
        ASSERT_EQ(material->Shaders.Count, 2u);
        const SPlugMaterialShaderEntry& low = material->Shaders[0];
        const SPlugMaterialShaderEntry& high = material->Shaders[1];
        EXPECT_EQ(low.Quality.Major, 2u);
        EXPECT_EQ(low.Quality.Minor, 7u);
        EXPECT_EQ(low.Quality.Level, c.Version5Minor ? 4u : 0u);
        EXPECT_EQ(high.Quality.Minor, 0u) << "major 3 carries no minor";
        if (c.ByFile)
        {
            EXPECT_EQ(low.CurrentSource, day);
            EXPECT_EQ(low.Current.Get(), nullptr);
        }
        else
        {
            EXPECT_EQ(low.Current.Get(), &shader);
            EXPECT_EQ(low.CurrentSource, nullptr);
        }
        if (c.DayNight)
        {
            EXPECT_EQ(low.DaySource, day);
            EXPECT_EQ(low.NightSource, night);
        }
        else
            EXPECT_EQ(low.NightSource, c.ByFile ? day : nullptr);
        material->ClearShaders();
        delete material;
    }
    EXPECT_EQ(shader.RefCount, 1u) << "every material released what it held";
}

TEST(PlugMaterialTest, LoadedFlagsWordsDropTheirLegacyByte)
{
    struct SCase
    {
        u32 ChunkId;
        u32 Stored;
        u32 Loaded;
    };
    const SCase cases[] = {
        {0x0907900E, 0x00000307, 0x0000001C}, // byte 1 = 3: byte 0 becomes 28
        {0x0907900E, 0x000E0512, 0x000E0012},
        {0x0907900A, 0x00000001, 0x80000001},
        {0x09079002, 0x01E60000, 0x80060000}, // bits 21-24 come from the base
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Stored);
        Bytes chunk;
        Word(chunk, c.ChunkId);
        Word(chunk, c.Stored);
        CPlugMaterial* material = ReadMaterial(chunk, {}, {});
        EXPECT_EQ(material->RenderFlags, c.Loaded);
        delete material;
    }
}

TEST(PlugMaterialTest, ALoadedMaterialTakesItsBaseTableAndBits)
{
    CPlugMaterial* base = new CPlugMaterial();
    ASSERT_TRUE(base->Shaders.SetCount(1));
    base->Shaders[0].Quality = Key(0, 0, 3);
    base->RenderFlags |= 0x00600000;
    base->MaterialFlags = PlugMaterialFlag_VertexTextures;
    base->ExtraWords.Add(9);

    Bytes chunk;
    Word(chunk, 0x0907900D);
    Word(chunk, 0); // nod 0: the base
    CPlugMaterial* material = ReadMaterial(chunk, {base}, {});
    EXPECT_EQ(material->BaseMaterial.Get(), base);
    EXPECT_EQ(material->Shaders.Count, 1u);
    EXPECT_EQ(material->RenderFlags & PlugMaterialRender_FromBase, 0x00600000u);
    EXPECT_EQ(material->MaterialFlags, PlugMaterialFlag_VertexTextures);
    ASSERT_EQ(material->ExtraWords.Count, 1u);
    EXPECT_EQ(material->ExtraWords[0], 9u);
    delete material; // releases the base, its last reference

    // A file that names a nod of another class as the base gets no base.
    CPlug* other = new CPlug();
    other->AddRef();
    material = ReadMaterial(chunk, {other}, {});
    EXPECT_EQ(material->BaseMaterial.Get(), nullptr);
    EXPECT_EQ(material->Shaders.Count, 0u);
    delete material;
    EXPECT_EQ(other->RefCount, 1u);
    other->Release();
}

TEST(PlugMaterialTest, TheEntryForTheCurrentQualityIsTheLastOneNotAboveIt)
{
    CPlugMaterial material;
    {
        CCurrentQuality current(Key(3, 255, 3));
        EXPECT_EQ(material.GetShaderIndexForQuality(), PlugMaterial_NoShader);
    }
    ASSERT_TRUE(material.Shaders.SetCount(3));
    material.Shaders[0].Quality = Key(0, 1, 2);
    material.Shaders[1].Quality = Key(0, 0, 3);
    material.Shaders[2].Quality = Key(0, 1, 3);
    struct SCase
    {
        SPlugShaderQuality Current;
        u32 Index;
    };
    const SCase cases[] = {
        {Key(3, 5, 3), 1},   // a minor of major 3 is taken as 0
        {Key(3, 255, 3), 1}, // the typical machine
        {Key(0, 0, 4), 2},
        {Key(0, 1, 2), 0},
        {Key(4, 5, 2), 0},   // major 2 keeps its minor
        {Key(0, 0, 1), 0},   // below every entry: the lowest one
    };
    for (const SCase& c : cases)
    {
        CCurrentQuality current(c.Current);
        EXPECT_EQ(material.GetShaderIndexForQuality(), c.Index) << std::hex << c.Current.Packed();
    }
}

TEST(PlugShaderQualityTest, TheHardwareKeyCapsTheCurrentOne)
{
    struct SCase
    {
        SPlugShaderQuality Hardware;
        SPlugShaderQuality Current;
        const char* Name;
    };
    const SCase cases[] = {
        {Key(4, 0, 5), Key(3, 255, 3), "PC3_255_VNice"},      // shader model 5: a typical machine
        {Key(4, 1, 0x0500), Key(3, 255, 3), "PC3_255_VNice"}, // the same, as a level code
        {Key(4, 0, 3), Key(0, 0, 3), "PC3_0_VFast"},          // a low minor of major 3 runs fast shaders
        {Key(4, 0, 0), Key(3, 0, 0), "PC0_0"},                // no device
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        PlugShaderQuality_Reset();
        PlugShaderQuality_SetHardware(c.Hardware);
        EXPECT_EQ(PlugShaderQuality_Current.Packed(), c.Current.Packed());
        EXPECT_EQ(PlugShaderQuality_Major, c.Current.Major);
        EXPECT_EQ(PlugShaderQuality_HardwareMajor, c.Hardware.Major);
        EXPECT_EQ(PlugShaderQuality_HardwareMinor, c.Hardware.Minor);
        CFastString name;
        PlugShaderQuality_AppendName(name, PlugShaderQuality_Current, true);
        EXPECT_STREQ(name.GetText(), c.Name);
    }

    // The same hardware key again changes nothing.
    PlugShaderQuality_Current = Key(1, 1, 1);
    PlugShaderQuality_SetHardware(Key(4, 0, 0));
    EXPECT_EQ(PlugShaderQuality_Current.Packed(), Key(1, 1, 1).Packed());

    // Windowless runs take major 0.
    PlugShaderQuality_Reset();
    PlugShaderQuality_SetHardware(Key(4, 0, 5));
    PlugShaderQuality_Windowless = true;
    PlugShaderQuality_Set(3, 0xFFFFFFFFu, 2);
    EXPECT_EQ(PlugShaderQuality_Current.Major, 0u);
    PlugShaderQuality_Windowless = false;
    PlugShaderQuality_Reset();

    CFastString name;
    PlugShaderQuality_AppendName(name, Key(2, 0, 3), false);
    EXPECT_STREQ(name.GetText(), "PC3_0");
    name = CFastString();
    PlugShaderQuality_AppendName(name, Key(9, 1, 3), true);
    EXPECT_STREQ(name.GetText(), "PC3_1_?");
    name = CFastString();
    PlugShaderQuality_AppendName(name, Key(2, 7, 2), true);
    EXPECT_STREQ(name.GetText(), "PC2_7");
}
