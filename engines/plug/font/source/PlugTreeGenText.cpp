/*
 * Turns a text with "$" codes into geometry under a tree node, and stores the settings that shape
 * it. GenerateText takes one of two paths: a single line drawn into the node itself, whose 2D
 * visuals are then scaled and shifted, or wrapped lines, each a non-rooted child moved through its
 * location. Both draw first and align afterwards, since alignment uses boxes measured from what
 * was drawn. ContentBox keeps the measured extent, and callers may pass a list to collect the
 * font's rectangles.
 */
#include "PlugTreeGenText.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugFontBitmap.h"
#include "PlugTree.h"
#include "PlugTreeIterator.h"
#include "PlugVisual2D.h"
#include "TextLineLayout.h"

#include <string>

namespace
{

// The explicit length carries embedded zeros along, and "$" codes stay in the copy for the font
// and the layout to interpret.
std::u16string WideText(const CFastStringInt& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.GetText()), text.GetLength());
}

// The vertical offset of the single line, from its content box.
f32 SingleLineOffsetY(u32 align, const GmBox& box, CPlugFont* font, f32 height)
{
    // Top and Bottom bring that edge of the box to y = 0. With a bitmap font the two centred modes
    // use font metrics instead of the box, so the line does not shift with the glyphs it happens
    // to contain; other fonts fall back to centring the box.
    const f32 cy = box.Center.y, hy = box.HalfSize.y;
    auto* bitmapFont = MwNod_Cast<CPlugFontBitmap>(font);
    switch (align)
    {
        case TextAlignV_Top: return -cy - hy;
        case TextAlignV_VCenter: return bitmapFont ? -(font->GetAscentRatio() * height * 0.5f) : -cy;
        case TextAlignV_Bottom: return hy - cy;
        case TextAlignV_VCenter2:
            return bitmapFont && bitmapFont->AreMetricsOrdered() ? -(bitmapFont->GetCenterMetric() * height * 0.5f)
                                                                 : -cy;
        default: return 0.f;
    }
}

// x' = m0 x + m1 y + m4, y' = m2 x + m3 y + m5.
void TransformPoint(const f32 m[6], f32* x, f32* y)
{
    // Both inputs are read before either is written, because y' needs the old x.
    const f32 px = *x, py = *y;
    *x = m[0] * px + m[1] * py + m[4];
    *y = m[2] * px + m[3] * py + m[5];
}

// Adds to the child's current offset, so successive calls accumulate: LayOutLines first stacks a
// line, then aligns it.
void MoveChild(CPlugTree* child, f32 dx, f32 dy)
{
    // A location not in use may hold anything, and SetUseLocation below would bring it into
    // effect, so the move then starts from identity.
    GmIso4 location = child->Location;
    if (!(child->Flags & PlugTreeFlag_UseLocation))
        location.SetIdentity();
    location.trans.x += dx;
    location.trans.y += dy;
    child->SetLocation(location);
    child->SetUseLocation(true);
}

} // namespace

CPlugTreeGenText::CPlugTreeGenText()
{
    GeneratorFlags = PlugTreeGenerator_IsSaveGenerated | PlugTreeGenerator_IsToKeepInSaveAsRelease;
}

CPlugTreeGenText::~CPlugTreeGenText()
{
    // Font is a counted reference; setting it to null gives the count back.
    MwNod_SetRef(Font, nullptr);
}

MW_DEFINE_CLASS(CPlugTreeGenText, PlugClassId_TreeGenText, MwClass_Creatable, "Text.Hvk");

// 0x0903F000 holds just the common fields, which 0x0903F001 stores too ahead of the two
// alignments, so the former is read but not written.
MW_DEFINE_CHUNKS(CPlugTreeGenText,
    {0x0903F000, MwChunk_ReadOnly},
    {0x0903F001, MwChunk_ReadWrite},
    {0x0903F002, MwChunk_ReadWrite},
    {0x0903F003, MwChunk_ReadWrite});

// Text, colour, height, ratio, a retired bool and the font.
void CPlugTreeGenText::ArchiveCommon(CClassicArchive* archive)
{
    archive->DoStringInt(&Text);
    archive->DoReal(&Color.x);
    archive->DoReal(&Color.y);
    archive->DoReal(&Color.z);
    archive->DoReal(&Color.w);
    archive->DoReal(&Height);
    archive->DoReal(&RatioXY);
    // Written as zero and dropped on reading; it keeps the font reference behind it at its place
    // in the stream.
    u32 retired = 0;
    archive->DoBool(&retired);
    archive->DoNodRef(Font);
    // Only a font can draw the text.
    if (!archive->IsWriting && Font && !Font->IsA(PlugClassId_Font))
        MwNod_SetRef(Font, nullptr);
}

