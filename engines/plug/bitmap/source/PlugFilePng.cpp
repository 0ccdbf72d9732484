/*
 * Passes the PNG kind to CPlugFileImg, whose import and pixel loading then serve PNG files.
 */
#include "PlugFilePng.h"

#include "MwMemberTable.h"

CPlugFilePng::CPlugFilePng() : CPlugFileImg(EPlugImageFileKind::Png)
{
}

CPlugFilePng::~CPlugFilePng()
{
}

MW_DEFINE_CLASS(CPlugFilePng, PlugClassId_FilePng, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFilePng);

MW_DEFINE_NO_MEMBERS(CPlugFilePng);
