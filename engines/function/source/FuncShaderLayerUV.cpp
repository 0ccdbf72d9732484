/*
 * Animates one texture layer of a shader: a phase becomes a 2D texture transform, rows of a 4x4
 * transform, or a tile copied or blended from a source bitmap. ApplyPhase takes the layer from the
 * per-target state, shapes the phase with ShapePhase, then branches on the signal type to
 * ComputeTransform or CopyFrame. The signal type is the low byte of LayerUVFlags and decides what
 * the shared Data words mean, so SetAnimKind reloads them when it changes. UpdateFrameLayout
 * derives tile steps and sizes from the counts, the blend bit and the bitmap, so its results hold
 * only until one of these changes.
 */
#include "FuncShaderLayerUV.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncKeys.h"
#include "FuncMembers.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamValue.h"

#include <cmath>

namespace {

constexpr f32 Pi = 3.14159265358979f;
// Keeps phases near 1 on the last frame.
constexpr f32 FrameScale = 0.99999f;
// The largest tile side a 16-bit field holds after rounding to a power of two.
constexpr u32 MaxTile = 32768;

// Names starting with D4 and D5 are bit numbers within Data words 4 and 5, for Bit and SetBit. The
// Flag names are masks on LayerUVFlags, above the low byte that holds the signal type.
enum : u32
{
    D4MipMapping = 0,
    D4Blending = 1,
    D4SmoothBlend = 2,
    D4DirectCopy = 3,
    D5TopToBottom = 0,
    FlagPingPong = 0x100,
    FlagSmooth = 0x200,
};

bool IsPowerOfTwo(u32 v)
{
    return v && !(v & (v - 1));
}

u32 RoundUpPowerOfTwo(u32 v)
{
    if (IsPowerOfTwo(v))
        return v;
    // 100 gives 128, and 0 gives 2 because the loop does not run. The MaxTile bound stops the
    // shift before it overflows; UpdateFrameLayout has already limited its tiles to that value.
    u32 p = 2;
    while (p < v && p < MaxTile)
        p <<= 1;
    return p;
}

u32 CeilDiv(u32 a, u32 b)
{
    // Rounds up, so a last, partly filled line counts: 10 frames at 4 per line give (10 + 3) / 4 =
    // 3 lines. A zero divisor returns a.
    return b ? (a + b - 1) / b : a;
}

} // namespace

CFuncShaderLayerUV::CFuncShaderLayerUV() : LayerName("EnvMap")
{
    for (UWord& word : Data)
        word.N = 0;
    // LoadDefaults is called directly because SetAnimKind does nothing when the type is already
    // the one asked for.
    LoadDefaults(TransLinear);
}

CFuncShaderLayerUV::~CFuncShaderLayerUV()
{
    MwNod_SetRef(BitmapCopy, nullptr);
}

MW_DEFINE_CLASS(CFuncShaderLayerUV, 0x05015000, MwClass_Creatable, "FuncShader.Hvk");

MW_DEFINE_CHUNKS(CFuncShaderLayerUV,
    {0x05015000, MwChunk_ReadOnly},
    {0x05015001, MwChunk_ReadOnly},
    {0x05015002, MwChunk_ReadOnly},
    {0x05015003, MwChunk_ReadOnly},
    {0x05015004, MwChunk_ReadOnly},
    {0x05015005, MwChunk_ReadWrite},
    {0x05015006, MwChunk_ReadOnly},
    {0x05015007, MwChunk_ReadOnly},
    {0x05015008, MwChunk_ReadOnly},
    {0x05015009, MwChunk_ReadOnly},
    {0x0501500A, MwChunk_ReadOnly},
    {0x0501500B, MwChunk_ReadOnly},
    {0x0501500C, MwChunk_ReadOnly},
    {0x0501500D, MwChunk_ReadOnly},
    {0x0501500E, MwChunk_ReadOnly},
    {0x0501500F, MwChunk_ReadOnly},
    {0x05015010, MwChunk_ReadOnly},
    {0x05015011, MwChunk_ReadOnly},
    {0x05015012, MwChunk_ReadOnly},
    {0x05015013, MwChunk_ReadOnly},
    {0x05015014, MwChunk_ReadOnly},
    {0x05015015, MwChunk_ReadOnly},
    {0x05015016, MwChunk_ReadOnly},
    {0x05015017, MwChunk_ReadOnly});

namespace {

// The chunk each signal type writes (0 for none).
u32 TypeChunk(u32 type)
{
    switch (type)
    {
        case CFuncShaderLayerUV::TransLinear: return 0x05015009;
        case CFuncShaderLayerUV::TransCircular: return 0x0501500A;
        case CFuncShaderLayerUV::Rotate: return 0x05015014;
        case CFuncShaderLayerUV::TransSubTexture: return 0x05015015;
        case CFuncShaderLayerUV::TransLinearScale: return 0x0501500D;
        case CFuncShaderLayerUV::CopySubTexture: return 0x05015011;
        case CFuncShaderLayerUV::Scale: return 0x05015013;
        case CFuncShaderLayerUV::ToComp: return 0x05015016;
        case CFuncShaderLayerUV::TransLinearScaleRotate: return 0x05015017;
        default: return 0;
    }
}

} // namespace

