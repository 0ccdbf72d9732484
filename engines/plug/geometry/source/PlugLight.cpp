/*
 * Ties a graphics light to its animation function and colour bitmap, archives them together, and
 * works out the light's colour and its state under a parametrization set. Archive chunks go
 * through ArchiveReferences, which hands the loaded light to SetLight; OnArchiveLoaded then
 * applies the bitmap's colour. SetLight is where the reference count and the light's back pointer
 * are kept in step. The pixel reader and the two switch identifiers are shared by all lights, and
 * the identifiers need PlugLight_InstallIds before they are named.
 */
#include "PlugLight.h"

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "GxLightBall.h"
#include "GxLightFrustum.h"
#include "MwMemberInfo.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugImageReader.h"
#include "PlugShared.h"
#include "SystemParametrization.h"
#include "SystemParametrizationSwitch.h"

CPlugLight::CPlugLight()
{
}

CPlugLight::~CPlugLight()
{
    // Going through SetLight also clears the light's back pointer, which would otherwise name a
    // destroyed resource.
    SetLight(nullptr);
    MwNod_SetRef(LightFunc, nullptr);
    MwNod_SetRef(SecondRef, nullptr);
    MwNod_SetRef(ColorBitmap, nullptr);
}

MW_DEFINE_CLASS(CPlugLight, PlugClassId_Light, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugLight,
    {0x0901D000, MwChunk_ReadOnly}, {0x0901D001, MwChunk_ReadOnly}, {0x0901D002, MwChunk_ReadWrite});

CMwId PlugLight_IdDisableProjector2dBallLight;
CMwId PlugLight_IdDisableProjectorShadow;

namespace
{

SMwIdStaticInitHook LightIdsHook;

void NameLightIds(s32 start)
{
    Plug_NameId(PlugLight_IdDisableProjector2dBallLight, "DisableProjector2dBallLight", start);
    Plug_NameId(PlugLight_IdDisableProjectorShadow, "DisableProjectorShadow", start);
}

// The switch value of key in the set in force (0 when it is not set).
bool IsSwitchSet(const CMwId& key, const CSystemParametrization* current, CSystemParametrization* recorder)
{
    CSystemParamSwitch probe(key.Value, 0);
    SystemParametrization_OrDefault(current).FindEntry(probe);
    // The key is recorded even when it is not set, with the value 0, so the recorder shows
    // everything the answer depended on.
    if (recorder)
        recorder->AddEntry(&probe);
    return probe.Value != 0;
}

// Reads a counted reference into slot; a nod of another class is let go and
// fails the load.
bool ArchiveTypedRef(CClassicArchive* archive, CMwNod*& slot, u32 classId, const char* what)
{
    if (archive->IsWriting)
    {
        archive->DoNodRef(slot);
        return true;
    }
    // Reading into a local leaves slot as it was when the class turns out wrong.
    CMwNod* nod = nullptr;
    archive->DoNodRef(nod);
    if (nod && !nod->IsA(classId))
    {
        nod->Release();
        ClassicLog_LogLinef("[Plug] CPlugLight: bad light in file (%s)", what);
        ClassicArchive_OnReadFailure();
        return false;
    }
    MwNod_SetRef(slot, nod);
    // The slot has its own reference by now, so the one that came with the read is given back.
    if (nod)
        nod->Release();
    return true;
}

// The light function's RandomizePhase member (the function engine's CFuncPlug),
// read through its descriptor: the lights do not link that engine.
constexpr u32 FuncPlugClassId = 0x0500B000u;
constexpr u32 FuncPlugMember_RandomizePhase = 0x0500B003u;

// Answers false for a null function, one of another class, or when the member is not registered.
// The type is checked before the field is read as a 32-bit boolean.
bool RandomizesPhase(CMwNod* function)
{
    if (!function || !function->IsA(FuncPlugClassId))
        return false;
    const CMwMemberInfo* member = CMwMemberInfo_FindById(FuncPlugMember_RandomizePhase);
    return member && member->Type == MwMemberType_Bool && *static_cast<const u32*>(member->GetField(function)) != 0;
}

bool RegenerateBitmap(CPlugBitmap* bitmap)
{
    return bitmap->ReGenerate();
}

bool ReadLastMipCorner(CPlugBitmap* bitmap, u32* argb)
{
    const u32 mipCount = bitmap->GetMipCount();
    // With no levels, mipCount - 1 would wrap to a huge level number, so zero is refused before
    // the read.
    if (!mipCount || (bitmap->GetImageFormatWord() & PlugImageWord_StorageMask) == PlugImageWord_NotReadable)
        return false;
    *argb = PlugBitmap_ReadPixel(bitmap, 0, 0, mipCount - 1);
    return true;
}

constexpr SPlugLightPixelReader BitmapPixelReader = {&RegenerateBitmap, &ReadLastMipCorner};
// Held by value, so a reader passed to PlugLight_SetPixelReader need not outlive that call.
SPlugLightPixelReader PixelReader = BitmapPixelReader;

} // namespace

void PlugLight_SetPixelReader(const SPlugLightPixelReader* reader)
{
    // A reader with either function missing counts as none, which lets the callers use both
    // pointers unchecked.
    PixelReader = reader && reader->Regenerate && reader->ReadCornerPixel ? *reader : BitmapPixelReader;
}

bool CPlugLight::NeedsCopyPerNode() const
{
    // A night-only light counts as well, and that flag is set by default, so a fresh light answers
    // true.
    return (Flags & (PlugLightFlag_OwnCopyPerNode | PlugLightFlag_NightOnly)) || RandomizesPhase(LightFunc);
}

