/*
 * Carries a material's render state as one entry of a parametrization set. Copying takes each
 * field whole, while comparison ignores the bits outside its masks, so two equal entries may still
 * hold different words.
 */
#include "PlugParamRenderState.h"

namespace
{

// The bits of the trailing words that take part in a comparison.
constexpr u32 ValueAMask = 0xC3F8267Cu;
constexpr u32 ValueBMask = 0x000400F0u;

} // namespace

CPlugParamRenderState::CPlugParamRenderState() : CSystemParametrizationEntry(PlugParamKind_RenderState)
{
}

CPlugParamRenderState::~CPlugParamRenderState()
{
}

bool CPlugParamRenderState::IsNeutral() const
{
    // A fresh entry has bit 31 of Flags set and is neutral until Flags is overwritten.
    return !IsPresent();
}

CSystemParametrizationEntry* CPlugParamRenderState::Clone() const
{
    CPlugParamRenderState* copy = new CPlugParamRenderState();
    copy->CopyFrom(*this);
    return copy;
}

void CPlugParamRenderState::CopyFrom(const CSystemParametrizationEntry& other)
{
    CSystemParametrizationEntry::CopyFrom(other);
    if (other.EntryKind != PlugParamKind_RenderState)
        return;
    const CPlugParamRenderState& source = static_cast<const CPlugParamRenderState&>(other);
    Flags = source.Flags;
    Flags2 = source.Flags2;
    StateMask = source.StateMask;
    StateValues = source.StateValues;
    ValueA = source.ValueA;
    ValueB = source.ValueB;
}

void CPlugParamRenderState::Compare(const CSystemParametrizationEntry& other, bool* equal, bool* different) const
{
    *different = other.EntryKind != PlugParamKind_RenderState;
    *equal = false;
    // From here on the kinds match, so entries with other values come out neither equal nor
    // different. StateValues counts only under StateMask: with mask 0x0003, values 0x0005 and
    // 0x0001 differ in bit 2 alone and match.
    if (*different)
        return;
    const CPlugParamRenderState& o = static_cast<const CPlugParamRenderState&>(other);
    *equal = o.Flags == Flags && o.Flags2 == Flags2 && o.StateMask == StateMask &&
             ((o.StateValues ^ StateValues) & StateMask) == 0 && ((o.ValueA ^ ValueA) & ValueAMask) == 0 &&
             ((o.ValueB ^ ValueB) & ValueBMask) == 0;
}