u32 CFuncShaderLayerUV::GetChunkFlags(u32 chunkId) const
{
    const u32 flags = Super::GetChunkFlags(chunkId);
    // The mask leaves the class part of the id, so chunks of base classes keep their own flags.
    // 0x05015005 carries the layer name and the type, which every signal type needs.
    if ((chunkId & 0xFFFFF000u) != ClassInfo.ClassId || chunkId == 0x05015005)
        return flags;
    // Only the chunk that fits the current type becomes writable. A TransLinear function writes
    // 0x05015009 and leaves 0x05015014 read-only, though both hold four reals.
    return chunkId == TypeChunk(GetSignalType()) ? MwChunk_ReadWrite : flags;
}

void CFuncShaderLayerUV::ArchiveBitmapCopy(CClassicArchive* archive)
{
    CMwNod* bitmap = archive->IsWriting ? BitmapCopy : nullptr;
    archive->DoNodPtr(&bitmap);
    if (archive->IsWriting)
        return;
    if (!FuncArchive_CheckNodClass(this, "BitmapCopy", bitmap, FuncPlugClassId_Bitmap))
        return;
    // Kept only where the type uses it; elsewhere the archive's nod is left
    // to the archive.
    SetBitmapCopy(bitmap);
}

void CFuncShaderLayerUV::ArchiveCopyChunk(CClassicArchive* archive, bool pingPong, u32 bitCount, const u32* bits)
{
    // The counts pass through locals so that a read goes through SetFrameCount instead of straight
    // into the words. The bitmap comes last in the layout, and UpdateFrameLayout waits for it,
    // since it needs the counts, the blend bit and the image size together.
    u32 counts[2] = {Data[0].N, Data[1].N};
    archive->DoNat32(&counts[0]);
    archive->DoNat32(&counts[1]);
    if (!archive->IsWriting)
    {
        SetFrameCount(0, counts[0]);
        SetFrameCount(1, counts[1]);
    }
    if (pingPong)
    {
        // Only some older copy layouts carry this flag here; chunk 0x05015011 omits it because
        // 0x05015005 already stores the whole flags word.
        u32 on = (LayerUVFlags & FlagPingPong) ? 1 : 0;
        archive->DoBool(&on);
        LayerUVFlags = on ? (LayerUVFlags | FlagPingPong) : (LayerUVFlags & ~u32(FlagPingPong));
    }
    for (u32 i = 0; i < bitCount; i++)
    {
        u32 on = Bit(4, bits[i]);
        archive->DoBool(&on);
        SetBit(4, bits[i], on);
    }
    ArchiveBitmapCopy(archive);
    if (!archive->IsWriting)
        UpdateFrameLayout();
}

void CFuncShaderLayerUV::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    static const u32 BlendBits[] = {D4Blending};
    static const u32 BlendSmoothBits[] = {D4Blending, D4SmoothBlend};
    static const u32 AllBits[] = {D4MipMapping, D4Blending, D4SmoothBlend};
    switch (chunkId)
    {
        case 0x05015000:
        case 0x05015001:
        case 0x05015006:
        case 0x05015007:
        case 0x05015008: break;
        case 0x05015002:
        {
            u32 dropped = 0;
            archive->DoNat32(&dropped);
            f32 period = GetPeriod();
            archive->DoReal(&period);
            SetPeriod(period);
            u32 type = 0;
            archive->DoNat32(&type);
            SetAnimKind(type);
            break;
        }
        case 0x05015003:
        case 0x05015004:
        {
            // Only the first of the four bytes is used: it is the signal type. SetAnimKind loads
            // that type's defaults, so the type's values must be read after it.
            u8 bytes[4] = {};
            archive->DoData(bytes, 4);
            SetAnimKind(bytes[0]);
            if (chunkId == 0x05015003)
            {
                f32 period = GetPeriod();
                archive->DoReal(&period);
                SetPeriod(period);
            }
            break;
        }
        case 0x05015005:
        {
            archive->DoString(&LayerName);
            u32 flags = LayerUVFlags;
            archive->DoData(&flags, 4);
            if (!archive->IsWriting)
            {
                // The old type byte is kept for a moment so that SetAnimKind can see the change.
                // With type 0 held and 0x305 read, the word becomes 0x300, then SetAnimKind(5)
                // loads the defaults of type 5 and makes it 0x305. Storing the whole word at once
                // would make SetAnimKind return early and leave the old type's values.
                LayerUVFlags = (flags & ~0xFFu) | (LayerUVFlags & 0xFFu);
                SetAnimKind(flags & 0xFFu);
            }
            break;
        }
        case 0x05015009:
        case 0x0501500B:
        case 0x05015014:
            for (u32 i = 0; i < (chunkId == 0x0501500B ? 2u : 4u); i++)
                archive->DoReal(&Data[i].R);
            break;
        case 0x0501500A:
        case 0x0501500D:
        case 0x05015013:
        case 0x05015017:
            for (UWord& word : Data)
                archive->DoReal(&word.R);
            if (chunkId == 0x05015017)
                archive->DoReal(&Angle);
            break;
        case 0x0501500C:
        case 0x05015012:
            ArchiveCopyChunk(archive, chunkId == 0x0501500C, 0, nullptr);
            break;
        case 0x0501500E: ArchiveCopyChunk(archive, true, 1, BlendBits); break;
        case 0x0501500F: ArchiveCopyChunk(archive, true, 2, BlendSmoothBits); break;
        case 0x05015010: ArchiveCopyChunk(archive, true, 3, AllBits); break;
        case 0x05015011: ArchiveCopyChunk(archive, false, 3, AllBits); break;
        case 0x05015015:
        {
            u32 counts[3] = {Data[0].N, Data[1].N, Data[2].N};
            for (u32& count : counts)
                archive->DoNat32(&count);
            u32 topToBottom = Bit(5, D5TopToBottom);
            archive->DoBool(&topToBottom);
            if (!archive->IsWriting)
            {
                SetFrameCount(0, counts[0]);
                SetFrameCount(1, counts[1]);
                Data[2].N = counts[2];
                SetBit(5, D5TopToBottom, topToBottom);
                UpdateFrameLayout();
            }
            break;
        }
        case 0x05015016: archive->DoData(&Data[0].N, 4); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
    // The older layouts without TopToBottom and NbSubTexturePerColumn.
    if (!archive->IsWriting && (chunkId == 0x0501500C || chunkId == 0x05015012))
    {
        // Under CopySubTexture word 2 is the packed tile size and not a row count, so after
        // clearing it the layout has to be computed again.
        SetBit(5, D5TopToBottom, false);
        Data[2].N = 0;
        UpdateFrameLayout();
    }
}

