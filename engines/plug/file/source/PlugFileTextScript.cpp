/*
 * Registers a creatable class whose import, export and text storage come unchanged from
 * CPlugFileText.
 */
#include "PlugFileTextScript.h"

#include "MwMemberTable.h"

CPlugFileTextScript::CPlugFileTextScript()
{
}

CPlugFileTextScript::~CPlugFileTextScript()
{
}

MW_DEFINE_CLASS(CPlugFileTextScript, PlugClassId_FileTextScript, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileTextScript);

MW_DEFINE_NO_MEMBERS(CPlugFileTextScript);
