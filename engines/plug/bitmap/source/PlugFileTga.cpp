/*
 * Defines a creatable image-file class that hands the TGA kind to its base constructor.
 */
#include "PlugFileTga.h"

#include "MwMemberTable.h"

CPlugFileTga::CPlugFileTga() : CPlugFileImg(EPlugImageFileKind::Tga)
{
}

CPlugFileTga::~CPlugFileTga()
{
}

MW_DEFINE_CLASS(CPlugFileTga, PlugClassId_FileTga, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileTga);

MW_DEFINE_NO_MEMBERS(CPlugFileTga);
