#include "PlugFileImg.h"

#include "MwMemberTable.h"

CPlugFileImg::CPlugFileImg()
{
}

CPlugFileImg::~CPlugFileImg()
{
}

MW_DEFINE_CLASS(CPlugFileImg, 0x09025000, "CPlugFileImg", MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFileImg);

MW_DEFINE_NO_MEMBERS(CPlugFileImg);
