/*
 * Keeps a shader's fixed colour state in one raw record and reports changes of it to the base
 * shader. The setters change colours, opacity and channel bits, then report either a real change
 * or a rebuild that leaves the dirty bit as it was. A pending state is settled by the next setter.
 * ArchiveChunk loads the same record from four chunk layouts, ApplyParametrization darkens the
 * channels for pre-lit vertices, and CheckProgramInputs turns the state into bits of OptionWord3,
 * one of which SetOpacity then obeys.
 */
#include "PlugShaderGeneric.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugFileGPU.h"
#include "PlugShaderPass.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// The bits that SetConstantColors clears before it sets its own. BOn is left out because that
// method sets it in any case; bits outside the mask, such as VertexColorNeeded and OldChunk,
// survive.
constexpr u32 ChannelBits = PlugGenericState_AOn | PlugGenericState_AFromVertices | PlugGenericState_BFromVertices |
                            PlugGenericState_COn | PlugGenericState_CFromVertices | PlugGenericState_Pending;

void SetBit(u32& word, u32 bit, bool on)
{
    word = on ? word | bit : word & ~bit;
}

// With a mask of several bits this is true when at least one of them is set; CheckProgramInputs
// relies on that to find that no channel is on.
bool Has(u32 word, u32 bit)
{
    return (word & bit) != 0;
}

// Colours compare with a relative tolerance, so that values that went
// through text or other arithmetic are not taken as a change.
bool NearlyEqual(const f32* a, const f32* b)
{
    for (u32 i = 0; i < 3; i++)
    {
        // The scale never drops below 1, so small values compare with a fixed tolerance of 0.00001
        // and large ones in proportion: near 200 the limit is 0.002, and 200.001 still equals 200.
        const f32 scale = std::max(1.0f, std::max(std::fabs(a[i]), std::fabs(b[i])));
        if (std::fabs(a[i] - b[i]) > 1e-5f * scale)
            return false;
    }
    return true;
}

bool NonZero(const f32* rgb)
{
    return rgb[0] != 0.0f || rgb[1] != 0.0f || rgb[2] != 0.0f;
}

} // namespace

CPlugShaderGeneric::CPlugShaderGeneric()
{
    SetRenderState(4, nullptr);
}

CPlugShaderGeneric::~CPlugShaderGeneric() = default;

MW_DEFINE_CLASS(CPlugShaderGeneric, 0x09004000, MwClass_Abstract);

// Saving uses only the last chunk; the three older ones can be loaded but are not written.
MW_DEFINE_CHUNKS(CPlugShaderGeneric,
    {0x09004000, MwChunk_ReadOnly},
    {0x09004001, MwChunk_ReadOnly},
    {0x09004002, MwChunk_ReadOnly},
    {0x09004003, MwChunk_ReadWrite});

MW_DEFINE_NO_MEMBERS(CPlugShaderGeneric);

void CPlugShaderGeneric::ArchiveRenderState(CClassicArchive* archive, bool textCapable)
{
    if (textCapable)
        archive->DoDataText(&RenderState, sizeof(RenderState));
    else
        archive->DoData(&RenderState, sizeof(RenderState));
}

void CPlugShaderGeneric::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09004000:
        case 0x09004001:
            ArchiveRenderState(archive, chunkId == 0x09004000);
            // Bits 8 and 9 and everything above bit 11 are dropped before the old-chunk mark goes
            // in at bit 9: a stored 0xFFFF becomes 0xEFF.
            RenderState.StateBits = (RenderState.StateBits & 0xCFF) | PlugGenericState_OldChunk;
            break;
        case 0x09004002:
            ArchiveRenderState(archive, false);
            // Bit 8 survives here, unlike in the two older chunks, so a stored 0xFFFF becomes
            // 0xFFF.
            RenderState.StateBits = (RenderState.StateBits & 0xDFF) | PlugGenericState_OldChunk;
            break;
        case 0x09004003:
            ArchiveRenderState(archive, false);
            // The low twelve bits stay, the old-chunk mark among them, so the mark lasts through a
            // save and a later load.
            RenderState.StateBits &= 0xFFF;
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugShaderGeneric::KeepDirty()
{
    SetDirty((OptionWord0 & PlugShaderOpt0_Dirty) != 0, true);
}

// rgba must point to four floats for kind 2 and for kinds without a case of their own; kinds 1, 3
// and 4 do not read it, so the constructor can pass null.
void CPlugShaderGeneric::SetRenderState(u32 kind, const f32* rgba)
{
    switch (kind)
    {
        case 1:
            SetVertexChannels(false, false);
            break;
        case 2:
            SetConstantColors(rgba, true, true);
            break;
        case 3:
            SetVertexChannels(true, true);
            break;
        case 4:
            RenderState.StateBits |= PlugGenericState_Pending;
            SetDirty(true, true);
            break;
        default:
            SetConstantColors(rgba, false, false);
            break;
    }
}

