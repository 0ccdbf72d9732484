#pragma once
// What the frame checks of a command line before a command runs, so that every
// command refuses the same things in the same words:
//
//     the options      each must be one the command declares (or an engine
//                      switch), its value of the declared kind, and given
//                      once (letter case ignored);
//     the argument     at most one, not a pattern unless the command takes
//                      one, and a path below the work folder: no control
//                      character (it would end or fake a report line), no
//                      "..", no root or drive, no absolute path given as an
//                      option ("/home/me/Crate.dae").
//
// Each refusal is one line through *why; the command is then not run.

#include "ClassicTypes.h"

#include <string>

struct SImporterArgs;

enum class EImporterOptionKind
{
    Switch,       // "/NoWeld": no value
    WholeNumber,  // "/MaxSize=512": 0 to 2147483647
    PositiveReal, // "/ForceScale=2.5": a finite number above 0
    Text,         // "/Collection=Stadium": any value, not empty
};

// The options of a command line as the frame's check read them: each row of
// an option table names the field it fills, and a command takes its options
// from here, never from the command line again.
struct SImporterOptions
{
    std::string Collection; // "/Collection=<name>", empty when not given
    f32 ForceScale = 0.f;   // "/ForceScale=<x>", 0 when not given
    bool NoWeld = false;
    bool NoRemoveDegenPolys = false;
    bool LogMeshStats = false;
    u32 MaxSize = 0; // "/MaxSize=<n>", 0 when not given
    bool HqDds = false;
};

// One option a command takes, and the field of SImporterOptions it fills (the
// member of its kind); an engine switch fills none, the engines read it.
struct SImporterOption
{
    const char* Name; // with its "/"
    EImporterOptionKind Kind;
    bool SImporterOptions::*Switch = nullptr;
    u32 SImporterOptions::*WholeNumber = nullptr;
    f32 SImporterOptions::*PositiveReal = nullptr;
    std::string SImporterOptions::*Text = nullptr;
};

constexpr SImporterOption ImporterOption_Switch(const char* name, bool SImporterOptions::*field)
{
    return {name, EImporterOptionKind::Switch, field, nullptr, nullptr, nullptr};
}
constexpr SImporterOption ImporterOption_WholeNumber(const char* name, u32 SImporterOptions::*field)
{
    return {name, EImporterOptionKind::WholeNumber, nullptr, field, nullptr, nullptr};
}
constexpr SImporterOption ImporterOption_PositiveReal(const char* name, f32 SImporterOptions::*field)
{
    return {name, EImporterOptionKind::PositiveReal, nullptr, nullptr, field, nullptr};
}
constexpr SImporterOption ImporterOption_Text(const char* name, std::string SImporterOptions::*field)
{
    return {name, EImporterOptionKind::Text, nullptr, nullptr, nullptr, field};
}

struct SImporterCommandLineRule
{
    const char* Command;            // the command's word, for the messages
    const char* ArgumentNoun;       // what its argument names: "source", "folder"...
    const SImporterOption* Options; // the options it takes
    u32 OptionCount;
    bool TakesPattern; // "*" and "?" in the argument's last name pick every match
};

// The options as the usage line shows them: "/Collection=<name> /NoWeld ...".
std::string ImporterCommandLine_DescribeOptions(const SImporterCommandLineRule& rule);

// True when the command line may go to the command, with the options it gives
// in *options (when not null); else *why is the line.
bool ImporterCommandLine_Check(const SImporterArgs& args, const SImporterCommandLineRule& rule, std::string* why,
                               SImporterOptions* options = nullptr);
