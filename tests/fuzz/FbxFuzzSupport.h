#pragma once
// What the fuzz targets over our FBX layer share: they read through Assimp in
// their own process, and the library leaks on damaged files.

#include <cstring>
#include <vector>

// Assimp leaks parts of its token lists and its inflate state when it gives up
// on a damaged file; those are the library's, not ours. Assimp is built
// without frame pointers, so the leak stacks end in the library or in zlib,
// which it calls to inflate binary arrays (nothing of ours that this target
// runs inflates).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libassimp.so\nleak:libz.so\n";
}

// libFuzzer checks every input that allocates more than it frees for leaks;
// the library leaks on most damaged files, and a scan of the whole heap per
// input made the run crawl. Its per-input check is off unless the command
// line names it: leaks are checked once at the end of the run, with the
// suppression above.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args(*argv, *argv + *argc);
    for (const char* arg : args)
        if (std::strncmp(arg, "-detect_leaks", 13) == 0)
            return 0;
    static char flag[] = "-detect_leaks=0";
    args.insert(args.begin() + 1, flag);
    args.push_back(nullptr);
    *argc = int(args.size() - 1);
    *argv = args.data();
    return 0;
}
