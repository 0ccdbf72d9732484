#pragma once
// CFuncShaderLayerUV: animates one texture layer of a shader, found by its
// layer name: a texture-coordinate transform computed from the phase
// (translations, rotation, scale, sprite-sheet frames), frames of a sprite
// sheet copied or blended into the layer's bitmap, the phase written into
// rows of the layer's 4x4 transform, or the transform removed.
//
// Six data words serve every signal type, each type giving them its own
// meaning (the accessors below name them). The source bitmap of the frame
// copy is a counted field of its own: the type that saves all six words as
// reals (Scale) must never overwrite a pointer.
//
// Frame counts follow one rule wherever they come from, members or files:
// counts below 2 are 1, so the layout never divides by zero.
//
// Chunks: 0x05015005 (name and flags) always, then the one chunk of the
// current type; the other chunks of the list are layouts of older files.

#include "FastString.h"
#include "FuncShader.h"

class CFuncShaderLayerUVState : public CFuncShaderState
{
public:
    u32 GetKind() const override { return FuncShaderState_LayerUV; }
    u32 LayerIndex = 0;
};

class CFuncShaderLayerUV : public CFuncShader
{
    MW_DECLARE_CLASS(CFuncShaderLayerUV, CFuncShader)
    MW_MEMBER_TABLE_ACCESS(CFuncShaderLayerUV);
public:
    enum ESignalType : u32
    {
        TransLinear = 0,
        TransCircular = 1,
        Rotate = 2,
        TransSubTexture = 3,
        TransLinearScale = 4,
        CopySubTexture = 5,
        Scale = 6,
        Reset = 7,
        TransSubTexture2 = 8,
        ToComp = 9,
        TransLinearScaleRotate = 10,
    };

    CFuncShaderLayerUV();
    ~CFuncShaderLayerUV() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // The type chunk of the current signal type is the one written.
    u32 GetChunkFlags(u32 chunkId) const override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;

    CFuncShaderState* CreateState(CMwNod* shader) override;
    void InitState(CMwNod* shader, CFuncShaderState** state) override;
    u32 ApplyPhase(f32 phase, CMwNod* shader, CFuncShaderState** state) override;
    u32 GetStateKind() const override { return FuncShaderState_LayerUV; }

    // Nothing for the current type. Otherwise the new type's defaults are
    // loaded and the type stored; leaving CopySubTexture releases the source
    // bitmap. The ping-pong and smooth bits stay.
    void SetAnimKind(u32 type);
    void UpdateFrameLayout();
    void SetLayerName(const char* name) { LayerName.Set(name); }
    u32 GetSignalType() const { return LayerUVFlags & 0xFFu; }

    // The data words.
    f32 Real(u32 i) const { return Data[i].R; }
    void SetReal(u32 i, f32 v) { Data[i].R = v; }
    u32 Natural(u32 i) const { return Data[i].N; }
    void SetNatural(u32 i, u32 v) { Data[i].N = v; }
    // NbSubTexture and NbSubTexturePerLine (D0, D1), stored by the count rule.
    void SetFrameCount(u32 index, u32 value) { Data[index].N = value < 2 ? 1 : value; }
    // The flag words' bits: D4 (EnableMipMapping 0, EnableBlending 1,
    // EnableSmoothBlend 2, direct copy 3), D5 bit 0 (TopToBottom).
    bool Bit(u32 word, u32 bit) const { return (Data[word].N >> bit) & 1u; }
    void SetBit(u32 word, u32 bit, bool on);
    CMwNod* GetBitmapCopy() const { return BitmapCopy; }
    // Only in CopySubTexture (counted); otherwise nothing changes.
    void SetBitmapCopy(CMwNod* bitmap);

    // Fields after those of CFuncPlug.
    union UWord
    {
        f32 R;
        u32 N;
    };
    UWord Data[6];
    f32 Angle = 0.0f;
    CFastString LayerName;
    u32 LayerUVFlags = TransLinear; // bits 0-7 type, 0x100 ping-pong, 0x200 smooth

private:
    void LoadDefaults(u32 type);
    // The phase shaped by the ping-pong and smooth bits.
    f32 ShapePhase(f32 x) const;
    u32 FrameOf(f32 b, f32* fraction) const;
    void ComputeTransform(f32 b, f32* m) const;
    void CopyFrame(f32 b, CMwNod* shader, u32 layer);
    // A chunk's frame counts, ping-pong, flag bits and bitmap, as older
    // layouts store them.
    void ArchiveCopyChunk(CClassicArchive* archive, bool pingPong, u32 bitCount, const u32* bits);
    void ArchiveBitmapCopy(CClassicArchive* archive);

    CMwNod* BitmapCopy = nullptr; // CPlugBitmap, counted; only in CopySubTexture
};
