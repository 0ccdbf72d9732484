#pragma once
// The image formats a file of pixels may come in.

#include "ClassicTypes.h"

enum class EPlugImageFileKind : u32
{
    Tga,
    Dds,
    Png,
    Jpeg,
    Hdr,
};
