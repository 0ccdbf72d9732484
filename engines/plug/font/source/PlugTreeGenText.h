#pragma once
// CPlugTreeGenText: the tree generator that turns a text into drawn geometry
// under a tree node. With a font it draws the text either as one line into
// the node's own visual (MaxLine 0xFFFFFFFF), shrunk to its clip and aligned,
// or as word-wrapped lines, one non-rooted child node per line, placed one
// below the other and aligned. The font lays out and draws the glyphs; this
// class decides the lines, their places and the alignment.

#include "FastStringInt.h"
#include "GmBox.h"
#include "PlugFont.h"
#include "PlugTreeGenerator.h"

constexpr u32 PlugClassId_TreeGenText = 0x0903F000u;

// AlignHorizontal.
constexpr u32 TextAlignH_Left = 0;
constexpr u32 TextAlignH_HCenter = 1;
constexpr u32 TextAlignH_Right = 2;
constexpr u32 TextAlignH_None = 3;
// AlignVertical.
constexpr u32 TextAlignV_Top = 0;
constexpr u32 TextAlignV_VCenter = 1;
constexpr u32 TextAlignV_Bottom = 2;
constexpr u32 TextAlignV_None = 3;
constexpr u32 TextAlignV_VCenter2 = 4;

// MaxLine: the single-line layout.
constexpr u32 PlugTreeGenText_SingleLine = 0xFFFFFFFFu;

class CPlugTreeGenText : public CPlugTreeGenerator
{
    MW_DECLARE_CLASS(CPlugTreeGenText, CPlugTreeGenerator)
public:
    CPlugTreeGenText();
    ~CPlugTreeGenText() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    void Generate(CPlugTree* tree) override;
    // Deletes the tree's non-rooted children and leaves it without visual and
    // surface.
    void Ungenerate(CPlugTree* tree) override;
    // Tells a text generator from the others.
    virtual bool IsTextGenerator() const { return true; }

    // Draws the text under tree; rects (may be null) is the font's list of
    // rendered rectangles, whose entries follow the text they belong to.
    void GenerateText(CPlugTree* tree, CFastBuffer<SPlugFontRect>* rects);
    void SetFont(CPlugFont* font);

    // Fields after the generator's flag word. Those without a member are not
    // stored in chunks either unless a chunk names them.
    CFastStringInt Text; // may hold "$" codes
    GmVec4 Color = {1.f, 1.f, 1.f, 1.f};
    u32 TextStyleFlag = 0;
    u32 NoAutoShrink = 0;
    f32 Height = 0.1f;
    f32 RatioXY = 0.9f;
    u32 AlignHorizontal = TextAlignH_None;
    u32 AlignVertical = TextAlignV_None;
    f32 ClipLength = -1.f; // not positive: no limit
    u32 MaxLine = PlugTreeGenText_SingleLine; // 0: no line limit
    f32 LineSpacing = 1.f;
    u32 EllipsisOnLastLine = 0;
    u32 NoWrapOnLastLine = 0;
    u32 FontArgs[2] = {0, 0}; // passed through to the font
    u32 ClipLineMin = 0;
    u32 ClipLineMax = 0xFFFFFFFFu;
    CMwNod* Font = nullptr; // a CPlugFont, counted
    GmBox ContentBox;       // of the generated lines

private:
    void LayOutSingleLine(CPlugTree* tree, CPlugFont* font, CFastBuffer<SPlugFontRect>* rects);
    void LayOutLines(CPlugTree* tree, CPlugFont* font, CFastBuffer<SPlugFontRect>* rects);
    void ArchiveCommon(CClassicArchive* archive);
};
