#include "PlugGpuBuffer.h"

#include "MwMemberTable.h"

CPlugGpuBuffer::CPlugGpuBuffer()
{
}

CPlugGpuBuffer::~CPlugGpuBuffer()
{
}

MW_DEFINE_CLASS(CPlugGpuBuffer, 0x09116000, "CPlugGpuBuffer", MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugGpuBuffer);

MW_DEFINE_NO_MEMBERS(CPlugGpuBuffer);
