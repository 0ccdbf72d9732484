// The display probe over the display layer's machines, its steps as tables,
// and the device performance table.
#include "SystemDisplay.h"

#include "LogTestSupport.h"
#include "SystemPlugSeam.h"
#include "SystemCmdLine.h"
#include "SystemDevicePerfs.h"
#include "SystemEngineFixture.h"

#include "d3d/D3dStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment());

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The text is copied into the returned string before the local byte string goes, so the result can
// be kept and printed by the test macros.
std::string Utf8(const CFastStringInt& text)
{
    CFastString out;
    text.GetUtf8(out);
    return out.GetText();
}

// Each probe test runs on a machine of its own and leaves the default one.
class SystemDisplayProbeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        D3dStandIn_SetMachine(nullptr);
        PlugGpuProgram_SizeHint = 0;
    }

    // One probe gives two results: the log text is returned and the findings go to Record. Record
    // is not reset here, so a test that probes several times relies on the probe to overwrite the
    // fields it checks.
    std::string Probe(const CSystemCmdLine* options = nullptr)
    {
        CLogCapture log;
        CSystemEngine_ProbeDisplayInto(Record, options, nullptr);
        return log.Get();
    }

    static D3dStandInAdapter Adapter(u32 vendor, u32 device, const char* name, u64 videoMB,
                                     const D3dStandInOutput* outputs, u32 outputCount)
    {
        D3dStandInAdapter adapter;
        adapter.Desc.VendorId = vendor;
        adapter.Desc.DeviceId = device;
        // snprintf cuts a longer name to the size of the field and still ends it with a zero.
        std::snprintf(adapter.Desc.Description, sizeof(adapter.Desc.Description), "%s", name);
        adapter.Desc.DedicatedVideoMemory = videoMB << 20;
        adapter.Outputs = outputs;
        adapter.OutputCount = outputCount;
        adapter.FeatureLevel = D3dFeatureLevel_11_0;
        return adapter;
    }

    // The test framework builds a new fixture object for each test, so every test starts from a
    // default record.
    SSystemDisplayRecord Record;
};

TEST_F(SystemDisplayProbeTest, ThisMachineGivesItsSoftwareAdapter)
{
    // No machine is set here, so the probe sees the default one, whose adapter has no dedicated
    // memory at all.
    const std::string log = Probe();
    EXPECT_TRUE(Contains(log, "[Sys] Gpu Adapter 0: (0x1414,0x008C) \"Software Adapter\", 1 Outputs, 0MB dedicated "
                              "video, 0MB dedicated system, 512MB shared system\r\n[Sys] Gpu Adapter 0 selected.\r\n"))
        << log;
    // These are the sizes as read. The line checked further down gives a second video size of 520,
    // which is the guess made from them.
    EXPECT_TRUE(Contains(log, "[Sys] Gpu Memory Video MBytes = 0\r\n[Sys] Gpu Memory   Agp MBytes = 512\r\n"));
    EXPECT_TRUE(Contains(log, "[Sys] \"Software Adapter\"(0x1414,0x008C)\r\n"));
    EXPECT_TRUE(Contains(log, "[Sys] Gpu Memory guessing there is no dedicated or it's not really faster (IGP)\r\n"
                              "[Sys] Gpu Memory Video MBytes = 520\r\n"));

    EXPECT_EQ(Record.ShaderModel, 5u);
    EXPECT_EQ(Record.ShaderModelMinor1, 0u);
    EXPECT_EQ(Record.TextureSizeHint, 1280u);
    EXPECT_EQ(PlugGpuProgram_SizeHint, 1280u);
    EXPECT_EQ(Record.VendorId, 0x1414u);
    EXPECT_EQ(Record.DeviceId, 0x8Cu);
    EXPECT_STREQ(Record.AdapterName.GetText(), "Software Adapter");
    // One 1920 x 1080 output at 4 bytes a pixel takes 8294400 bytes, about 7.9 MB, and counts as
    // 8, hence 512 + 8 = 520. The shared memory has moved into this sum, so the shared field is
    // left at 0.
    EXPECT_EQ(Record.VideoMemoryMB, 520u) << "512 MB shared memory and one 1920 x 1080 output";
    EXPECT_EQ(Record.SharedMemoryMB, 0u);
    EXPECT_TRUE(Record.Notice.IsEmpty());
    EXPECT_EQ(Record.MinOutputWidth, 1920u);
    EXPECT_EQ(Record.MinOutputHeight, 1080u);
    EXPECT_EQ(Record.BytesPerPixel, 4u);
    EXPECT_EQ(Record.Flags[0], 0xCFu);
    EXPECT_EQ(Record.Flags[1], 0xF5u);
    // The whole byte is compared, so a further flag set by the probe would fail here too.
    EXPECT_EQ(Record.Flags[2], SystemDisplayFlag_Probed | SystemDisplayFlag_IntegratedGpu);
    EXPECT_EQ(Record.LinkedGpuCount, 1u);
    // The output's five modes, then the software adapter's own 1920 x 1080.
    ASSERT_EQ(Record.OutputRanges.Count, 2u);
    EXPECT_EQ(Record.OutputRanges.Items[0].Count, 5u);
    // The ranges index one flat list of modes. The first covers items 0 to 4, so the second starts
    // at 5.
    EXPECT_EQ(Record.OutputRanges.Items[1].First, 5u);
    // A mode is common when every range holds it. The second range has just 1920 x 1080, so
    // nothing else can remain.
    ASSERT_EQ(Record.CommonModes.Count, 1u);
    EXPECT_EQ(Record.CommonModes.Items[0], (SSystemDisplaySize{1920, 1080}));
    // Placement counts real outputs, so there is one entry here although there are two ranges of
    // modes.
    ASSERT_EQ(Record.OutputPlacement.Count, 1u);
    EXPECT_EQ(Record.OutputPlacement.Items[0], SystemDisplayPlace_Alone);
}

