/*
 * Provides nods that are plain records and a service object that answers the Function classes from
 * them. CTestPlugServices installs itself on construction and puts the previous services back on
 * destruction, so calls through the seam reach these nods only while it lives. Its methods narrow
 * the nod they are given with As, and a nod of the wrong class mostly yields null, zero or no
 * effect instead of an error. Tests fill in the fields that the getters return, run a function,
 * then read the fields and counters that the setters changed.
 */
#pragma once
// Stand-ins for the Plug objects the Function classes act on (shaders with
// layers and passes, GPU programs, materials, bitmaps, images, lights, trees
// and visuals) and the services that reach them, recording what was asked.
// The classes carry the Plug engine's class ids, so that the functions' class
// tests see them as the real ones.
//
// The header defines the classes: include it in one test file of a program
// and pass FuncPlugDoubles_Classes to the test environment.

#include "ClassicArchive.h"
#include "FuncPlugSeams.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwNodRef.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Setting a define does not raise Updates, so a test can tell whether the function asked for the
// program update itself.
class CTestGpuProgram : public CMwNod
{
    MW_DECLARE_CLASS(CTestGpuProgram, CMwNod)
public:
    // A name that is absent here makes GetProgramDefine return the caller's default.
    std::map<std::string, u32> Defines;
    std::map<std::string, u32> Params; // name -> first register
    u32 Updates = 0;
};

// Both kinds of transform are stored side by side. The two Has flags decide whether a getter hands
// out the array or null.
struct STestLayer
{
    std::string Name;
    bool Has2D = false;
    f32 Tc[6] = {1, 0, 0, 1, 0, 0};
    bool Has4x4 = false;
    // Starts as all zeros and not as an identity, so entries that a function leaves alone read 0.
    f32 M4[16] = {};
    CMwNod* Bitmap = nullptr; // not counted: the test owns it
    u32 Value = 0;
};

class CTestPlugShader : public CMwNod
{
    MW_DECLARE_CLASS(CTestPlugShader, CMwNod)
public:
    // The position in the vector is the layer number. Getters return pointers into the elements,
    // so adding layers makes pointers fetched earlier invalid.
    std::vector<STestLayer> Layers;
    CMwNod* Program = nullptr; // first pass's; null: no pass
    std::vector<GmVec4> Constants;
    // FindGpuParamValue passes out the data without a length, so the test must size each vector
    // for what the function will write.
    std::map<std::string, std::vector<f32>> GpuValues;
    // Counts the calls to MarkShaderChanged; writing through a transform pointer does not raise
    // it.
    u32 Changed = 0;
    u32 Options = 0xFFFFFFFFu; // cleared bit by bit by the option setters
};

class CTestPlugMaterial : public CMwNod
{
    MW_DECLARE_CLASS(CTestPlugMaterial, CMwNod)
public:
    // Not counted, so the test has to keep the shader alive as long as the material hands it out.
    CMwNod* Shader = nullptr;
};

// The first fields describe the image to the functions; most of the later ones record the last
// request, and no request alters the image's own size.
class CTestPlugBitmap : public CMwNod
{
    MW_DECLARE_CLASS(CTestPlugBitmap, CMwNod)
public:
    u32 Width = 0, Height = 0, NbComp = 4;
    bool MipMapping = false;
    u32 Value = 0;
    // What the functions set.
    u32 SourceKind = 0;
    u32 CopyW = 0, CopyH = 0;
    bool CopyMip = false;
    CMwNod* CopySource = nullptr;
    // No service clears this; a test sets it to false to present a bitmap that is up to date.
    bool NeedsUpdate = true;
    // False until the first SetBitmapCopyRegion, and until then GetBitmapCopyRegion refuses.
    bool HasRegion = false;
    SFuncBitmapRect Region;
    u32 RegionWrites = 0;
    u32 TargetW = 0, TargetH = 0, TargetComp = 0;
    bool TargetMip = false;
    SFuncBitmapRect BlendCurrent, BlendNext;
    // Starts below zero, so that a written weight of 0 can be told from no write at all.
    f32 BlendWeight = -1.0f;
};

