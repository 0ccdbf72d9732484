/*
 * Registers a creatable nod class that adds no chunks and no table members.
 */
#include "PlugGpuBuffer.h"

#include "MwMemberTable.h"

CPlugGpuBuffer::CPlugGpuBuffer()
{
}

CPlugGpuBuffer::~CPlugGpuBuffer()
{
}

MW_DEFINE_CLASS(CPlugGpuBuffer, PlugClassId_GpuBuffer, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugGpuBuffer);

MW_DEFINE_NO_MEMBERS(CPlugGpuBuffer);
