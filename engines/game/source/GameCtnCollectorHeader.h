#pragma once
// The catalogue side of a collector's header chunks: what a catalogue learns
// of a model from its object file's header alone, in one plain record, and the
// one reader that fills it from a header chunk's payload. The collector writes
// the same formats (CGameCtnCollector::ArchiveHeaderChunk).
//
// Chunks: 0x2E001003 the description, 0x2E001004 the icon, 0x090F4000 the skin
// (the collector's 0x2E001005 saved under the skin's own id), 0x2E001006 a u64,
// 0x2E001008 the default skin file's name.
//
// The description: the identifier triple; the version as an identifier
// holding a number (8 written; a name or the unassigned value reads as 0);
// PageName; from version 4 CatalogExtraId (version 5 has a dropped identifier
// before it); the flags word and the catalogue position in one of the older
// layouts below version 6; from 7 the name (else the text of the id); from 8
// the production state.

#include "FastString.h"
#include "FastStringInt.h"
#include "GameCollectorIcon.h"
#include "GameCtnIdent.h"

class CClassicArchive;
class CPlugGameSkin;
class CSystemFid;

constexpr u32 GameCtnCollectorDesc_Version = 8;

// Bits of the description's flags word.
constexpr u32 GameCtnCollectorDesc_Internal = 0x02;
constexpr u32 GameCtnCollectorDesc_Advanced = 0x04;
constexpr u32 GameCtnCollectorDesc_IconCodeShift = 3;

// The description (chunk 0x2E001003), in both directions.
struct SGameCtnCollectorDesc
{
    SGameCtnIdent Ident;
    u32 Version = GameCtnCollectorDesc_Version;
    CFastString PageName;
    CMwId CatalogExtraId;
    u32 Flags = 0; // low 8 bits: GameCtnCollectorDesc_*, the icon code in bits 3 to 7
    u16 CatalogPosition = 1;
    CFastStringInt Name;
    u8 ProdState = 3;

    void Archive(CClassicArchive* archive);
};

struct SGameCtnCollectorHeader
{
    SGameCtnCollectorHeader() = default;
    ~SGameCtnCollectorHeader();
    SGameCtnCollectorHeader(const SGameCtnCollectorHeader&) = delete;
    SGameCtnCollectorHeader& operator=(const SGameCtnCollectorHeader&) = delete;

    SGameCtnCollectorDesc Desc;
    bool HasDesc = false;
    // The icon's size as stored; pixels only when both edges are at most 256.
    SCollectorIcon Icon;
    bool HasIcon = false;
    CPlugGameSkin* Skin = nullptr; // counted
    u64 HeaderValue64 = 0;
    CSystemFid* DefaultSkinFid = nullptr;
};

// Reads the payload of header chunk chunkId into header; false for a chunk the
// record does not know (nothing read).
bool GameCtnCollectorHeader_ReadChunk(CClassicArchive* archive, u32 chunkId, SGameCtnCollectorHeader& header);

// The default skin file's name (chunk 0x2E001008): relative to the System
// engine's game data folder; reading finds or creates the fid under it.
void GameCtnCollectorHeader_ArchiveSkinFid(CClassicArchive* archive, CSystemFid** fid);
