#include "PlugFont.h"

#include "ClassicUtf.h"
#include "MwMemberTable.h"
#include "PlugTree.h"
#include "PlugVisualQuads2D.h"

#include <vector>

namespace
{

// The pen of one line: places characters one after the other, with their
// kerning, and refuses those that would end past the limit.
class CTextPen
{
public:
    CTextPen(const CPlugFont& font, f32 height, f32 limit) : Font(font), Height(height), Limit(limit) {}

    // The glyph of the character and where it starts; false when the font has
    // no glyph for it or it does not fit (nothing placed then).
    bool Place(u32 code, const CTextFormatState& state, SPlugFontGlyph* glyph, f32* x)
    {
        if (state.Flags & TextFormatFlag_Upper)
            code = Text_ToUpperCodePoint(code);
        if (!Font.GetGlyph(code, glyph))
            return false;
        const f32 start = X + (Previous ? Font.GetKerning(Previous, code) * Height : 0.f);
        const f32 end = start + glyph->Advance * Height;
        if (Limit > 0.f && end > Limit)
            return false;
        *x = start;
        X = end;
        Previous = code;
        return true;
    }

    f32 X = 0.f;

private:
    const CPlugFont& Font;
    f32 Height;
    f32 Limit;
    u32 Previous = 0;
};

struct SQuad
{
    SPlugQuad2DCorner Corners[4];
};

// What one draw collects: the quads of the glyphs and the rectangles of the
// link runs.
class CTextDrawing
{
public:
    CTextDrawing(f32 height, f32 alpha, CFastBuffer<SPlugFontRect>* rects) : Height(height), Alpha(alpha), Rects(rects)
    {
    }

    void Glyph(const SPlugFontGlyph& g, f32 x, f32 baseline, const CTextFormatState& state)
    {
        if (!g.HasInk())
            return;
        GmVec4 colour = TextFormat_UnpackColour(state.Colour);
        colour.w *= Alpha;
        const f32 left = x + g.X0 * Height, right = x + g.X1 * Height;
        const f32 bottom = baseline + g.Y0 * Height, top = baseline + g.Y1 * Height;
        // Corners in the order of the quads' texture corners: top left, top
        // right, bottom left, bottom right.
        Quads.push_back({{{{left, top}, {g.U0, g.V0}, colour},
                          {{right, top}, {g.U1, g.V0}, colour},
                          {{left, bottom}, {g.U0, g.V1}, colour},
                          {{right, bottom}, {g.U1, g.V1}, colour}}});
    }

    // The run of link characters grows by [x0, x1] on the line at baseline.
    void Link(CPlugTree* node, f32 x0, f32 x1, f32 baseline, const CTextFormatState& state)
    {
        if (!Rects)
            return;
        const bool inLink = state.Flags & TextFormatFlag_InLink;
        if (!inLink)
        {
            OpenRun = false;
            return;
        }
        if (OpenRun && Rects->Count && Rects->Items[Rects->Count - 1].State.LinkTarget == state.LinkTarget)
        {
            Rects->Items[Rects->Count - 1].X1 = x1;
            return;
        }
        SPlugFontRect rect;
        rect.X0 = x0;
        rect.X1 = x1;
        rect.Y0 = baseline - Height * 0.25f;
        rect.Y1 = baseline + Height;
        rect.Node = node;
        rect.State = state;
        Rects->Add(rect);
        OpenRun = true;
    }

    void EndLine() { OpenRun = false; }

