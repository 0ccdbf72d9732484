// Material needs and UV layers of the export: what a material part must carry
// before it becomes a visual, the layer order a library material asks for, and
// the checks that report bad texture coordinates and positions too far out
// for a quantisation step.
#include "PlugModelExport.h"

#include "ClassicLog.h"
#include "ClassicProfiler.h"
#include "FastStringFormat.h"
#include "IClassicLog.h"
#include "PlugMaterial.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelShading.h"
#include "PlugModelTools.h"
#include "PlugVertexFormat.h"

#include <cmath>
#include <cstring>

namespace
{

// The needs word when material needs are ignored: Position, Normal, TexCoord0.
constexpr u32 IgnoredNeeds = 0x841u;
// Each texture coordinate layer k owns a two-bit field at bit 11 + 2 * k of the needs word, so
// layer 2 sits in bits 15 and 16. NeedsFromEntry writes these fields and TexCoordField reads them,
// and both must use the same shift.
constexpr u32 TexCoordFieldShift = 11;

// The kind number stored in a library entry is the index into UvLayerKinds, so the order of the
// rows is fixed by the library data. DefaultLayer counts from 0, and several kinds may share one.
struct SUvLayerKind
{
    const char* Name;
    u32 DefaultLayer;
};
constexpr SUvLayerKind UvLayerKinds[] = {
    {"BaseMaterial", 0}, {"Lightmap", 1}, {"NormalSpec", 2}, {"Diffuse1", 0},
    {"Diffuse2", 1},     {"Diffuse3", 2}, {"Decal", 2},
};
constexpr u32 UvLayerKindCount = sizeof(UvLayerKinds) / sizeof(UvLayerKinds[0]);

// A kind past the table gives an empty name, which MeshRemapUvsFromLibrary relies on to find no
// layer for it.
const char* KindName(u32 kind)
{
    return kind < UvLayerKindCount ? UvLayerKinds[kind].Name : "";
}
u32 KindDefaultLayer(u32 kind)
{
    return kind < UvLayerKindCount ? UvLayerKinds[kind].DefaultLayer : 0u;
}

SMwIdStaticInitHook DefaultJointHook;
CMwId DefaultJointId;

// Keeps the cached identifier in step with the identifier table: it is reset on every call and
// named again only when start is nonzero.
void OnIdentifierTable(s32 start)
{
    DefaultJointId = CMwId();
    if (start)
        DefaultJointId.SetFromName("Default");
}

PlugModelExport_ConsoleHook ConsoleHook = nullptr;
void* ConsoleContext = nullptr;

// Gives 0 when layer k is not needed. For 0x841, k = 0 gives 1 and k = 1 gives 0, so that word
// asks for a single layer.
u32 TexCoordField(u32 needs, u32 k)
{
    return (needs >> (TexCoordFieldShift + 2 * k)) & 3u;
}

// Needs from a library material: tangents for a base-material layer, two-float
// coordinates per requirement, the skin of its influence count.
u32 NeedsFromEntry(const SPlugLibMaterial& entry)
{
    u32 needs = 0;
    for (u32 i = 0; i < entry.UvLayerCount && i < PlugLibMaterial_MaxUvLayers; i++)
        if (entry.UvLayers[i].Kind == 0)
            needs |= PlugVertexMask_TangentU | PlugVertexMask_TangentV;
    // Layers are requested by count alone, whatever their UvIndex: an entry with 3 layers sets
    // bits 11, 13 and 15.
    for (u32 k = 0; k < 6; k++)
        if (entry.UvLayerCount > k)
            needs |= 1u << (TexCoordFieldShift + 2 * k);
    // Bits 3 and 4 hold the influence count less one, so 1 to 4 fit. A count of 0 leaves 3 in the
    // field, which does no harm because readers test the BlendIndices bit first.
    needs |= ((entry.PerVertexInfluenceCount - 1) & 3u) << 3;
    if (entry.PerVertexInfluenceCount)
        needs |= PlugVertexMask_BlendIndices;
    return needs;
}

// Null, not an empty text, marks a mesh without an identifier, so that the caller can choose
// another message.
const char* MeshName(const CPlugModelMesh& mesh)
{
    return mesh.Id.IsUnassigned() ? nullptr : mesh.Id.GetName();
}

bool IsFinite(const GmVec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The tangents that came out zero, reported as the visual's tangent check
// does; false when none could be computed at all.
bool ReportTangents(const CPlugModelMesh& mesh, IClassicLog* log)
{
    if (!mesh.HasChannel(PlugMeshChannel_Tangent))
    {
        IClassicLog::Printf(log, "  100%% of the tangents could not be computed\r\n");
        return false;
    }
    // A vertex counts as failed only when both U and V are zero. Such vertices are reported but do
    // not fail the export: 5 failed out of 200 print 2.5 percent and the result is still true.
    u32 failed = 0;
    for (const SPlugModelMeshTangent& t : mesh.Tangents)
        if (t.U.LengthSq() == 0.f && t.V.LengthSq() == 0.f)
            failed++;
    if (failed && mesh.Tangents.Count)
    {
        CFastString text("  ");
        FastString_AppendReal(text, f32(failed) * 100.f / f32(mesh.Tangents.Count));
        text.Append("% of the tangents could not be computed\r\n");
        if (log)
            log->Write(text.GetText(), text.GetLength());
    }
    return true;
}

} // namespace

const CMwId& PlugModelExport_GetDefaultJointId()
{
    // The hook's Callback doubles as the mark that registration was done, so only the first call
    // registers. The reference returned is to a shared variable that changes when the identifier
    // table starts again, so callers should copy the value if they need it across that.
    if (!DefaultJointHook.Callback)
    {
        CMwId_AddStaticInitHook(&DefaultJointHook, OnIdentifierTable);
        // A table started before the first use has missed the hook.
        if (CMwId_GetPagesMade() != 0)
            OnIdentifierTable(1);
    }
    return DefaultJointId;
}

u32 PlugModelExport_GetMaterialShaderFlags(CPlugMaterial* material)
{
    u32 flags = 0;
    if (material)
        material->GetShaderFlagsUnion(&flags);
    return flags;
}

u32 PlugModelExport_GetMaterialUvLayerCount(CPlugMaterial* material)
{
    return material ? material->GetMaxTexCoordCount() : 0u;
}

void PlugModelExport_GetMaterialUvLayerList(const CPlugMaterial* material, CFastBuffer<u32>* sources)
{
    sources->Clear();
    if (!material)
        return;
    // The material keeps its layer map in its list of extra words.
    for (u32 i = 0; i < material->ExtraWords.Count; i++)
        sources->Add(material->ExtraWords.Items[i]);
}

void PlugModelExport_SetConsoleHook(PlugModelExport_ConsoleHook hook, void* context)
{
    // The context is only stored, so it must stay valid as long as the hook is set. A null hook
    // brings back the engine log.
    ConsoleHook = hook;
    ConsoleContext = context;
}

void PlugModelExport_WriteConsoleLine(const char* text)
{
    if (ConsoleHook)
    {
        ConsoleHook(ConsoleContext, 2, "Console", text);
        return;
    }
    // The engine log ends its lines itself.
    CFastString line(text);
    // Only line ends at the tail are cut: "abc\r\n" goes from length 5 to 3, while breaks inside
    // the text stay. A hook, in contrast, gets the text with its line ends.
    u32 length = line.GetLength();
    while (length && (line.GetText()[length - 1] == '\n' || line.GetText()[length - 1] == '\r'))
        length--;
    ClassicLog_LogLine(CFastString(line.GetText(), length).GetText());
}

// On success *entry points into the caller's entries array, so that array must outlive its use.
bool CPlugModelExport::MeshResolveMaterial(CMwNodRef* material, const SPlugLibMaterial** entry, CMwNod* user,
                                           const CMwId& id, const SPlugLibMaterial* entries, u32 entryCount,
                                           void* fallbackContext, IClassicLog* log)
{
    material->Set(nullptr);
    *entry = nullptr;
    u32 index = 0;
    // A user node settles the look-up alone: if it is of another class or has no library entry,
    // the result is false and the identifier is not tried.
    if (user)
    {
        const CPlugMaterialUserInst* inst = MwNod_Cast<CPlugMaterialUserInst>(user);
        if (inst && CPlugModelShading::GetLibraryEntryIndex(inst, entries, entryCount, &index, log))
        {
            *entry = &entries[index];
            return true;
        }
        // Building a material from the user in the fallback context needs the
        // material builder; until it is part of the program no material results.
        (void)fallbackContext;
        return false;
    }
    // A slot without a name is as missing as a misnamed one, and is said so.
    if (id.IsUnassigned())
    {
        IClassicLog::Printf(log, "Material not found in library : %s\r\n", "");
        return false;
    }
    if (!CPlugModelShading::FindMaterialInLibrary(&id, entries, entryCount, &index, nullptr, nullptr, log))
        return false;
    *entry = &entries[index];
    return true;
}

// Works out one needs word, then fits the mesh to it in turn: skin, UV layers, tangents, colours.
// Only material slot 0 is read, so the mesh must already be split by material. A false result can
// come after the mesh was changed, for instance when a skin was added before the layer check
// failed, so such a mesh should not be reused as if untouched.
bool CPlugModelExport::MeshMatchMaterialNeeds(CPlugModelMesh* mesh, const SPlugLibMaterial* entries, u32 entryCount,
                                              const CrystalConvertParams* params, IClassicLog* log)
{
    u32 needs = IgnoredNeeds;
    if (!params->IsIgnoreMaterialNeeds)
    {
        if (mesh->GetMaterialCount() == 0)
        {
            if (const char* name = MeshName(*mesh))
                IClassicLog::Printf(log, "Mesh %s: no material !\r\n", name);
            else
                IClassicLog::Printf(log, "Mesh : no material !\r\n");
            return false;
        }
        const SPlugModelMeshMaterialSlot& slot = mesh->MaterialSlots[0];
        // Without a library the slot's own material decides. If there is none, the mesh is left
        // exactly as it is and this counts as success.
        if (entryCount == 0)
        {
            CPlugMaterial* material = MwNod_Cast<CPlugMaterial>(slot.Material.Get());
            if (!material)
                return true;
            needs = PlugModelExport_GetMaterialShaderFlags(material);
        }
        else
        {
            CMwNodRef material;
            const SPlugLibMaterial* entry = nullptr;
            if (!MeshResolveMaterial(&material, &entry, slot.MaterialUser.Get(), slot.Id, entries, entryCount,
                                     params->MaterialContext, log))
                return false;
            if (entry)
                needs = NeedsFromEntry(*entry);
            else if (CPlugMaterial* resolved = MwNod_Cast<CPlugMaterial>(material.Get()))
                needs = PlugModelExport_GetMaterialShaderFlags(resolved);
            else
                return false;
        }
    }

    const u32 influences = (needs & PlugVertexMask_BlendIndices) ? ((needs >> 3) & 3u) + 1 : 0u;
    // A mesh with influences of its own keeps them, even if the material asks for another number.
    // Otherwise one joint is made up; the influence list gets its size before entry 0 is named,
    // since that entry has to exist first.
    if (mesh->VertexInfluenceCount == 0 && influences)
    {
        mesh->SetVertexInfluenceCount(influences);
        mesh->SetInfluenceCount(1);
        mesh->SetInfluenceId(0, PlugModelExport_GetDefaultJointId());
    }

    // This finds the highest field in use, not the number of fields: with only layers 0 and 2
    // requested, layers becomes 3, because layer 2 needs the two before it to keep its index.
    u32 layers = 0;
    for (u32 k = 0; k < 8; k++)
        if (TexCoordField(needs, k))
            layers = k + 1;
    // Without polygons the layer, tangent and colour steps are skipped, but the skin above has
    // already been applied.
    if (mesh->GetPolyCount() == 0)
        return true;
    if (mesh->PolyFormat.UvLayerCount < layers)
    {
        IClassicLog::Printf(log, "Mesh : not enough UvLayers for material (%d < %d)\r\n",
                            s32(mesh->PolyFormat.UvLayerCount), s32(layers));
        return false;
    }
    // Surplus layers are no error: a mesh with 4 layers and a material needing 2 ends up with 2.
    if (mesh->PolyFormat.UvLayerCount > layers)
        mesh->SetUvLayerCount(layers);

    // When tangents are to be kept, they are neither computed nor removed, whatever the material
    // reads.
    if (!params->Consolidate.IsKeepTangents)
    {
        if (needs & (PlugVertexMask_TangentU | PlugVertexMask_TangentV))
        {
            CPlugModelTools::MeshAutoComputeVertexTangents(mesh);
            // A material that reads tangents never gets a piece without them.
            if (!ReportTangents(*mesh, log))
                return false;
        }
        else
            mesh->SetChannelPresent(PlugMeshChannel_Tangent, false);
    }

    // The colour channel follows the material and not the mesh: it is switched on even where the
    // mesh had none, and off where the shaders do not read it.
    if (needs & PlugVertexMask_Color0)
        mesh->SetChannelPresent(PlugMeshChannel_Color, true);
    else
        mesh->SetChannelPresent(PlugMeshChannel_Color, false);
    return true;
}

// Builds sources, indexed by result layer (UvIndex) and holding the mesh layer plus one, then
// reorders the mesh by it. The entry applies to the whole mesh, hence the demand for exactly one
// material slot.
bool CPlugModelExport::MeshRemapUvsFromLibrary(CPlugModelMesh* mesh, const SPlugLibMaterial* entry, IClassicLog* log)
{
    if (mesh->GetMaterialCount() != 1)
        return false;
    const u32 m = mesh->PolyFormat.UvLayerCount;
    const u32 n = entry->UvLayerCount < PlugLibMaterial_MaxUvLayers ? entry->UvLayerCount : PlugLibMaterial_MaxUvLayers;
    bool unnamed = false;
    for (u32 i = 0; i < m; i++)
        unnamed = unnamed || mesh->PolyFormat.UvLayerNames[i].IsUnassigned();
    // Sources counted from 1; 0 names no layer.
    u32 sources[PlugLibMaterial_MaxUvLayers] = {};
    // One unnamed layer is enough to give up matching by name for all of them. Sources then come
    // from each kind's default: a NormalSpec layer with UvIndex 1 sets sources[1] to 3. With no
    // more layers than the entry lists, the mesh keeps its order and the result is true, even when
    // it has fewer.
    if (unnamed)
    {
        for (u32 r = 0; r < n; r++)
            if (entry->UvLayers[r].UvIndex < PlugLibMaterial_MaxUvLayers)
                sources[entry->UvLayers[r].UvIndex] = KindDefaultLayer(entry->UvLayers[r].Kind) + 1;
        if (m > n)
            mesh->RemapUvLayers(sources, n);
        return true;
    }
    // A single layer on both sides can only be the right one, so its name is not compared.
    if (m == 1 && n == 1)
        return true;
    if (m < n)
    {
        IClassicLog::Printf(log, "Mesh Uv layer count (%d) < Material Uv Layer count (%d)\r\n", s32(m), s32(n));
        return false;
    }
    // Every kind needs a layer of its name, ignoring case, and the first match wins. With mesh
    // layers "Lightmap", "BaseMaterial" and an entry putting BaseMaterial at UvIndex 0 and
    // Lightmap at 1, sources becomes {2, 1}.
    for (u32 r = 0; r < n; r++)
    {
        const char* name = KindName(entry->UvLayers[r].Kind);
        const u32 length = u32(std::strlen(name));
        u32 found = PlugMesh_NoValue;
        // A kind the library does not name matches no layer.
        for (u32 i = 0; i < m && length && found == PlugMesh_NoValue; i++)
        {
            const CFastString text = mesh->PolyFormat.UvLayerNames[i].GetText();
            if (text.IsEqualNoCase(name, length))
                found = i;
        }
        if (found == PlugMesh_NoValue)
        {
            IClassicLog::Printf(log, "Mandatory uv layer not found : %s\r\n", name);
            return false;
        }
        if (entry->UvLayers[r].UvIndex < PlugLibMaterial_MaxUvLayers)
            sources[entry->UvLayers[r].UvIndex] = found + 1;
    }
    mesh->RemapUvLayers(sources, n);
    return true;
}

void CPlugModelExport::MeshRemapArtistUvsFromMaterial(CPlugModelMesh* mesh, CPlugMaterial* material)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshRemapArtistUvsFromMaterial");
    // Layers are rearranged only when the mesh has more than the shaders read; with equal or fewer
    // the mesh order stands.
    if (PlugModelExport_GetMaterialUvLayerCount(material) >= mesh->PolyFormat.UvLayerCount)
        return;
    CFastBuffer<u32> sources;
    PlugModelExport_GetMaterialUvLayerList(material, &sources);
    // A material without a layer list has nothing to rearrange the layers by.
    if (sources.Count)
        mesh->RemapUvLayers(sources.Items, sources.Count);
}

