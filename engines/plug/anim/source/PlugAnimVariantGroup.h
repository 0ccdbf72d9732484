#pragma once
// CPlugAnimVariantGroup: a name and the clips that vary one another.

#include "PlugAnimFileItem.h"

class CPlugAnimVariantGroup : public CPlugAnimFileItem
{
public:
    void Archive(CClassicArchive* archive);

    CMwId Name;
    CFastBuffer<CMwId> ClipNames;
};
