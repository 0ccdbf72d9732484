/*
 * Probes the graphics adapter and fills the display record with its identity, outputs, shader
 * level and memory. An adapter is chosen through DXGI, with DirectDraw memory amounts as the
 * fallback; a Direct3D 11 device then gives the feature level, and the outputs are listed and
 * placed. The order matters: listing the outputs reads the vendor and device already stored, and
 * the memory guess uses the pixel size and smallest output found before it. The adapter names, the
 * chosen name and the software adapter switch are file-wide state kept beside the record.
 */
#include "SystemDisplay.h"

#include "ClassicLog.h"
#include "ClassicPrintf.h"
#include "ClassicProfiler.h"
#include "FastMsgArgs.h"
#include "SystemPlugSeam.h"
#include "SystemCmdLine.h"
#include "SystemEngine.h"
#include "SystemFile.h"

#include "d3d/D3dStandIn.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace
{

constexpr u32 IntelVendorId = 0x8086;
constexpr u32 AmdVendorId = 0x1002;
constexpr u64 IntelMemoryThreshold = 0x14000000u; // 320 MB
constexpr u64 MemoryThreshold = 0x3000000u;       // 48 MB
constexpr u64 AmdLowMemory = 0x6400000u;          // 100 MB
constexpr u64 AmdAssumedMemory = 0x8000000u;      // 128 MB
constexpr u64 TooLowMemory = 0x6600000u;          // 102 MB
constexpr u32 IntegratedMemoryCapMB = 1024;
constexpr u32 ModeFormat = 91;
constexpr u32 DefaultModeFormat = 29;
constexpr SSystemDisplaySize DefaultMode = {1920, 1080};
// Set for a build without windows; never in this program.
constexpr bool Windowless = false;
inline constexpr char AfrExeName[] = "AFR-FriendlyD3D.exe";

SSystemDisplayRecord Record;
CFastBuffer<CFastString> AdapterNames;
CFastStringInt ChosenAdapterName;
bool SoftwareAdapterAllowed = false;

u32 MegabytesRoundedUp(u64 bytes)
{
    // Rounds up: 0 bytes give 0, 1 byte gives 1 MB, and 0x100001 bytes give 2 MB.
    return u32((bytes + 0xFFFFFu) >> 20);
}

u16 Clamp16(u32 value)
{
    // Limits instead of wrapping: 65536 MB is stored as 65535, where a plain cast would give 0.
    return u16(value > 0xFFFFu ? 0xFFFFu : value);
}

bool IsSoftwareAdapter(u32 vendor, u32 device)
{
    return vendor == SystemDisplay_SoftwareVendorId && device == SystemDisplay_SoftwareDeviceId;
}

u32 CountOutputs(u32 adapter)
{
    u32 count = 0;
    D3dOutputDesc output;
    while (D3dDxgi_EnumOutput(adapter, count, &output))
        count++;
    return count;
}

// DXGI came with Vista: the Windows versions before it have none.
bool IsBeforeVista()
{
    const s32 kind = CSystemFile::GetRecordedOsKind();
    // The test is a range, so it depends on the kinds from Win95 to Nt52 being numbered without
    // later systems in between.
    return kind >= SystemOsKind_Win95 && kind <= SystemOsKind_Nt52;
}

bool SelectDxgiAdapter(D3dAdapterDesc& outDesc, s32& outIndex, const CFastString* requestedName)
{
    outIndex = -1;
    if (IsBeforeVista() || !D3dStandIn_HasLibrary("dxgi.dll"))
        return false;
    AdapterNames.Clear();
    AdapterNames.Reserve(8);
    CFastBuffer<D3dAdapterDesc> descs;
    CFastBuffer<SSystemDisplayAdapter> adapters;
    D3dAdapterDesc desc;
    for (u32 i = 0; D3dDxgi_EnumAdapter(i, &desc); i++)
    {
        const u32 outputs = CountOutputs(i);
        ClassicLog_LogLinef("[Sys] Gpu Adapter %u: (0x%04X,0x%04X) \"%s\", %u Outputs, %uMB dedicated video, %uMB "
                            "dedicated system, %uMB shared system",
                            i, desc.VendorId, desc.DeviceId, desc.Description, outputs,
                            MegabytesRoundedUp(desc.DedicatedVideoMemory),
                            MegabytesRoundedUp(desc.DedicatedSystemMemory),
                            MegabytesRoundedUp(desc.SharedSystemMemory));
        descs.Add(desc);
        SSystemDisplayAdapter adapter;
        adapter.VendorId = desc.VendorId;
        adapter.DeviceId = desc.DeviceId;
        adapter.DedicatedVideoMemory = desc.DedicatedVideoMemory;
        adapter.OutputCount = outputs;
        adapters.Add(adapter);
    }
    // The names are set only once descs is complete, since adding to it can move its items and
    // leave earlier pointers behind.
    for (u32 i = 0; i < adapters.Count; i++)
        adapters.Items[i].Name = descs.Items[i].Description;
    const bool softwareAllowed = SoftwareAdapterAllowed || D3dStandIn_GetMachine().SoftwareOnly;
    outIndex = SystemDisplay_ChooseAdapter(adapters.Items, adapters.Count, softwareAllowed, requestedName,
                                           &AdapterNames);
    // No index comes back when no adapter has an output, or when the only ones that do are
    // software adapters that are not allowed.
    if (outIndex < 0)
    {
        ClassicLog_LogLine("[Sys] Gpu Adapter not found !");
        return false;
    }
    outDesc = descs.Items[outIndex];
    ChosenAdapterName.SetUtf8(outDesc.Description, 0xFFFFFFFFu);
    ClassicLog_LogLinef("[Sys] Gpu Adapter %d selected.", outIndex);
    return true;
}

void GetDirectDrawMemory(u64& video, u64& agp)
{
    video = 0;
    agp = 0;
    if (!D3dStandIn_HasLibrary("DDRAW.DLL"))
        return;
    constexpr u32 Local = D3dDDrawCaps_LocalVideo | D3dDDrawCaps_VideoMemory;
    constexpr u32 VideoCaps[] = {
        Local | D3dDDrawCaps_3DDevice | D3dDDrawCaps_Texture,
        Local | D3dDDrawCaps_Texture,
        Local | D3dDDrawCaps_OffscreenPlain,
        Local,
    };
    // The capability sets go from the most specific to the least, and the first one that reports a
    // non-zero amount wins. If none does, video stays 0.
    for (u32 caps : VideoCaps)
    {
        u32 total = 0;
        if (D3dDDraw_GetAvailableVidMem(caps, &total) && total)
        {
            video = total;
            break;
        }
    }
    u32 total = 0;
    if (D3dDDraw_GetAvailableVidMem(D3dDDrawCaps_NonLocalVideo | D3dDDrawCaps_VideoMemory | D3dDDrawCaps_Texture,
                                    &total))
        agp = total;
}

bool RangeHolds(const SSystemDisplayRecord& record, const SSystemDisplayRange& range, const SSystemDisplaySize& mode)
{
    // A range is a slice of the OutputModes list shared by all outputs; the second bound keeps a
    // range from reading past the end of that list.
    for (u32 i = range.First; i < range.First + range.Count && i < record.OutputModes.Count; i++)
        if (record.OutputModes.Items[i] == mode)
            return true;
    return false;
}

void AddOutputMode(SSystemDisplayRecord& record, SSystemDisplayRange& range, const SSystemDisplaySize& mode)
{
    if (RangeHolds(record, range, mode))
        return;
    // Modes are appended at the end of the shared list, so range must be the last one begun. Its
    // count grows only when the mode was really added, which keeps the slice exact.
    if (record.OutputModes.Add(mode))
        range.Count++;
}

void ListOutputs(SSystemDisplayRecord& record, s32 adapter, u32 format)
{
    CClassicProfilerScope scope("Outputs");
    record.OutputModes.Clear();
    record.OutputRanges.Clear();
    record.OutputRects.Clear();
    D3dOutputDesc output;
    for (u32 i = 0; adapter >= 0 && D3dDxgi_EnumOutput(u32(adapter), i, &output); i++)
    {
        record.OutputRects.Add(SSystemDisplayRect{output.Desktop.Left, output.Desktop.Top, output.Desktop.Right,
                                                  output.Desktop.Bottom});
        // A mode is listed for the unrotated panel, so it is turned to match the desktop:
        // 1920x1080 on an output rotated by 90 degrees is stored as 1080x1920.
        const bool rotated = output.Rotation == D3dRotation_90 || output.Rotation == D3dRotation_270;
        CFastBuffer<D3dDisplayMode> modes;
        {
            CClassicProfilerScope modesScope("GetDisplayModeList");
            u32 count = 0;
            // The first call asks only for the number of modes, the second fills the buffer and
            // updates count.
            if (D3dDxgi_GetDisplayModes(u32(adapter), i, format, nullptr, &count) && count && modes.SetCount(count))
                D3dDxgi_GetDisplayModes(u32(adapter), i, format, modes.Items, &count);
            // The count is taken only if it fits the buffer. A failed allocation or a list that
            // has grown between the calls gives 0, and the default mode then stands in.
            modes.Count = count <= modes.Count ? count : 0;
            if (modes.Count == 0)
                modes.Add(D3dDisplayMode{DefaultMode.Width, DefaultMode.Height, 60, 1, DefaultModeFormat});
        }
        SSystemDisplayRange range{record.OutputModes.Count, 0};
        // Refresh rates are dropped here, so modes that differ only in their rate become one
        // entry, because AddOutputMode skips sizes the range already holds.
        for (const D3dDisplayMode& mode : modes)
            AddOutputMode(record, range,
                          rotated ? SSystemDisplaySize{mode.Height, mode.Width}
                                  : SSystemDisplaySize{mode.Width, mode.Height});
        record.OutputRanges.Add(range);
    }
    // The software adapter gets an additional range with the default mode, so OutputRanges can be
    // one longer than OutputRects. That range also takes part in the search for common modes.
    if (IsSoftwareAdapter(record.VendorId, record.DeviceId))
    {
        SSystemDisplayRange range{record.OutputModes.Count, 0};
        if (record.OutputModes.Add(DefaultMode))
            range.Count = 1;
        record.OutputRanges.Add(range);
    }
    CClassicProfilerScope commonScope("DisplayModes (Global)");
    SystemDisplay_FindCommonModes(record);
}

void FindSmallestOutput(SSystemDisplayRecord& record, s32 adapter)
{
    u32 width = UINT_MAX, height = UINT_MAX;
    D3dOutputDesc output;
    for (u32 i = 0; adapter >= 0 && D3dDxgi_EnumOutput(u32(adapter), i, &output); i++)
    {
        u32 w = u32(output.Desktop.Right - output.Desktop.Left);
        u32 h = u32(output.Desktop.Bottom - output.Desktop.Top);
        // The desktop rectangle already includes the rotation, and the swap brings it back to the
        // panel's own size: 1080x1920 at 90 degrees counts as 1920x1080.
        if (output.Rotation == D3dRotation_90 || output.Rotation == D3dRotation_270)
            std::swap(w, h);
        if (h < height)
        {
            height = h;
            if (w < width)
                width = w;
        }
    }
    // The width is still at its start value when no output was enumerated, as with a negative
    // adapter index.
    if (width == UINT_MAX)
    {
        width = DefaultMode.Width;
        height = DefaultMode.Height;
    }
    record.MinOutputWidth = width;
    record.MinOutputHeight = height;
}

void StoreLevel(SSystemDisplayRecord& record, u32 featureLevel, u32 code)
{
    // The hint and flags stored in the record follow the device's real level, while the shader
    // model follows code, which an option may have lowered. A level 11 device capped to "10_1"
    // arrives with code 2 and gets shader model 4, minor 1, but keeps the level 11 hint.
    const bool level11 = featureLevel >= D3dFeatureLevel_11_0;
    record.ShaderModel = code == 3 ? 5 : 4;
    record.ShaderModelMinor1 = code == 2 ? 1 : 0;
    record.TextureSizeHint = level11 ? PlugGpuProgram_SizeHintLevel11 : PlugGpuProgram_SizeHintLevel10;
    record.BytesPerPixel = 4;
    record.Flags[0] = u8(0x4F | (level11 ? 0x80 : 0));
    // Bit 0x02 is the only one carried over from the old value; the rest is rebuilt. A level 11
    // device therefore ends with 0xF5, or 0xF7 if that bit was set.
    record.Flags[1] = u8(0xF0 | (record.Flags[1] & 0x02) | (level11 ? 0x05 : 0));
    record.Flags[2] |= SystemDisplayFlag_Probed;
    // The global size hint follows code, not the real level, and stays as it is for code 0 or
    // another device kind.
    if (PlugDevice_Kind == PlugDevice_KindDefault && code >= 1 && code <= 3)
        PlugGpuProgram_SizeHint = code == 3 ? PlugGpuProgram_SizeHintLevel11 : PlugGpuProgram_SizeHintLevel10;
}

// The driver's private query for linked GPUs goes through the display
// driver's escape, which this machine does not have: one GPU.
u32 GetLinkedGpuCount()
{
    if (!D3dStandIn_HasLibrary("user32.dll"))
    {
        std::fputs("ERROR: Could Not Load user32.dll\n", stdout);
        return 1;
    }
    return 1;
}

bool IsAfrFriendlyExe()
{
    char path[1024];
    // readlink writes no terminating zero, so one byte of the buffer is held back and the zero is
    // stored after the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return false;
    path[length] = 0;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    return std::strlen(name) == sizeof(AfrExeName) - 1 && strcasecmp(name, AfrExeName) == 0;
}

} // namespace

