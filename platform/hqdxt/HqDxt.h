#pragma once
// The high-quality block compressor: one level of 8-bit RGBA pixels to DXT1 or
// DXT5 blocks, through libsquish's iterative cluster fit. The slow, better
// encoder that "/HqDds" asks for; the texture path's own encoder is the fast one.
//
// Every block is compressed on its own, so a level may be cut into bands of
// block rows compressed on as many threads as the caller has: the bytes never
// depend on how the rows were shared. The library's own threads (OpenMP, in
// its whole-image call) are not used: they split a level in as many equal
// parts as there are cores, and the parts whose blocks are slow to fit keep
// the others waiting.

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
// before the first level: CompressBlockRows writes nothing without it.
bool OpenEncoder(std::string* why);

// rgba holds width x height pixels, bytes R, G, B, A, the top row first. The
// blocks of the block rows [firstRow, endRow) (4 pixel rows each; rows past
// the level's last are none) are written to out, row by row, the first row's
// first block at out: the level's bytes from that row on, as LevelBytes
// counts them. Pixels past the edges of a partial block are left out of its
// fit.
void CompressBlockRows(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t firstRow, uint32_t endRow,
                       Format format, uint8_t* out);

} // namespace torvuhqdxt
