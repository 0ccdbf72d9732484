#pragma once
// CMwRefBufferSelect: a named list of nods of one class (and its subclasses)
// with one of them selected (Cur). Registered with the empty class name.
//
// Ownership: every non-null nod listed holds one counted reference.
//
// Chunks: 0x010C1000 the nods and the selection; 0x010C1001 the name.

#include "FastBuffer.h"
#include "MwId.h"
#include "MwNod.h"

class CMwRefBufferSelect : public CMwNod
{
    MW_DECLARE_CLASS(CMwRefBufferSelect, CMwNod)
public:
    CMwRefBufferSelect();
    // Releases every nod.
    ~CMwRefBufferSelect() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    CMwId* GetIdPtr() override { return &Name; }

    // Member "Nods": appends nod (counted) when it is not null and of the
    // filter's class; false otherwise.
    bool AddNod(CMwNod* nod);
    // Member "Nods" element: stores nod at index (counted); false beyond the count.
    bool SetNodAt(u32 index, CMwNod* nod);
    // Member "Nods": removes index; a selection that then lies beyond the end
    // moves back by one. Nothing beyond the count.
    void RemoveAt(u32 index);
    // Member "Cur": the selected nod, or null when Cur is beyond the end.
    CMwNod* GetCur() const;
    // Method "Select": Cur becomes the index of the first nod named name; it is
    // unchanged when no nod has that name. 0, or 2 when no name is given.
    u32 Select(const char* name);
    // Member "Crc": always the empty text.
    const char* GetCrc() const { return ""; }

    u32 GetCount() const { return Nods.Count; }

    // Members: "Crc" and "Cur" are computed; "Nods" items are read, set, added
    // and removed here (additions through AddNod, removals through RemoveAt, a
    // longer path goes on in the addressed item); "Select" calls Select.
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;
    // The proc behind "Select": its one argument is a CFastString.
    u32 SelectByPath(CMwParamPath* path);

    // Fields after those of CMwNod.
    CFastBuffer<CMwNod*> Nods; // counted
    u32 NodClassId = MwClassId_Nod;
    u32 Cur = 0;
    CMwId Name;
};
