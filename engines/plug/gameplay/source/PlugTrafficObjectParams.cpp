#include "PlugTrafficObjectParams.h"

#include "MwMemberTable.h"

CPlugTrafficObjectParams::CPlugTrafficObjectParams()
{
}

CPlugTrafficObjectParams::~CPlugTrafficObjectParams()
{
}

MW_DEFINE_CLASS(CPlugTrafficObjectParams, 0x090D1000, "CPlugTrafficObjectParams", MwClass_Creatable,
                "PlugTrafficObjectParams.Hvk");
MW_DEFINE_NO_CHUNKS(CPlugTrafficObjectParams);
MW_DEFINE_NO_MEMBERS(CPlugTrafficObjectParams);
