/*
 * Keeps a light resource and the light really used at this tree node in step. Loading, copying and
 * MakeRefsUnique replace PlugLight; UpdateLight then derives Light from it, either as the
 * resource's own light or as a copy. Setting PlugLight alone does not refresh Light, so each
 * change of resource needs a later UpdateLight or ApplyParametrization. Both pointers are counted
 * and change only through their setters.
 */
#include "PlugTreeLight.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "GxLight.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "GxLightFrustum.h"
#include "PlugLight.h"

CPlugTreeLight::CPlugTreeLight()
{
    Flags &= ~PlugTreeFlag_IsVisible;
}

CPlugTreeLight::~CPlugTreeLight()
{
    // The setters drop the counted references; the raw pointers would not release them by
    // themselves.
    SetUsedLight(nullptr);
    SetPlugLight(nullptr);
}

MW_DEFINE_CLASS(CPlugTreeLight, PlugClassId_TreeLight, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugTreeLight,
    {0x09062000, MwChunk_ReadOnly}, {0x09062001, MwChunk_ReadOnly}, {0x09062002, MwChunk_ReadOnly},
    {0x09062003, MwChunk_ReadOnly}, {0x09062004, MwChunk_ReadWrite});

namespace
{

// A counted read into a typed slot; another class fails the load.
CMwNod* ReadChecked(CClassicArchive* archive, u32 classId, const char* what, bool* ok)
{
    // DoNodRef hands over a counted reference, which the caller must release or pass to Store. A
    // null reference is accepted and leaves ok as it was; ok is only ever set to false here, so
    // the caller starts it as true.
    CMwNod* nod = nullptr;
    archive->DoNodRef(nod);
    if (nod && !nod->IsA(classId))
    {
        nod->Release();
        ClassicLog_LogLinef("[Plug] CPlugTreeLight: bad light node in file (%s)", what);
        ClassicArchive_OnReadFailure();
        *ok = false;
        return nullptr;
    }
    return nod;
}

void Store(CMwNod*& slot, CMwNod* read)
{
    // The slot takes its own count before the read's count is dropped, so the node cannot die in
    // between.
    MwNod_SetRef(slot, read);
    if (read)
        read->Release();
}

} // namespace

CPlugLight* CPlugTreeLight::NewPlugLight()
{
    // The node's slot owns the new resource; the returned pointer is borrowed and lasts only while
    // PlugLight keeps it.
    CPlugLight* light = new CPlugLight();
    SetPlugLight(light);
    return light;
}

