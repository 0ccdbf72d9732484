/*
 * Passes the DDS kind to the image base class, whose import then decodes with it.
 */
#include "PlugFileDds.h"

#include "MwMemberTable.h"

CPlugFileDds::CPlugFileDds() : CPlugFileImg(EPlugImageFileKind::Dds)
{
}

CPlugFileDds::~CPlugFileDds()
{
}

MW_DEFINE_CLASS(CPlugFileDds, PlugClassId_FileDds, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileDds);

MW_DEFINE_NO_MEMBERS(CPlugFileDds);