SSystemDisplayRecord& SystemDisplay_Get()
{
    return Record;
}

const CFastBuffer<CFastString>& SystemDisplay_GetAdapterNames()
{
    return AdapterNames;
}

const CFastStringInt& SystemDisplay_GetChosenAdapterName()
{
    return ChosenAdapterName;
}

void SystemDisplay_SetSoftwareAdapterAllowed(bool allowed)
{
    // Read when an adapter is next selected; a choice already made is not revisited.
    SoftwareAdapterAllowed = allowed;
}

s32 SystemDisplay_ChooseAdapter(const SSystemDisplayAdapter* adapters, u32 count, bool softwareAllowed,
                                const CFastString* requestedName, CFastBuffer<CFastString>* outNames)
{
    s32 best = -1;
    s32 requested = -1;
    for (u32 i = 0; i < count; i++)
    {
        const SSystemDisplayAdapter& adapter = adapters[i];
        // An adapter skipped here is neither listed in outNames nor selectable by its name.
        if (adapter.OutputCount == 0 || (IsSoftwareAdapter(adapter.VendorId, adapter.DeviceId) && !softwareAllowed))
            continue;
        if (outNames)
            outNames->Add(CFastString(adapter.Name));
        const SSystemDisplayAdapter* current = best >= 0 ? &adapters[best] : nullptr;
        // With equal memory the earlier adapter stays. An Intel adapter gives way to a later one
        // of another vendor whatever the sizes: 2048 MB of Intel memory loses to 512 MB on a
        // following card.
        const bool keep = current && current->DedicatedVideoMemory >= adapter.DedicatedVideoMemory &&
                          (current->VendorId != IntelVendorId || adapter.VendorId == IntelVendorId);
        if (!keep)
            best = s32(i);
        if (requestedName && !requestedName->IsEmpty() && requestedName->IsEqual(adapter.Name, u32(std::strlen(adapter.Name))))
            requested = s32(i);
    }
    // A requested name overrides the memory rule, and one that matches nothing falls back to the
    // best adapter. If several adapters share the name, the last is taken.
    return requested >= 0 ? requested : best;
}