void CPlugTreeLight::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09062000:
            break;
        case 0x09062001:
        case 0x09062002:
        case 0x09062003:
        {
            // The oldest layouts kept the resource's parts in the node.
            CPlugLight* light = NewPlugLight();
            bool ok = true;
            CMwNod* gx = ReadChecked(archive, GxClassId_Light, "a light of another class", &ok);
            if (!ok)
                break;
            light->SetLight(static_cast<GxLight*>(gx));
            if (gx)
                gx->Release();
            // The three layouts grow by one part each: 0x09062001 ends after the function,
            // 0x09062002 adds the bitmap and 0x09062003 the second reference. The parts must be
            // read in this order, and a failed one stops the rest.
            Store(light->LightFunc, ReadChecked(archive, PlugClassId_Func, "a light function of another class", &ok));
            if (ok && chunkId >= 0x09062002)
                Store(light->ColorBitmap, ReadChecked(archive, PlugClassId_Bitmap, "a bitmap of another class", &ok));
            if (ok && chunkId == 0x09062003)
            {
                CMwNod* second = nullptr;
                archive->DoNodRef(second);
                Store(light->SecondRef, second);
            }
            break;
        }
        case 0x09062004:
        {
            if (archive->IsWriting)
            {
                CMwNod* nod = PlugLight;
                archive->DoNodPtr(&nod);
                break;
            }
            bool ok = true;
            CMwNod* read = ReadChecked(archive, PlugClassId_Light, "a light resource of another class", &ok);
            if (!ok)
                break;
            // SetPlugLight counts the resource for the node, so the read's own reference is
            // released after it. A resource of the wrong class leaves the previous one in place.
            SetPlugLight(static_cast<CPlugLight*>(read));
            if (read)
                read->Release();
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugTreeLight::SetPlugLight(CPlugLight* light)
{
    // MwNod_SetRef works on a CMwNod pointer, so the typed member passes through a local and is
    // written back.
    CMwNod* slot = PlugLight;
    MwNod_SetRef(slot, light);
    PlugLight = static_cast<CPlugLight*>(slot);
}

void CPlugTreeLight::SetUsedLight(GxLight* light)
{
    CMwNod* slot = Light;
    MwNod_SetRef(slot, light);
    Light = static_cast<GxLight*>(slot);
}

void CPlugTreeLight::UpdateLight()
{
    // No resource, or one without a light, clears Light. When a copy is needed, each call makes a
    // new one, so state set on the earlier copy is lost; that is why ApplyParametrization sets the
    // night state after this call.
    GxLight* shared = PlugLight ? PlugLight->GetLight() : nullptr;
    if (!shared || !PlugLight->NeedsCopyPerNode())
        return SetUsedLight(shared);
    GxLight* copy = PlugLight_CopyLight(shared);
    if (!copy)
        return SetUsedLight(shared);
    if (copy->GetLightKind() == 4)
        static_cast<GxLightFrustum*>(static_cast<GxLight*>(copy))->InstanceVector = PlugLight->InstanceVector;
    SetUsedLight(copy);
}

void CPlugTreeLight::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                          CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, recorder, dependencies);
    if (!PlugLight)
        return;
    const CPlugLight::SState state = PlugLight->GetLightState(current, recorder);
    if (state.Enabled)
        UpdateLight();
    else
        SetUsedLight(nullptr);
    // A light that could not be copied is the shared one: switching it off
    // would darken every node that shares it.
    const GxLight* shared = PlugLight->GetLight();
    // With state.On false a private copy is still switched off, while the shared light is left
    // untouched; with it true both are set.
    if (Light && shared && (Light != shared || state.On))
        Light->SetNightState(state.On, *shared);
}

void CPlugTreeLight::MakeRefsUnique(u32 which)
{
    if ((which & PlugTreeUnique_Light) && PlugLight)
        if (CMwNod* copy = PlugTree_CopyThroughMemory(PlugLight))
        {
            CMwNodRef held(copy);
            SetPlugLight(static_cast<CPlugLight*>(copy));
            // Light still derives from the old resource here. A node without a used light stays
            // without one, so a disabled light does not come back on.
            if (Light)
                UpdateLight();
        }
    Super::MakeRefsUnique(which);
}

void CPlugTreeLight::SetDefaultContent()
{
    NewPlugLight()->SetDefaultContent();
    UpdateLight();
}

void CPlugTreeLight::CopyFrom(const CPlugTree* source, bool withLocation)
{
    Super::CopyFrom(source, withLocation);
    if (!source || source == this || !source->IsA(PlugClassId_TreeLight))
        return;
    const CPlugTreeLight* light = static_cast<const CPlugTreeLight*>(source);
    // A light resource from a file is loaded again under the current set, as
    // the tree's own references are.
    SetPlugLight(static_cast<CPlugLight*>(PlugTree_ResolveForCopy(light->PlugLight, PlugClassId_Light).Nod));
    // Light is derived anew instead of taken from the source, so a per-node copy is not shared
    // between two nodes.
    if (light->Light)
        UpdateLight();
}

bool CPlugTreeLight::GetVisualBBox(bool, GmBox* out) const
{
    out->SetEmpty();
    return false;
}

// Light is read-only here because UpdateLight derives it from PlugLight.
MW_BEGIN_MEMBERS(CPlugTreeLight)
    MW_MEMBER_NODREF(0, "PlugLight", PlugLight, MwMemberFlags_ReadWrite, CPlugLight),
    MW_MEMBER_NODREF(1, "Light", Light, MwMemberFlags_ReadOnly, GxLight),
MW_END_MEMBERS(CPlugTreeLight);
