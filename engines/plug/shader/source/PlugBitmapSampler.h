#pragma once
// CPlugBitmapSampler: how a shader reads one bitmap: the bitmap (counted), the
// filtering it wants, the addressing of its three coordinates, the mip-map
// level-of-detail bias, one flag and the register word (the name identifier
// of the program binding the sampler serves).
//
// A sampler may belong to a shader (a bitmap address is a shader's layer):
// every setter then marks that shader dirty. The owner is not counted; the
// shader unbinds its layers before it goes.
//
// Chunk 0x09046000: version 0; the bitmap reference; one packed word
// (filtering bits 0-2, addressing U 3-5, V 6-8, W 9-11, flag bit 12); the
// bias; the register word.
//
// Main thread only.

#include "MwNodRef.h"
#include "Plug.h"

class CPlugBitmap;
class CPlugShader;

constexpr u32 PlugClassId_BitmapSampler = 0x09046000u;

// Until a caller sets them: a trilinear-like filtering and wrapped
// coordinates, the usual way of a material's texture.
constexpr u8 PlugSampler_DefaultFiltering = 3;
constexpr u8 PlugSampler_DefaultAddress = 0;

class CPlugBitmapSampler : public CPlug
{
    MW_DECLARE_CLASS(CPlugBitmapSampler, CPlug)
public:
    CPlugBitmapSampler();
    ~CPlugBitmapSampler() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CPlugBitmap* GetBitmap() const;
    // Anything but a CPlugBitmap (or null) is refused.
    void SetBitmap(CMwNod* bitmap);
    void SetWantedFiltering(u32 filtering); // 3 bits
    // Three bits each; the fourth argument is kept for the callers and is 0.
    void SetTexAddress(u32 u, u32 v, u32 w, u32 reserved);
    void SetMipMapLodBias(f32 bias);
    void SetFlagBit0(bool on);
    void SetRegisterWord(u32 word);

    u32 GetWantedFiltering() const { return WantedFiltering; }
    u32 GetTexAddressU() const { return TexAddress[0]; }
    u32 GetTexAddressV() const { return TexAddress[1]; }
    u32 GetTexAddressW() const { return TexAddress[2]; }
    f32 GetMipMapLodBias() const { return MipMapLodBias; }
    bool GetFlagBit0() const { return (Flags & 1u) != 0; }
    u32 GetRegisterWord() const { return RegisterWord; }

    // The shader whose layer this is (not counted), or null.
    CPlugShader* Owner = nullptr;

protected:
    // The sampler settings of another sampler (the owner stays).
    void CopySamplerFrom(const CPlugBitmapSampler& other);
    void MarkOwnerDirty();

private:
    CMwNodRef Bitmap;
    u8 WantedFiltering = PlugSampler_DefaultFiltering;
    u8 TexAddress[3] = {PlugSampler_DefaultAddress, PlugSampler_DefaultAddress, PlugSampler_DefaultAddress};
    u32 Flags = 0;
    f32 MipMapLodBias = 0.0f;
    u32 RegisterWord = 0xFFFFFFFFu;
};
