#pragma once
// CPlugVisualOctree: the spatial index a renderer may hang on a vertex stream.
// Only its class exists here: nothing of this program builds one.

#include "MwNod.h"

class CPlugVisualOctree : public CMwNod
{
    MW_DECLARE_CLASS(CPlugVisualOctree, CMwNod)
public:
    CPlugVisualOctree() = default;
    ~CPlugVisualOctree() override = default;
};
