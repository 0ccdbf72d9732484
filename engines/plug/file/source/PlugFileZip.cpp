#include "PlugFileZip.h"

#include "MwMemberTable.h"

CPlugFileZip::CPlugFileZip()
{
}

CPlugFileZip::~CPlugFileZip()
{
}

MW_DEFINE_CLASS(CPlugFileZip, 0x09130000, "CPlugFileZip", MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CPlugFileZip);
MW_DEFINE_NO_MEMBERS(CPlugFileZip);
