#pragma once
// CPlugVisualPath: a grid laid along a path; it differs from the grid only by
// its class.

#include "PlugVisualGrid.h"

class CPlugVisualPath : public CPlugVisualGrid
{
    MW_DECLARE_CLASS(CPlugVisualPath, CPlugVisualGrid)
public:
    CPlugVisualPath();
    ~CPlugVisualPath() override;
};
