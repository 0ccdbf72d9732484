#pragma once
// CSystemCmdLine: the switches of the command line ("/Name" or "/Name=value"),
// as name and value pairs in the order given, with typed questions answered
// from defaults when a switch is absent or its value unusable. The program
// entry feeds it every argument; arguments that are not switches (the command
// word, file names) are not kept.
//
//     options.AddArg(arg);                                   // each argument
//     const s32 maxSize = options.GetInt("/MaxSize", 1024);
//
// Names are 8-bit (code units of 128 and more become '_') and keep their "/";
// they are found without regard to letter case, at their first occurrence.
// Values stay wide. The options object owns copies of both.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"

#include <string_view>

class CSystemCmdLine
{
public:
    // Ignores an empty argument and one that does not start with "/". The name
    // is the text before the first "=", the value the text after it (empty
    // without "=").
    void AddArg(const CFastStringInt& arg);

    // Every switch as name, "=" and value when the value is not empty, then one
    // blank: "/a=1 /b ".
    void ToString(CFastStringInt& out) const;

    // Index of the first switch named name8 (length bytes, letter case ignored);
    // -1 when there is none, for an empty name, or one not starting with "/".
    s32 Find(const char* name8, u32 length) const;
    s32 Find(std::string_view name8) const { return Find(name8.data(), u32(name8.size())); }

    // Absent: def. Present: false for the values "0", "false", "no", "n", "f"
    // and any value starting with "disab" (letter case ignored), true for every
    // other value, the empty value of a bare "/Name" included.
    bool GetBool(const char* name8, u32 length, bool def) const;
    bool GetBool(std::string_view name8, bool def) const { return GetBool(name8.data(), u32(name8.size()), def); }
    // The value read as a decimal number; def when absent or unreadable. Read
    // through the unsigned reader, so "-5" gives -5.
    s32 GetInt(const char* name8, u32 length, s32 def) const;
    s32 GetInt(std::string_view name8, s32 def) const { return GetInt(name8.data(), u32(name8.size()), def); }
    f32 GetReal(const char* name8, u32 length, f32 def) const;
    f32 GetReal(std::string_view name8, f32 def) const { return GetReal(name8.data(), u32(name8.size()), def); }
    // The value, or the shared empty string when absent.
    const CFastStringInt& GetString(const char* name8, u32 length) const;
    const CFastStringInt& GetString(std::string_view name8) const { return GetString(name8.data(), u32(name8.size())); }
    // out becomes the value (true) or def (false).
    bool GetStringOr(const char* name8, u32 length, CFastStringInt& out, const CFastStringInt& def) const;
    // out8 becomes the value in 8-bit form as for names (true), or def8 (false;
    // null gives the empty text).
    bool GetString8(const char* name8, u32 length, CFastString& out8, const char* def8) const;

    u32 GetCount() const { return Names.Count; }

private:
    // The value of the switch, or null when absent.
    const CFastStringInt* FindValue(const char* name8, u32 length) const;

    CFastBuffer<CFastString> Names;
    CFastBuffer<CFastStringInt> Values;
};
