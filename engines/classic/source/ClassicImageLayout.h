#pragma once
// Description of an image in memory that the image code fills before an export
// (Image_WriteTga) or a channel analysis (Image_ComputeChannelShifts).
//
// Ownership: the layout owns Pixels and SecondBlock, both allocated with
// new u8[], and frees them when destroyed. An owner that only lends them sets
// both pointers to null before the layout goes. Layouts are not copied.

#include "ClassicTypes.h"

// Index of each channel in the shift result arrays.
enum EClassicChannel : u32 {
    EClassicChannel_Blue = 0,
    EClassicChannel_Green = 1,
    EClassicChannel_Red = 2,
    EClassicChannel_Alpha = 3,
};

class CClassicImageLayout {
public:
    CClassicImageLayout() = default;
    virtual ~CClassicImageLayout();
    CClassicImageLayout(const CClassicImageLayout&) = delete;
    CClassicImageLayout& operator=(const CClassicImageLayout&) = delete;

    u32 Width = 0;
    u32 Height = 0;           // rows
    u32 Reserved0 = 0;        // set to 1 by the image code; not read here
    u32 Reserved1 = 0;        // set to 1 by the image code; not read here
    u32 BitsPerPixel = 0;
    u32 Reserved2 = 0;        // set to 1 by the image code; not read here
    u32 RowPitch = 0;         // bytes from one row to the next
    u8* Pixels = nullptr;     // owned, see above
    u8* SecondBlock = nullptr; // owned, see above
    // Channel masks; the image code's 8-bit channels are 0xFF0000, 0xFF00, 0xFF and 0xFF000000.
    u32 RedMask = 0;
    u32 GreenMask = 0;
    u32 BlueMask = 0;
    u32 AlphaMask = 0;
    u32 Reserved3 = 0;
    u32 Reserved4 = 0;
    u32 Reserved5 = 0;
    // Results of Image_ComputeChannelShifts, indexed by EClassicChannel
    // (blue, green, red, alpha).
    u8 ExpandShift[4] = {};   // left shift that widens the channel to 8 bits
    u8 RightShift[4] = {};    // position of the channel's lowest bit (32: no channel)
    u8 ByteIndex[4] = {};     // byte of an 8-bit channel inside the pixel, else 255
};
