/*
 * Supplies the base engine's do-nothing virtuals, so that a derived engine overrides only what it
 * needs; QueryEngine answers 0 by default.
 */
#include "MwEngine.h"

#include "MwMemberTable.h"

CMwEngine::CMwEngine()
{
}

CMwEngine::~CMwEngine()
{
}

MW_DEFINE_CLASS(CMwEngine, 0x01003000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CMwEngine);
MW_DEFINE_NO_MEMBERS(CMwEngine);

void CMwEngine::Shutdown()
{
}

void CMwEngine::Start()
{
}

void CMwEngine::CreateByClassId(u32, CMwNod**)
{
}

void CMwEngine::NotifyInOrder()
{
}

void CMwEngine::NotifyInReverse()
{
}

u32 CMwEngine::QueryEngine()
{
    return 0;
}