void CFuncShaderLayerUV::SetBit(u32 word, u32 bit, bool on)
{
    if (on)
        Data[word].N |= 1u << bit;
    else
        Data[word].N &= ~(1u << bit);
}

void CFuncShaderLayerUV::SetBitmapCopy(CMwNod* bitmap)
{
    // A reference is held only while the type is CopySubTexture; for other types the call does
    // nothing. The tile size is not refreshed here, so callers run UpdateFrameLayout afterwards.
    if (GetSignalType() == CopySubTexture)
        MwNod_SetRef(BitmapCopy, bitmap);
}

// Only the words listed for a type are set; the rest keep their bits from the previous type. The
// same word is read as a real or as an integer depending on the type, which is why this must run
// when the type changes.
void CFuncShaderLayerUV::LoadDefaults(u32 type)
{
    auto reals = [this](std::initializer_list<f32> values) {
        u32 i = 0;
        for (f32 v : values)
            Data[i++].R = v;
    };
    switch (type)
    {
        case TransLinear: reals({0.0f, 0.0f, 1.0f, 1.0f}); break;
        case TransCircular: reals({0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f}); break;
        case Rotate: reals({0.5f, 0.5f, 0.0f, 360.0f}); break;
        case TransSubTexture:
            Data[0].N = 1;
            Data[1].N = 1;
            Data[2].N = 0;
            SetBit(5, D5TopToBottom, false);
            break;
        case TransLinearScale: reals({0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f}); break;
        case CopySubTexture:
            Data[0].N = 1;
            Data[1].N = 1;
            // Clears bits 0 to 2, the mipmap, blend and smooth-blend switches; bit 3 is derived by
            // UpdateFrameLayout once a bitmap is held.
            Data[4].N &= ~7u;
            break;
        case Scale: reals({1.0f, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f}); break;
        case ToComp: Data[0].N = 1; break;
        case TransLinearScaleRotate:
            reals({0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f});
            Angle = 0.0f;
            break;
        default: break;
    }
}

void CFuncShaderLayerUV::SetAnimKind(u32 type)
{
    type &= 0xFFu;
    if (type == GetSignalType())
        return;
    // The bitmap is released while the old type is still in the flags, since afterwards nothing
    // would tell that it was CopySubTexture. The new type is stored before UpdateFrameLayout,
    // which reads it from there.
    if (GetSignalType() == CopySubTexture)
        MwNod_SetRef(BitmapCopy, nullptr);
    LayerUVFlags = (LayerUVFlags & ~0xFFu) | type;
    LoadDefaults(type);
    UpdateFrameLayout();
}