TEST_F(SystemDisplayProbeTest, ANonIntelAdapterDisplacesAnIntelOne)
{
    // The arrays are static because the adapters and outputs below refer to them by pointer.
    static const D3dDisplayMode modes[] = {{1280, 720, 60, 1, 0}, {1920, 1080, 60, 1, 0}};
    // The second desktop rectangle is 2820 - 1920 = 900 wide and 1440 high. Turned back by its
    // rotation it counts as 1440 x 900, smaller than the first output on both sides.
    static const D3dStandInOutput outputs[] = {{{{0, 0, 1920, 1080}, D3dRotation_Identity}, modes, 2},
                                               {{{1920, 0, 2820, 1440}, D3dRotation_90}, modes, 2}};
    // The Intel adapter comes first and has twice the memory, so neither its place nor its size
    // can explain the choice of the second one. The spaces around the other name are there for the
    // two name checks below.
    const D3dStandInAdapter adapters[] = {Adapter(0x8086, 0x0166, "Intel", 1024, outputs, 1),
                                          Adapter(0x10DE, 0x0DE1, "  Other  ", 512, outputs, 2)};
    D3dStandInMachine machine;
    machine.Adapters = adapters;
    machine.AdapterCount = 2;
    machine.HasDxgi = machine.HasD3d11 = 1;
    D3dStandIn_SetMachine(&machine);

    const std::string log = Probe();
    EXPECT_TRUE(Contains(log, "[Sys] Gpu Adapter 1 selected.\r\n")) << log;
    EXPECT_TRUE(Contains(log, "[Sys] Gpu Memory guessing the dedicated is really faster (card)\r\n"));
    // The record holds the name without its outer spaces. The chosen name read at the end of this
    // test still has them, so the two strings cannot be compared directly.
    EXPECT_STREQ(Record.AdapterName.GetText(), "Other");
    EXPECT_EQ(Record.VendorId, 0x10DEu);
    EXPECT_EQ(Record.Flags[2] & SystemDisplayFlag_IntegratedGpu, 0u);
    // The rotated output lists its modes turned, and its desktop too: it is
    // the smaller one, 1440 wide and 900 high.
    ASSERT_EQ(Record.OutputModes.Count, 4u);
    // Items 0 and 1 belong to the first output, so item 2 is the first mode of the rotated one:
    // 1280 x 720 with its sides exchanged.
    EXPECT_EQ(Record.OutputModes.Items[2], (SSystemDisplaySize{720, 1280}));
    // The turned sizes 720 x 1280 and 1080 x 1920 match neither 1280 x 720 nor 1920 x 1080, so the
    // outputs share no mode.
    EXPECT_EQ(Record.CommonModes.Count, 0u);
    EXPECT_EQ(Record.MinOutputWidth, 1440u);
    EXPECT_EQ(Record.MinOutputHeight, 900u);
    // The centres are (960, 540) and (2370, 720). They lie 1410 apart across and 180 down, so the
    // pair counts as side by side.
    ASSERT_EQ(Record.OutputPlacement.Count, 2u);
    EXPECT_EQ(Record.OutputPlacement.Items[0], SystemDisplayPlace_Left);
    EXPECT_EQ(Record.OutputPlacement.Items[1], SystemDisplayPlace_Right);
    const CFastBuffer<CFastString>& names = SystemDisplay_GetAdapterNames();
    ASSERT_EQ(names.Count, 2u);
    EXPECT_EQ(Utf8(SystemDisplay_GetChosenAdapterName()), "  Other  ");
}

