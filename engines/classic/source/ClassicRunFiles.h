#pragma once
// The names of the files a run makes for itself alone: a temporary output, an
// old file kept until the run ends, the run's own log. Each is named after its
// process and a number,
//
//     <prefix><process id>-<number><suffix>       ".Tor4711-3.tmp", "Tor4711-1.tmp"
//
// short whatever file it stands in for (a name of the system's largest length
// still has room beside it), made exclusively (a name someone has is never
// taken over), and telling whose it is: a run that ends without cleaning up
// (killed with SIGKILL, the machine stopped) leaves files that a later run
// recognises as those of a process that no longer exists, and removes.
//
// Forming and reading a name allocate nothing.

#include "ClassicTypes.h"

// One form of names: its prefix and suffix.
struct SClassicRunFileForm
{
    const char* Prefix;
    const char* Suffix;
};

// The longest name a form of prefix and suffix of 8 bytes each gives.
inline constexpr u32 ClassicRunFiles_MaxNameLength = 8 + 10 + 1 + 10 + 8;

// The name of the calling process's file number in the form, into out (size
// bytes, ended by a zero); false when it does not fit.
bool ClassicRunFiles_FormatName(char* out, u32 size, const SClassicRunFileForm& form, u32 number);

// The process a name of the form belongs to, or 0 when the name has another form.
s32 ClassicRunFiles_ProcessOfName(const char* name, const SClassicRunFileForm& form);

// Whether no process of that id exists (another user's process exists too).
bool ClassicRunFiles_IsProcessGone(s32 process);

// Removes from the open folder every regular file named in one of the forms
// whose process is gone; the number removed.
u32 ClassicRunFiles_RemoveLeftovers(int folder, const SClassicRunFileForm* forms, u32 formCount);
