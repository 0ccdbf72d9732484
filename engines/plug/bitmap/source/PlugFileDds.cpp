#include "PlugFileDds.h"

#include "MwMemberTable.h"

CPlugFileDds::CPlugFileDds() : CPlugFileImg(EPlugImageFileKind::Dds)
{
}

CPlugFileDds::~CPlugFileDds()
{
}

MW_DEFINE_CLASS(CPlugFileDds, 0x09032000, "CPlugFileDds", MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileDds);

MW_DEFINE_NO_MEMBERS(CPlugFileDds);
