/*
 * Measures the boxes with an area, orders them, then tries page sides from small to large until
 * the boxes go in. FontPages_Pack drives Fill, which builds fresh CPageFill pages on each attempt
 * and writes into the caller's layout, so a failed attempt leaves partial results that the next
 * one resets.
 */
#include "FontPagePacker.h"

#include "ClassicRefuse.h"
#include "GmRectPacker.h"

#include <algorithm>
#include <memory>

namespace
{

constexpr u32 SmallestSide = 16;
constexpr const char* TooManyPages = "the characters need more texture pages than a font may have";

// One page being filled: the packer's region tree over the page less its
// padding at the right and bottom edges (each box carries its own at its
// left and top).
class CPageFill
{
public:
    CPageFill(u32 side, u32 padding) : Padding(padding)
    {
        Packer.Nodes = new CFastBuffer<GmRectPackerNode>();
        GmRectPackerNode* root = Packer.Nodes->AddSlot();
        *root = GmRectPackerNode{};
        // The subtraction is unsigned, so side must not be below padding; FontPages_Pack ensures
        // it by requiring room for the widest box and twice the padding.
        root->W = root->H = f32(side - padding);
    }

    bool Place(const SFontPageBox& box, u32* x, u32* y)
    {
        // With side 64 and padding 1 the tree covers 63 pixels. A 10 pixel box takes 11 of them,
        // so one at region X 52 has its ink at 53 to 62 and column 63 stays free.
        const GmVec2 size = {f32(box.Width + Padding), f32(box.Height + Padding)};
        const s32 leaf = Packer.Insert(0, &size);
        if (leaf < 0)
            return false;
        GmRectPackerNode& node = (*Packer.Nodes)[leaf];
        node.RectIndex = 0;
        *x = u32(node.X) + Padding;
        *y = u32(node.Y) + Padding;
        return true;
    }

private:
    GmRectPacker Packer; // owns its Nodes
    u32 Padding;
};

bool HasArea(const SFontPageBox& box)
{
    return box.Width && box.Height;
}

// Fills pages of one side in order; false when more than maxPages are needed.
bool Fill(const std::vector<SFontPageBox>& boxes, const std::vector<u32>& order, u32 side, u32 padding, u32 maxPages,
          SFontPageLayout& out)
{
    std::vector<std::unique_ptr<CPageFill>> pages;
    // Resets what an earlier attempt with a smaller side wrote.
    out.Places.assign(boxes.size(), SFontPagePlace{});
    for (u32 index : order)
    {
        SFontPagePlace& place = out.Places[index];
        bool placed = false;
        for (u32 p = 0; p < pages.size() && !placed; p++)
            if ((placed = pages[p]->Place(boxes[index], &place.X, &place.Y)))
                place.Page = p;
        if (placed)
            continue;
        if (pages.size() == maxPages)
            return false;
        pages.push_back(std::make_unique<CPageFill>(side, padding));
        place.Page = u32(pages.size() - 1);
        if (!pages.back()->Place(boxes[index], &place.X, &place.Y))
            return false;
    }
    // Without a box to place, one empty page is still reported.
    out.Sides.assign(std::max<size_t>(pages.size(), 1), side);
    return true;
}

} // namespace

bool FontPages_Pack(const std::vector<SFontPageBox>& boxes, u32 padding, u32 maxSide, u32 maxPages,
                    SFontPageLayout& out, std::string* why)
{
    out = SFontPageLayout{};
    std::vector<u32> order;
    u64 area = 0;
    u32 widest = 0;
    for (u32 i = 0; i < boxes.size(); i++)
        if (HasArea(boxes[i]))
        {
            order.push_back(i);
            area += u64(boxes[i].Width + padding) * (boxes[i].Height + padding);
            widest = std::max({widest, boxes[i].Width, boxes[i].Height});
        }
    if (u64(widest) + 2 * padding > maxSide)
        return Classic_Refuse(why, "a glyph is larger than the largest texture");
    // Area alone is a lower bound on the room needed, so this refuses hopeless sets before
    // packing.
    if (area > u64(maxPages) * maxSide * maxSide)
        return Classic_Refuse(why, TooManyPages);
    // The stable sort keeps boxes of equal size in input order.
    std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) {
        return boxes[a].Height != boxes[b].Height ? boxes[a].Height > boxes[b].Height : boxes[a].Width > boxes[b].Width;
    });
    // Starts at the first side whose area could suffice: for area 1000, widest 20 and padding 1,
    // 16 gives only 256 pixels, while 32 gives 1024 and also exceeds 22.
    u32 side = SmallestSide;
    while (side < maxSide && (u64(side) * side < area || side < widest + 2 * padding))
        side *= 2;
    for (; side < maxSide; side *= 2)
        if (Fill(boxes, order, side, padding, 1, out))
            return true;
    if (Fill(boxes, order, maxSide, padding, maxPages, out))
        return true;
    out = SFontPageLayout{};
    return Classic_Refuse(why, TooManyPages);
}