    // The quads become node's visual; a text without ink leaves it none.
    void SetInto(CPlugTree* node) const
    {
        if (Quads.empty())
        {
            node->SetVisual(nullptr, nullptr, nullptr, false);
            return;
        }
        CPlugVisualQuads2D* visual = new CPlugVisualQuads2D();
        visual->AddRef();
        visual->SetQuadCount(u32(Quads.size()));
        SPlugVisualTexCoordLayer layer;
        if (layer.AllocLayerOfKind(0, visual->GetVertexCount()))
            visual->AddTexCoordLayer(layer);
        visual->SetUseVertexColor(true);
        for (u32 i = 0; i < Quads.size(); i++)
            visual->SetQuad(i, Quads[i].Corners);
        visual->UpdateBBox();
        node->SetVisual(visual, nullptr, nullptr, false);
        visual->Release();
    }

private:
    f32 Height;
    f32 Alpha;
    CFastBuffer<SPlugFontRect>* Rects;
    std::vector<SQuad> Quads;
    bool OpenRun = false;
};

// Draws the line's characters from state on; answers the pen's end. A line
// feed ends the line when stopAtLineFeed, else it is passed over.
f32 DrawLine(const CPlugFont& font, const std::u16string& text, u32* pos, f32 height, f32 limit, f32 baseline,
             CTextFormatState& state, CTextDrawing& drawing, CPlugTree* node)
{
    CTextPen pen(font, height, limit);
    for (;;)
    {
        const u32 code = TextFormat_ReadNext(text, pos, state, nullptr);
        if (code == 0 || code == '\n')
            break;
        SPlugFontGlyph glyph;
        f32 x = 0.f;
        if (!pen.Place(code, state, &glyph, &x))
            continue;
        drawing.Glyph(glyph, x, baseline, state);
        drawing.Link(node, x, pen.X, baseline, state);
    }
    drawing.EndLine();
    return pen.X;
}

} // namespace

CPlugFont::CPlugFont()
{
}

CPlugFont::~CPlugFont()
{
}

MW_DEFINE_CLASS(CPlugFont, PlugClassId_Font, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFont);

f32 CPlugFont::MeasureText(const std::u16string& text, f32 height, const CTextFormatState& state)
{
    CTextFormatState reading = state;
    CTextPen pen(*this, height, 0.f);
    u32 pos = 0;
    while (const u32 code = TextFormat_ReadNext(text, &pos, reading, nullptr))
    {
        SPlugFontGlyph glyph;
        f32 x = 0.f;
        if (code != '\n')
            pen.Place(code, reading, &glyph, &x);
    }
    return pen.X;
}

f32 CPlugFont::GetAscentRatio()
{
    return 0.5f;
}

f32 CPlugFont::RenderTextBgra(CPlugTree* tree, const std::u16string& text, f32 height, const GmVec4& colour,
                              u32 styleFlag, f32 lengthLimit, f32* outWidth, f32* outHeight,
                              CFastBuffer<SPlugFontRect>* rects, u32, u32)
{
    if (!tree)
        return 0.f;
    CTextFormatState state = TextFormat_StartState(colour, styleFlag);
    CTextDrawing drawing(height, colour.w, rects);
    f32 width = 0.f;
    u32 lines = 0;
    for (u32 pos = 0; pos < text.size(); lines++)
    {
        const f32 line = DrawLine(*this, text, &pos, height, lengthLimit, -f32(lines) * height, state, drawing, tree);
        width = line > width ? line : width;
    }
    drawing.SetInto(tree);
    if (outWidth)
        *outWidth = width;
    if (outHeight)
        *outHeight = f32(lines) * height;
    return width;
}

f32 CPlugFont::RenderText(CPlugTree* node, const std::u16string& line, f32 height, const GmVec4& colour,
                          f32 lengthLimit, f32* outX, f32* outY, CTextFormatState& state,
                          CFastBuffer<SPlugFontRect>* rects, u32, u32)
{
    if (!node)
        return 0.f;
    CTextDrawing drawing(height, colour.w, rects);
    u32 pos = 0;
    const f32 width = DrawLine(*this, line, &pos, height, lengthLimit, 0.f, state, drawing, node);
    // A line is one line: what a stray line feed leaves is read for its codes.
    while (TextFormat_ReadNext(line, &pos, state, nullptr) != 0)
    {
    }
    drawing.SetInto(node);
    if (outX)
        *outX = width;
    if (outY)
        *outY = 0.f;
    return width;
}

bool CPlugFont::GetGlyph(u32, SPlugFontGlyph*) const
{
    return false;
}

f32 CPlugFont::GetKerning(u32, u32) const
{
    return 0.f;
}

MW_DEFINE_NO_MEMBERS(CPlugFont);
