#pragma once
// The Font command: TorvuImporter Font <description below the work folder>.
//
// The description is an XML file ending ".Font.xml" whose root element Font
// carries everything as attributes (one line a content maker writes beside
// the face):
//
//     <Font File="DejaVuSans.ttf" Size="32" Characters="32-126,160-255,0x2026"
//           Padding="1" TextureSize="1024"/>
//
//     File         a ".ttf" or ".otf" file, relative to the description's
//                  folder and below the work folder (required)
//     Size         the em size in pixels FreeType sets on the face, 4 to 256
//                  (required); not the line height, in which the metrics
//                  are stored (DejaVu Sans at 32 has a 38-pixel line)
//     Characters   code points and ranges, decimal or "0x" hexadecimal,
//                  apart by commas (default "32-126"); overlapping ranges
//                  count once, surrogates are passed over, the face's missing
//                  characters left out (a glyph it has but cannot render is
//                  an error)
//     Padding      pixels between glyphs and around them, 0 to 32 (default 1)
//     TextureSize  the largest page side, a power of two from 64 to 4096
//                  (default 1024)
//
// Any other attribute, or any element inside Font, is an error naming it.
//
// The glyphs are rendered by FreeType (anti-aliased coverage) and packed in as
// few square power-of-two pages as hold them (at most 16). Outputs, in the
// description's folder below the user folder ("Fonts\Title" for
// "Work\Fonts\Title.Font.xml"):
//
//     Title_Page<n>.dds            each page's coverage as 8-bit alpha
//     Title_Page<n>.Texture.Hvk    the texture over it (clamped)
//     Title.Font.hvk               the font: metrics, glyphs, kerning, pages
//
// Pages are uncompressed 8-bit alpha with one level: block compression keeps
// only a few levels of a 4 x 4 block's coverage, which frays the edges of
// small text, and texts are drawn near the size they were built at, where
// smaller levels would only blur glyphs into their neighbours' padding.
//
// Everything is built before anything is written; each file is written only
// when its bytes changed and reported "Created <path>" once every file is
// written. Any failure is one line and exit code 1, with the outputs left as
// they were: a write that fails midway takes back the files written before it
// (CImporterOutputSet), so that a font never names pages of another run.

#include "ImporterCommandList.h"