void SystemDisplay_PlaceOutputs(const SSystemDisplayRect* rects, u32 count, u32* outCodes)
{
    for (u32 i = 0; i < count; i++)
        outCodes[i] = SystemDisplayPlace_Alone;
    // The codes stay Alone for a single output and for more than three; the arrays below have room
    // for three.
    if (count != 2 && count != 3)
        return;
    // Centres at twice their coordinates, to stay whole.
    s64 x[3], y[3];
    for (u32 i = 0; i < count; i++)
    {
        // The sum of two edges is twice the centre: 0 to 1920 gives 1920, and 1920 to 3840 gives
        // 5760. Adding in 64 bits keeps large coordinates from overflowing.
        x[i] = s64(rects[i].Left) + rects[i].Right;
        y[i] = s64(rects[i].Top) + rects[i].Bottom;
    }
    auto placeAgainst = [&](u32 i, u32 other, u32 below, u32 above, u32 upper, u32 lower) {
        const s64 dx = x[i] - x[other], dy = y[i] - y[other];
        // The larger distance decides the axis, and a tie goes to the vertical one. Here below and
        // above are the codes for a smaller and a larger x; y grows downwards, so a negative dy
        // means upper.
        if ((dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy))
            outCodes[i] = dx < 0 ? below : above;
        else
            outCodes[i] = dy <= 0 ? upper : lower;
    };
    if (count == 2)
    {
        const s64 dx = x[0] - x[1], dy = y[0] - y[1];
        // The two codes are always opposites. Two 1920 wide outputs side by side give dx = -3840
        // and dy = 0, so output 0 is Left and output 1 is Right; with equal centres output 0 is
        // Upper and output 1 is Lower.
        if ((dx < 0 ? -dx : dx) > (dy < 0 ? -dy : dy))
        {
            outCodes[0] = dx < 0 ? SystemDisplayPlace_Left : SystemDisplayPlace_Right;
            outCodes[1] = dx < 0 ? SystemDisplayPlace_Right : SystemDisplayPlace_Left;
        }
        else
        {
            outCodes[0] = dy <= 0 ? SystemDisplayPlace_Upper : SystemDisplayPlace_Lower;
            outCodes[1] = dy <= 0 ? SystemDisplayPlace_Lower : SystemDisplayPlace_Upper;
        }
        return;
    }
    // The side opposite output k joins the two others.
    auto side = [&](u32 a, u32 b) {
        const s64 dx = x[a] - x[b], dy = y[a] - y[b];
        return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
    };
    // The two outer outputs are the farthest apart, so the one opposite the longest side is the
    // middle. Three 1920 wide outputs in a row have doubled centres 1920, 5760 and 9600, giving
    // sides 3840, 7680 and 3840, so output 1 is chosen. Ties go to the lowest index.
    const s64 sides[3] = {side(1, 2), side(0, 2), side(0, 1)};
    u32 middle = 0;
    for (u32 k = 1; k < 3; k++)
        if (sides[k] > sides[middle])
            middle = k;
    outCodes[middle] = SystemDisplayPlace_Middle;
    for (u32 i = 0; i < 3; i++)
        if (i != middle)
            placeAgainst(i, middle, SystemDisplayPlace_Left, SystemDisplayPlace_Right, SystemDisplayPlace_Upper,
                         SystemDisplayPlace_Lower);
}