class CTestFileImg : public CMwNod
{
    MW_DECLARE_CLASS(CTestFileImg, CMwNod)
public:
    u32 Width = 0, Height = 0;
    // GetImageFormatFlags reports this shifted left by two, so 3 bytes appear as 12.
    u32 BytesPerPixel = 3;
    std::vector<u8> Pixels; // blue, green, red(, alpha)
    // Pixels count as present only when this is true and the vector is not empty.
    bool Loaded = true;
    u32 LoadRequests = 0;
};

// The values start at -1 to stand for not yet written.
class CTestLight : public CMwNod
{
    MW_DECLARE_CLASS(CTestLight, CMwNod)
public:
    f32 Color[3] = {-1, -1, -1};
    f32 Intensity = -1.0f;
    // Tells a repeated write of the same intensity from no write.
    u32 IntensityWrites = 0;
};

class CTestTree : public CMwNod
{
    MW_DECLARE_CLASS(CTestTree, CMwNod)
public:
    bool UsesLocation = false;
    GmIso4 Location;
    // Starts at a conspicuous non-zero word, so that writing 0 is noticed.
    u32 Selection = 0xDEADBEEFu;
    // Counts rotation, translation, whole location and selection writes, but not the switch that
    // turns the location on.
    u32 Writes = 0;
    // The identity gives tests a known base: a shear or turn appears directly in the matrix
    // entries.
    CTestTree() { Location.SetIdentity(); }
};

class CTestVisual3D : public CMwNod
{
    MW_DECLARE_CLASS(CTestVisual3D, CMwNod)
public:
    std::vector<f32> Vertices; // ten reals each
    // Set by AddVisualAnimUser. Without it the stamp cannot be read, even if one has been written.
    bool HasRecord = false;
    u32 Stamp = 0;
    u32 Users = 0;
    // A counted reference, so the copy lives as long as the visual refers to it.
    CMwNodRef RestCopy;
    // Starts set, so that a function clearing it leaves a trace.
    bool FlagBit3 = true;
    bool HasBlendShapes = false;
    CFastArray<f32> Weights;
    u32 BlendChanged = 0;
    u32 BlendApplied = 0;
};

// A visual that is not a 3-D one.
class CTestVisual : public CMwNod
{
    MW_DECLARE_CLASS(CTestVisual, CMwNod)
};

// Carries nothing but its class id; none of the services below looks at it.
class CTestFogBlender : public CMwNod
{
    MW_DECLARE_CLASS(CTestFogBlender, CMwNod)
};

} // namespace

// The definitions stand outside the unnamed namespace: the class info's weak
// reference to its member table must have external linkage.

MW_DEFINE_CLASS(CTestGpuProgram, 0x0902D000, MwClass_Creatable);
MW_DEFINE_CLASS(CTestPlugShader, FuncPlugClassId_Shader, MwClass_Creatable);
MW_DEFINE_CLASS(CTestPlugMaterial, FuncPlugClassId_Material, MwClass_Creatable);
MW_DEFINE_CLASS(CTestPlugBitmap, FuncPlugClassId_Bitmap, MwClass_Creatable);
MW_DEFINE_CLASS(CTestFileImg, FuncPlugClassId_FileImg, MwClass_Creatable);
MW_DEFINE_CLASS(CTestLight, 0x09040000, MwClass_Creatable);
MW_DEFINE_CLASS(CTestTree, 0x0904F000, MwClass_Creatable);
MW_DEFINE_CLASS(CTestVisual3D, FuncPlugClassId_Visual3D, MwClass_Creatable);
MW_DEFINE_CLASS(CTestVisual, 0x09006000, MwClass_Creatable);
MW_DEFINE_CLASS(CTestFogBlender, FuncPlugClassId_FogBlender, MwClass_Creatable);
// The doubles have nothing to archive and no named members; tests reach their fields directly in
// C++.
MW_DEFINE_NO_CHUNKS(CTestGpuProgram);
MW_DEFINE_NO_CHUNKS(CTestPlugShader);
MW_DEFINE_NO_CHUNKS(CTestPlugMaterial);
MW_DEFINE_NO_CHUNKS(CTestPlugBitmap);
MW_DEFINE_NO_CHUNKS(CTestFileImg);
MW_DEFINE_NO_CHUNKS(CTestLight);
MW_DEFINE_NO_CHUNKS(CTestTree);
MW_DEFINE_NO_CHUNKS(CTestVisual3D);
MW_DEFINE_NO_CHUNKS(CTestVisual);
MW_DEFINE_NO_CHUNKS(CTestFogBlender);
MW_DEFINE_NO_MEMBERS(CTestGpuProgram);
MW_DEFINE_NO_MEMBERS(CTestPlugShader);
MW_DEFINE_NO_MEMBERS(CTestPlugMaterial);
MW_DEFINE_NO_MEMBERS(CTestPlugBitmap);
MW_DEFINE_NO_MEMBERS(CTestFileImg);
MW_DEFINE_NO_MEMBERS(CTestLight);
MW_DEFINE_NO_MEMBERS(CTestTree);
MW_DEFINE_NO_MEMBERS(CTestVisual3D);
MW_DEFINE_NO_MEMBERS(CTestVisual);
MW_DEFINE_NO_MEMBERS(CTestFogBlender);

