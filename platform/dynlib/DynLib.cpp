#include "DynLib.h"

#include <cstring>
#include <dlfcn.h>

namespace
{

// The slots are function pointers: their bytes are copied, not written
// through a pointer of another type.
void Fill(const SDynLibFunction& function, void* address)
{
    std::memcpy(function.Slot, &address, sizeof(address));
}

bool OpenNow(SDynLib& library)
{
    // Lazy binding keeps the open as cheap as the library allows; local
    // symbols keep its names out of the lookups of everything loaded later.
    void* handle = dlopen(library.FileName, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        library.Failure = reason ? reason : std::string(library.FileName) + " cannot be opened";
        return false;
    }
    for (unsigned i = 0; i < library.FunctionCount; i++)
    {
        void* address = dlsym(handle, library.Functions[i].Name);
        if (address == nullptr)
        {
            library.Failure = std::string(library.FileName) + " has no function " + library.Functions[i].Name;
            for (unsigned k = 0; k < i; k++)
                Fill(library.Functions[k], nullptr);
            dlclose(handle);
            return false;
        }
        Fill(library.Functions[i], address);
    }
    return true;
}

} // namespace

bool DynLib_Open(SDynLib& library, std::string* why)
{
    std::call_once(library.Once, [&library] { library.Opened = OpenNow(library); });
    if (!library.Opened && why)
        *why = library.Failure;
    return library.Opened;
}