u32 SystemDisplay_LevelCode(u32 featureLevel)
{
    // Levels above 11.0 also give 3. A level of 0, which the probe uses when no device could be
    // created, falls through to code 0.
    if (featureLevel >= D3dFeatureLevel_11_0)
        return 3;
    if (featureLevel == D3dFeatureLevel_10_1)
        return 2;
    if (featureLevel == D3dFeatureLevel_10_0)
        return 1;
    return 0;
}

u32 SystemDisplay_CapLevelCode(u32 code, const CFastStringInt& maxLevel)
{
    CFastString value;
    maxLevel.GetUtf8(value);
    // The option can only lower the code: "10_0" turns 3 into 1, while "10_1" leaves 1 alone.
    // Other texts have no effect.
    if (value.IsEqualNoCase("10_1") && code > 2)
        return 2;
    if (value.IsEqualNoCase("10_0") && code > 1)
        return 1;
    return code;
}

void SystemDisplay_FindCommonModes(SSystemDisplayRecord& record)
{
    record.CommonModes.Clear();
    if (record.OutputRanges.Count == 0)
        return;
    // A mode shared by all outputs must be in the first range, so only its modes are tested, and
    // the result keeps their order. With a single range all its modes are common.
    const SSystemDisplayRange& first = record.OutputRanges.Items[0];
    for (u32 m = first.First; m < first.First + first.Count && m < record.OutputModes.Count; m++)
    {
        const SSystemDisplaySize& mode = record.OutputModes.Items[m];
        bool everywhere = true;
        for (u32 r = 1; r < record.OutputRanges.Count && everywhere; r++)
            everywhere = RangeHolds(record, record.OutputRanges.Items[r], mode);
        if (everywhere)
            record.CommonModes.Add(mode);
    }
}

