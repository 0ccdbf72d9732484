#pragma once
// The device performance table "GfxDevicePerfs.txt": measured speeds of known
// graphics devices, which the display configuration uses to pick defaults. The
// file is found among the configuration files (the user folder's "Config\"
// copy or the game data folder's, the newer one):
//
//     1
//     Vendor Device GVertexMath GPixelMath GOutputBytes GAniso1 GAniso2 GAniso4 GAniso8 GAniso16
//     0x10DE 0x0DE1 1.5 2 0.75 1 0.9 0.8 0.7 0.6
//     ...
//
// Line 1 is the version (1); line 2 names the columns in exactly that order;
// then one row per device, sorted by vendor and device (hexadecimal, "0x"
// optional), with eight decimal values. The search stops at the first row
// past the wanted device and at a row that does not read.
//
// Main thread only.

#include "ClassicTypes.h"

class CSystemEngine;
struct SSystemDisplayRecord;

inline constexpr char SystemDevicePerfs_FileName[] = "GfxDevicePerfs.txt";
constexpr u32 SystemDevicePerfs_ValueCount = 8;

// The values of the display's device and their flags word (1 once known).
struct SSystemDevicePerfs
{
    f32 Values[SystemDevicePerfs_ValueCount] = {};
    u32 Flags = 0;
};
SSystemDevicePerfs& SystemDevicePerfs_Get();

// The row of vendor and device in the table's text, into outValues (left
// untouched on failure). False for a malformed table or a device it lacks.
bool SystemDevicePerfs_Find(const char* text, u32 length, u32 vendor, u32 device,
                            f32 (&outValues)[SystemDevicePerfs_ValueCount]);

// The lookup for the display record, from the table's text (null when the
// file is missing): 0 without vendor or device; without a Direct3D 11 device
// (ShaderModel 0) the values are 0 and the flags 1. A match sets the flags to
// 1; without a texture size hint its first value becomes the CPU estimate.
bool SystemDevicePerfs_LoadFromText(const SSystemDisplayRecord& record, const char* text, u32 length);

// SystemDisplay_LoadDevicePerfs: the lookup for the global display record,
// with the table found through the engine's configuration files.
bool SystemDisplay_LoadDevicePerfs(CSystemEngine* engine);
