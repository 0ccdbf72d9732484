#pragma once
// CPlugGpuBuffer: the nod of a buffer that lives on the GPU. It carries no
// data here: it exists so that object files that reference one can be read and
// written. No chunks of its own, no members.

#include "MwNod.h"

constexpr u32 PlugClassId_GpuBuffer = 0x09116000u;
constexpr u32 PlugGpuBuffer_NoDevice = 0xFFFFFFFFu;

class CPlugGpuBuffer : public CMwNod
{
    MW_DECLARE_CLASS(CPlugGpuBuffer, CMwNod)
public:
    CPlugGpuBuffer();
    ~CPlugGpuBuffer() override;

    // Fields after those of CMwNod.
    u32 DeviceHandle = PlugGpuBuffer_NoDevice; // no device object
};
