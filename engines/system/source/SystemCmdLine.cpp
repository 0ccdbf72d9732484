/*
 * Splits command-line arguments into two parallel arrays, where the name at index i belongs to the
 * value at index i, and answers typed lookups from them. The getters go through FindValue and so
 * through Find, a linear search in the order given; a missing switch falls back to the caller's
 * default or to empty text. Arguments must be added before the questions that depend on them.
 */
#include "SystemCmdLine.h"

#include "ClassicParse.h"

#include <cstring>

namespace
{

// Room taken at the first switch: a command line rarely has more.
constexpr u32 InitialSwitchCapacity = 15;

// Values that switch a boolean option off; "disab" also covers "disable" and
// "disabled".
bool IsFalseWord(const CFastStringInt& value)
{
    static const char* const words[] = {"0", "false", "no", "n", "f"};
    CFastString text;
    value.GetAscii(text);
    for (const char* word : words)
        if (text.IsEqualNoCase(word, u32(std::strlen(word))))
            return true;
    return text.IsEqualNoCase("disab", 5, 5);
}

} // namespace

void CSystemCmdLine::AddArg(const CFastStringInt& arg)
{
    if (arg.IsEmpty() || arg.GetText()[0] != '/')
        return;
    if (Names.Capacity == 0 && !(Names.ReserveExact(InitialSwitchCapacity) && Values.ReserveExact(InitialSwitchCapacity)))
        return;
    CFastString* name = Names.AddSlot();
    if (!name)
        return;
    CFastStringInt* value = Values.AddSlot();
    if (!value)
    {
        // The name already has its slot, so it is dropped again: a name without a value would
        // shift the pairing of all later switches.
        Names.SetCountRaw(Names.Count - 1);
        return;
    }
    // Searched by length, not up to a zero unit: the value runs to the end.
    u32 equals = FastString_NotFound;
    for (u32 i = 0; i < arg.GetLength(); i++)
        if (arg.GetText()[i] == '=')
        {
            equals = i;
            break;
        }
    if (equals == FastString_NotFound)
    {
        arg.GetAscii(*name);
        value->Clear();
        return;
    }
    CFastStringIntView(arg.GetText(), equals).GetAscii(*name);
    // Only the first "=" separates: "/Name=a=b" gives the value "a=b", and "/Name=" an empty
    // value, the same as a bare "/Name".
    value->Set(arg.GetText() + equals + 1, arg.GetLength() - equals - 1);
}

void CSystemCmdLine::ToString(CFastStringInt& out) const
{
    out.Clear();
    for (u32 i = 0; i < Names.Count; i++)
    {
        out.AppendAscii(Names[i].GetText(), Names[i].GetLength());
        // "/a=" therefore comes back as "/a".
        if (!Values[i].IsEmpty())
        {
            out.AppendAscii("=");
            out.Append(Values[i]);
        }
        out.AppendAscii(" ");
    }
}

s32 CSystemCmdLine::Find(const char* name8, u32 length) const
{
    if (!name8 || length == 0 || name8[0] != '/')
        return -1;
    // The lengths must match too, so "/Max" does not find "/MaxSize". A repeated switch keeps its
    // later entries, which ToString prints but no lookup reaches.
    for (u32 i = 0; i < Names.Count; i++)
        if (Names[i].GetLength() == length && Names[i].IsEqualNoCase(name8, length))
            return s32(i);
    return -1;
}

const CFastStringInt* CSystemCmdLine::FindValue(const char* name8, u32 length) const
{
    const s32 index = Find(name8, length);
    return index < 0 ? nullptr : &Values[u32(index)];
}

bool CSystemCmdLine::GetBool(const char* name8, u32 length, bool def) const
{
    const CFastStringInt* value = FindValue(name8, length);
    if (!value)
        return def;
    return !IsFalseWord(*value);
}

s32 CSystemCmdLine::GetInt(const char* name8, u32 length, s32 def) const
{
    const CFastStringInt* value = FindValue(name8, length);
    if (!value)
        return def;
    CFastString utf8;
    value->GetUtf8(utf8);
    u32 number = 0;
    if (!FastString_ParseNatural(utf8, &number, false))
        return def;
    // The cast restores the sign: "-5" is held as 4294967291 in the unsigned number and becomes -5
    // here.
    return s32(number);
}

f32 CSystemCmdLine::GetReal(const char* name8, u32 length, f32 def) const
{
    const CFastStringInt* value = FindValue(name8, length);
    if (!value)
        return def;
    CFastString utf8;
    value->GetUtf8(utf8);
    f32 number = 0.0f;
    if (!FastString_ParseReal(utf8, &number))
        return def;
    return number;
}

const CFastStringInt& CSystemCmdLine::GetString(const char* name8, u32 length) const
{
    // Static, so the returned reference outlives the call. A reference to a found value points
    // into Values and should not be held across a later AddArg, which may grow the array.
    static const CFastStringInt empty;
    const CFastStringInt* value = FindValue(name8, length);
    return value ? *value : empty;
}

bool CSystemCmdLine::GetStringOr(const char* name8, u32 length, CFastStringInt& out, const CFastStringInt& def) const
{
    const CFastStringInt* value = FindValue(name8, length);
    const CFastStringInt& chosen = value ? *value : def;
    // out and def may be the same object; it then already holds the answer.
    if (&chosen != &out)
        out.Set(chosen);
    return value != nullptr;
}

bool CSystemCmdLine::GetString8(const char* name8, u32 length, CFastString& out8, const char* def8) const
{
    const CFastStringInt* value = FindValue(name8, length);
    if (value)
    {
        value->GetAscii(out8);
        return true;
    }
    // def8 may be out8's own text: copied before out8 changes.
    const CFastString copy(def8);
    out8.Set(copy);
    return false;
}
