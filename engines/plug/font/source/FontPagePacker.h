#pragma once
// Glyph boxes laid out in square texture pages: as few pages as hold them,
// each a power of two on the side and no larger than the largest side given.
// When everything fits in one page, that page is the smallest that holds it;
// otherwise every page has the largest side, filled one after the other.
// Boxes are placed tallest first by the rectangle packer's tree of free
// regions, padding pixels apart and from the page's edges, so that sampling a
// glyph never reaches its neighbour.

#include "ClassicTypes.h"

#include <string>
#include <vector>

struct SFontPageBox
{
    u32 Width = 0;
    u32 Height = 0;
};

struct SFontPagePlace
{
    u32 Page = 0;
    u32 X = 0; // the box's top left corner in its page, in pixels
    u32 Y = 0;
};

struct SFontPageLayout
{
    std::vector<SFontPagePlace> Places; // one per box; boxes without an area are at page 0, (0, 0)
    std::vector<u32> Sides;             // of each page
};

// False, with *why set (when not null), when a box does not fit a page of
// maxSide or the boxes would need more than maxPages pages.
bool FontPages_Pack(const std::vector<SFontPageBox>& boxes, u32 padding, u32 maxSide, u32 maxPages,
                    SFontPageLayout& out, std::string* why);
