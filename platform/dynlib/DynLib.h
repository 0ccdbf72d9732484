#pragma once
// Outside libraries opened at their first use. Some libraries serve only a few
// commands (Assimp the FBX files, FreeType and HarfBuzz the fonts, the crypto
// library digests and ciphers); linked to the program, each run would map and
// relocate them before main, which costs more than the whole import of a
// small mesh. Their users open them here instead and resolve by name the few
// C functions they call, into function pointers of the library's own types.
//
// A library opens at most once per process (the first caller opens it, the
// others wait for that) and stays open to the end: the pointers it fills stay
// valid. A failed open is remembered too, with its reason.

#include <mutex>
#include <string>
#include <type_traits>

// One function to resolve: its name and the function pointer that receives it.
struct SDynLibFunction
{
    const char* Name;
    void* Slot; // the address of a function pointer
};

template <typename Function>
SDynLibFunction DynLib_Function(const char* name, Function*& slot)
{
    static_assert(std::is_function_v<Function>, "a slot is a function pointer");
    return {name, &slot};
}

// The entry of a function held under its own name by holder (a struct of
// pointers named as the library names its functions).
#define DYNLIB_FUNCTION(holder, name) DynLib_Function(#name, holder.name)

// One library and its functions, usually a static of its user.
struct SDynLib
{
    const char* FileName; // the name the loader searches for, e.g. "libassimp.so.5"
    const SDynLibFunction* Functions;
    unsigned FunctionCount;

    std::once_flag Once{};
    bool Opened = false;
    std::string Failure{};
};

// Opens the library and resolves every function, once. False with *why (when
// given) the loader's one-line reason, such as "libassimp.so.5: cannot open
// shared object file: No such file or directory" or "libassimp.so.5 has no
// function aiImportFile". Every slot is filled when it answers true, and
// none when it answers false.
bool DynLib_Open(SDynLib& library, std::string* why);
