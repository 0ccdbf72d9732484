#pragma once
// CPlugGameSkin: the files and folders that dress a model, each entry with a
// name, the class id of the file's content and a flag, plus the skin's
// directory name and a few texts.
//
// The skin counts no reference on its files: it watches each file id it reads
// (not folders) as a dependant, and an entry whose file id is destroyed
// becomes null.
//
// Chunks 0x090F4000 to 0x090F4002 are older forms, read only (as are their ids
// of the older numbering, 0x03031000 to 0x03031004); 0x090F4003 holds Text1 and
// Text2, 0x090F4004 the skin data with file and folder references. The header
// chunk 0x090F4000 holds the skin data with paths relative to the System
// engine's game data folder, so that an item's skin is known from the file's
// header alone (PlugGameSkin_ReadHeaderSkin).
//
// Skin data (version 5 written, every version read): u8 version, DirName;
// from 1 Text1, Text2; u8 entry count; per entry the class id (hex), the name,
// then in reference form from version 3 a bool (a file) and a file or folder
// reference, else a wide path; from 2 the entry flag; from 4 Text3; from 5
// SkinFlag. A single entry whose name is a plain word gets a leading "*".
//
// Names from files: a path with a ".." part, a leading separator, a root or a
// drive is refused with one log line and its entry stays null (no folder or
// file id is made for it). A version above 5 fails the read; a skin of more
// than 255 entries fails its save (the count is one byte).

#include "FastBuffer.h"
#include "FastString.h"
#include "MwNod.h"

class CPlugGameSkin : public CMwNod
{
    MW_DECLARE_CLASS(CPlugGameSkin, CMwNod)
public:
    CPlugGameSkin();
    ~CPlugGameSkin() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy) override;
    void OnDependencyDestroyed(CMwNod* nod) override;

    // The skin data in either form (pathForm: the header's).
    void ArchiveSkinData(CClassicArchive* archive, bool pathForm);
    u32 GetEntryCount() const { return Fids.Count; }
    // Entry i's file id or folder; the skin watches a file id (not a folder).
    void SetEntryFid(u32 i, CMwNod* fid);
    // All four entry arrays resized to count (new entries null, empty, 0).
    bool SetEntryCount(u32 count);

    CFastString DirName;
    CFastString Text3;
    CFastString Text1;
    CFastString Text2;
    CFastBuffer<CMwNod*> Fids; // CSystemFid or CSystemFids; not counted
    CFastBuffer<CFastString> Names;
    CFastBuffer<u32> ClassIds;
    CFastBuffer<u32> EntryFlags;
    u32 SkinFlag = 0;
    u32 LoadState = 0;

private:
    void ReadOldEntries(CClassicArchive* archive, u32 chunkId);
    void ArchiveEntryRef(CClassicArchive* archive, u32 i, u32 version, bool pathForm);
    void ArchiveEntryPath(CClassicArchive* archive, u32 i);
    bool RefuseOversizedWrite(CClassicArchive* archive) const;
};

// The most entries skin data can carry (its count is one byte).
constexpr u32 PlugGameSkin_MaxEntries = 255;

// The header chunk read into *skin, a new skin when it holds none (the caller
// then owns one reference to it).
void PlugGameSkin_ReadHeaderSkin(CPlugGameSkin** skin, CClassicArchive* archive);
