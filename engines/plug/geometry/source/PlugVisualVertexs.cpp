/*
 * Answers for a visual without triangles: the index count is 0 and direct is set to null, while
 * the shader gets the vertex colour mode.
 */
#include "PlugVisualVertexs.h"

#include "MwMemberTable.h"

CPlugVisualVertexs::CPlugVisualVertexs()
{
}

CPlugVisualVertexs::~CPlugVisualVertexs()
{
}

MW_DEFINE_CLASS(CPlugVisualVertexs, 0x09017000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugVisualVertexs);

void CPlugVisualVertexs::ApplyToShader(CPlugShader* shader)
{
    PlugVisual_ApplyVertexColorMode(shader);
}

u32 CPlugVisualVertexs::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    return 0;
}

MW_DEFINE_NO_MEMBERS(CPlugVisualVertexs);