// New channel bits make the shader dirty, while new colours under unchanged bits only ask for a
// rebuild. From a state word of 0x800, kind 2 gives 0x005 (A and B on) and the default kind gives
// 0x024 (B and C on).
void CPlugShaderGeneric::SetConstantColors(const f32 rgba[4], bool a, bool b)
{
    if (a)
        std::memcpy(RenderState.ColorA, rgba, sizeof(RenderState.ColorA));
    // With b false, channel B still ends up on, but black, so that it adds no colour while the
    // opacity in rgba[3] is kept.
    for (u32 i = 0; i < 3; i++)
        RenderState.ColorB[i] = b ? rgba[i] : 0.0f;
    RenderState.Opacity = rgba[3];
    if (!a && !b)
        std::memcpy(RenderState.ColorC, rgba, sizeof(RenderState.ColorC));
    u32 bits = RenderState.StateBits & ~ChannelBits;
    SetBit(bits, PlugGenericState_AOn, a);
    bits |= PlugGenericState_BOn;
    SetBit(bits, PlugGenericState_COn, !(a || b));
    // The pending bit was cleared from bits above, so a pending state never matches here and is
    // reported as a change.
    if (bits == RenderState.StateBits)
    {
        KeepDirty();
        return;
    }
    RenderState.StateBits = bits;
    SetDirty(true, true);
}

// Both source bits are set even for a channel that is switched off, and C is switched off in any
// case. With two false arguments no channel is on, which CheckProgramInputs treats like colour
// from the vertices.
void CPlugShaderGeneric::SetVertexChannels(bool a, bool b)
{
    u32& bits = RenderState.StateBits;
    bits &= ~(PlugGenericState_Pending | PlugGenericState_COn);
    bits |= PlugGenericState_AFromVertices | PlugGenericState_BFromVertices;
    SetBit(bits, PlugGenericState_AOn, a);
    SetBit(bits, PlugGenericState_BOn, b);
    SetDirty(true, true);
}

// Source bits and colours stay as they are, so a channel switched on again resumes its former
// source. A call that changes nothing reports nothing unless the state was pending.
void CPlugShaderGeneric::SetChannelsOn(bool a, bool b)
{
    u32& bits = RenderState.StateBits;
    if (Has(bits, PlugGenericState_AOn) == a && Has(bits, PlugGenericState_BOn) == b &&
        !Has(bits, PlugGenericState_Pending))
        return;
    SetBit(bits, PlugGenericState_AOn, a);
    SetBit(bits, PlugGenericState_BOn, b);
    bits &= ~PlugGenericState_Pending;
    SetDirty(true, true);
}

// Leaves the on bit of B alone. The colour compares with a tolerance and the opacity exactly; a
// colour within the tolerance is not stored, and a new opacity by itself only asks for a rebuild.
void CPlugShaderGeneric::SetColorB(bool fromVertices, const f32 rgba[4])
{
    u32& bits = RenderState.StateBits;
    if (Has(bits, PlugGenericState_BFromVertices) == fromVertices && NearlyEqual(RenderState.ColorB, rgba))
    {
        if (RenderState.Opacity != rgba[3])
        {
            RenderState.Opacity = rgba[3];
            KeepDirty();
        }
        else if (Has(bits, PlugGenericState_Pending))
            SetDirty(true, true);
    }
    else
    {
        SetBit(bits, PlugGenericState_BFromVertices, fromVertices);
        std::memcpy(RenderState.ColorB, rgba, sizeof(RenderState.ColorB));
        RenderState.Opacity = rgba[3];
        SetDirty(true, true);
    }
    // Cleared last, because the branches above still test it.
    bits &= ~PlugGenericState_Pending;
}

void CPlugShaderGeneric::SetChannelC(bool on, const f32 rgb[3], bool fromVertices)
{
    u32& bits = RenderState.StateBits;
    if (Has(bits, PlugGenericState_COn) != on || Has(bits, PlugGenericState_CFromVertices) != fromVertices ||
        Has(bits, PlugGenericState_Pending))
    {
        SetBit(bits, PlugGenericState_COn, on);
        SetBit(bits, PlugGenericState_CFromVertices, fromVertices);
        bits &= ~PlugGenericState_Pending;
        SetDirty(true, true);
    }
    // The bits must be set before this call, since SetColorC stores a colour only while C is on
    // and constant. With the pending bit already cleared, it does not report that change a second
    // time.
    SetColorC(rgb);
}

void CPlugShaderGeneric::SetColorC(const f32 rgb[3])
{
    u32& bits = RenderState.StateBits;
    if (Has(bits, PlugGenericState_COn) && !Has(bits, PlugGenericState_CFromVertices) &&
        !NearlyEqual(RenderState.ColorC, rgb))
    {
        std::memcpy(RenderState.ColorC, rgb, sizeof(RenderState.ColorC));
        KeepDirty();
    }
    else if (Has(bits, PlugGenericState_Pending))
        SetDirty(true, true);
    bits &= ~PlugGenericState_Pending;
}

