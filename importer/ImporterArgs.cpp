/*
 * Sorts the program's arguments into converted texts, raw bytes, switches and a command word, and
 * separately judges whether an argument's raw bytes survive the conversion.
 */
#include "ImporterArgs.h"

#include "ClassicUtf.h"
#include "FastString.h"

#include <algorithm>
#include <cstring>

void ImporterArgs_Parse(int argc, const char* const* argv, SImporterArgs& out)
{
    for (int i = 1; i < argc; i++)
    {
        if (!argv[i])
            continue;
        CFastStringInt* arg = out.Args.AddSlot();
        if (!arg)
            break;
        // Added only once the slot exists, so that Args and Bytes share one index; a null argument
        // takes no place in either.
        out.Bytes.emplace_back(argv[i]);
        arg->SetUtf8(argv[i], u32(std::strlen(argv[i])));
        if (arg->StartsWithChar('/'))
            out.Options.AddArg(*arg);
        else if (out.CommandIndex < 0 && !arg->IsEmpty())
            out.CommandIndex = s32(out.Args.Count - 1);
    }
    out.UseCurrentDir =
        out.Options.Find(ImporterArgs_UseCurrentDir, u32(std::strlen(ImporterArgs_UseCurrentDir))) >= 0;
}

const char* ImporterArgs_WhyRefused(const std::string& bytes)
{
    // The cast matters where char is signed: bytes from 128 up, which UTF-8 uses, would otherwise
    // be negative and count as below 32.
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }))
        return "a control character would end or fake a report line";
    if (!Utf8_IsWellFormed(bytes.data(), bytes.size()))
        return "it is not UTF-8";
    // Well-formed text still loses U+FEFF on its way to UTF-16.
    CFastStringInt text;
    text.SetUtf8(bytes.data(), u32(bytes.size()));
    CFastString back;
    text.GetUtf8(back);
    if (std::string(back.GetText(), back.GetLength()) != bytes)
        return "it holds a character that names cannot keep (U+FEFF)";
    return nullptr;
}
