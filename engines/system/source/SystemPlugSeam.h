#pragma once
// The System engine's seam: what it needs of the Plug engine's core
// (materials, rendering device, GPU programs), which stands above it. The
// System engine calls or reads it here, and the Plug engine fills it at its
// start-up: it installs its side of ISystemPlugSeam (its own quality
// settings) and writes the device and program state below.
//
// Main thread only: the values are written at start-up and read afterwards.

#include "ClassicTypes.h"

// The packed GPU summary {u8 kind, u8 level byte, u16 level code}, as the System
// engine's constructor hands it to the material quality setting: kind 4, the
// display record's ShaderModelMinor1 as the byte and its ShaderModel as the code.
struct SPlugGpuQualityRecord
{
    u8 Kind = 0;
    u8 LevelByte = 0;
    u16 LevelCode = 0;
};
static_assert(sizeof(SPlugGpuQualityRecord) == 4);

// The kind the System engine passes.
constexpr u8 PlugGpuQuality_KindShaderModel = 4;

// The record as one u32: kind in the low byte, the level byte above it, the
// level code in the upper half.
u32 PlugGpuQualityRecord_Pack(const SPlugGpuQualityRecord& record);

// The Plug engine's material quality state behind CPlugMaterial_SetQualityFromGpu.
struct SPlugMaterialQuality
{
    u32 Reapply = 0;                   // set: a call repeats even with the same packed value
    u32 PreviousPacked = 0;            // the packed value of the previous call that applied
    u32 ConfiguredLimit = 0xFFFFFFFFu; // the GPU's level is taken when this is >= the packed value
    u32 ConfiguredLevel = 0;           // else this level
    u32 AppliedLevel = 0;              // the level the quality settings were given
    u32 ApplyCount = 0;                // how many times a level was applied
};
SPlugMaterialQuality& PlugMaterial_GetQuality();

// Sets the materials' quality level from the GPU summary. Nothing when the
// packed value equals that of the previous call (unless Reapply is set).
// Otherwise the packed value is kept, the level is the record's level code when
// ConfiguredLimit is at least the packed value (else ConfiguredLevel), and it is
// applied. The display record keeps the GPU's own level code and byte: the
// caller writes the record's back into it. No failure case.
void CPlugMaterial_SetQualityFromGpu(const SPlugGpuQualityRecord& record);

// What the System engine calls in the Plug engine. Installed by the Plug
// engine's registration list, which runs before the System engine is
// constructed; the defaults do nothing.
class ISystemPlugSeam
{
public:
    virtual ~ISystemPlugSeam() = default;

    // The Plug engine's own quality setting, told the record and the level
    // each time one is applied.
    virtual void MaterialQualityApplied(const SPlugGpuQualityRecord& record, u32 level)
    {
        (void)record;
        (void)level;
    }
};

// The installed seam (the do-nothing defaults when none is).
ISystemPlugSeam& SystemPlugSeam_Get();
// Installs a seam (null: the defaults again); returns the previous one.
ISystemPlugSeam* SystemPlugSeam_Install(ISystemPlugSeam* seam);

// The rendering device kind in use; 1 until the Plug engine says otherwise. The
// display probe stores its GPU-program size hint only when it is 1.
constexpr u32 PlugDevice_KindDefault = 1;
extern u32 PlugDevice_Kind;
// Read by the Plug engine's GPU-program source processing; the display probe
// stores PlugGpuProgram_SizeHintLevel10 (feature level 10_0 or 10_1) or
// PlugGpuProgram_SizeHintLevel11 (11_0 and up) into it.
constexpr u16 PlugGpuProgram_SizeHintLevel10 = 1024;
constexpr u16 PlugGpuProgram_SizeHintLevel11 = 1280;
extern u16 PlugGpuProgram_SizeHint;

// The Plug classes whose nods take no parametrization: image files, sound
// files, container files and four more. The Plug engine's start-up appends them
// to the process-wide list (SystemParametrizationStack.h).
constexpr u32 PlugEngine_NonParametrizedClassIds[] = {
    0x0904E000u, 0x090F4000u, 0x090BE000u, 0x090CD000u,
    0x09025000u, // CPlugFileImg
    0x09030000u, // CPlugFileSnd
    0x09035000u, // CPlugFileFidContainer
};
void PlugEngine_AddNonParametrizedClasses();