namespace {

// A bare comma list, so that it can stand inside the braces of an initialiser list. A new double
// has to be added here by hand.
#define FuncPlugDoubles_Classes                                                                              \
    &CTestGpuProgram::ClassInfo, &CTestPlugShader::ClassInfo, &CTestPlugMaterial::ClassInfo,                 \
        &CTestPlugBitmap::ClassInfo, &CTestFileImg::ClassInfo, &CTestLight::ClassInfo, &CTestTree::ClassInfo, \
        &CTestVisual3D::ClassInfo, &CTestVisual::ClassInfo, &CTestFogBlender::ClassInfo

// Compares the exact class id before casting, so a nod of a derived class does not match either.
// Null gives null, which lets callers test only the result.
template <class T>
T* As(CMwNod* nod)
{
    return nod && nod->GetClassId() == T::ClassInfo.ClassId ? static_cast<T*>(nod) : nullptr;
}

class CTestPlugServices : public IFuncPlugServices
{
public:
    // Keeping the previous services allows one object to be nested inside another, provided they
    // are destroyed in reverse order.
    CTestPlugServices() { Previous = FuncPlug_SetServices(this); }
    ~CTestPlugServices() override { FuncPlug_SetServices(Previous); }

    // Shared by the layer calls below: a wrong class and an index past the end both end in null,
    // so callers need one check.
    STestLayer* Layer(CMwNod* shader, u32 layer)
    {
        CTestPlugShader* s = As<CTestPlugShader>(shader);
        return s && layer < s->Layers.size() ? &s->Layers[layer] : nullptr;
    }