bool SystemDisplay_GetMonitorNameFromEdid(const u8* edid, u32 size, CFastString& outName)
{
    constexpr u32 FirstDescriptor = 54;
    constexpr u32 DescriptorSize = 18;
    constexpr u32 DescriptorCount = 4;
    constexpr u32 LargestEdid = 1024;
    if (!edid)
        return false;
    size = size < LargestEdid ? size : LargestEdid;
    for (u32 i = 0; i < DescriptorCount; i++)
    {
        const u32 at = FirstDescriptor + i * DescriptorSize;
        // The four descriptors start at bytes 54, 72, 90 and 108, and the last ends at 126, within
        // a 128 byte block. Shorter data ends the search before anything is read past size.
        if (at + DescriptorSize > size)
            return false;
        const u8* block = edid + at;
        // In EDID a descriptor that begins with three zero bytes is not a timing, and the tag 0xFC
        // marks the monitor name.
        if (block[0] != 0 || block[1] != 0 || block[2] != 0 || block[3] != 0xFC)
            continue;
        // The text normally starts at byte 5; a non-zero byte 4 is taken as its first character.
        // It runs to a line feed or the end of the descriptor, so it has at most 13 characters
        // from byte 5, or 14 from byte 4.
        u32 start = block[4] != 0 ? 4 : 5;
        u32 end = start;
        while (end < DescriptorSize && block[end] != '\n')
            end++;
        outName.Set(reinterpret_cast<const char*>(block + start), end - start);
        return true;
    }
    return false;
}