TEST_F(SystemDisplayProbeTest, TheMaximumLevelSwitchCapsTheShaderModel)
{
    // The last option is in capitals, which shows that the name of the switch is matched without
    // regard to case.
    const std::pair<const char*, u16> cases[] = {{"/d3d_max_level=10_0", 4}, {"/d3d_max_level=10_1", 4},
                                                 {"/D3D_MAX_LEVEL=11_0", 5}};
    for (const auto& [option, shaderModel] : cases)
    {
        CSystemCmdLine options;
        CFastStringInt arg;
        // The length limit is the largest u32, so the literal is taken up to its end.
        arg.SetAscii(option, 0xFFFFFFFFu);
        options.AddArg(arg);
        Probe(&options);
        EXPECT_EQ(Record.ShaderModel, shaderModel) << option;
        EXPECT_EQ(Record.ShaderModelMinor1, std::string(option).find("10_1") != std::string::npos ? 1u : 0u);
        // The switch lowers the shader model in the record but not this hint, which still tells
        // what the device itself can do.
        EXPECT_EQ(Record.TextureSizeHint, 1280u) << "the device's own level";
        // The global hint follows the capped model instead: 5 gives 1280 and 4 gives 1024. The
        // minor version does not count, so 10_0 and 10_1 give the same value.
        EXPECT_EQ(PlugGpuProgram_SizeHint, shaderModel == 5 ? 1280u : 1024u);
    }
}

TEST_F(SystemDisplayProbeTest, WithoutTheLibrariesTheProbeLeavesZeros)
{
    // DirectDraw is the one source of information turned on, so the memory size has to come from
    // there.
    D3dStandInMachine machine;
    machine.HasDirectDraw = 1;
    machine.DirectDrawVideoBytes = 64u << 20;
    D3dStandIn_SetMachine(&machine);
    const std::string log = Probe();
    EXPECT_TRUE(Contains(log, "[Sys] Gpu Memory Video MBytes = 64\r\n")) << log;
    EXPECT_FALSE(Contains(log, "Gpu Adapter"));
    EXPECT_EQ(Record.ShaderModel, 0u);
    EXPECT_EQ(Record.TextureSizeHint, 0u);
    EXPECT_EQ(Record.VendorId, 0u);
    // The size is taken as reported. Nothing is added for an output, unlike the guess, which turns
    // 64 MB into 72 in the vendor table below.
    EXPECT_EQ(Record.VideoMemoryMB, 64u);
}

// ---------------------------------------------------------------------------

