// Stand-ins until crash handling defines these itself (it then deletes this file).
#include "ClassicMainThread.h"

void ClassicCrashHandler_Install()
{
}

void ClassicCrashHandler_Uninstall()
{
}