void CFuncShaderLayerUV::UpdateFrameLayout()
{
    const u32 type = GetSignalType();
    if (type == TransSubTexture)
    {
        const u32 perLine = Data[1].N ? Data[1].N : 1;
        // An explicit row count wins; otherwise 10 frames at 4 per line give 3 rows, so word 3
        // becomes 0.25 and word 4 a third. A zero count falls back to one row or one frame per
        // line, which keeps the divisions valid.
        u32 rows = Data[2].N ? Data[2].N : CeilDiv(Data[0].N, perLine);
        if (rows == 0)
            rows = 1;
        Data[3].R = 1.0f / f32(perLine);
        Data[4].R = 1.0f / f32(rows);
        return;
    }
    if (type != CopySubTexture || !BitmapCopy)
        return;
    IFuncPlugServices& plug = FuncPlug_Services();
    const u32 perLine = Data[1].N ? Data[1].N : 1;
    u32 rows = CeilDiv(Data[0].N, perLine);
    if (rows == 0)
        rows = 1;
    // Integer division drops leftover pixels. A 512 by 256 image with 8 frames at 4 per line has 2
    // rows and tiles of 128 by 128, packed as 0x00800080 with the width in the low half.
    u32 tileW = plug.GetBitmapImageWidth(BitmapCopy) / perLine;
    u32 tileH = plug.GetBitmapImageHeight(BitmapCopy) / rows;
    // Each side must fit 16 bits even after rounding up; 32768 is the largest power of two that
    // does, and shifted by 16 it still fits the word.
    tileW = tileW > MaxTile ? MaxTile : tileW;
    tileH = tileH > MaxTile ? MaxTile : tileH;
    const bool powers = IsPowerOfTwo(tileW) && IsPowerOfTwo(tileH);
    Data[2].N = tileW | (tileH << 16);
    Data[3].N = RoundUpPowerOfTwo(tileW) | (RoundUpPowerOfTwo(tileH) << 16);
    // A direct copy needs blending off and tiles whose sides are already powers of two; otherwise
    // CopyFrame goes through a render target.
    SetBit(4, D4DirectCopy, !Bit(4, D4Blending) && powers);
}

CFuncShaderState* CFuncShaderLayerUV::CreateState(CMwNod* shader)
{
    IFuncPlugServices& plug = FuncPlug_Services();
    CFuncShaderLayerUVState* state = new CFuncShaderLayerUVState();
    // A shader without layers yields 0 - 1, which reads back as the largest u32; InitState and
    // ApplyPhase reject it when they compare it with the layer count. The caller takes ownership
    // of the state.
    const s32 index = plug.FindLayerIndexByText(shader, LayerName.GetText());
    // A name not found falls back to the last layer.
    state->LayerIndex = index >= 0 ? u32(index) : plug.GetLayerCount(shader) - 1;
    return state;
}

void CFuncShaderLayerUV::InitState(CMwNod* shader, CFuncShaderState** state)
{
    if (!state)
        return;
    EnsureState(shader, state);
    IFuncPlugServices& plug = FuncPlug_Services();
    // The cast relies on EnsureState having replaced a state of another kind. The index is checked
    // again because the state outlives the call and the shader's layers may have changed since.
    const u32 layer = static_cast<CFuncShaderLayerUVState*>(*state)->LayerIndex;
    if (layer >= plug.GetLayerCount(shader))
        return;
    if (plug.GetLayerTcTransform2D(shader, layer) || plug.GetLayerTransform4x4(shader, layer))
    {
        plug.SetLayerTcTransformKind(shader, layer, false, false);
        plug.MarkShaderChanged(shader);
    }
}

f32 CFuncShaderLayerUV::ShapePhase(f32 x) const
{
    if (!(LayerUVFlags & FlagPingPong))
        return x;
    // Folds the phase into a triangle: inputs 0, 0.25, 0.5 and 1 give 1, 0.5, 0 and 1. The smooth
    // flag then bends the result with a cosine, so a folded 0.25 becomes about 0.146; without
    // ping-pong the smooth flag has no effect.
    f32 b = std::fabs(x - 0.5f) * 2.0f;
    if (LayerUVFlags & FlagSmooth)
        b = 0.5f - std::cos(Pi * b) / 2.0f;
    return b;
}

u32 CFuncShaderLayerUV::FrameOf(f32 b, f32* fraction) const
{
    const u32 count = Data[0].N ? Data[0].N : 1;
    // With 8 frames, a phase of 0.3 gives 2.399976: frame 2 with a fraction of about 0.4. A phase
    // of 1 gives 7.99992, still frame 7.
    const f32 g = f32(count) * b * FrameScale;
    // A phase outside [0, 1) (a predefined input may hold anything) stays on
    // the sheet.
    f32 frame = std::floor(g);
    // The negated test also catches NaN, which a plain test for less than zero would let through
    // to the conversion to u32, where it is undefined.
    if (!(frame >= 0.0f))
        frame = 0.0f;
    if (frame > f32(count - 1))
        frame = f32(count - 1);
    if (fraction)
        *fraction = g - frame;
    return u32(frame);
}

