#pragma once
// CPlugFont: the base of the fonts. This holds what the text layout asks of
// a font: the width of a text (its "$" codes take no room) and the ascent
// ratio; the glyph layout and drawing belong to the concrete fonts.

#include "Plug.h"
#include "TextFormat.h"

#include <string>

constexpr u32 PlugClassId_Font = 0x0904D000u;

class CPlugFont : public CPlug
{
    MW_DECLARE_CLASS(CPlugFont, CPlug)
public:
    CPlugFont();
    ~CPlugFont() override;

    // The width of text drawn at height, read from state. Here: 0.
    virtual f32 MeasureText(const std::u16string& text, f32 height, const CTextFormatState& state);
    // The ascent over the glyph height. Here: 0.5.
    virtual f32 GetAscentRatio();
};
