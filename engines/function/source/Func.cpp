/*
 * Registers CFunc as an abstract class without chunks or members.
 */
#include "Func.h"

#include "MwMemberTable.h"

CFunc::CFunc()
{
}

CFunc::~CFunc()
{
}

MW_DEFINE_CLASS(CFunc, FuncClassId_Func, MwClass_Abstract, "Func.Hvk");

MW_DEFINE_NO_CHUNKS(CFunc);

MW_DEFINE_NO_MEMBERS(CFunc);