void CPlugModelExport::MeshCheckUvNan(const CPlugModelMesh* mesh, const char* label, IClassicLog* log)
{
    // Each bad layer is reported once: the break leaves the coordinate loop, and the next layer is
    // still checked. Infinite values are caught as well as NaN. Nothing is changed or returned.
    for (u32 layer = 0; layer < PlugMeshUvLayer_Max; layer++)
        for (const GmVec2& uv : mesh->TexCoords[layer])
            if (!IsFinite(uv))
            {
                IClassicLog::Printf(log, "%s, Error : Nan on UvLayer %d\r\n", label, s32(layer));
                break;
            }
}

// Despite its name this moves the vertices: each position is taken to world space, snapped to
// multiples of step and brought back to mesh space. The step must be above zero, and the rotation
// must be free of scale, since its transpose is used as its inverse.
void CPlugModelExport::MeshCheckQuantizeRange(CPlugModelMesh* mesh, f32 step, const GmIso4* location)
{
    // Starting from the lowest float means a mesh without positions never triggers the warning.
    f32 largest = -3.4028235e38f;
    // With a step of 0.01, a coordinate of 1.237 becomes 123.7 steps, is rounded to 124 and
    // returns as about 1.24.
    auto snap = [step](f32 w) { return step * f32(PlugModelTools_RoundToInt(f64(w / step))); };
    for (GmVec3& p : mesh->Positions)
    {
        GmVec3 w = p;
        GmVec3_TransformByIso4(w, *location);
        largest = std::fmax(largest, std::fmax(std::fabs(w.x), std::fmax(std::fabs(w.y), std::fabs(w.z))));
        const GmVec3 d = GmVec3{snap(w.x), snap(w.y), snap(w.z)} - location->trans;
        // Back through the transpose of the rotation (rows of R as columns).
        const GmMat3& r = location->rot;
        p = {r.m00 * d.x + r.m10 * d.y + r.m20 * d.z, r.m01 * d.x + r.m11 * d.y + r.m21 * d.z,
             r.m02 * d.x + r.m12 * d.y + r.m22 * d.z};
    }
    // The limit grows with the step: 0.001 allows about 1677.7 and 0.01 about 16777. It is
    // compared with the largest world coordinate before snapping, and going over it only warns, as
    // the positions have been snapped by then.
    const f32 limit = step / 5.9604645e-7f;
    if (largest > limit)
    {
        CFastString text("World vertex positions are too big (MaxVal = ");
        FastString_AppendReal(text, largest);
        text.Append(" > ");
        FastString_AppendReal(text, limit);
        text.Append(") for the quantize step (");
        FastString_AppendReal(text, step);
        text.Append("). Quantization may not work.\r\n");
        PlugModelExport_WriteConsoleLine(text.GetText());
    }
}