    u32 GetLayerCount(CMwNod* shader) override
    {
        CTestPlugShader* s = As<CTestPlugShader>(shader);
        return s ? u32(s->Layers.size()) : 0;
    }
    s32 FindLayerIndexByText(CMwNod* shader, const char* name) override
    {
        CTestPlugShader* s = As<CTestPlugShader>(shader);
        // The loop condition includes the null check, so a nod that is no shader falls through to
        // -1. With equal names the lowest index wins.
        for (u32 i = 0; s && i < s->Layers.size(); i++)
            if (s->Layers[i].Name == name)
                return s32(i);
        return -1;
    }
    f32* GetLayerTcTransform2D(CMwNod* shader, u32 layer) override
    {
        STestLayer* l = Layer(shader, layer);
        // This is the layer's own storage: what a function writes through the pointer is what the
        // test reads in Tc.
        return l && l->Has2D ? l->Tc : nullptr;
    }
    f32* GetLayerTransform4x4(CMwNod* shader, u32 layer) override
    {
        STestLayer* l = Layer(shader, layer);
        return l && l->Has4x4 ? l->M4 : nullptr;
    }
    void SetLayerTcTransformKind(CMwNod* shader, u32 layer, bool enable, bool) override
    {
        // Both transforms are switched together and the last argument is ignored. Disabling makes
        // both getters return null but keeps the numbers stored.
        if (STestLayer* l = Layer(shader, layer))
            l->Has2D = l->Has4x4 = enable;
    }
    CMwNod* GetLayerBitmap(CMwNod* shader, u32 layer) override
    {
        STestLayer* l = Layer(shader, layer);
        return l ? l->Bitmap : nullptr;
    }
    u32 GetLayerValue(CMwNod* shader, u32 layer) override
    {
        STestLayer* l = Layer(shader, layer);
        return l ? l->Value : 0;
    }
    void MarkShaderChanged(CMwNod* shader) override
    {
        if (CTestPlugShader* s = As<CTestPlugShader>(shader))
            s->Changed++;
    }
    u32 GetPassCount(CMwNod* shader) override
    {
        CTestPlugShader* s = As<CTestPlugShader>(shader);
        // A shader has one pass if it has a program and none otherwise, which is why the pass
        // index is ignored in the calls below.
        return s && s->Program ? 1 : 0;
    }
    CMwNod* GetPassProgram(CMwNod* shader, u32) override
    {
        CTestPlugShader* s = As<CTestPlugShader>(shader);
        return s ? s->Program : nullptr;
    }
    GmVec4* GetPassConstants(CMwNod* shader, u32, u32* count) override
    {
        CTestPlugShader* s = As<CTestPlugShader>(shader);
        *count = s ? u32(s->Constants.size()) : 0;
        // The count is written in every case, so null always comes with a count of 0.
        return s && !s->Constants.empty() ? s->Constants.data() : nullptr;
    }
    u32 GetProgramDefine(CMwNod* program, const char* name, u32 defaultValue) override
    {
        CTestGpuProgram* p = As<CTestGpuProgram>(program);
        // The default iterator only fills the other branch when there is no program. The test of p
        // on the next line keeps it from being compared or read.
        auto it = p ? p->Defines.find(name) : std::map<std::string, u32>::iterator();
        return p && it != p->Defines.end() ? it->second : defaultValue;
    }
    void SetProgramDefine(CMwNod* program, const char* name, u32 value) override
    {
        if (CTestGpuProgram* p = As<CTestGpuProgram>(program))
            p->Defines[name] = value;
    }
    void UpdateProgram(CMwNod* program) override
    {
        if (CTestGpuProgram* p = As<CTestGpuProgram>(program))
            p->Updates++;
    }
    bool FindProgramParam(CMwNod* program, CMwId name, u32* first) override
    {
        CTestGpuProgram* p = As<CTestGpuProgram>(program);
        // The name is checked for being assigned before its text is asked for. On refusal the
        // output register is left as it was.
        if (!p || name.IsUnassigned() || !p->Params.count(name.GetName()))
            return false;
        *first = p->Params[name.GetName()];
        return true;
    }
    f32* FindGpuParamValue(CMwNod* shader, CMwId name) override
    {
        CTestPlugShader* s = As<CTestPlugShader>(shader);
        if (!s || name.IsUnassigned() || !s->GpuValues.count(name.GetName()))
            return nullptr;
        // The count check above comes first because indexing the map with an unknown name would
        // add an empty entry.
        return s->GpuValues[name.GetName()].data();
    }
    void SetShaderOptionBits4To15(CMwNod* shader, u32 value) override
    {
        // The value is cut to 12 bits so that it cannot spill into bit 16. From all ones, a value
        // of 5 gives 0xFFFF000F | 0x50 = 0xFFFF005F.
        if (CTestPlugShader* s = As<CTestPlugShader>(shader))
            s->Options = (s->Options & ~0xFFF0u) | ((value & 0xFFFu) << 4);
    }
    void SetShaderOptionBit12(CMwNod* shader, bool value) override
    {
        // Bit 12 lies inside the range written by SetShaderOptionBits4To15, so the later of the
        // two calls decides it.
        if (CTestPlugShader* s = As<CTestPlugShader>(shader))
            s->Options = value ? (s->Options | 0x1000u) : (s->Options & ~0x1000u);
    }
    void SetShaderOptionBits13And14(CMwNod* shader, bool bit13, bool bit14) override
    {
        // Both bits are cleared before being set, so a false argument switches its bit off: all
        // ones with two false arguments becomes 0xFFFF9FFF.
        if (CTestPlugShader* s = As<CTestPlugShader>(shader))
            s->Options = (s->Options & ~0x6000u) | (bit13 ? 0x2000u : 0u) | (bit14 ? 0x4000u : 0u);
    }
    CMwNod* GetMaterialShaderForQuality(CMwNod* material) override
    {
        CTestPlugMaterial* m = As<CTestPlugMaterial>(material);
        // One shader stands for whatever quality would be chosen.
        return m ? m->Shader : nullptr;
    }
    CMwNod* MakeWindMaterialFromBitmap(CMwNod* bitmap, bool lull) override
    {
        // Recorded before the class check, so a request that gets null in return is listed too.
        WindMaterialRequests.push_back({bitmap, lull});
        // The new material is returned with no reference kept here, so the caller must take charge
        // of it.
        return As<CTestPlugBitmap>(bitmap) ? new CTestPlugMaterial() : nullptr;
    }
    FuncBitmapShaderHandle AcquireBitmapShader(CMwNod* bitmap) override
    {
        // Derived from the bitmap's address, so acquiring the same bitmap twice lists the same
        // handle twice and takes two releases to clear. The offset keeps the handle of a null
        // bitmap from being null.
        HeldHandles.push_back(reinterpret_cast<FuncBitmapShaderHandle>(bitmap) + 1);
        return HeldHandles.back();
    }
    void ReleaseBitmapShader(FuncBitmapShaderHandle handle) override
    {
        for (size_t i = 0; i < HeldHandles.size(); i++)
            if (HeldHandles[i] == handle)
            {
                // Only one entry goes per release. Returning at once also means the shortened list
                // is not walked any further.
                HeldHandles.erase(HeldHandles.begin() + long(i));
                return;
            }
        // Reached when the handle is not held, for instance on a second release of a single
        // acquisition. Balanced use leaves HeldHandles empty and this counter at 0.
        ForeignReleases++;
    }