void SystemDisplay_GuessVideoMemory(SSystemDisplayRecord& record, u64 videoBytes, u64 sharedBytes)
{
    const u64 threshold = record.VendorId == IntelVendorId ? IntelMemoryThreshold : MemoryThreshold;
    // Little dedicated memory is taken as a sign of an integrated GPU, so the shared memory is
    // moved into the video amount. An Intel GPU with 128 MB dedicated and 2048 MB shared continues
    // with 2176 MB video and none shared.
    if (videoBytes < threshold)
    {
        videoBytes += sharedBytes;
        sharedBytes = 0;
        record.Flags[2] |= SystemDisplayFlag_IntegratedGpu;
    }
    if (record.VendorId == AmdVendorId && videoBytes < AmdLowMemory)
        videoBytes = AmdAssumedMemory;
    // Adds one frame of the smallest output: 4 * 1080 * 1920 = 8294400 bytes, about 8 MB. The cast
    // makes the whole product 64 bits wide.
    const u64 found = videoBytes + u64(record.BytesPerPixel) * record.MinOutputHeight * record.MinOutputWidth;
    // A low amount only sets the notice for the user; the record is still filled in below.
    if (found <= TooLowMemory)
    {
        CFastStringInt foundText, requiredText;
        FastStringInt_AppendFormat(foundText, "%u", MegabytesRoundedUp(found));
        requiredText.SetAscii("128");
        FastStringInt_Format2(record.Notice, CFastMsgArgs("Video memory is too low:\n%1Mb found, %2Mb required",
                                                          foundText, requiredText, FastMsgMode_Deferred));
    }
    u32 videoMB = MegabytesRoundedUp(found);
    record.SharedMemoryMB = Clamp16(MegabytesRoundedUp(sharedBytes));
    // The flag may already have been set by the probe from the adapter's own figures, so the cap
    // also applies when the threshold test above did not fire. The 2176 MB of the example becomes
    // 1024.
    if (record.Flags[2] & SystemDisplayFlag_IntegratedGpu)
    {
        videoMB = videoMB < IntegratedMemoryCapMB ? videoMB : IntegratedMemoryCapMB;
        record.VideoMemoryMB = Clamp16(videoMB);
        ClassicLog_LogLine("[Sys] Gpu Memory guessing there is no dedicated or it's not really faster (IGP)");
        ClassicLog_LogLinef("[Sys] Gpu Memory Video MBytes = %u", videoMB);
    }
    else
    {
        record.VideoMemoryMB = Clamp16(videoMB);
        ClassicLog_LogLine("[Sys] Gpu Memory guessing the dedicated is really faster (card)");
    }
}