void CFuncShaderLayerUV::ComputeTransform(f32 b, f32* m) const
{
    // Base, amplitude and extra are words 0 to 5 taken in pairs as reals; the TransSubTexture case
    // reads the words directly instead. In m the first four values are the 2x2 part and the last
    // two the translation.
    const GmVec2 base{Data[0].R, Data[1].R};
    const GmVec2 amplitude{Data[2].R, Data[3].R};
    const GmVec2 extra{Data[4].R, Data[5].R};
    auto set = [m](f32 m00, f32 m01, f32 m10, f32 m11, f32 tx, f32 ty) {
        m[0] = m00;
        m[1] = m01;
        m[2] = m10;
        m[3] = m11;
        m[4] = tx;
        m[5] = ty;
    };
    switch (GetSignalType())
    {
        case TransLinear: set(1, 0, 0, 1, base.x + amplitude.x * b, base.y + amplitude.y * b); break;
        case TransCircular:
            set(1, 0, 0, 1, base.x + amplitude.x * std::cos(2.0f * Pi * (extra.x + b)),
                base.y + amplitude.y * std::sin(2.0f * Pi * (extra.y + b)));
            break;
        case Rotate:
        {
            // Linear from the start to the end angle, in degrees. The translation is the pivot
            // minus the rotated pivot, so the pivot stays put: at 90 degrees around (0.5, 0.5) it
            // is (1, 0), and (0.5, 0.5) maps to itself.
            const f32 theta = (Data[2].R + (Data[3].R - Data[2].R) * b) * Pi / 180.0f;
            const f32 c = std::cos(theta), s = std::sin(theta);
            set(c, -s, s, c, base.x - (c * base.x - s * base.y), base.y - (s * base.x + c * base.y));
            break;
        }
        case TransSubTexture:
        {
            const u32 perLine = Data[1].N ? Data[1].N : 1;
            const u32 frame = FrameOf(b, nullptr);
            const f32 stepU = Data[3].R, stepV = Data[4].R;
            const f32 row = f32(frame / perLine);
            // With 3 rows, frame 0 sits at v = 0, or at 2/3 when TopToBottom is set, as the rows
            // are then counted from the other end.
            const f32 ty = Bit(5, D5TopToBottom) ? 1.0f - (row + 1.0f) * stepV : row * stepV;
            set(stepU, 0, 0, stepV, f32(frame % perLine) * stepU, ty);
            break;
        }
        case TransLinearScale:
            set(extra.x, 0, 0, extra.y, base.x + amplitude.x * b, base.y + amplitude.y * b);
            break;
        case Scale:
        {
            // The phase drives the scale here. The translation is chosen so that the point in
            // extra maps to zero: x becomes sx * (x - extra.x).
            const f32 sx = base.x + amplitude.x * b, sy = base.y + amplitude.y * b;
            set(sx, 0, 0, sy, -extra.x * sx, -extra.y * sy);
            break;
        }
        case TransLinearScaleRotate:
        {
            // Angle is fixed and the phase moves only the translation. The sine signs are the
            // reverse of those in Rotate, and each row is multiplied by its own scale.
            const f32 phi = Angle * Pi / 180.0f;
            const f32 c = std::cos(phi), s = std::sin(phi);
            set(c * extra.x, s * extra.x, -s * extra.y, c * extra.y, base.x + amplitude.x * b,
                base.y + amplitude.y * b);
            break;
        }
        default: break;
    }
}

void CFuncShaderLayerUV::CopyFrame(f32 b, CMwNod* shader, u32 layer)
{
    IFuncPlugServices& plug = FuncPlug_Services();
    CMwNod* bitmap = plug.GetLayerBitmap(shader, layer);
    if (!bitmap || !BitmapCopy)
        return;
    const u32 count = Data[0].N ? Data[0].N : 1;
    const u32 perLine = Data[1].N ? Data[1].N : 1;
    f32 f = 0.0f;
    const u32 frame = FrameOf(b, &f);
    const u32 tileW = Data[2].N & 0xFFFFu, tileH = Data[2].N >> 16;
    const u32 potW = Data[3].N & 0xFFFFu, potH = Data[3].N >> 16;
    // Tiles run along a line, then line by line. With 4 per line and tiles of 128 by 128, index 6
    // starts at (256, 128) and ends at (384, 256).
    auto rectOf = [&](u32 index) {
        const u32 x = (index % perLine) * tileW, y = (index / perLine) * tileH;
        return SFuncBitmapRect{x, y, x + tileW, y + tileH};
    };
    const SFuncBitmapRect current = rectOf(frame);
    if (Bit(4, D4DirectCopy))
    {
        plug.ConfigureBitmapCopy(bitmap, potW, potH, Bit(4, D4MipMapping), BitmapCopy);
        plug.SetBitmapSourceKind(bitmap, 1);
        // The copy region is set only when the bitmap needs an update and does not hold this tile
        // already, so phases that stay on one tile do not ask for it again.
        SFuncBitmapRect held;
        if (plug.GetBitmapNeedsUpdate(bitmap) && !(plug.GetBitmapCopyRegion(bitmap, &held) && held == current))
            plug.SetBitmapCopyRegion(bitmap, current, BitmapCopy);
        return;
    }
    u32 components = plug.GetBitmapImageNbComp(BitmapCopy);
    if (components == 1)
        components = 3;
    const bool mip = Bit(4, D4MipMapping) && plug.GetBitmapUsesMipMapping(BitmapCopy);
    plug.SetupBitmapRenderTarget(bitmap, potW, potH, components, mip);
    plug.SetBitmapSourceKind(bitmap, 2);
    // The weight falls from 1 to 0 as the fraction goes from 0 to 1: at 0.25 it is 0.75, or about
    // 0.854 with the cosine. The modulo below makes the last tile blend into the first.
    const f32 weight = Bit(4, D4SmoothBlend) ? std::cos(Pi * f) * 0.5f + 0.5f : 1.0f - f;
    plug.SetBitmapBlend(bitmap, BitmapCopy, current, rectOf((frame + 1) % count), weight);
}

