#pragma once
// The high-quality block compressor: one level of 8-bit RGBA pixels to DXT1 or
// DXT5 blocks, through libsquish's iterative cluster fit. The slow, better
// encoder that "/HqDds" asks for; the texture path's own encoder is the fast one.
//
// The library runs the blocks of a level on threads of its own. Every block is
// compressed on its own, so the bytes never depend on how many threads ran.

#include <cstddef>
#include <cstdint>
#include <string>

namespace torvuhqdxt
{

enum class Format : uint32_t
{
    Dxt1, // 8 bytes a block; pixels whose alpha is below 128 become transparent
    Dxt5, // 16 bytes a block: interpolated alpha, then the colours
};

// The bytes of one level: a block for every 4 x 4 pixels, partial blocks at
// the right and bottom edges included.
size_t LevelBytes(uint32_t width, uint32_t height, Format format);

// Opens the library (libsquish) at the first call; false, with *why (when
// given) the loader's one-line reason, when it cannot be opened. Callers ask
// before the first level: CompressLevel writes nothing without it.
bool OpenEncoder(std::string* why);

// rgba holds width x height pixels, bytes R, G, B, A, the top row first; out
// receives LevelBytes(width, height, format) bytes, blocks row by row. Pixels
// past the edges of a partial block are left out of its fit.
void CompressLevel(const uint8_t* rgba, uint32_t width, uint32_t height, Format format, uint8_t* out);

} // namespace torvuhqdxt
