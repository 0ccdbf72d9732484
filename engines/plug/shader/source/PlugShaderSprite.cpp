#include "PlugShaderSprite.h"
#include "PlugShaderPass.h"

#include "MwMemberTable.h"
#include "PlugEngine.h"
#include "PlugFileGPU.h"
#include "PlugResource.h"

CPlugShaderSprite::CPlugShaderSprite()
{
    RenderState.StateBits &= ~(PlugGenericState_AOn | PlugGenericState_BOn | PlugGenericState_VertexColorNeeded |
                               PlugGenericState_COn);
}

CPlugShaderSprite::~CPlugShaderSprite() = default;

MW_DEFINE_CLASS(CPlugShaderSprite, PlugClassId_ShaderSprite, MwClass_Creatable, "Shader.Hvk");

MW_DEFINE_NO_CHUNKS(CPlugShaderSprite);

void CPlugShaderSprite::SetDefaultContent()
{
    CPlugResource* resources = static_cast<CPlugResource*>(PlugResource_Current);
    if (!resources)
        return;
    CMwNod* program = resources->GetEntryNod(PlugRes_VHlslDefaultSprites);
    // An entry whose file holds something else than a program gives none.
    if (program && program->IsA(CPlugFileGPU::ClassInfo.ClassId))
        SetPassVertexProgram(0, static_cast<CPlugFileGPU*>(program), nullptr);
    MarkFirstPass();
}

void CPlugShaderSprite::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    OptionWord3 |= PlugShaderSprite_VertexInputs;
    MarkFirstPass();
}

// The mark lives in memory only: it is what tells the trees that this shader
// draws point sprites (level 0: every sprite level).
void CPlugShaderSprite::MarkFirstPass()
{
    if (PassCount == 0 || !Passes[0])
        return;
    Passes[0]->SpriteMark = true;
    Passes[0]->SpriteLevel = 0;
}

MW_DEFINE_NO_MEMBERS(CPlugShaderSprite);