TEST(SystemDisplayTest, TheAdapterIsChosenByMemoryOutputsAndVendor)
{
    struct SCase
    {
        // Requested is null when no adapter is asked for by name. Chosen is an index into
        // Adapters, or -1 when none fits.
        const char* Label;
        std::vector<SSystemDisplayAdapter> Adapters;
        bool SoftwareAllowed;
        const char* Requested;
        s32 Chosen;
    };
    const SSystemDisplayAdapter intel1G = {0x8086, 1, 1024u << 20, 1, "Intel"};
    const SSystemDisplayAdapter other512 = {0x10DE, 2, 512u << 20, 1, "Other"};
    const SSystemDisplayAdapter other2G = {0x1002, 3, 2048u << 20, 1, "Big"};
    const SSystemDisplayAdapter noOutput = {0x10DE, 4, 4096u << 20, 0, "Headless"};
    const SSystemDisplayAdapter software = {0x1414, 0x8C, 0, 1, "Software"};
    // The list is walked in order, and a later adapter displaces the one held when it has more
    // memory, or when it is not Intel and the held one is. The result therefore depends on order:
    // Intel 1 GB then other 512 MB gives 1 by vendor, and the same two reversed give 1 by memory.
    // A known request overrides both rules, and an unknown one falls back to them.
    const SCase cases[] = {
        {"other vendor over Intel", {intel1G, other512}, false, nullptr, 1},
        {"more memory wins", {other512, other2G}, false, nullptr, 1},
        {"more memory wins over a non-Intel", {other512, intel1G}, false, nullptr, 1},
        {"the first of equals stays", {other512, other512}, false, nullptr, 0},
        {"no output, never", {noOutput, intel1G}, false, nullptr, 1},
        {"software not allowed", {software}, false, nullptr, -1},
        {"software allowed", {software}, true, nullptr, 0},
        {"the requested one", {other2G, intel1G}, false, "Intel", 1},
        {"an unknown request", {other2G, intel1G}, false, "Nope", 0},
        {"none", {}, false, nullptr, -1},
    };
    for (const SCase& c : cases)
    {
        // The string is a named local so that the pointer passed below stays valid during the
        // call. Without a request the pointer itself is null, whatever this string holds.
        const CFastString requested(c.Requested ? c.Requested : "");
        EXPECT_EQ(SystemDisplay_ChooseAdapter(c.Adapters.data(), u32(c.Adapters.size()), c.SoftwareAllowed,
                                              c.Requested ? &requested : nullptr, nullptr),
                  c.Chosen)
            << c.Label;
    }
}