void CPlugLight::UpdateColorFromBitmap()
{
    if (!ColorBitmap || !Light || Light->GetLightKind() == 4)
        return;
    CPlugBitmap* bitmap = static_cast<CPlugBitmap*>(ColorBitmap);
    // The image must be regenerated before its nod is inspected or a pixel is read.
    if (!PixelReader.Regenerate(bitmap))
        return;
    if (bitmap->Image.Nod && bitmap->Image.Nod->IsA(PlugClassId_FileVideo))
        return Light->SetColor({0.5f, 0.5f, 0.5f});
    u32 argb = 0;
    if (!PixelReader.ReadCornerPixel(bitmap, &argb))
        return;
    // Alpha is ignored and each byte maps to 0..1: 0xFFFF8000 gives red 1, green 128 / 255 = 0.502
    // and blue 0.
    auto channel = [argb](u32 shift) { return f32((argb >> shift) & 0xFFu) / 255.f; };
    Light->SetColor({channel(16), channel(8), channel(0)});
}

void PlugLight_InstallIds()
{
    Plug_InstallIdHook(LightIdsHook, &NameLightIds);
}

// On and Enabled are settled separately. Switches are looked up only where they matter, so the
// recorder gets no key for a light without the night flag or a projector of another technique.
CPlugLight::SState CPlugLight::GetLightState(const CSystemParametrization* current,
                                             CSystemParametrization* recorder) const
{
    SState state;
    if ((Flags & PlugLightFlag_NightOnly) && !IsSwitchSet(CPlug_IdIsNight, current, recorder))
        state.On = false;
    if (!Light || Light->GetLightKind() != 4)
        return state;
    const u32 technique = static_cast<const GxLightFrustum*>(Light)->GetTechnique();
    if (technique == GxLightFrustumTechnique_2dBallLight)
        state.Enabled = !IsSwitchSet(PlugLight_IdDisableProjector2dBallLight, current, recorder);
    else if (technique == GxLightFrustumTechnique_GenShadowMask)
        state.Enabled = !IsSwitchSet(PlugLight_IdDisableProjectorShadow, current, recorder);
    return state;
}

// The order is that of the stored data: light, function, second reference, bitmap. A reference of
// the wrong class ends the sequence, and those after it are not read.
void CPlugLight::ArchiveReferences(CClassicArchive* archive)
{
    CMwNod* light = Light;
    if (!ArchiveTypedRef(archive, light, GxClassId_Light, "a light of another class"))
        return;
    if (!archive->IsWriting)
    {
        SetLight(static_cast<GxLight*>(light));
        if (light)
            light->Release(); // SetLight took its own
    }
    if (ArchiveTypedRef(archive, LightFunc, PlugClassId_Func, "a light function of another class"))
    {
        archive->DoNodRef(SecondRef);
        ArchiveTypedRef(archive, ColorBitmap, PlugClassId_Bitmap, "a colour bitmap of another class");
    }
}

void CPlugLight::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0901D000:
            // This chunk carries no flags, so they keep the value they had before loading.
            ArchiveReferences(archive);
            break;
        case 0x0901D001:
        case 0x0901D002:
            ArchiveReferences(archive);
            archive->DoData(&Flags, 4);
            // Bit 1 is dropped from flags read through this chunk: a stored 7 becomes 5. The next
            // chunk keeps the bit.
            if (chunkId == 0x0901D001)
                Flags &= ~2u;
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugLight::SetLight(GxLight* light)
{
    // Setting the same light again changes neither its count nor its back pointer.
    if (light == Light)
        return;
    // The new light is counted before the old one is released, so it cannot vanish if the old one
    // held the last reference to it.
    if (light)
        light->AddRef();
    if (Light)
    {
        // A light let go no longer names this resource as its owner.
        if (Light->PlugLight == this)
            Light->PlugLight = nullptr;
        Light->Release();
    }
    Light = light;
    if (Light)
        Light->PlugLight = this;
}

void CPlugLight::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    // The back pointer is set again after loading, and the colour follows last, once the light and
    // bitmap are both in place.
    if (Light)
        Light->PlugLight = this;
    UpdateColorFromBitmap();
}

void CPlugLight::SetDefaultContent()
{
    GxLightBall* ball = new GxLightBall();
    ball->ResetToWhite();
    if (Light)
    {
        ball->CopyColorFrom(*Light);
        ball->Flags = Light->Flags;
    }
    // This comes last because it releases the old light, whose colour and flags are read above.
    SetLight(ball);
}

// The copy is made by writing the light to memory and reading it back into a new object of the
// same class. Null comes back for a null light, a class that cannot be created, or a failed read.
GxLight* PlugLight_CopyLight(const GxLight* light)
{
    if (!light)
        return nullptr;
    CMwNod* nod = light->GetClassInfo()->Create ? light->GetClassInfo()->Create() : nullptr;
    if (!nod)
        return nullptr;
    // The light's chunks hold no reference: a plain archive in memory copies it.
    CClassicBufferMemory memory;
    CClassicArchive writer;
    writer.AttachBuffer(&memory);
    writer.IsWriting = 1;
    const_cast<GxLight*>(light)->Archive(&writer);
    // Reading has to start at the first byte, and writing left the position at the end.
    memory.Rewind();
    CClassicArchive reader;
    reader.AttachBuffer(&memory);
    if (nod->Archive(&reader) != 0)
    {
        nod->Delete(1);
        return nullptr;
    }
    GxLight* copy = static_cast<GxLight*>(nod);
    // The instance vector of a frustum light is carried over separately from the archive.
    if (light->GetLightKind() == 4)
        static_cast<GxLightFrustum*>(copy)->InstanceVector = static_cast<const GxLightFrustum*>(light)->InstanceVector;
    return copy;
}

MW_DEFINE_NO_MEMBERS(CPlugLight);
