#pragma once
// The XML form of the atmosphere record (SPlugAtmoParams), as mood-setting
// files carry it. One function reads or writes by direction: with a document
// given it writes into the element, without one it reads from it.
//
// Reading keeps a field's value when its element or attribute is missing or
// unreadable; the report (may be null) hears about both, missing items only
// when it asks for them. Real attributes are clamped to their limits.

#include "ClassicTypes.h"
#include "PlugAtmoParams.h"

#include <tinyxml2.h>

struct SystemXmlReadContext;

// The record under element: attributes "MoonHdrScale" and
// "FxDqSelfIllumScaleGamePlay", children "HdrSun", "Clouds", "CloudsX2",
// "CloudsVortex" and "FogMatter". Reading takes a "LightDir" child of "Clouds"
// for both light directions; writing always writes "LDirFront" and "LDirBack".
void SPlugAtmoParams_ArchiveXml(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element,
                                SPlugAtmoParams& params, SystemXmlReadContext* report);

// The attributes "Back_Dot", "Back_Intens", "Front_Dot" and "Front_Intens",
// into the four words in that order.
void SPlugAtmoParams_ArchiveLightDir(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element,
                                     f32* lightDir, SystemXmlReadContext* report);
