/*
 * Colours a light from a phase, taking the colour from the first row of an image if one is set, or
 * else from a blend of two colours driven by a sine or a flicker. ApplyToLight makes that choice
 * and calls SampleImage for the first case. The image is held by a counted reference that SetParam
 * replaces and the destructor drops.
 */
#include "FuncLightColor.h"

#include "ClassicArchive.h"
#include "FuncArchive.h"
#include "FuncMembers.h"
#include "FuncPlugSeams.h"
#include "GmArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"

#include <cmath>

CFuncLightColor::CFuncLightColor()
{
}

CFuncLightColor::~CFuncLightColor()
{
    MwNod_SetRef(Image, nullptr);
}

MW_DEFINE_CLASS(CFuncLightColor, 0x05019000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CFuncLightColor,
    {0x05019000, MwChunk_ReadOnly},
    {0x05019001, MwChunk_ReadOnly},
    {0x05019002, MwChunk_ReadWrite});

void CFuncLightColor::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        // This older layout holds the signal type and the flicker values itself, ahead of and
        // after the colours; CFuncLight has its own chunk for them. The period goes through a
        // local because it is reached by accessors.
        case 0x05019000:
        {
            archive->DoNat32(&FctType);
            f32 period = GetPeriod();
            archive->DoReal(&period);
            SetPeriod(period);
            GmVec4_Archive(Color0, *archive);
            GmVec4_Archive(Color1, *archive);
            archive->DoReal(&FlickPeriod);
            archive->DoNat32(&FlickCount);
            break;
        }
        case 0x05019001:
        case 0x05019002:
            GmVec4_Archive(Color0, *archive);
            GmVec4_Archive(Color1, *archive);
            if (chunkId == 0x05019002)
                FuncArchive_DoNodRefOfClass(archive, this, "Image", Image, FuncPlugClassId_FileImg);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

bool CFuncLightColor::SampleImage(f32 phase, f32 rgb[3]) const
{
    IFuncPlugServices& plug = FuncPlug_Services();
    // Pixels are loaded on first use, and the test below asks again because loading may fail.
    if (!plug.ImageHasPixels(Image))
        plug.ImageLoadPixels(Image);
    const u32 width = plug.GetImageWidth(Image);
    // Bits 2 to 4 of the flags give the kind: 0x0C yields 3 and 0x10 yields 4.
    const u32 kind = (plug.GetImageFormatFlags(Image) >> 2) & 7u;
    // Only pixels of three or four bytes hold the blue, green, red read here.
    if (width == 0 || plug.GetImageHeight(Image) == 0 || !plug.ImageHasPixels(Image) || (kind != 3 && kind != 4))
        return false;
    // With a width of 256, phase 0.5 reads column 128, while phase 1.0 gives 256 and is held to
    // 255.
    f32 column = std::floor(f32(width) * phase);
    // Written as a negation so that NaN also becomes column 0; converting NaN to an integer is
    // undefined.
    if (!(column >= 0.0f))
        column = 0.0f;
    if (column > f32(width - 1))
        column = f32(width - 1);
    const u8* pixel = plug.GetImagePixelAddress(Image, u32(column), 0);
    if (!pixel)
        return false;
    rgb[0] = f32(pixel[2]) / 255.0f;
    rgb[1] = f32(pixel[1]) / 255.0f;
    rgb[2] = f32(pixel[0]) / 255.0f;
    return true;
}

void CFuncLightColor::ApplyToLight(f32 x, CMwNod* light, void*)
{
    if (!light)
        return;
    IFuncPlugServices& plug = FuncPlug_Services();
    if (Image)
    {
        f32 rgb[3] = {};
        // An image that cannot be read leaves the light as it is.
        if (SampleImage(x, rgb))
            plug.SetLightColor(light, rgb[0], rgb[1], rgb[2]);
        return;
    }
    // b is the share of Color1. The sine gives 0.5 at x = 0, 1 at 0.25 and 0 at 0.75.
    f32 b = 0.0f;
    if (FctType == Sinus)
        b = (std::sin(2.0f * 3.14159265358979f * x) + 1.0f) / 2.0f;
    else if (FctType == Flick)
    {
        // With a period of 1, FlickPeriod 0.1 and FlickCount 2, x = 0.03 gives floor(1.2) = 1,
        // which is odd and shows Color1; x = 0.06 gives 2 and Color0. From x = 0.1 on, b stays 0.
        const f32 period = GetPeriod();
        if (period > 1e-5f && x < FlickPeriod / period)
        {
            // A zero flick period or an input phase below 0 gives no finite
            // count of flashes: the light then keeps the first colour.
            const f32 flashes = std::floor(x / FlickPeriod * 2.0f * f32(FlickCount));
            // fmod keeps the sign of its dividend, so fabs is needed to turn -1 into 1.
            if (std::isfinite(flashes))
                b = std::fabs(std::fmod(flashes, 2.0f));
        }
    }
    plug.SetLightColor(light, Color1.x * b + (1.0f - b) * Color0.x, Color1.y * b + (1.0f - b) * Color0.y,
                       Color1.z * b + (1.0f - b) * Color0.z);
}

// Members

namespace {

enum : u32
{
    // Must equal the number of the Image entry in the member table below.
    MemberImage = 2,
};

} // namespace

u32 CFuncLightColor::SetParam(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, MemberImage))
        return Super::SetParam(path, value);
    return FuncMember_Serve(path, [&]() -> u32 {
        // A longer path addresses a member of the image, so the rest is passed on to it.
        if (path->HasMore())
            return CMwNod_SetParamByPath(Image, path, value);
        CMwNod* image = FuncMember_Nod(value);
        // A null image is accepted and clears the reference; a node of another class is refused
        // before the current image is touched.
        if (image && !image->IsA(FuncPlugClassId_FileImg))
            return MwParam_UnknownMember;
        MwNod_SetRef(Image, image);
        return MwParam_Ok;
    });
}

MW_BEGIN_MEMBERS(CFuncLightColor)
    MW_MEMBER(0, Color, "Color0", Color0, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Color, "Color1", Color1, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(2, "Image", Image, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CMwNod),
MW_END_MEMBERS(CFuncLightColor);
