/*
 * Passes the HDR kind to the image base class, whose import then decodes with it.
 */
#include "PlugFileHdr.h"

#include "MwMemberTable.h"

CPlugFileHdr::CPlugFileHdr() : CPlugFileImg(EPlugImageFileKind::Hdr)
{
}

CPlugFileHdr::~CPlugFileHdr()
{
}

MW_DEFINE_CLASS(CPlugFileHdr, PlugClassId_FileHdr, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileHdr);

MW_DEFINE_NO_MEMBERS(CPlugFileHdr);
