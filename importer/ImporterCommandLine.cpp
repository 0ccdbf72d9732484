/*
 * Checks a command line against the rule of one command and fills the option fields on the way.
 * Arguments after the command word are walked first, then the switches before it. Each switch is
 * split at "=", looked up in the command's table and then among the engine switches, checked for
 * its kind, stored, and compared with the switches already seen. The one plain argument must be a
 * path below the work folder. The first failure writes *why and ends the check, so *options counts
 * only when the result is true.
 */
#include "ImporterCommandLine.h"

#include "ClassicParse.h"
#include "FastString.h"
#include "FastStringView.h"
#include "ImporterArgs.h"
#include "ImporterFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The engines' own switches: every command line may carry them.
constexpr SImporterOption EngineSwitches[] = {
    ImporterOption_Switch("/usecurrentdir", nullptr),
    ImporterOption_Text("/d3d_max_level", nullptr),
    ImporterOption_Switch("/computeallshadows", nullptr),
};

// The largest signed 32-bit value. The parse itself goes up to 4294967295, so 3000000000 parses
// and is refused by this limit alone.
constexpr u32 LargestWholeNumber = 2147483647u;

bool SameNoCase(const std::string& a, const char* b)
{
    return ImporterFiles_Lower(a) == ImporterFiles_Lower(b);
}

const SImporterOption* FindOption(const std::string& name, const SImporterOption* options, u32 count)
{
    for (u32 i = 0; i < count; i++)
        if (SameNoCase(name, options[i].Name))
            return &options[i];
    return nullptr;
}

// The text is used both in the usage line and in refusals; a switch gets none.
const char* Placeholder(EImporterOptionKind kind)
{
    switch (kind)
    {
        case EImporterOptionKind::WholeNumber: return "=<n>";
        case EImporterOptionKind::PositiveReal: return "=<x>";
        case EImporterOptionKind::Text: return "=<name>";
        case EImporterOptionKind::Switch: break;
    }
    return "";
}

bool IsWholeNumber(const std::string& value)
{
    u32 number = 0;
    const char* end = value.data() + value.size();
    // from_chars takes no leading space or sign here, so " 5", "+5" and "-5" fail, and the test
    // against end refuses trailing text as in "512px".
    const auto result = std::from_chars(value.data(), end, number);
    return !value.empty() && result.ec == std::errc() && result.ptr == end && number <= LargestWholeNumber;
}

bool IsPositiveReal(const std::string& value)
{
    // Parsed as a double, then tested as a float: 1e-60 is above 0 as a double but becomes 0 as a
    // float, and is refused. The upper limit keeps the conversion within a float's range, and
    // isfinite is needed because from_chars accepts "inf" and "nan".
    double number = 0.0;
    const char* end = value.data() + value.size();
    const auto result = std::from_chars(value.data(), end, number);
    // Read as the engine reads it: a float that stays a number above 0.
    return !value.empty() && result.ec == std::errc() && result.ptr == end && std::isfinite(number) &&
           number <= 3.4e38 && f32(number) > 0.f;
}

// Why the value does not fit the kind, or null.
const char* WhyNotValue(EImporterOptionKind kind, const std::string& value, bool hasValue)
{
    switch (kind)
    {
        // hasValue tells "/NoWeld" from "/NoWeld=": the second is refused although its value is
        // empty.
        case EImporterOptionKind::Switch: return hasValue ? "a switch takes no value" : nullptr;
        case EImporterOptionKind::WholeNumber:
            return IsWholeNumber(value) ? nullptr : "the value must be a whole number from 0 to 2147483647";
        case EImporterOptionKind::PositiveReal:
            return IsPositiveReal(value) ? nullptr : "the value must be a number above 0";
        case EImporterOptionKind::Text: return value.empty() ? "the value is missing" : nullptr;
    }
    return nullptr;
}

