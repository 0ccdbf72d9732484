#pragma once
// CPlugLight: the shareable light resource. It owns a graphics-layer light
// (the GxLight family) with its animation function and an optional colour
// bitmap, and tells the light which resource it belongs to: the light's back
// pointer is set while this resource holds it and cleared when it lets go.

#include "GmVec.h"
#include "Plug.h"
#include "PlugBitmap.h"

class CSystemParametrization;
class GxLight;

constexpr u32 PlugClassId_Light = 0x0901D000u;
constexpr u32 PlugClassId_Func = 0x05010000u;

constexpr u32 PlugLightFlag_NightOnly = 1u << 0;
constexpr u32 PlugLightFlag_OwnCopyPerNode = 1u << 2;

class CPlugLight : public CPlug
{
    MW_DECLARE_CLASS(CPlugLight, CPlug)
public:
    CPlugLight();
    ~CPlugLight() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    // A white ball light, which keeps the colour, intensity and flags of the
    // light it replaces.
    void SetDefaultContent() override;

    void SetLight(GxLight* light);
    GxLight* GetLight() const { return Light; }
    // Nodes need a light of their own when the light changes per place: by
    // flag, or when its function starts each node at a phase of its own.
    bool NeedsCopyPerNode() const;
    // The light takes its colour from pixel (0, 0) of the colour bitmap's
    // last mip level (grey for a video); nothing changes when there is no
    // bitmap or light, for a projector, or when no pixel can be had.
    void UpdateColorFromBitmap();

    // Whether the light takes part under a parametrization set and whether it
    // shines: a night-only light is off by day; a projector can be disabled by
    // technique. Each key looked up is recorded in recorder when given.
    struct SState
    {
        bool Enabled = true;
        bool On = true;
    };
    SState GetLightState(const CSystemParametrization* current, CSystemParametrization* recorder) const;

    // Fields, in order.
    CMwNod* LightFunc = nullptr;   // counted
    CMwNod* SecondRef = nullptr;   // counted; kept and saved as it is
    CMwNod* ColorBitmap = nullptr; // counted
    u32 Flags = PlugLightFlag_NightOnly;
    GmVec3 InstanceVector = {0.f, 0.f, 0.f};

private:
    GxLight* Light = nullptr; // counted

    void ArchiveReferences(CClassicArchive* archive);
};

// How a colour bitmap's pixel is had: by default from the bitmap's own image
// (CPlugBitmap::ReGenerate, PlugBitmap_ReadPixel); another reader can stand in
// for it (tests).
struct SPlugLightPixelReader
{
    // Makes the bitmap's image available; false when it cannot be produced.
    bool (*Regenerate)(CPlugBitmap* bitmap);
    // Pixel (0, 0) of the last mip level as 0xAARRGGBB; false when the image's
    // format cannot be read pixel by pixel.
    bool (*ReadCornerPixel)(CPlugBitmap* bitmap, u32* argb);
};
// null restores the default reader.
void PlugLight_SetPixelReader(const SPlugLightPixelReader* reader);

constexpr u32 PlugClassId_FileVideo = 0x09060000u;

// A copy of the light through its chunks (null when it cannot be made).
GxLight* PlugLight_CopyLight(const GxLight* light);

// "DisableProjector2dBallLight" and "DisableProjectorShadow", named while the
// identifier table runs.
extern CMwId PlugLight_IdDisableProjector2dBallLight;
extern CMwId PlugLight_IdDisableProjectorShadow;
void PlugLight_InstallIds();
