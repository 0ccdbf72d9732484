#pragma once
// GxLightNotAmbient: the lights that come from somewhere; it adds nothing but
// its class.

#include "GxLight.h"

class GxLightNotAmbient : public GxLight
{
    MW_DECLARE_CLASS(GxLightNotAmbient, GxLight)
public:
    GxLightNotAmbient();
    ~GxLightNotAmbient() override;
};
