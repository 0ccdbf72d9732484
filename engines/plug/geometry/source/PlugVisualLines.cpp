/*
 * Keeps a growing list of segments whose vertices stand in pairs, and reports no triangle indices
 * for them.
 */
#include "PlugVisualLines.h"

#include "MwMemberTable.h"

CPlugVisualLines::CPlugVisualLines()
{
}

CPlugVisualLines::~CPlugVisualLines()
{
}

MW_DEFINE_CLASS(CPlugVisualLines, 0x09013000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugVisualLines);

void CPlugVisualLines::ApplyToShader(CPlugShader* shader)
{
    PlugVisual_ApplyVertexColorMode(shader);
}

u32 CPlugVisualLines::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    return 0;
}

void CPlugVisualLines::AddLine(const SPlugVertex3D& a, const SPlugVertex3D& b)
{
    const u32 first = GetVertexCount();
    SetVertexCount(first + 2);
    // If the vertices did not grow to hold both ends, the line is dropped, neither written nor
    // marked dirty.
    if (Vertices.Count < first + 2)
        return;
    Vertices[first] = a;
    Vertices[first + 1] = b;
    MarkDirty();
}

MW_DEFINE_NO_MEMBERS(CPlugVisualLines);