u32 CFuncShaderLayerUV::ApplyPhase(f32 phase, CMwNod* shader, CFuncShaderState** state)
{
    if (!shader)
        return 0;
    // A caller without a slot gets a temporary state, deleted before returning; with a slot, the
    // state stays with the caller between calls.
    CFuncShaderState* local = nullptr;
    if (!state)
        state = &local;
    EnsureState(shader, state);
    IFuncPlugServices& plug = FuncPlug_Services();
    const u32 layer = static_cast<CFuncShaderLayerUVState*>(*state)->LayerIndex;
    if (layer >= plug.GetLayerCount(shader))
    {
        // Found again on the next application.
        delete *state;
        *state = nullptr;
        return 0;
    }
    const f32 b = ShapePhase(phase);
    switch (GetSignalType())
    {
        case Reset:
            if (plug.GetLayerTcTransform2D(shader, layer))
                plug.SetLayerTcTransformKind(shader, layer, false, false);
            break;
        case CopySubTexture: CopyFrame(b, shader, layer); break;
        case ToComp:
            // Each set bit clears one row of the 4x4 transform and puts the phase in its last
            // element. Nothing is written when the layer has no such transform; it is not created
            // here.
            if (f32* m = plug.GetLayerTransform4x4(shader, layer))
                for (u32 row = 0; row < 4; row++)
                    if (Bit(0, row))
                    {
                        m[row * 4 + 0] = 0.0f;
                        m[row * 4 + 1] = 0.0f;
                        m[row * 4 + 2] = 0.0f;
                        m[row * 4 + 3] = b;
                    }
            break;
        case TransSubTexture2: break;
        default:
        {
            if (GetSignalType() > TransLinearScaleRotate)
                break;
            if (!plug.GetLayerTcTransform2D(shader, layer))
                plug.SetLayerTcTransformKind(shader, layer, true, true);
            if (f32* m = plug.GetLayerTcTransform2D(shader, layer))
                ComputeTransform(b, m);
            break;
        }
    }
    delete local;
    return 0;
}

// Members

namespace {

// The order must match the ids in the member table at the end, since MemberIndex compares by
// position. Some code subtracts one entry from another, so WriteX to WriteW and the three
// NbSubTexture entries must stay consecutive.
enum : u32
{
    MemberLayerName = 0,
    MemberLayerEnum,
    MemberSignalType,
    MemberBase,
    MemberAmplitude,
    MemberOffset,
    MemberScale,
    MemberAngle,
    MemberAngleStart,
    MemberAngleEnd,
    MemberNbSubTexture,
    MemberNbSubTexturePerLine,
    MemberNbSubTexturePerColumn,
    MemberTopToBottom,
    MemberWriteX,
    MemberWriteY,
    MemberWriteZ,
    MemberWriteW,
    MemberEnablePingPong,
    MemberEnableSmooth,
    MemberEnableMipMapping,
    MemberEnableBlending,
    MemberEnableSmoothBlend,
    MemberBitmapCopy,
    MemberCount,
};

// The member's index in this class's table, or MemberCount.
u32 MemberIndex(const CMwMemberInfo* member)
{
    for (u32 i = 0; i < MemberCount; i++)
        if (MwMember_Is(member, CFuncShaderLayerUV::ClassInfo, i))
            return i;
    return MemberCount;
}

// The first data word of each vector member.
u32 VectorWord(u32 member)
{
    // Offset and Scale share words 4 and 5, so setting one changes what the other reads; the
    // signal type decides which meaning applies.
    switch (member)
    {
        case MemberBase: return 0;
        case MemberAmplitude: return 2;
        default: return 4;
    }
}

// The word and bit of each bit member; the flags word is 6.
bool BitOf(u32 member, u32* word, u32* bit)
{
    switch (member)
    {
        case MemberTopToBottom: *word = 5; *bit = D5TopToBottom; return true;
        case MemberWriteX: case MemberWriteY: case MemberWriteZ: case MemberWriteW:
            *word = 0; *bit = member - MemberWriteX; return true;
        case MemberEnablePingPong: *word = 6; *bit = 8; return true;
        case MemberEnableSmooth: *word = 6; *bit = 9; return true;
        case MemberEnableMipMapping: *word = 4; *bit = D4MipMapping; return true;
        case MemberEnableBlending: *word = 4; *bit = D4Blending; return true;
        case MemberEnableSmoothBlend: *word = 4; *bit = D4SmoothBlend; return true;
        default: return false;
    }
}

} // namespace

