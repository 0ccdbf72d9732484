#include "PlugSkelConvert.h"

#include "IClassicLog.h"

CPlugSkel* Skel_ConvertToTorvuSkel(const CPlugSkel* skel, unsigned mode, IClassicLog* log)
{
    (void)skel;
    (void)mode;
    IClassicLog::Printf(log, "Conversion to the reference skeleton is not available\r\n");
    return nullptr;
}
