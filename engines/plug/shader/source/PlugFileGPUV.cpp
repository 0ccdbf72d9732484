/*
 * Base for vertex-stage programs: CheckCompiled resets the per-binary state around the inherited
 * check, and a free function derives the input declaration word from the input flags.
 */
#include "PlugFileGPUV.h"

#include "MwMemberTable.h"
#include "PlugMessageContext.h"

namespace
{

constexpr u32 FieldShift = 11;
constexpr u32 FieldMask = 0x3u;

} // namespace

CPlugFileGPUV::CPlugFileGPUV()
{
    Stage = PlugGpuStage_Vertex;
}

CPlugFileGPUV::~CPlugFileGPUV()
{
}

MW_DEFINE_CLASS(CPlugFileGPUV, PlugClassId_FileGPUV, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFileGPUV);

void CPlugFileGPUV::CheckCompiled(u32 platform, u16 version, CPlugMessageContext* context, u32 arg)
{
    if (!Compiled || Compiled->Code.empty())
        return;
    InputFlags = 0;
    LastWord = 0;
    // The count before the base check tells new errors from older ones; without a context the mask
    // is cleared.
    const u32 errors = context ? context->ErrorCount : 0;
    Super::CheckCompiled(platform, version, context, arg);
    if (!context || context->ErrorCount == errors)
        InstanceMask = 0;
}

bool PlugFileGPUV_InputDeclaration(u32* outWord, const CPlugFileGPUV& program)
{
    u32 word = program.InputFlags;
    *outWord = word;
    if (word & 1)
        return false;
    word &= ~(1u << 9);
    for (u32 field = 0; field < 8; field++)
    {
        // Shifts down by three fields (6 bits): bits 17-18 land in 11-12, so 0x20000 becomes
        // 0x800.
        const u32 from = field + 3;
        const u32 value = from < 8 ? (program.InputFlags >> (FieldShift + 2 * from)) & FieldMask : 0;
        word = (word & ~(FieldMask << (FieldShift + 2 * field))) | (value << (FieldShift + 2 * field));
    }
    *outWord = word;
    return true;
}

MW_DEFINE_NO_MEMBERS(CPlugFileGPUV);