TEST(SystemDisplayTest, OutputsArePlacedByTheirCentres)
{
    struct SCase
    {
        const char* Label;
        std::vector<SSystemDisplayRect> Rects;
        // The expected codes stand in the order of Rects, not in the order of position.
        std::vector<u32> Codes;
    };
    // In a pair 0 is left and 1 right, 3 upper and 4 lower, while 2 is the middle one of three.
    // Heights grow downwards, so the rectangle from -1080 to 0 is the upper one. In the tie the
    // centres (50, 50) and (150, 150) differ by 100 both ways. In the L the first is leftmost, the
    // third is lowest, and the corner between them gets 2. Four outputs all get 5, the code of a
    // single one.
    const SCase cases[] = {
        {"alone", {{0, 0, 1920, 1080}}, {5}},
        {"side by side", {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, {0, 1}},
        {"side by side, right first", {{1920, 0, 3840, 1080}, {0, 0, 1920, 1080}}, {1, 0}},
        {"stacked", {{0, 0, 1920, 1080}, {0, -1080, 1920, 0}}, {4, 3}},
        {"a tie goes by height", {{0, 0, 100, 100}, {100, 100, 200, 200}}, {3, 4}},
        {"three in a row", {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {3840, 0, 5760, 1080}}, {0, 2, 1}},
        {"an L of three", {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {1920, 1080, 3840, 2160}}, {0, 2, 4}},
        {"four", {{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}}, {5, 5, 5, 5}},
    };
    for (const SCase& c : cases)
    {
        // 99 is not a placement code, so an entry that the call leaves unwritten shows up as a
        // difference.
        std::vector<u32> codes(c.Rects.size(), 99);
        SystemDisplay_PlaceOutputs(c.Rects.data(), u32(c.Rects.size()), codes.data());
        EXPECT_EQ(codes, c.Codes) << c.Label;
    }
}

TEST(SystemDisplayTest, TheVideoMemoryGuessFollowsTheVendor)
{
    struct SCase
    {
        const char* Label;
        u32 Vendor;
        // The inputs are 64 bits wide, so 4096 MB shifted to bytes still fits.
        u64 VideoMB, SharedMB;
        u16 VideoResult, SharedResult;
        bool Integrated;
        const char* Notice;
    };
    // Each guess adds 8 MB for the 1920 x 1080 output. Intel: 256 + 512 + 8 = 776, with nothing
    // left as shared. AMD: 64 is raised to 128, giving 136, which is enough to avoid the notice.
    // The third row stays at 64 + 8 = 72, below the 128 required. The fourth would reach 4104 and
    // is held at 1024. The last is a card, so its 256 MB are kept out of the 2056.
    const SCase cases[] = {
        {"Intel below its threshold takes the shared memory", 0x8086, 256, 512, 776, 0, true, ""},
        {"AMD with 64 MB counts 128", 0x1002, 64, 0, 136, 0, false, ""},
        {"too little memory", 0x10DE, 64, 0, 72, 0, false, "Video memory is too low:\n72Mb found, 128Mb required"},
        {"an integrated GPU is capped", 0x10DE, 0, 4096, 1024, 0, true, ""},
        {"a card keeps its shared memory apart", 0x10DE, 2048, 256, 2056, 256, false, ""},
    };
    for (const SCase& c : cases)
    {
        // Vendor, pixel size and smallest output are what a probe would have filled in before the
        // guess. The record is new for each row, so flags and notices cannot carry over.
        SSystemDisplayRecord record;
        record.VendorId = c.Vendor;
        record.BytesPerPixel = 4;
        record.MinOutputWidth = 1920;
        record.MinOutputHeight = 1080;
        CLogCapture log;
        SystemDisplay_GuessVideoMemory(record, c.VideoMB << 20, c.SharedMB << 20);
        EXPECT_EQ(record.VideoMemoryMB, c.VideoResult) << c.Label;
        EXPECT_EQ(record.SharedMemoryMB, c.SharedResult) << c.Label;
        EXPECT_EQ((record.Flags[2] & SystemDisplayFlag_IntegratedGpu) != 0, c.Integrated) << c.Label;
        EXPECT_EQ(Utf8(record.Notice), c.Notice) << c.Label;
        // The IGP verdict must stand directly before the resulting size. For a card this pair of
        // lines must be missing.
        EXPECT_EQ(Contains(log.Get(), "(IGP)\r\n[Sys] Gpu Memory Video MBytes = " + std::to_string(c.VideoResult)),
                  c.Integrated)
            << c.Label;
    }
}

TEST(SystemDisplayTest, TheMonitorNameComesFromItsEdidDescriptor)
{
    // An EDID block is 128 bytes with four 18-byte descriptors from offset 54, so they start at
    // 54, 72, 90 and 108. Byte 3 of a descriptor is its type. The given block replaces one of
    // them, and an empty block leaves four serial numbers.
    auto edidWith = [](u32 descriptor, const std::vector<u8>& block) {
        std::vector<u8> edid(128, 0xAA);
        for (u32 i = 0; i < 4; i++)
            edid[54 + 18 * i + 3] = 0xFF; // serial-number descriptors
        std::copy(block.begin(), block.end(), edid.begin() + 54 + 18 * descriptor);
        return edid;
    };
    // Type 0xFC marks the monitor name. The text starts at byte 5, ends at a line feed and is
    // padded with spaces, which must not reach the result.
    const std::vector<u8> name = {0, 0, 0, 0xFC, 0, 'D', 'E', 'L', 'L', ' ', 'U', '2', '4', '\n', ' ', ' ', ' ', ' '};
    // Thirteen letters fill the descriptor and leave no room for a line feed, so the reader has to
    // stop at byte 18 by itself.
    const std::vector<u8> full = {0, 0, 0, 0xFC, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'};
    const std::vector<u8> fromByte4 = {0, 0, 0, 0xFC, 'X', 'Y', 'Z', '\n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<u8> cut = edidWith(3, name);
    // The last descriptor covers bytes 108 to 125. With 120 bytes left it is incomplete, and the
    // reader must refuse it rather than return part of a name.
    cut.resize(120);
    struct SCase
    {
        const char* Label;
        std::vector<u8> Edid;
        bool Found;
        const char* Name;
    };
    const SCase cases[] = {
        {"up to the line feed", edidWith(1, name), true, "DELL U24"},
        {"to the descriptor's end", edidWith(3, full), true, "ABCDEFGHIJKLM"},
        {"from byte 4 when it is not zero", edidWith(0, fromByte4), true, "XYZ"},
        {"no name descriptor", edidWith(0, {}), false, ""},
        {"a block cut before the descriptor", cut, false, ""},
    };
    for (const SCase& c : cases)
    {
        CFastString out;
        EXPECT_EQ(SystemDisplay_GetMonitorNameFromEdid(c.Edid.data(), u32(c.Edid.size()), out), c.Found) << c.Label;
        EXPECT_STREQ(out.GetText(), c.Name) << c.Label;
    }
}

// ---------------------------------------------------------------------------

const std::string PerfsHeader =
    "1\nVendor Device GVertexMath GPixelMath GOutputBytes GAniso1 GAniso2 GAniso4 GAniso8 GAniso16\n";

TEST(SystemDevicePerfsTest, TheTableIsSearchedInItsOrder)
{
    // The rows ascend by vendor and then by device, both in hexadecimal. The last one has an x
    // where a number belongs, so it ends the readable part of the table.
    const std::string rows = "0x1002 0x0100 1 1 1 1 1 1 1 1\n"
                             "0x10DE 0x0DE1 1.5 2 0.75 1 0.9 0.8 0.7 0.6\n"
                             "10DE\t0FFF\t3 3 3 3 3 3 3 3\r\n"
                             "0x8086 0x0166 x 1 1 1 1 1 1 1\n";
    struct SCase
    {
        const char* Label;
        std::string Text;
        u32 Vendor, Device;
        f32 First; // 0: not found
    };
    // The misses come from three causes. 10DE:0E00 falls between 0DE1 and 0FFF, and 1414 between
    // 10DE and 8086. The row for 9000 is well formed and in order but stands behind the unreadable
    // one. The rest have a header that differs in version, column order or column count, or a row
    // with fewer than eight values.
    const SCase cases[] = {
        {"a row", PerfsHeader + rows, 0x10DE, 0x0DE1, 1.5f},
        {"without 0x, tabs and CR", PerfsHeader + rows, 0x10DE, 0x0FFF, 3.0f},
        {"a device between two rows", PerfsHeader + rows, 0x10DE, 0x0E00, 0},
        {"a vendor past the last row read", PerfsHeader + rows, 0x1414, 0x8C, 0},
        {"a row that does not read", PerfsHeader + rows, 0x8086, 0x0166, 0},
        {"after the row that does not read", PerfsHeader + rows + "0x9000 1 1 1 1 1 1 1 1 1\n", 0x9000, 1, 0},
        {"columns in another order",
         "1\nVendor Device GPixelMath GVertexMath GOutputBytes GAniso1 GAniso2 GAniso4 GAniso8 GAniso16\n" + rows,
         0x10DE, 0x0DE1, 0},
        {"a column too many", "1\nVendor Device GVertexMath GPixelMath GOutputBytes GAniso1 GAniso2 GAniso4 GAniso8 "
                              "GAniso16 More\n" + rows, 0x10DE, 0x0DE1, 0},
        {"another version", "2" + PerfsHeader.substr(1) + rows, 0x10DE, 0x0DE1, 0},
        {"four bytes", "1\n\n\n", 0x10DE, 0x0DE1, 0},
        {"a row with seven values", PerfsHeader + "0x10DE 0x0DE1 1 2 3 4 5 6 7\n", 0x10DE, 0x0DE1, 0},
    };
    for (const SCase& c : cases)
    {
        // The array starts at -1, a value no row holds, so the loop can tell that a miss leaves
        // the caller's first value alone.
        f32 values[SystemDevicePerfs_ValueCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
        const bool found = SystemDevicePerfs_Find(c.Text.data(), u32(c.Text.size()), c.Vendor, c.Device, values);
        EXPECT_EQ(found, c.First != 0) << c.Label;
        EXPECT_EQ(values[0], found ? c.First : -1.0f) << c.Label;
    }
    f32 values[SystemDevicePerfs_ValueCount] = {};
    const std::string text = PerfsHeader + rows;
    ASSERT_TRUE(SystemDevicePerfs_Find(text.data(), u32(text.size()), 0x10DE, 0x0DE1, values));
    // The values are compared exactly, so the reader has to round 0.9 or 0.7 to the same f32 as
    // the compiler does.
    const f32 expected[SystemDevicePerfs_ValueCount] = {1.5f, 2, 0.75f, 1, 0.9f, 0.8f, 0.7f, 0.6f};
    for (u32 i = 0; i < SystemDevicePerfs_ValueCount; i++)
        EXPECT_EQ(values[i], expected[i]);
}

TEST(SystemDevicePerfsTest, TheLookupNeedsTheDeviceAndItsLevel)
{
    const std::string text = PerfsHeader + "0x10DE 0x0DE1 1.5 2 0.75 1 0.9 0.8 0.7 0.6\n";
    // This is the one global set of values. The calls below build on each other through it, so
    // their order matters.
    SSystemDevicePerfs& perfs = SystemDevicePerfs_Get();
    SSystemDisplayRecord record;
    EXPECT_FALSE(SystemDevicePerfs_LoadFromText(record, text.data(), u32(text.size()))) << "no vendor";

    record.VendorId = 0x10DE;
    record.DeviceId = 0x0DE1;
    // The mark proves that the next call clears old values.
    perfs.Values[0] = 5;
    // With a vendor but no shader model the call succeeds without looking at any text. It zeroes
    // the values and sets Flags to 1.
    EXPECT_TRUE(SystemDevicePerfs_LoadFromText(record, nullptr, 0)) << "no Direct3D 11 device";
    EXPECT_EQ(perfs.Flags, 1u);
    EXPECT_EQ(perfs.Values[0], 0.0f);

    // From here on the record describes a usable device, so the text is needed and a null one
    // makes the call fail.
    record.ShaderModel = 5;
    record.TextureSizeHint = 1280;
    EXPECT_TRUE(SystemDevicePerfs_LoadFromText(record, text.data(), u32(text.size())));
    EXPECT_EQ(perfs.Values[0], 1.5f);
    EXPECT_EQ(perfs.Values[7], 0.6f);
    EXPECT_FALSE(SystemDevicePerfs_LoadFromText(record, nullptr, 0)) << "no file";
    EXPECT_EQ(perfs.Values[0], 1.5f) << "a failed lookup leaves the values";
    EXPECT_EQ(perfs.Flags, 0u);
}

class SystemDevicePerfsEngineTest : public SystemEngineFixture
{
protected:
    // The engine tests write to the global display record, so it goes back to its defaults before
    // the engine is taken down.
    void TearDown() override
    {
        SystemDisplay_Get() = SSystemDisplayRecord();
        SystemEngineFixture::TearDown();
    }
};

TEST_F(SystemDevicePerfsEngineTest, TheTableComesFromTheConfigurationFolder)
{
    // The user folder must be set first, as GetConfigFid gives null without it.
    SetDiskRoots();
    WriteNative("User/Config/GfxDevicePerfs.txt", PerfsHeader + "0x1414 0x008C 0.25 2 3 4 5 6 7 8\n");
    CFastStringInt name;
    name.SetAscii(SystemDevicePerfs_FileName, 0xFFFFFFFFu);
    ASSERT_NE(Engine->GetConfigFid(name.GetView(), SystemConfigFid_Create, false), nullptr);
    SSystemDisplayRecord& record = SystemDisplay_Get();
    record.VendorId = 0x1414;
    record.DeviceId = 0x8C;
    // Without a shader model the load would succeed with zeros and never reach the file, so the
    // check for 0.25 depends on these fields.
    record.ShaderModel = 5;
    record.TextureSizeHint = 1280;
    ASSERT_TRUE(SystemDisplay_LoadDevicePerfs(Engine));
    EXPECT_EQ(SystemDevicePerfs_Get().Values[0], 0.25f);
    // The table has no row for this device, so the same file now gives a failure.
    record.DeviceId = 0x8D;
    EXPECT_FALSE(SystemDisplay_LoadDevicePerfs(Engine));
}

} // namespace