u32 CFuncShaderLayerUV::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const u32 member = MemberIndex(path->PeekMember());
    if (member == MemberCount || member == MemberLayerName)
        return Super::GetParam(path, out);
    return FuncMember_Serve(path, [&]() -> u32 {
        u32 word = 0, bit = 0;
        if (BitOf(member, &word, &bit))
        {
            const u32 value = word == 6 ? (LayerUVFlags >> bit) & 1u : Bit(word, bit);
            out->SetScratch<u32>(value);
            return MwParam_Ok;
        }
        switch (member)
        {
            case MemberLayerEnum: out->SetScratch<u32>(0); return MwParam_Ok;
            case MemberSignalType: out->SetScratch<u32>(GetSignalType()); return MwParam_Ok;
            case MemberBase:
            case MemberAmplitude:
            case MemberOffset:
            case MemberScale:
            {
                const u32 first = VectorWord(member);
                u32 component = 0;
                // A path may go on to a single component, 0 or 1; without an index the answer
                // points at the first of two adjacent words, read as a vector.
                if (FuncKeys_PopIndex(path, &component))
                {
                    if (component > 1)
                        return MwParam_BadPath;
                    out->Value = &Data[first + component].R;
                }
                else
                    out->Value = &Data[first].R;
                return MwParam_Ok;
            }
            case MemberAngle: out->Value = &Angle; return MwParam_Ok;
            case MemberAngleStart: out->Value = &Data[2].R; return MwParam_Ok;
            case MemberAngleEnd: out->Value = &Data[3].R; return MwParam_Ok;
            case MemberNbSubTexture:
            case MemberNbSubTexturePerLine:
            case MemberNbSubTexturePerColumn: out->Value = &Data[member - MemberNbSubTexture].N; return MwParam_Ok;
            default:
            {
                // Outside CopySubTexture there is no source bitmap to show.
                CMwNod* const bitmap = GetSignalType() == CopySubTexture ? BitmapCopy : nullptr;
                return CMwParamNodRef_GetByPath(&bitmap, path, out);
            }
        }
    });
}

u32 CFuncShaderLayerUV::SetParam(CMwParamPath* path, const void* value)
{
    const u32 member = MemberIndex(path->PeekMember());
    if (member == MemberCount)
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        if (member == MemberLayerName)
        {
            if (!value || path->HasMore())
                return MwParam_BadPath;
            SetLayerName(static_cast<const CFastString*>(value)->GetText());
            return MwParam_Ok;
        }
        if (member == MemberBitmapCopy)
        {
            // For other types the write is accepted and dropped, as no bitmap is kept there.
            if (GetSignalType() != CopySubTexture)
                return path->HasMore() ? MwParam_BadPath : MwParam_Ok;
            if (path->HasMore())
                return CMwNod_SetParamByPath(BitmapCopy, path, value);
            CMwNod* bitmap = FuncMember_Nod(value);
            if (bitmap && !bitmap->IsA(FuncPlugClassId_Bitmap))
                return MwParam_UnknownMember;
            SetBitmapCopy(bitmap);
            UpdateFrameLayout();
            return MwParam_Ok;
        }
        if (member == MemberLayerEnum)
            return MwParam_Ok;
        if (!value)
            return MwParam_BadPath;
        const u32 natural = *static_cast<const u32*>(value);
        const f32 real = *static_cast<const f32*>(value);
        u32 word = 0, bit = 0;
        if (BitOf(member, &word, &bit))
        {
            if (word == 6)
                LayerUVFlags = natural ? (LayerUVFlags | (1u << bit)) : (LayerUVFlags & ~(1u << bit));
            else
                SetBit(word, bit, natural != 0);
            // The blend switch decides whether a direct copy is possible, so the layout is
            // computed again after a bit change.
            UpdateFrameLayout();
            return MwParam_Ok;
        }
        switch (member)
        {
            // SetAnimKind replaces the values with the new type's defaults and updates the layout
            // itself, so a caller must set the type before the values.
            case MemberSignalType: SetAnimKind(natural); return MwParam_Ok;
            case MemberBase:
            case MemberAmplitude:
            case MemberOffset:
            case MemberScale:
            {
                const u32 first = VectorWord(member);
                u32 component = 0;
                if (FuncKeys_PopIndex(path, &component))
                {
                    if (component > 1)
                        return MwParam_BadPath;
                    Data[first + component].R = real;
                    return MwParam_Ok;
                }
                const GmVec2& v = *static_cast<const GmVec2*>(value);
                Data[first].R = v.x;
                Data[first + 1].R = v.y;
                return MwParam_Ok;
            }
            case MemberAngle: Angle = real; return MwParam_Ok;
            case MemberAngleStart:
                Data[2].R = real;
                // Keeps the start no greater than the end by moving the other one: with 0 to 90, a
                // start of 200 gives 200 to 200.
                if (real > Data[3].R)
                    Data[3].R = real;
                return MwParam_Ok;
            case MemberAngleEnd:
                Data[3].R = real;
                if (real < Data[2].R)
                    Data[2].R = real;
                return MwParam_Ok;
            case MemberNbSubTexture:
            case MemberNbSubTexturePerLine: SetFrameCount(member - MemberNbSubTexture, natural); break;
            default: Data[2].N = natural; break;
        }
        UpdateFrameLayout();
        return MwParam_Ok;
    });
}

