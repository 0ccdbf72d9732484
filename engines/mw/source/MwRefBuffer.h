#pragma once
// CMwRefBuffer: a named list of nods, optionally limited to one class and its
// subclasses (NodClassId; 0x01001000, CMwNod, lets every nod in).
//
// Ownership: with UseAddRefRelease set (the default) the buffer holds one
// counted reference on every non-null nod it lists; with it clear it holds
// plain pointers and owns nothing.
//
// Chunks: 0x01026000 the filter, the counting flag and the nods; 0x01026001
// the name.

#include "FastBuffer.h"
#include "MwId.h"
#include "MwNod.h"

class CMwRefBuffer : public CMwNod
{
    MW_DECLARE_CLASS(CMwRefBuffer, CMwNod)
public:
    CMwRefBuffer();
    // Releases every nod when the buffer counts them.
    ~CMwRefBuffer() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    CMwId* GetIdPtr() override { return &Name; }

    // Appends nod (counted when the buffer counts). Nothing for null, nor for a
    // nod outside the filter while the filter is not 0.
    void AddNod(CMwNod* nod);
    // Null when index is not below the count.
    CMwNod* GetNod(u32 index) const;
    // Removes the nod at index, keeping the order of the others, and releases it
    // afterwards when the buffer counts. Nothing beyond the count.
    void RemoveAt(u32 index);
    // Removes every null entry and every nod outside the filter (all of them
    // for the filter 0); true when any was removed.
    bool RemoveNotOfClass();
    // The filter for later additions; nothing already listed is removed.
    void SetClassFilter(u32 classId) { NodClassId = classId; }

    u32 GetCount() const { return Nods.Count; }

    // Members: "Count" is computed; items of "Nods" are added through AddNod and
    // removed through RemoveAt (a longer path goes on in the addressed item).
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;

    // Fields after those of CMwNod.
    CFastBuffer<CMwNod*> Nods;
    u32 UseAddRefRelease = 1;
    u32 NodClassId = MwClassId_Nod;
    CMwId Name;

private:
    void ArchiveNods(CClassicArchive* archive, u32 heldCounted);
    // Empties the list, releasing the nods when they are counted.
    void ReleaseNods(u32 counted);
};
