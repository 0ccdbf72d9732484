/*
 * Registers the abstract visual-function family, without chunks or members of its own.
 */
#include "FuncVisual.h"

#include "MwMemberTable.h"

CFuncVisual::CFuncVisual()
{
}

CFuncVisual::~CFuncVisual()
{
}

MW_DEFINE_CLASS(CFuncVisual, 0x0501B000, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CFuncVisual);

MW_DEFINE_NO_MEMBERS(CFuncVisual);