u32 CFuncShaderLayerUV::AddParamItem(CMwParamPath* path, const void* value)
{
    if (MemberIndex(path->PeekMember()) != MemberBitmapCopy)
        return MwParam_UnknownMember;
    return FuncMember_Serve(path, [&]() -> u32 {
        // Only a path that goes on beyond the member is passed to the bitmap reference; otherwise
        // the call succeeds without doing anything.
        if (!path->HasMore() || GetSignalType() != CopySubTexture)
            return MwParam_Ok;
        return CMwParamNodRef_AddByPath(&BitmapCopy, path, value);
    });
}

u32 CFuncShaderLayerUV::RemoveParamItem(CMwParamPath* path, const void* value)
{
    if (MemberIndex(path->PeekMember()) != MemberBitmapCopy)
        return MwParam_UnknownMember;
    return FuncMember_Serve(path, [&]() -> u32 {
        if (!path->HasMore() || GetSignalType() != CopySubTexture)
            return MwParam_Ok;
        return CMwParamNodRef_RemoveByPath(&BitmapCopy, path, value);
    });
}

namespace {

// Labels are indexed by the signal type's number, so a new type goes at the matching place and the
// count 11 grows with it.
constexpr const char* SignalTypeLabels[] = {"TransLinear",      "TransCircular", "Rotate", "TransSubTexture",
                                            "TransLinearScale", "CopySubTexture", "Scale", "Reset",
                                            "TransSubTexture2", "=>Comp",        "TransLinearScaleRotate"};
constexpr SMwEnumRecord SignalTypeEnum = {"SignalType::", 11, SignalTypeLabels};
constexpr u32 ClassAccess = MwMemberFlags_ClassReadWrite;

} // namespace

MW_BEGIN_MEMBERS(CFuncShaderLayerUV)
    MW_MEMBER(0, String, "LayerName", LayerName, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet),
    MwMember_Enum(1, 0, "LayerEnum", ClassAccess, SignalTypeEnum),
    MwMember_Enum(2, 0, "SignalType", ClassAccess, SignalTypeEnum),
    MW_MEMBER_VIRTUAL(3, Vec2, "Base", ClassAccess),
    MW_MEMBER_VIRTUAL(4, Vec2, "Amplitude", ClassAccess),
    MW_MEMBER_VIRTUAL(5, Vec2, "Offset", ClassAccess),
    MW_MEMBER_VIRTUAL(6, Vec2, "Scale", ClassAccess),
    MwMember_RealRange(7, 0, "Angle", ClassAccess, 0.0f, 360.0f),
    MwMember_RealRange(8, 0, "AngleStart", ClassAccess, 0.0f, 360.0f),
    MwMember_RealRange(9, 0, "AngleEnd", ClassAccess, 0.0f, 360.0f),
    MW_MEMBER_VIRTUAL(10, Natural, "NbSubTexture", ClassAccess),
    MW_MEMBER_VIRTUAL(11, Natural, "NbSubTexturePerLine", ClassAccess),
    MW_MEMBER_VIRTUAL(12, Natural, "NbSubTexturePerColumn", ClassAccess),
    MW_MEMBER_VIRTUAL(13, Bool, "TopToBottom", ClassAccess),
    MW_MEMBER_VIRTUAL(14, Bool, "WriteX", ClassAccess),
    MW_MEMBER_VIRTUAL(15, Bool, "WriteY", ClassAccess),
    MW_MEMBER_VIRTUAL(16, Bool, "WriteZ", ClassAccess),
    MW_MEMBER_VIRTUAL(17, Bool, "WriteW", ClassAccess),
    MW_MEMBER_VIRTUAL(18, Bool, "EnablePingPong", ClassAccess),
    MW_MEMBER_VIRTUAL(19, Bool, "EnableSmooth", ClassAccess),
    MW_MEMBER_VIRTUAL(20, Bool, "EnableMipMapping", ClassAccess),
    MW_MEMBER_VIRTUAL(21, Bool, "EnableBlending", ClassAccess),
    MW_MEMBER_VIRTUAL(22, Bool, "EnableSmoothBlend", ClassAccess),
    MwMember_Nod(23, 0, "BitmapCopy", ClassAccess | MwMemberFlag_Add | MwMemberFlag_Remove | MwMemberFlag_ClassAdd |
                                          MwMemberFlag_ClassRemove,
                 &CMwNod::ClassInfo, true),
MW_END_MEMBERS(CFuncShaderLayerUV);