void CSystemEngine_ProbeDisplayInto(SSystemDisplayRecord& record, const CSystemCmdLine* options,
                                    const CFastString* requestedName)
{
    record.Notice.Clear();
    if (Windowless)
    {
        record.MinOutputWidth = 640;
        record.MinOutputHeight = 480;
        record.CommonModes.Add(SSystemDisplaySize{640, 480});
        return;
    }
    D3dAdapterDesc desc;
    s32 adapter = -1;
    u64 videoBytes = 0, sharedBytes = 0;
    if (SelectDxgiAdapter(desc, adapter, requestedName))
    {
        // Dedicated system memory counts as video memory here, but an adapter that has more of it
        // than of real video memory, or no video memory at all, is marked as integrated.
        videoBytes = desc.DedicatedVideoMemory + desc.DedicatedSystemMemory;
        sharedBytes = desc.SharedSystemMemory;
        if (desc.DedicatedVideoMemory == 0 || desc.DedicatedVideoMemory < desc.DedicatedSystemMemory)
            record.Flags[2] |= SystemDisplayFlag_IntegratedGpu;
    }
    else
    {
        desc = D3dAdapterDesc();
        GetDirectDrawMemory(videoBytes, sharedBytes);
    }
    ClassicLog_LogLinef("[Sys] Gpu Memory Video MBytes = %u", MegabytesRoundedUp(videoBytes));
    ClassicLog_LogLinef("[Sys] Gpu Memory   Agp MBytes = %u", MegabytesRoundedUp(sharedBytes));

    if (D3dStandIn_HasLibrary("d3d11.dll"))
    {
        u32 featureLevel = 0;
        // Direct3D 11 demands the driver type Unknown when an explicit adapter is given, and
        // Hardware lets it pick one itself. A failure resets the level to 0, so a value left by
        // the call is not used.
        if (!D3dDevice_Create(adapter, adapter >= 0 ? D3dDriverType_Unknown : D3dDriverType_Hardware, &featureLevel))
            featureLevel = 0;
        u32 code = SystemDisplay_LevelCode(featureLevel);
        if (options && options->Find("/d3d_max_level") >= 0)
            code = SystemDisplay_CapLevelCode(code, options->GetString("/d3d_max_level"));
        record.AdapterName.Set(desc.Description);
        record.AdapterName.TrimLeft(" \t\r\n");
        record.AdapterName.TrimRight(" \t\r\n");
        // Both identifiers must be stored before ListOutputs, which recognises the software
        // adapter by them.
        record.VendorId = desc.VendorId;
        record.DeviceId = desc.DeviceId;
        ListOutputs(record, adapter, ModeFormat);
        // PlaceOutputs writes one code per rectangle without checking room, so the array is sized
        // first.
        record.OutputPlacement.SetCount(record.OutputRects.Count);
        SystemDisplay_PlaceOutputs(record.OutputRects.Items, record.OutputRects.Count, record.OutputPlacement.Items);
        FindSmallestOutput(record, adapter);
        StoreLevel(record, featureLevel, code);
    }
    ClassicLog_LogLinef("[Sys] \"%s\"(0x%04X,0x%04X)", record.AdapterName.GetText(), record.VendorId,
                        record.DeviceId);
    SystemDisplay_GuessVideoMemory(record, videoBytes, sharedBytes);
    record.LinkedGpuCount = record.VendorId == AmdVendorId ? GetLinkedGpuCount() : 1;
    if (IsAfrFriendlyExe())
        record.Flags[2] |= SystemDisplayFlag_AfrFriendly;
    else
        record.Flags[2] &= u8(~SystemDisplayFlag_AfrFriendly);
}

void CSystemEngine_ProbeDisplay(const CSystemCmdLine* options)
{
    // No adapter name is requested, so the choice is left to the memory and vendor rule.
    CSystemEngine_ProbeDisplayInto(Record, options, nullptr);
    // The engine's constructor hands the summary to the materials and takes
    // their answer back into the record.
    SystemEngine_SetDisplayGpuFields(&Record.ShaderModel, &Record.ShaderModelMinor1);
}
