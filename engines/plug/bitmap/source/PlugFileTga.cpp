#include "PlugFileTga.h"

#include "MwMemberTable.h"

CPlugFileTga::CPlugFileTga() : CPlugFileImg(EPlugImageFileKind::Tga)
{
}

CPlugFileTga::~CPlugFileTga()
{
}

MW_DEFINE_CLASS(CPlugFileTga, 0x09031000, "CPlugFileTga", MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileTga);

MW_DEFINE_NO_MEMBERS(CPlugFileTga);
