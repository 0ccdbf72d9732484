#pragma once
// CPlugFont: the base of the fonts. A font lays out and draws texts from its
// glyphs: the width of a text (its "$" codes take no room), one line drawn into
// a tree node, a whole text drawn into a tree's visual, the ascent ratio.
//
// Glyph metrics are in units of the glyph height, so that one table serves
// every height: the pen starts at x 0 on the baseline (y 0, y up), moves right
// by each advance, and a line break moves the baseline down by one height.
// A concrete font answers its glyphs (GetGlyph) and its kerning; this class
// does the layout and the drawing.
//
// Drawing: one quad per glyph that has ink, in a CPlugVisualQuads2D set on
// the node, coloured by the format state ("$RGB" codes) with the alpha of the
// given colour, upper case under "$t". Characters whose quad would end past a
// positive length limit are not drawn, nor counted in the width.

#include "FastBuffer.h"
#include "GmVec.h"
#include "Plug.h"
#include "TextFormatString.h"

#include <string>

class CPlugTree;

constexpr u32 PlugClassId_Font = 0x0904D000u;

// One glyph, in glyph-height units: the advance and the box of its ink from
// the pen on the baseline (X0, Y0 bottom left, X1, Y1 top right), and where
// the glyph lies in the font's textures (U0, V0 top left, U1, V1, in the page
// of index Page).
struct SPlugFontGlyph
{
    u32 Code = 0;
    u32 Page = 0;
    f32 Advance = 0.f;
    f32 X0 = 0.f, Y0 = 0.f, X1 = 0.f, Y1 = 0.f;
    f32 U0 = 0.f, V0 = 0.f, U1 = 0.f, V1 = 0.f;

    bool HasInk() const { return X1 > X0 && Y1 > Y0; }
};

// A rectangle of rendered text: a run of characters inside a link, with the
// node it was drawn into and the format state it was drawn with (whose link
// target names the link).
struct SPlugFontRect
{
    f32 X0 = 0.f, Y0 = 0.f, X1 = 0.f, Y1 = 0.f;
    CPlugTree* Node = nullptr; // not counted
    CTextFormatState State;
};

class CPlugFont : public CPlug
{
    MW_DECLARE_CLASS(CPlugFont, CPlug)
public:
    CPlugFont();
    ~CPlugFont() override;

    // The width of text drawn at height, starting from state.
    virtual f32 MeasureText(const std::u16string& text, f32 height, const CTextFormatState& state);
    // The ascent over the glyph height. Here: 0.5.
    virtual f32 GetAscentRatio();
    // Draws a whole text (line feeds start new lines) into tree's visual, which
    // it replaces, starting from colour and styleFlag (italic). Answers the
    // width of the widest line; *outWidth and *outHeight (may be null) get the
    // width and the height of the lines. arg0 and arg1 are kept for fonts that
    // draw with effects; the glyph fonts draw without them.
    virtual f32 RenderTextBgra(CPlugTree* tree, const std::u16string& text, f32 height, const GmVec4& colour,
                               u32 styleFlag, f32 lengthLimit, f32* outWidth, f32* outHeight,
                               CFastBuffer<SPlugFontRect>* rects, u32 arg0, u32 arg1);
    // Draws one line into node's visual, which it replaces, from state, which
    // follows the line's codes. Answers the width; *outX and *outY (may be
    // null) get where the pen ends.
    virtual f32 RenderText(CPlugTree* node, const std::u16string& line, f32 height, const GmVec4& colour,
                           f32 lengthLimit, f32* outX, f32* outY, CTextFormatState& state,
                           CFastBuffer<SPlugFontRect>* rects, u32 arg0, u32 arg1);

    // The glyph of a character; false when the font has none. Here: none.
    virtual bool GetGlyph(u32 code, SPlugFontGlyph* out) const;
    // The advance correction between two characters, in glyph heights.
    virtual f32 GetKerning(u32 left, u32 right) const;
};
