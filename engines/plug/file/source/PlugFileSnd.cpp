/*
 * Registers an abstract base that adds no chunks, members or import code.
 */
#include "PlugFileSnd.h"

#include "MwMemberTable.h"

CPlugFileSnd::CPlugFileSnd()
{
}

CPlugFileSnd::~CPlugFileSnd()
{
}

MW_DEFINE_CLASS(CPlugFileSnd, PlugClassId_FileSnd, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFileSnd);

MW_DEFINE_NO_MEMBERS(CPlugFileSnd);
