#pragma once
// ClassicLogRingSink: keeps the most recent texts in one fixed block of memory.
// Each text becomes a record; when the block is full the oldest records are
// evicted to make room, and a text too large for the whole block is dropped.
// No lock: the sink belongs to the thread that uses it. The sink owns its block
// (Init allocates it, Free or the destructor releases it).

#include "IClassicLog.h"

class ClassicLogRingSink : public IClassicLog
{
public:
    // One stored text, in the ring block. Links run between neighbours in age.
    struct SRecord
    {
        SRecord* Newer; // the next newer record, null for the newest
        SRecord* Older; // the next older record, null for the oldest
        u32 Size;       // the record's total size in the block
        u32 Id;         // 1 for the first text written after Init, then counting
        u32 Length;     // text length, without the terminator
        const char* Text; // the text, right behind this record, zero-terminated
    };

    ClassicLogRingSink();
    ~ClassicLogRingSink() override;

    // Allocates a ring of that many bytes: NextId 1, Count 0, ring empty.
    // Any previous block is freed first.
    void Init(u32 bytes);
    void Write(const char* text, u32 len) override;
    void Free();

    // Reading the ring back, oldest to newest: GetOldest, then each record's Newer.
    const SRecord* GetOldest() const { return Oldest; }
    const SRecord* GetNewest() const { return Newest; }
    u32 GetCount() const { return Count; }
    u32 GetNextId() const { return NextId; }

private:
    void EvictOldest();

    // The ring: its block [Begin, End), and the newest and oldest records.
    u8* Begin;
    u8* End;
    SRecord* Newest;
    SRecord* Oldest;
    u32 NextId;
    u32 Count; // records written since Init (evicted ones included)
};
