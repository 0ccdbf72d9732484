/*
 * Ties the JPEG file class to its reading kind; CPlugFileImg does the reading itself.
 */
#include "PlugFileJpg.h"

#include "MwMemberTable.h"

CPlugFileJpg::CPlugFileJpg() : CPlugFileImg(EPlugImageFileKind::Jpeg)
{
}

CPlugFileJpg::~CPlugFileJpg()
{
}

MW_DEFINE_CLASS(CPlugFileJpg, PlugClassId_FileJpg, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileJpg);

MW_DEFINE_NO_MEMBERS(CPlugFileJpg);
