#include "PlugBitmap.h"

#include "MwMemberTable.h"

CPlugBitmap::CPlugBitmap()
{
}

CPlugBitmap::~CPlugBitmap()
{
}

MW_DEFINE_CLASS(CPlugBitmap, 0x09011000, "CPlugBitmap", MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugBitmap);

MW_DEFINE_NO_MEMBERS(CPlugBitmap);