void CPlugTreeGenText::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0903F000: ArchiveCommon(archive); break;
        case 0x0903F001:
            ArchiveCommon(archive);
            archive->DoNat32(&AlignVertical);
            archive->DoNat32(&AlignHorizontal);
            break;
        case 0x0903F002:
            archive->DoReal(&ClipLength);
            archive->DoNat32(&MaxLine);
            archive->DoNat32(&ClipLineMin);
            archive->DoNat32(&ClipLineMax);
            break;
        case 0x0903F003:
        {
            // Version 0 ends after TextStyleFlag, so reading it leaves NoAutoShrink as it was.
            u32 version = 1;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                break;
            archive->DoBool(&TextStyleFlag);
            if (version >= 1)
                archive->DoBool(&NoAutoShrink);
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugTreeGenText::SetFont(CPlugFont* font)
{
    // Nothing is redrawn here; the new font shows at the next Generate.
    MwNod_SetRef(Font, font);
}

void CPlugTreeGenText::Generate(CPlugTree* tree)
{
    GenerateText(tree, nullptr);
}

void CPlugTreeGenText::Ungenerate(CPlugTree* tree)
{
    if (!tree)
        return;
    // Rooted children survive, which is why LayOutLines marks its line nodes as non-rooted.
    tree->DeleteUnrootedChilds();
    tree->SetVisual(nullptr, nullptr, nullptr, false);
    tree->SetSurface(nullptr);
}

void CPlugTreeGenText::GenerateText(CPlugTree* tree, CFastBuffer<SPlugFontRect>* rects)
{
    if (!tree)
        return;
    CPlugFont* font = MwNod_Cast<CPlugFont>(Font);
    if (!font || Text.GetLength() == 0)
        Ungenerate(tree);
    else if (MaxLine == PlugTreeGenText_SingleLine)
        LayOutSingleLine(tree, font, rects);
    else
    {
        // Earlier lines must go first, or the new ones would be added beside them and the stacking
        // would count both.
        Ungenerate(tree);
        LayOutLines(tree, font, rects);
        tree->GetContentBBox(&ContentBox);
    }
    tree->UpdateBBox(true);
}

void CPlugTreeGenText::LayOutSingleLine(CPlugTree* tree, CPlugFont* font, CFastBuffer<SPlugFontRect>* rects)
{
    // The text is drawn long enough to be shrunk into its clip afterwards.
    const f32 limit = NoAutoShrink ? ClipLength : 2.f * ClipLength;
    // The list may already hold rectangles of other texts; only those from this index on are
    // transformed below.
    const u32 firstRect = rects ? rects->Count : 0;
    const f32 width = font->RenderTextBgra(tree, WideText(Text), Height, Color, TextStyleFlag, limit, nullptr,
                                           nullptr, rects, FontArgs[0], FontArgs[1]);
    // Measured before the transform, so the box is in unshrunk units and the horizontal shifts
    // below multiply it by s.
    tree->GetContentBBox(&ContentBox);
    f32 s = 1.f;
    // Shrinks only, never stretches, and a ClipLength of zero or less means no limit.
    if (!NoAutoShrink && ClipLength > 0.f && ClipLength < width)
        s = ClipLength / width;
    f32 dx = 0.f;
    if (AlignHorizontal == TextAlignH_HCenter)
        dx = ContentBox.HalfSize.x * s;
    else if (AlignHorizontal == TextAlignH_Right)
        dx = 2.f * ContentBox.HalfSize.x * s;
    const f32 dy = SingleLineOffsetY(AlignVertical, ContentBox, font, Height);
    // Height shrinks less than width, and only once the text is squeezed to 0.85 or below.
    // ClipLength 1 with width 1.25 gives s = 0.8, so x scales by 0.8 and y by 0.9; with width 1.1,
    // s is about 0.91 and y stays at 1.
    const f32 m[6] = {s, 0.f, 0.f, s <= 0.85f ? 0.9f : 1.f, dx, dy};

    CPlugTreeIterator walk;
    walk.StartOnVisual(tree, PlugTreeWalk_SkipRoots, 0);
    while (CPlugVisual* visual = walk.NextVisual())
        if (auto* flat = MwNod_Cast<CPlugVisual2D>(visual))
        {
            flat->Transform2D(m);
            flat->UpdateBBox();
        }
    for (u32 i = firstRect; rects && i < rects->Count; i++)
    {
        // The rectangles get the same transform as the visuals, or they would no longer match the
        // drawn text.
        SPlugFontRect& rect = rects->Items[i];
        if (rect.Node != tree)
            continue;
        TransformPoint(m, &rect.X0, &rect.Y0);
        TransformPoint(m, &rect.X1, &rect.Y1);
    }
}

void CPlugTreeGenText::LayOutLines(CPlugTree* tree, CPlugFont* font, CFastBuffer<SPlugFontRect>* rects)
{
    STextLayoutParams params;
    params.Height = Height;
    params.ClipLength = ClipLength;
    params.MaxLine = MaxLine;
    params.ClipLineMin = ClipLineMin;
    params.ClipLineMax = ClipLineMax;
    params.AlignVertical = AlignVertical;
    params.EllipsisOnLastLine = EllipsisOnLastLine;
    params.NoWrapOnLastLine = NoWrapOnLastLine;
    const std::u16string text = WideText(Text);
    const CTextFormatState start = TextFormat_StartState(Color, TextStyleFlag);
    // Bottom-aligned text past MaxLine keeps only its last lines: the layout
    // leaves the others out before anything is drawn.
    for (const STextLayoutLine& line : TextLayout_BreakLines(text, *font, params, start))
    {
        if (!line.Drawn)
            continue;
        CPlugTree* child = new CPlugTree();
        child->SetIsRooted(false);
        tree->AddChild(child);
        // Each line starts with the format state the layout recorded for it, so colours and styles
        // set on an earlier line carry over the break.
        CTextFormatState state = line.Start;
        font->RenderText(child, line.Text, Height, Color, ClipLength, nullptr, nullptr, state, rects, FontArgs[0],
                         FontArgs[1]);
    }

    // One below the other.
    for (u32 i = 0; i < tree->Childs.Count; i++)
    {
        CPlugTree* child = tree->Childs[i];
        // Lines lie Height * LineSpacing apart, with the second at -Height whatever the spacing.
        // With Height 0.1 and LineSpacing 1.5 the offsets are 0.05, -0.1 and -0.25; with
        // LineSpacing 1 they are 0, -0.1 and -0.2.
        if (!child->IsRoot())
            MoveChild(child, 0.f, -Height * (f32(i) * LineSpacing - (LineSpacing - 1.f)));
    }

    // The boxes have to take in the stacking before the whole block is measured for dy.
    tree->UpdateBBox(false);
    GmBox box;
    tree->GetContentBBox(&box);
    f32 dy = 0.f;
    // One dy serves every line, so the block moves as a whole and keeps its spacing, while dx is
    // worked out per line. Unlike the single-line path, both centred modes use the box here.
    switch (AlignVertical)
    {
        case TextAlignV_Top: dy = -(box.Center.y + box.HalfSize.y); break;
        case TextAlignV_VCenter:
        case TextAlignV_VCenter2: dy = -box.Center.y; break;
        case TextAlignV_Bottom: dy = -(box.Center.y - box.HalfSize.y); break;
        default: break;
    }
    for (u32 i = 0; i < tree->Childs.Count; i++)
    {
        CPlugTree* child = tree->Childs[i];
        if (child->IsRoot())
            continue;
        const f32 cx = child->BoundingBoxCenter.x, hx = child->BoundingBoxHalfDiag.x;
        f32 dx = 0.f;
        // A negative half width marks a box without extent; such a line keeps its x.
        if (hx >= 0.f)
        {
            // Left brings the line's largest x to 0 and Right its smallest: text runs towards
            // negative x. A line with cx = -0.3 and hx = 0.3 moves by 0 for Left, 0.3 for HCenter
            // and 0.6 for Right.
            if (AlignHorizontal == TextAlignH_Left)
                dx = -(cx + hx);
            else if (AlignHorizontal == TextAlignH_HCenter)
                dx = -cx;
            else if (AlignHorizontal == TextAlignH_Right)
                dx = -(cx - hx);
        }
        MoveChild(child, dx, dy);
    }
}

namespace
{
// A label's position is its stored value, so the order must match the TextAlignH_ and TextAlignV_
// constants, and the count in each record its table. VCenter2 therefore comes after None, as value
// 4.
constexpr const char* AlignHorizontalLabels[] = {"Left", "HCenter", "Right", "None"};
constexpr SMwEnumRecord AlignHorizontalEnum = {"CPlugTreeGenText::EAlignHorizontal::", 4, AlignHorizontalLabels};
constexpr const char* AlignVerticalLabels[] = {"Top", "VCenter", "Bottom", "None", "VCenter2"};
constexpr SMwEnumRecord AlignVerticalEnum = {"CPlugTreeGenText::EAlignVertical::", 5, AlignVerticalLabels};
} // namespace

// TextStyleFlag and NoAutoShrink are stored in a chunk but are not members. LineSpacing,
// EllipsisOnLastLine, NoWrapOnLastLine and FontArgs are neither, so code has to set them again
// after a load.
MW_BEGIN_MEMBERS(CPlugTreeGenText)
    MW_MEMBER(0, StringInt, "Text", Text, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(1, "Font", Font, MwMemberFlags_ReadWrite, CPlugFont),
    MW_MEMBER(2, Vec4, "Color", Color, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Real, "Height", Height, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Real, "RatioXY", RatioXY, MwMemberFlags_ReadWrite),
    MW_MEMBER_ENUM(5, "AlignHorizontal", AlignHorizontal, MwMemberFlags_ReadWrite, AlignHorizontalEnum),
    MW_MEMBER_ENUM(6, "AlignVertical", AlignVertical, MwMemberFlags_ReadWrite, AlignVerticalEnum),
    MW_MEMBER(7, Real, "ClipLength", ClipLength, MwMemberFlags_ReadWrite),
    MW_MEMBER(8, Natural, "MaxLine", MaxLine, MwMemberFlags_ReadWrite),
    MW_MEMBER(9, Natural, "ClipLineMin", ClipLineMin, MwMemberFlags_ReadWrite),
    MW_MEMBER(10, Natural, "ClipLineMax", ClipLineMax, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugTreeGenText);
