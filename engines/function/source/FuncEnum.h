#pragma once
// CFuncEnum: an ordered list of image sources (bitmaps, shaders or
// materials) with selection and placement values. After loading it prepares,
// for every entry, the shader and the layer value a renderer needs to show
// it. Nothing in the importer interprets the selection values, the
// rectangle, the offset, the per-entry words or the source.
//
// Invariant: the shader-handle list always has one slot per entry (a handle
// of the Plug engine's bitmap-shader cache, or 0), so that SetEntry and the
// destructor never index past it.
//
// Chunks: 0x0500E005 (the entries and values), 0x0500E006 (the source),
// 0x0500E007 (the offset); 0x0500E000 to 0x0500E004 of older files.

#include "FastArray.h"
#include "FastBuffer.h"
#include "Func.h"
#include "FuncPlugSeam.h"
#include "MwId.h"
#include "MwNodRef.h"

class CFuncEnum : public CFunc
{
    MW_DECLARE_CLASS(CFuncEnum, CFunc)
public:
    CFuncEnum();
    ~CFuncEnum() override;

    CMwId* GetIdPtr() override { return &Id; }
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    // Releases entry index's shader handle, replaces its nod (counted), then
    // takes a handle for a bitmap or clears the options of a shader. Nothing
    // for an index beyond the entries.
    void SetEntry(CMwNod* nod, u32 index);

    CMwId Id;
    CFastBuffer<CMwNodRef> Entries;
    CFastBuffer<FuncBitmapShaderHandle> Handles;
    u32 SelectionA = 0;
    u32 SelectionB = 1;
    u32 SelectionC = 1;
    f32 Rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    f32 Offset[2] = {0.0f, 0.0f};
    CFastArray<u32> EntryWords;
    CMwNod* Source = nullptr; // counted
    // Rebuilt after loading, one per entry: a shader nod (a material's) or a
    // handle of the cache (a bitmap's or shader's), and the layer value.
    CFastBuffer<uintptr_t> ResolvedShaders;
    CFastBuffer<u32> ResolvedValues;

private:
    // Every handle back to the cache, and the list sized to the entries with
    // zeros.
    void ResetHandles();
    // The entries; on reading, the handles follow them.
    void ArchiveEntries(CClassicArchive* archive);
    // The words older files lack: one 0xFFFFFFFF per entry.
    void FillEntryWords();
    void ArchiveCurrent(CClassicArchive* archive);
};
