#pragma once
// CPlugTimedPixelArray: a fixed table of pixel words with a count and two
// further words, loaded and saved as they stand; nothing here reads them.

#include "Plug.h"

constexpr u32 PlugClassId_TimedPixelArray = 0x090BD000u;
constexpr u32 PlugTimedPixel_Count = 100;

class CPlugTimedPixelArray : public CPlug
{
    MW_DECLARE_CLASS(CPlugTimedPixelArray, CPlug)
public:
    CPlugTimedPixelArray();
    ~CPlugTimedPixelArray() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CPlug, in order. All start at 0, so that two saves
    // of a fresh array are the same bytes.
    u32 PixelCount = 0;
    u32 Word1 = 0;
    u32 Word2 = 0;
    u32 Pixels[PlugTimedPixel_Count] = {};
    u32 Runtime[2] = {}; // not stored
};
