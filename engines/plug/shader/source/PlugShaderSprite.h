#pragma once
// CPlugShaderSprite: the apply shader that draws sprites (camera-facing
// quads). Its colour channels start off, so the sprite's own colours show,
// and its vertex inputs always take the two sprite bits (OptionWord3 bits 8
// and 9: the quad corner and the sprite size), whatever its vertex program
// declares.
//
// Its default content is the built-in sprite vertex program, when the
// built-in resources are loaded. It adds no field and no chunk.
//
// Main thread only.

#include "PlugShaderApply.h"

constexpr u32 PlugClassId_ShaderSprite = 0x09068000u;
// The vertex inputs every sprite shader takes.
constexpr u32 PlugShaderSprite_VertexInputs = (1u << 8) | (1u << 9);

class CPlugShaderSprite : public CPlugShaderApply
{
    MW_DECLARE_CLASS(CPlugShaderSprite, CPlugShaderApply)
public:
    // Channels A, B and C off and no forced vertex colour.
    CPlugShaderSprite();
    ~CPlugShaderSprite() override;

    // The built-in "VHlslDefaultSprites" program as the first pass's vertex
    // program; nothing without built-in resources. The first pass, when there
    // is one, carries the sprite mark.
    void SetDefaultContent() override;
    void OnArchiveLoaded() override;

private:
    void MarkFirstPass();
};
