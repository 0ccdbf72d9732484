#include "ImporterArgs.h"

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
        arg->SetUtf8(argv[i], u32(std::strlen(argv[i])));
        if (arg->StartsWithChar('/'))
            out.Options.AddArg(*arg);
        else if (out.CommandIndex < 0 && !arg->IsEmpty())
            out.CommandIndex = s32(out.Args.Count - 1);
    }
    out.UseCurrentDir =
        out.Options.Find(ImporterArgs_UseCurrentDir, u32(std::strlen(ImporterArgs_UseCurrentDir))) >= 0;
}
