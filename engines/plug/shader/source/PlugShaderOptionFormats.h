#pragma once
// The option layouts of older shader files. Each read-only shader chunk that
// carries an old option word names one of these formats; the conversion turns
// the old words into the current OptionWord0 (and, for formats 6 and 7, the
// texcoord count in OptionWord1 bits 0-3) with fixed bit maps. Nothing writes
// these layouts any more.

#include "ClassicTypes.h"

// Converts old (and old2, the second old word, for formats 2, 5, 6 and 7)
// into word0 and word1; the bits a format keeps stay as they are. A format
// outside 1-7 changes nothing.
void PlugShaderOptions_Convert(u32 format, u32 old, u32 old2, u32& word0, u32& word1);
