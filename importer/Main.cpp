// Program entry of the importer.
#include "ClassicI18n.h"
#include "ClassicMainThread.h"

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    // The dictionary exists for the whole run, so that deferred messages can be
    // translated whenever they are shown.
    ClassicI18n_StaticInit();
    // The main thread's context, log, locale and crash handler come first and go
    // last: nothing of the engine may run outside them.
    ClassicMainThread_Begin(0);
    ClassicMainThread_End();
    return 0;
}
