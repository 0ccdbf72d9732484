/*
 * Defines a visual class that reports zero triangle indices and, when given a pointer to fill,
 * sets it to null.
 */
#include "PlugVisualLines2D.h"

#include "MwMemberTable.h"

CPlugVisualLines2D::CPlugVisualLines2D()
{
}

CPlugVisualLines2D::~CPlugVisualLines2D()
{
}

MW_DEFINE_CLASS(CPlugVisualLines2D, 0x09014000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugVisualLines2D);

u32 CPlugVisualLines2D::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    return 0;
}

MW_DEFINE_NO_MEMBERS(CPlugVisualLines2D);
