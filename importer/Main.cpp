// Program entry of the importer (the run itself: ImporterRun.h).
#include "ClassicI18n.h"
#include "ImporterRun.h"

int main(int argc, char** argv)
{
    // The dictionary exists for the whole run, so that deferred messages can be
    // translated whenever they are shown.
    ClassicI18n_StaticInit();
    return Importer_Run(argc, argv);
}