    u32 GetBitmapValue(CMwNod* bitmap) override
    {
        const CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap);
        return b ? b->Value : 0;
    }
    u32 GetBitmapImageWidth(CMwNod* bitmap) override
    {
        const CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap);
        return b ? b->Width : 0;
    }
    u32 GetBitmapImageHeight(CMwNod* bitmap) override
    {
        const CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap);
        return b ? b->Height : 0;
    }
    u32 GetBitmapImageNbComp(CMwNod* bitmap) override
    {
        const CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap);
        return b ? b->NbComp : 0;
    }
    bool GetBitmapUsesMipMapping(CMwNod* bitmap) override
    {
        const CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap);
        return b && b->MipMapping;
    }
    void ConfigureBitmapCopy(CMwNod* bitmap, u32 w, u32 h, bool mip, CMwNod* source) override
    {
        // Only the request is stored; Width and Height keep what the test gave them.
        if (CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap))
        {
            b->CopyW = w;
            b->CopyH = h;
            b->CopyMip = mip;
            b->CopySource = source;
        }
    }
    void SetupBitmapRenderTarget(CMwNod* bitmap, u32 w, u32 h, u32 comp, bool mip) override
    {
        if (CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap))
        {
            b->TargetW = w;
            b->TargetH = h;
            b->TargetComp = comp;
            b->TargetMip = mip;
        }
    }
    void SetBitmapSourceKind(CMwNod* bitmap, u32 kind) override
    {
        if (CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap))
            b->SourceKind = kind;
    }
    bool GetBitmapNeedsUpdate(CMwNod* bitmap) override
    {
        const CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap);
        return b && b->NeedsUpdate;
    }
    bool GetBitmapCopyRegion(CMwNod* bitmap, SFuncBitmapRect* region) override
    {
        CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap);
        if (!b || !b->HasRegion)
            return false;
        *region = b->Region;
        return true;
    }
    void SetBitmapCopyRegion(CMwNod* bitmap, const SFuncBitmapRect& region, CMwNod*) override
    {
        if (CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap))
        {
            // From here on GetBitmapCopyRegion returns the region stored last, so a function can
            // read back its own earlier write.
            b->HasRegion = true;
            b->Region = region;
            b->RegionWrites++;
        }
    }
    void SetBitmapBlend(CMwNod* bitmap, CMwNod*, const SFuncBitmapRect& current, const SFuncBitmapRect& next,
                        f32 weight) override
    {
        // The source nod is ignored; the two rectangles and the weight are kept together from the
        // same call.
        if (CTestPlugBitmap* b = As<CTestPlugBitmap>(bitmap))
        {
            b->BlendCurrent = current;
            b->BlendNext = next;
            b->BlendWeight = weight;
        }
    }

    bool ImageHasPixels(CMwNod* image) override
    {
        CTestFileImg* i = As<CTestFileImg>(image);
        return i && i->Loaded && !i->Pixels.empty();
    }
    void ImageLoadPixels(CMwNod* image) override
    {
        // Neither Loaded nor Pixels changes, so an image without pixels still has none after the
        // request, as when a load fails.
        if (CTestFileImg* i = As<CTestFileImg>(image))
            i->LoadRequests++;
    }
    u32 GetImageWidth(CMwNod* image) override { return As<CTestFileImg>(image) ? As<CTestFileImg>(image)->Width : 0; }
    u32 GetImageHeight(CMwNod* image) override { return As<CTestFileImg>(image) ? As<CTestFileImg>(image)->Height : 0; }
    u32 GetImageFormatFlags(CMwNod* image) override
    {
        return As<CTestFileImg>(image) ? As<CTestFileImg>(image)->BytesPerPixel << 2 : 0;
    }
    const u8* GetImagePixelAddress(CMwNod* image, u32 x, u32 y) override
    {
        CTestFileImg* i = As<CTestFileImg>(image);
        const size_t at = (size_t(y) * i->Width + x) * i->BytesPerPixel;
        return i && at + i->BytesPerPixel <= i->Pixels.size() ? &i->Pixels[at] : nullptr;
    }

    void SetLightColor(CMwNod* light, f32 r, f32 g, f32 b) override
    {
        if (CTestLight* l = As<CTestLight>(light))
        {
            l->Color[0] = r;
            l->Color[1] = g;
            l->Color[2] = b;
        }
    }
    void SetLightIntensity(CMwNod* light, f32 intensity) override
    {
        if (CTestLight* l = As<CTestLight>(light))
        {
            l->Intensity = intensity;
            l->IntensityWrites++;
        }
    }

    void SetTreeLocationRotation(CMwNod* tree, const GmMat3& rotation) override
    {
        if (CTestTree* t = As<CTestTree>(tree))
        {
            // The translation is left alone, so a test can check that turning a tree does not move
            // it.
            t->Location.rot = rotation;
            t->Writes++;
        }
    }
    void SetTreeLocationTrans(CMwNod* tree, const GmVec3& trans) override
    {
        if (CTestTree* t = As<CTestTree>(tree))
        {
            t->Location.trans = trans;
            t->Writes++;
        }
    }
    void SetTreeLocation(CMwNod* tree, const GmIso4& location) override
    {
        if (CTestTree* t = As<CTestTree>(tree))
        {
            t->Location = location;
            // Replacing rotation and translation together counts as one write.
            t->Writes++;
        }
    }
    void SetTreeUseLocation(CMwNod* tree, bool use) override
    {
        // Not counted in Writes; tests check the flag itself.
        if (CTestTree* t = As<CTestTree>(tree))
            t->UsesLocation = use;
    }
    bool GetTreeUsesLocation(CMwNod* tree) override { return As<CTestTree>(tree) && As<CTestTree>(tree)->UsesLocation; }
    GmIso4 GetTreeLocation(CMwNod* tree) override
    {
        // A nod that is no tree gets the answer of the base interface, since there is no location
        // to return.
        return As<CTestTree>(tree) ? As<CTestTree>(tree)->Location : IFuncPlugServices::GetTreeLocation(tree);
    }
    void SetTreeSubVisualSelection(CMwNod* tree, u32 word) override
    {
        if (CTestTree* t = As<CTestTree>(tree))
        {
            t->Selection = word;
            t->Writes++;
        }
    }

    f32* GetVisualVertices(CMwNod* visual, u32* count) override
    {
        CTestVisual3D* v = As<CTestVisual3D>(visual);
        *count = v ? u32(v->Vertices.size() / 10) : 0;
        // The count is in vertices and the pointer in reals: 30 reals give a count of 3. The
        // pointer is the live array, so writes move the visual directly.
        return v && !v->Vertices.empty() ? v->Vertices.data() : nullptr;
    }
    bool GetVisualAnimStamp(CMwNod* visual, u32* stamp) override
    {
        CTestVisual3D* v = As<CTestVisual3D>(visual);
        // Without a record the output is left untouched, and the false result tells the caller
        // that no stamp exists yet.
        if (!v || !v->HasRecord)
            return false;
        *stamp = v->Stamp;
        return true;
    }
    void SetVisualAnimStamp(CMwNod* visual, u32 stamp) override
    {
        if (CTestVisual3D* v = As<CTestVisual3D>(visual))
            v->Stamp = stamp;
    }
    void AddVisualAnimUser(CMwNod* visual, CMwNod*) override
    {
        if (CTestVisual3D* v = As<CTestVisual3D>(visual))
        {
            // The stamp is not touched, so the record of a new visual reads 0. The user nod is
            // ignored, and repeated calls raise the count each time.
            v->HasRecord = true;
            v->Users++;
        }
    }
    void MakeVisualRestCopy(CMwNod* visual) override
    {
        CTestVisual3D* v = As<CTestVisual3D>(visual);
        // With MakesRestCopies off nothing happens, and a visual that had no copy still has none
        // when asked.
        if (!v || !MakesRestCopies)
            return;
        CTestVisual3D* copy = new CTestVisual3D();
        // Only the vertices are copied, as they stand at this moment, so the request has to come
        // before the first displacement for them to be rest positions.
        copy->Vertices = v->Vertices;
        v->RestCopy.Set(copy);
    }
    CMwNod* GetVisualRestCopy(CMwNod* visual) override
    {
        CTestVisual3D* v = As<CTestVisual3D>(visual);
        return v ? v->RestCopy.Get() : nullptr;
    }
    void SetVisualFlagBit3(CMwNod* visual, bool value) override
    {
        if (CTestVisual3D* v = As<CTestVisual3D>(visual))
            v->FlagBit3 = value;
    }
    CFastArray<f32>* GetBlendShapeWeights(CMwNod* visual) override
    {
        CTestVisual3D* v = As<CTestVisual3D>(visual);
        // Null stands for a visual without blend shapes. Otherwise the live array is returned and
        // changes to it are seen by the test.
        return v && v->HasBlendShapes ? &v->Weights : nullptr;
    }
    void SetBlendShapesChanged(CMwNod* visual) override
    {
        if (CTestVisual3D* v = As<CTestVisual3D>(visual))
            v->BlendChanged++;
    }
    u32 ApplyBlendShapes(CMwNod* visual) override
    {
        if (CTestVisual3D* v = As<CTestVisual3D>(visual))
            v->BlendApplied++;
        // A fixed non-zero answer, given for any nod, which a test can recognise if the caller
        // passes it on.
        return 7;
    }
    u32 GetFrameCounter() override { return Frame; }

    // Moves only when a test sets it, so several calls can be made within one frame.
    u32 Frame = 0;
    bool MakesRestCopies = true;
    std::vector<FuncBitmapShaderHandle> HeldHandles;
    u32 ForeignReleases = 0;
    std::vector<std::pair<CMwNod*, bool>> WindMaterialRequests; // {bitmap, lull}

private:
    // Not owned: it is only handed back to FuncPlug_SetServices on destruction.
    IFuncPlugServices* Previous = nullptr;
};

} // namespace
