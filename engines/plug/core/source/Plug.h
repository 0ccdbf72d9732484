#pragma once
// CPlug: the common base of the Plug engine's classes (shaders, materials,
// bitmaps, files ...). It adds a class identity and one virtual operation to
// CMwNod and nothing else: no fields, no chunks of its own, no members, so a
// CPlug's chunk stream holds only CMwNod's developer-name chunk.

#include "MwNod.h"

class CFastStringInt;
class CMwNodRef;
class CSystemFid;

constexpr u32 PlugClassId_Plug = 0x0902B000u;

class CPlug : public CMwNod
{
    MW_DECLARE_CLASS(CPlug, CMwNod)
public:
    CPlug();
    ~CPlug() override;

    // Virtual operation after those of CMwNod.
    // Saves the nod into a container under the target file name. Nothing here:
    // only classes that wrap themselves in another class first (an image in a
    // bitmap, a shader in a material) override it.
    virtual void SaveInContainer(const CFastStringInt& fileName);
};

// Typed loaders: load the fid's nod (unless the fid already holds it) and keep
// it only when it IsA the expected class. A nod of another class is released
// again (deleted when nothing else holds it) and the load fails. The reference
// follows the holder rule: storing the nod it already holds changes nothing.
// True for a kept nod; false leaves the reference null.
bool ArchiveNod_LoadTypedFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags, u32 classId);
bool ArchiveNod_LoadResourceFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags);
bool ArchiveNod_LoadBitmapFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags);
bool ArchiveNod_LoadPixelProgramFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags);
bool ArchiveNod_LoadShaderApplyFromFid(CMwNodRef& out, CSystemFid* fid, u32 loadFlags);
