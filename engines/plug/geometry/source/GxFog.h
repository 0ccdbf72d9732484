#pragma once
// CGxFog: one fog's settings for the graphics layer, and the record itself,
// which the mood settings of the game data embed and read from their "Fog"
// element. Drawing fog is the renderer's business, not this program's.

#include "GmVec.h"
#include "MwNod.h"

#include <tinyxml2.h>

struct SystemXmlReadContext;

constexpr u32 GxClassId_Fog = 0x04004000u;
constexpr u32 GxFogFlag_HasColor = 1u << 0;

struct GxFogParams
{
    u32 Enabled = 1;
    f32 DepthMin = 0.f;
    f32 DepthMax = 50000.f;
    f32 Exponant = 1.f;
    f32 IntensMin = 0.f;
    f32 IntensMax = 1.f;
    f32 YBottom = 0.f;
    f32 YTop = 1000.f;
    f32 MulBottom = 1.f;
    f32 MulTop = 1.f;
    f32 CloudsDepthMax = 45000.f;
    f32 CloudsExponant = 2.f;
    f32 CloudsIntensMax = 0.f;
    f32 SkyCloudsGlobalIntens = 0.f;
    GmVec3 Color = {1.f, 0.f, 0.f};
    u32 WaterFogVersion = 0;
    f32 CausticIntens = 6.f;
    f32 CausticSize = 8.f;
    u32 CausticPeriodMs = 2000;
    u32 Flags = 0; // GxFogFlag_HasColor: Color was given
};

// Writes the record into elem when writing is given, else reads it from elem:
// required attributes that are missing go to report (may be null), values are
// held to their limits, then the ranges are repaired so that each minimum
// lies below its maximum. True.
bool ArchiveFogParams(tinyxml2::XMLDocument* writing, tinyxml2::XMLElement* elem, GxFogParams& params,
                      SystemXmlReadContext* report);

class CGxFog : public CMwNod
{
    MW_DECLARE_CLASS(CGxFog, CMwNod)
public:
    CGxFog();
    ~CGxFog() override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    GxFogParams Params;
};