// An argument that starts with "/" is an option, but one whose name holds a
// "/" or a "." (as "/home/me/Crate.dae") is an absolute path given for a file.
bool LooksLikeAbsolutePath(const std::string& name)
{
    // The search starts after the leading "/". The name ends before any "=", so a "/" or "." in a
    // value, as in "/ForceScale=2.5", does not make the option a path.
    return name.size() > 1 && name[0] == '/' && name.find_first_of("/.", 1) != std::string::npos;
}

// The checked value into the field the option names. The numbers are read as
// the engine reads a number of its command line.
void FillOption(const SImporterOption& option, const std::string& value, SImporterOptions* options)
{
    // A caller that passes null wants the check alone. An engine switch has only null field
    // pointers, so it passes through here without storing anything.
    if (!options)
        return;
    if (option.Switch)
        options->*option.Switch = true;
    if (option.WholeNumber)
    {
        u32 number = 0;
        FastString_ParseNatural(CFastStringView(value.data(), u32(value.size())), &number, false);
        options->*option.WholeNumber = number;
    }
    if (option.PositiveReal)
    {
        f32 number = 0.f;
        FastString_ParseReal(CFastStringView(value.data(), u32(value.size())), &number);
        options->*option.PositiveReal = number;
    }
    if (option.Text)
        options->*option.Text = value;
}

bool CheckOption(const std::string& arg, const SImporterCommandLineRule& rule, std::string* why,
                 SImporterOptions* options)
{
    // Only the first "=" separates: "/Collection=a=b" has the value "a=b". Without one, substr
    // takes the whole argument as the name.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const std::string shown = ImporterFiles_Quoted(arg);
    if (const char* refused = ImporterArgs_WhyRefused(arg))
    {
        *why = std::string(rule.Command) + ": option " + shown + " is refused: " + refused;
        return false;
    }
    // Tested before the lookup, so that a path gets this message and not the one for an unknown
    // option.
    if (LooksLikeAbsolutePath(name))
    {
        *why = std::string("the ") + rule.ArgumentNoun + " " + shown + " is an absolute path: a " + rule.ArgumentNoun +
               " must be a path below the work folder";
        return false;
    }
    // The command's own table comes first, so a command that declares an engine switch itself gets
    // its field filled.
    const SImporterOption* option = FindOption(name, rule.Options, rule.OptionCount);
    if (!option)
        option = FindOption(name, EngineSwitches, u32(std::size(EngineSwitches)));
    if (!option)
    {
        const std::string options = ImporterCommandLine_DescribeOptions(rule);
        *why = std::string(rule.Command) + " does not take the option " + shown +
               (options.empty() ? " (it takes no option)" : " (its options: " + options + ")");
        return false;
    }
    const std::string value = equals == std::string::npos ? std::string() : arg.substr(equals + 1);
    if (const char* whyNot = WhyNotValue(option->Kind, value, equals != std::string::npos))
    {
        *why = std::string(rule.Command) + ": option " + shown + ": " + whyNot + " (" + option->Name +
               Placeholder(option->Kind) + ")";
        return false;
    }
    // Must follow the value check: FillOption ignores whether its parses succeed.
    FillOption(*option, value, options);
    return true;
}

// A second option of a name (any letter case) is refused: which of the two
// counts would be a guess.
bool CheckRepeat(const std::string& arg, const SImporterCommandLineRule& rule, std::vector<std::string>& seen,
                 std::string* why)
{
    // Only the names are compared, so "/maxsize=1" repeats "/MaxSize=512" even though the values
    // differ. The list keeps the arguments as given, for the message to show both.
    const std::string name = ImporterFiles_Lower(arg.substr(0, arg.find('=')));
    for (const std::string& earlier : seen)
        if (ImporterFiles_Lower(earlier.substr(0, earlier.find('='))) == name)
        {
            *why = std::string(rule.Command) + ": option " + ImporterFiles_Quoted(arg) + " repeats " +
                   ImporterFiles_Quoted(earlier) + ": give each option once";
            return false;
        }
    seen.push_back(arg);
    return true;
}

