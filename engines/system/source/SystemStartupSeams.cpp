// Stand-ins until the system report and the display probe define these
// themselves (they then delete this file).
#include "SystemStartup.h"

void CSystemEngine_CaptureInfoOsCpu()
{
}

void CSystemEngine_ProbeDisplay(const CSystemCmdLine* options)
{
    (void)options;
}