// record must hold the full 88 bytes. The state word is taken without a mask, so the caller also
// decides the pending and old-chunk bits.
void CPlugShaderGeneric::SetRenderStateRaw(const void* record)
{
    std::memcpy(&RenderState, record, sizeof(RenderState));
    SetDirty(true, true);
}

bool CPlugShaderGeneric::SetOpacity(f32 value)
{
    // A vertex input mask that takes the colour from the vertices leaves no
    // constant opacity to set.
    if (OptionWord3 & (1u << 9))
        return false;
    if (!Has(RenderState.StateBits, PlugGenericState_BOn))
    {
        // B may still hold an old colour or a vertex source, so it is made constant black once it
        // is on; the opacity of 1 written with the black is replaced by value below.
        SetChannelsOn(Has(RenderState.StateBits, PlugGenericState_AOn), true);
        const f32 black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        SetColorB(false, black);
    }
    else if (Has(RenderState.StateBits, PlugGenericState_Pending))
        SetDirty(true, true);
    RenderState.StateBits &= ~PlugGenericState_Pending;
    RenderState.Opacity = value;
    return true;
}

// A vertex program in pass 0 decides alone; the colour state counts only when there is none.
// Channel C is not looked at.
bool CPlugShaderGeneric::HasColorInput() const
{
    CPlugShaderPass* pass = GetPass(0);
    if (CPlugFileGPU* vertex = pass ? pass->GetProgram(0) : nullptr)
        return vertex->IsParamRelevant(PlugShader_GetId(PlugShaderId_PreLightV));
    const u32 bits = RenderState.StateBits;
    return (Has(bits, PlugGenericState_AOn) && NonZero(RenderState.ColorA)) ||
           (Has(bits, PlugGenericState_BOn) && NonZero(RenderState.ColorB));
}

void CPlugShaderGeneric::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* used,
                                              CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, used, dependencies);
    if (!HasColorInput())
        return;
    // The switch starts at 0, so without a current set the method ends at the zero test. It is
    // added to used before that test, so that the lookup is recorded even when the value is 0.
    CSystemParamSwitch preLit(PlugShader_GetId(PlugShaderId_PreLightV).Value, 0);
    if (current)
        current->FindEntry(preLit);
    if (used)
        used->AddEntry(&preLit);
    if (preLit.Value == 0)
        return;
    // Pre-lit vertices carry the colour: the constant channels go dark.
    SetChannelsOn(false, false);
    const f32 black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    SetChannelC(false, black, false);
    // B is already off here; it gets black and an opacity of 1, and its own source bit is passed
    // back so that this call does not flip it.
    SetColorB(Has(RenderState.StateBits, PlugGenericState_BFromVertices), black);
}

// Only adds bits to OptionWord3. A constant red on A and B sets bit 6 but not bit 9; with all
// channels off and no other need for vertex colours, only bit 9 is set.
void CPlugShaderGeneric::CheckProgramInputs(CPlugMessageContext* report)
{
    Super::CheckProgramInputs(report);
    // A program from a file declares its own inputs; a program generated from
    // the fixed stage takes them from the colour state.
    CPlugShaderPass* pass = GetPass(0);
    CPlugFileGPU* vertex = pass ? pass->GetProgram(0) : nullptr;
    const u32 bits = RenderState.StateBits;
    if ((vertex && vertex->FixedStageName.GetLength() == 0) || Has(bits, PlugGenericState_Pending))
        return;
    const bool bOn = Has(bits, PlugGenericState_BOn);
    // A vertex source counts as visible whatever ColorB holds, as the real colours are not known
    // here.
    const bool bVisible = Has(bits, PlugGenericState_BFromVertices) ||
                          std::fabs(RenderState.ColorB[0]) > 1e-5f || std::fabs(RenderState.ColorB[1]) > 1e-5f ||
                          std::fabs(RenderState.ColorB[2]) > 1e-5f;
    if (Has(bits, PlugGenericState_VertexColorNeeded) || (bOn && bVisible))
        OptionWord3 |= 1u << 6;
    const bool fromVertices =
        (Has(bits, PlugGenericState_AOn) && Has(bits, PlugGenericState_AFromVertices)) ||
        (bOn && Has(bits, PlugGenericState_BFromVertices)) ||
        (Has(bits, PlugGenericState_COn) && Has(bits, PlugGenericState_CFromVertices));
    const bool noneOn = !Has(bits, PlugGenericState_AOn | PlugGenericState_BOn | PlugGenericState_COn);
    if (fromVertices || noneOn)
        OptionWord3 |= 1u << 9;
}