// Why the argument cannot name a place below the work folder, or null.
const char* WhyNotBelowWork(const std::string& argument)
{
    std::string text = argument;
    // Where "\" is no path separator, "..\Car.fbx" would be one single name and its ".." would go
    // unnoticed below.
    std::replace(text.begin(), text.end(), '\\', '/');
    const fs::path path(text);
    // The search for ":" is needed beside has_root_name, which finds no drive in "C:/Car.fbx" on a
    // platform without drive letters.
    if (path.has_root_name() || text.find(':') != std::string::npos)
        return "a drive or a stream name leads elsewhere";
    if (path.is_absolute())
        return "it is an absolute path";
    // Whole parts are compared, so "Car..fbx" passes, while "Work/../Car.fbx" is refused even
    // though it would end up below the folder.
    for (const fs::path& part : path)
        if (part == "..")
            return "\"..\" leads out of it";
    return nullptr;
}

bool CheckArgument(const std::string& argument, const SImporterCommandLineRule& rule, std::string* why)
{
    const std::string shown = ImporterFiles_Quoted(argument);
    if (const char* refused = ImporterArgs_WhyRefused(argument))
    {
        *why = std::string("the ") + rule.ArgumentNoun + " " + shown + " is refused: " + refused;
        return false;
    }
    if (const char* whyNot = WhyNotBelowWork(argument))
    {
        *why = std::string("the ") + rule.ArgumentNoun + " " + shown + " is not below the work folder: " + whyNot;
        return false;
    }
    if (!rule.TakesPattern && argument.find_first_of("*?") != std::string::npos)
    {
        *why = std::string(rule.Command) + " takes one " + rule.ArgumentNoun + ", not a pattern: " + shown;
        return false;
    }
    return true;
}

} // namespace

// Lists the command's own options only, not the engine switches. The text is empty for a command
// without options, which CheckOption relies on to choose its wording.
std::string ImporterCommandLine_DescribeOptions(const SImporterCommandLineRule& rule)
{
    std::string text;
    for (u32 i = 0; i < rule.OptionCount; i++)
        text += std::string(i ? " " : "") + rule.Options[i].Name + Placeholder(rule.Options[i].Kind);
    return text;
}

bool ImporterCommandLine_Check(const SImporterArgs& args, const SImporterCommandLineRule& rule, std::string* why,
                               SImporterOptions* options)
{
    const char* argument = nullptr;
    std::string first;
    // Shared by both loops below, so a switch given before the command word and again after it, as
    // in "/NoWeld Mesh /noweld", is a repeat.
    std::vector<std::string> seen;
    // Every check reads the bytes as given: the converted text may have lost some.
    for (u32 i = u32(args.CommandIndex) + 1; i < args.Bytes.size(); i++)
    {
        const std::string& arg = args.Bytes[i];
        if (arg.empty())
            continue;
        if (arg[0] == '/')
        {
            // CheckOption comes first, so a repeated option that is also malformed is reported for
            // its value and not for the repeat.
            if (!CheckOption(arg, rule, why, options) || !CheckRepeat(arg, rule, seen, why))
                return false;
            continue;
        }
        if (argument)
        {
            *why = std::string(rule.Command) + " takes one argument: " + ImporterFiles_Quoted(arg) + " is one too many";
            return false;
        }
        first = arg;
        argument = first.c_str();
        if (!CheckArgument(first, rule, why))
            return false;
    }
    // Switches before the command word are the engines' or the command's too.
    for (s32 i = 0; i < args.CommandIndex; i++)
    {
        const std::string& arg = args.Bytes[size_t(i)];
        if (!arg.empty() && arg[0] == '/' &&
            (!CheckOption(arg, rule, why, options) || !CheckRepeat(arg, rule, seen, why)))
            return false;
    }
    return true;
}
