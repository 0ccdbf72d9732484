#pragma once
// The Font command's description reader: the root element Font and its
// attributes (ImporterFont.h), read from the description's text.

#include "PlugFontBitmap.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// What a description asks for.
struct SImporterFontDescription
{
    std::filesystem::path File; // relative to the description's folder, staying below it
    u32 Size = 0;
    std::vector<u32> Codes; // sorted, each once, no surrogates
    SPlugFontPagesOptions Pages;
};

// False, with *why (one line, without the description's name), when the text
// is no description.
bool ImporterFontDescription_Read(const char* text, size_t size, SImporterFontDescription& out, std::string* why);
