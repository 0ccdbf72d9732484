#pragma once
// CPlug: the common base of the Plug engine's classes (shaders, materials,
// bitmaps, files ...). It adds a class identity and one virtual operation to
// CMwNod and nothing else: no fields, no chunks of its own, no members, so a
// CPlug's chunk stream holds only CMwNod's developer-name chunk.

#include "MwId.h"
#include "MwNod.h"

class CClassicArchive;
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

// The engine-wide no-visual flag: while it is non-zero, loaders drop visual
// content (particle sub-model lists, textures loaded by name). Nothing in this
// program sets it; a host that only needs the data may.
extern u32 Plug_NoVisualFlag;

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
// The same under the current parametrization set.
bool ArchiveNod_LoadShaderApplyParametrized(CMwNodRef& out, CSystemFid* fid, u32 loadFlags);
// Loads under the current set's file redirects (option: how replacement
// paths resolve) and keeps whatever nod comes back.
bool NodRef_LoadFromFid(CMwNodRef& out, CSystemFid* fid, u32 option);

// Registers a module's identifier hook (once, however often start-up runs) and
// names its identifiers at once: the Plug engine's registration list runs
// after the identifier table started. The table's shut-down sets them back.
void Plug_InstallIdHook(SMwIdStaticInitHook& node, MwIdStaticInitCallback callback);

// What an identifier hook does with one identifier: names it when the table
// starts (start != 0), sets it back to no name when the table shuts down.
inline void Plug_NameId(CMwId& id, const char* name, s32 start)
{
    if (start)
        id.SetFromName(name);
    else
        id = CMwId();
}

// The same for a table of identifiers and their names, index by index.
template <u32 N>
void Plug_NameIds(CMwId (&ids)[N], const char* const (&names)[N], s32 start)
{
    for (u32 i = 0; i < N; i++)
        Plug_NameId(ids[i], names[i], start);
}

// Reads a list count that announces at least minItemBytes bytes per item.
// False (the read-failure path taken, nothing to read) when the count is
// corrupt or the stream cannot hold that many items.
bool PlugArchive_ReadCount(CClassicArchive* archive, u32* count, u32 minItemBytes);
// The same for a fixed list of capacity items: a count beyond it is refused
// with a message naming what (and takes the read-failure path).
bool PlugArchive_ReadFixedCount(CClassicArchive* archive, u32* count, u32 minItemBytes, u32 capacity,
                                const char* what);
