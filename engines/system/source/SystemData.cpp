/*
 * Registers an abstract nod class without chunks and its three members; two of them are read
 * straight from their fields but written through the class, while the pack pointer is plain read
 * and write.
 */
#include "SystemData.h"

#include "MwMemberTable.h"
#include "SystemPackDesc.h"

CSystemData::CSystemData() {}
CSystemData::~CSystemData() {}

MW_DEFINE_CLASS(CSystemData, SystemClassId_Data, MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CSystemData);

namespace
{

// Read from the field, written through the class (CMwNod::SetParam).
constexpr u32 SystemData_ReadFieldWriteClass = MwMemberFlag_Read | MwMemberFlag_ClassSet;

} // namespace

MW_BEGIN_MEMBERS(CSystemData)
    MW_MEMBER(0, String, "Url", Url, SystemData_ReadFieldWriteClass),
    MW_MEMBER_NOD(1, "PackDesc", PackDesc, MwMemberFlags_ReadWrite, CSystemPackDesc),
    MW_MEMBER_NOD(2, "Data", Data, SystemData_ReadFieldWriteClass, CMwNod),
MW_END_MEMBERS(CSystemData);
