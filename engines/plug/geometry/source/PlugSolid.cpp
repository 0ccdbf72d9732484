#include "PlugSolid.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicPrintf.h"
#include "FastHashTable.h"
#include "MwMemberTable.h"
#include "MwNodBufferOwner.h"
#include "MwNodRef.h"
#include "PlugSolidGenInfo.h"
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugBitmapSampler.h"
#include "PlugEngine.h"
#include "PlugGeometryUtils.h"
#include "PlugLight.h"
#include "PlugMaterial.h"
#include "PlugResource.h"
#include "PlugShader.h"
#include "PlugShaderApply.h"
#include "PlugShared.h"
#include "PlugSurface.h"
#include "PlugTree.h"
#include "PlugTreeIterator.h"
#include "PlugTreeVisualMip.h"
#include "PlugVisual.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualMerge.h"
#include "PlugVisualQuads.h"
#include "PlugVisualSprite.h"
#include "SystemArchiveNod.h"
#include "SystemFid.h"
#include "SystemParametrization.h"
#include "SystemParametrizationStack.h"
#include "SystemParametrizationSwitch.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

CMwId PlugSolid_IdPackBrotherShaders;
CMwId PlugSolid_IdCtnTerrainModifier;
CMwId PlugSolid_IdHelperTree;
CMwId PlugSolid_IdHelperTreeConstruction;
CMwId PlugSolid_IdStars;

namespace
{

SMwIdStaticInitHook SolidIdsHook;

void NameSolidIds(s32 start)
{
    const struct
    {
        CMwId* Id;
        const char* Name;
    } ids[] = {{&PlugSolid_IdPackBrotherShaders, "PlugSolidPackBrotherShaders"},
               {&PlugSolid_IdCtnTerrainModifier, "CtnTerrainModifier"},
               {&PlugSolid_IdHelperTree, "HelperTree"},
               {&PlugSolid_IdHelperTreeConstruction, "HelperTreeConstruction"},
               {&PlugSolid_IdStars, "Stars"}};
    for (const auto& id : ids)
    {
        if (start)
            id.Id->SetFromName(id.Name);
        else
            *id.Id = CMwId();
    }
}

// The engine's built-in shader when the resources hold one; otherwise a new
// apply shader whose colour comes from the vertices.
CMwNodRef DefaultCubeShader()
{
    const auto* resources = MwNod_Cast<CPlugResource>(PlugResource_Current);
    if (resources && resources->PlainApplyShader.Get())
        return CMwNodRef(resources->PlainApplyShader.Get());
    CMwNodRef shader(new CPlugShaderApply());
    static_cast<CPlugShaderApply*>(shader.Get())->SetRenderState(3, PlugResource_DefaultValue);
    return shader;
}

// The switch of key in set (0 when the set does not carry it); found tells
// whether it does.
CSystemParamSwitch FindSwitch(const CSystemParametrization& set, const CMwId& key, bool* found)
{
    CSystemParamSwitch probe(key.Value, 0);
    const bool has = set.FindEntry(probe);
    if (found)
        *found = has;
    return probe;
}

// Trees of fewer nodes than this share one id table, cleared for each use,
// so that the common small tree costs no allocation.
constexpr u32 SharedIdTableNodeLimit = 33;
constexpr u32 SharedIdTableEntries = 35;
// Far beyond any real chain of models; a longer one is treated as a loop.
constexpr u32 ModelChainLimit = 1024;

void RefuseSolidChunk(const char* why)
{
    ClassicLog_LogLinef("[Plug] CPlugSolid: bad solid in file (%s)", why);
    ClassicArchive_OnReadFailure();
}

void CollectNodes(CPlugTree* node, std::vector<CPlugTree*>* out)
{
    out->push_back(node);
    for (u32 i = 0; i < node->GetChildCount(0); i++)
        if (CPlugTree* child = node->GetChild(i, 0))
            CollectNodes(child, out);
}

void SetOwner(CPlugTree* root, CMwNod* owner)
{
    std::vector<CPlugTree*> nodes;
    CollectNodes(root, &nodes);
    for (CPlugTree* node : nodes)
        node->OwnerSolid = owner;
}

CFastHashTable& SharedIdTable()
{
    static CFastHashTable table(SharedIdTableEntries);
    return table;
}

// The first free "name_ n" after the name's counter; the counter moves on.
CMwId NextFreeName(const CFastHashTable& recorded, const char* name, u32* counter)
{
    CMwId candidate;
    char text[512];
    do
    {
        ++*counter;
        std::snprintf(text, sizeof(text), "%s_%2u", name, *counter);
        candidate.SetFromName(text);
    } while (recorded.Contains(candidate.Value));
    return candidate;
}

void ArchiveNodArray(CClassicArchive* archive, CFastBuffer<CMwNod*>& nods)
{
    u32 count = nods.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        if (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 4))
            return;
        MwNodBuffer_ReleaseAll(nods);
        if (!nods.SetCount(count))
            return RefuseSolidChunk("no memory for a reference list");
        for (CMwNod*& nod : nods)
            nod = nullptr;
    }
    for (CMwNod*& nod : nods)
        archive->DoNodRef(nod);
}

} // namespace

void PlugSolid_InstallIds()
{
    Plug_InstallIdHook(SolidIdsHook, &NameSolidIds);
}

CPlugSolid::CPlugSolid() : GenInfo(new CPlugSolidGenInfo())
{
}

CPlugSolid::~CPlugSolid()
{
    ReplaceTree(nullptr);
    SetModelRef(nullptr);
    MwNod_SetRef(Surface, nullptr);
    MwNodBuffer_ReleaseAll(NodsA);
    MwNodBuffer_ReleaseAll(NodsB);
    delete GenInfo;
}

MW_DEFINE_CLASS(CPlugSolid, PlugClassId_Solid, MwClass_Creatable);

// Every id from 0x09005000 to 0x09005019; five are written today.
MW_DEFINE_CHUNKS(CPlugSolid,
    {0x09005000, MwChunk_ReadWrite}, {0x09005001, MwChunk_ReadOnly}, {0x09005002, MwChunk_ReadOnly},
    {0x09005003, MwChunk_ReadOnly}, {0x09005004, MwChunk_ReadOnly}, {0x09005005, MwChunk_ReadOnly},
    {0x09005006, MwChunk_ReadOnly}, {0x09005007, MwChunk_ReadOnly}, {0x09005008, MwChunk_ReadOnly},
    {0x09005009, MwChunk_ReadOnly}, {0x0900500A, MwChunk_ReadOnly}, {0x0900500B, MwChunk_ReadOnly},
    {0x0900500C, MwChunk_ReadOnly}, {0x0900500D, MwChunk_ReadOnly}, {0x0900500E, MwChunk_ReadOnly},
    {0x0900500F, MwChunk_ReadOnly}, {0x09005010, MwChunk_ReadWrite}, {0x09005011, MwChunk_ReadWrite},
    {0x09005012, MwChunk_ReadOnly}, {0x09005013, MwChunk_ReadOnly}, {0x09005014, MwChunk_ReadOnly},
    {0x09005015, MwChunk_ReadOnly}, {0x09005016, MwChunk_ReadOnly}, {0x09005017, MwChunk_ReadWrite},
    {0x09005018, MwChunk_ReadOnly}, {0x09005019, MwChunk_ReadWrite});

void CPlugSolid::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // Old chunks whose values no longer have a place: read and dropped.
    auto dropReals = [archive](u32 n) {
        for (u32 i = 0; i < n; i++)
        {
            f32 value = 0.f;
            archive->DoReal(&value);
        }
    };
    auto dropBools = [archive](u32 n) {
        for (u32 i = 0; i < n; i++)
        {
            u32 value = 0;
            archive->DoBool(&value);
        }
    };
    auto dropWords = [archive](u32 n) {
        for (u32 i = 0; i < n; i++)
        {
            u32 value = 0;
            archive->DoNat32(&value);
        }
    };
    // The generation record's mode, value A and ranges of the old layouts.
    auto readOldGen = [&](u32 rangeReals) {
        u8 mode = 0;
        archive->DoNat8(&mode);
        GenInfo->FlagWord = (GenInfo->FlagWord & ~0xFFu) | mode;
        if (rangeReals == 0)
            return;
        archive->DoReal(&GenInfo->MetersPerUv);
        if (rangeReals == 2)
        {
            GenInfo->Ranges[0][0] = GenInfo->Ranges[0][1] = 0.f;
            archive->DoReal(&GenInfo->Ranges[0][2]);
            archive->DoReal(&GenInfo->Ranges[0][3]);
            return;
        }
        for (u32 i = 0; i < rangeReals; i++)
            archive->DoReal(&GenInfo->Ranges[i / 4][i % 4]);
    };
    switch (chunkId)
    {
        case 0x09005000: archive->DoNat32(&NextNumberId); break;
        case 0x09005010:
        {
            // Kept in the list for old files; always written as none.
            CMwNod* nod = nullptr;
            archive->DoNodRef(nod);
            if (nod && !archive->IsWriting)
                nod->Release();
            break;
        }
        case 0x09005011: ArchiveModelOrTree(archive, true); break;
        case 0x0900500D: ArchiveModelOrTree(archive, false); break;
        case 0x09005017: ArchiveGenInfo(archive); break;
        case 0x09005019: ArchiveArrays(archive); break;
        case 0x0900500A: ReadOldestModelOrTree(archive); break;
        case 0x09005006: dropReals(15); break;
        case 0x09005007: dropBools(1); break;
        case 0x0900500B:
            dropBools(6);
            dropReals(1);
            dropWords(1);
            break;
        case 0x0900500C:
            dropBools(10);
            dropReals(1);
            dropWords(1);
            dropReals(4);
            dropWords(2);
            break;
        case 0x0900500E: dropReals(16); break;
        case 0x0900500F: dropReals(2); break;
        case 0x09005012: readOldGen(0); break;
        case 0x09005013: readOldGen(2); break;
        case 0x09005014: readOldGen(4); break;
        case 0x09005015: readOldGen(8); break;
        case 0x09005016:
            readOldGen(8);
            archive->DoNat32(&GenInfo->GridColumns);
            archive->DoNat32(&GenInfo->GridRows);
            break;
        case 0x09005018:
        {
            CMwNodBufferOwner dropped;
            ArchiveNodArray(archive, dropped.Nods);
            break;
        }
        case 0x09005001: case 0x09005002: case 0x09005003: case 0x09005004:
        case 0x09005005: case 0x09005008: case 0x09005009:
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CPlugSolid::ArchiveModelOrTree(CClassicArchive* archive, bool withFileForm)
{
    u32 useModel = IsUsingModel();
    u32 hasModel = Model != nullptr;
    archive->DoBool(&useModel);
    archive->DoBool(&hasModel);
    if (archive->IsWriting)
    {
        // A model is written inline; the tree of a solid with a model is
        // rebuilt from the model on load and is not written.
        if (hasModel)
        {
            // A model that has a file of its own is saved as a reference to
            // that file, and loaded from it again.
            u32 byFile = withFileForm && Model->Fid;
            if (withFileForm)
                archive->DoBool(&byFile);
            if (byFile)
            {
                CSystemFid* fid = Model->Fid;
                archive->DoFid(&fid);
                return;
            }
            CMwNod* model = Model;
            archive->DoNodPtr(&model);
        }
        else
        {
            CMwNod* tree = Tree;
            archive->DoNodPtr(&tree);
        }
        return;
    }
    if (hasModel)
    {
        u32 byFile = 0;
        if (withFileForm)
            archive->DoBool(&byFile);
        CMwNod* model = nullptr;
        if (byFile)
        {
            CSystemFid* fid = nullptr;
            archive->DoFid(&fid);
            // A model file that does not load leaves the solid without a model.
            model = LoadModelFromFid(fid, false);
            if (model)
                model->AddRef(); // the reference AdoptReadModel lets go
        }
        else
            archive->DoNodRef(model);
        if (!AdoptReadModel(model))
            return;
    }
    else
    {
        CMwNod* tree = nullptr;
        archive->DoNodRef(tree);
        if (!AdoptReadTree(tree))
            return;
    }
    if (!useModel && Model)
    {
        SetUseModel(true);
        SetModel(Model);
        SetUseModel(false);
    }
    SetUseModel(useModel);
}

bool CPlugSolid::AdoptReadModel(CMwNod* nod)
{
    if (!nod)
        return SetModel(nullptr);
    const char* refused = !nod->IsA(PlugClassId_Solid)                        ? "a model of another class"
                          : IsInModelChain(static_cast<CPlugSolid*>(nod)) ? "a model chain that leads back to the solid"
                                                                           : nullptr;
    if (!refused)
        SetModel(static_cast<CPlugSolid*>(nod));
    nod->Release(); // SetModel took its own reference
    if (refused)
        RefuseSolidChunk(refused);
    return !refused;
}

bool CPlugSolid::AdoptReadTree(CMwNod* nod)
{
    if (!nod)
    {
        ReplaceTree(nullptr);
        return true;
    }
    const char* refused = nullptr;
    if (!nod->IsA(PlugClassId_Tree))
        refused = "a tree of another class";
    else
    {
        CPlugTree* tree = static_cast<CPlugTree*>(nod);
        // A second owner would delete the node a second time.
        if (tree == Tree || tree->Parent || tree->OwnerSolid)
            refused = "a tree that already belongs to a solid or a node";
    }
    if (refused)
    {
        nod->Release();
        RefuseSolidChunk(refused);
        return false;
    }
    // The reference the read took is the ownership. The root is marked at
    // once, so that a later reference to it in the same file is refused; the
    // ids are made unique once the load is done.
    ReplaceTree(static_cast<CPlugTree*>(nod));
    Tree->OwnerSolid = this;
    RegisterPending = true;
    return true;
}

void CPlugSolid::ReadOldestModelOrTree(CClassicArchive* archive)
{
    u32 useModel = 0, hasModel = 0;
    archive->DoBool(&useModel);
    archive->DoBool(&hasModel);
    CMwNod* model = nullptr;
    if (hasModel)
    {
        archive->DoNodRef(model);
        if (!AdoptReadModel(model))
            return;
    }
    if (!(useModel && hasModel))
    {
        u32 kind = 0, unusedA = 0, unusedB = 0;
        archive->DoNat32(&kind);
        if (kind > 3)
            return RefuseSolidChunk("an unknown tree kind");
        if (kind == 3)
            kind = 1;
        archive->DoBool(&unusedA);
        archive->DoBool(&unusedB);
        CMwNod* nod = nullptr;
        archive->DoNodRef(nod);
        if (kind == 2)
        {
            if (nod)
                nod->Release();
        }
        else if (kind == 0 ? !AdoptReadModel(nod) : !AdoptReadTree(nod))
            return;
    }
    SetUseModel(useModel);
}

void CPlugSolid::ArchiveGenInfo(CClassicArchive* archive)
{
    u32 version = 3;
    if (!ArchiveChunkVersion(archive, 0x09005017, &version))
        return;
    if (version >= 3)
    {
        u32 hasGenInfo = GenInfo != nullptr;
        archive->DoBool(&hasGenInfo);
        if (hasGenInfo)
        {
            if (!GenInfo)
                GenInfo = new CPlugSolidGenInfo();
            GenInfo->Archive(archive);
        }
        archive->DoNat64(&GenStamp);
        return;
    }
    // Versions 0 to 2, read only: the record's fields one by one.
    u8 mode = 0;
    archive->DoNat8(&mode);
    archive->DoReal(&GenInfo->MetersPerUv);
    u32 flag = 0;
    archive->DoBool(&flag);
    GenInfo->FlagWord = mode | ((flag ? 1u : 0u) << 8);
    for (f32* range : GenInfo->Ranges)
        for (u32 i = 0; i < 4; i++)
            archive->DoReal(&range[i]);
    archive->DoNat32(&GenInfo->GridColumns);
    archive->DoNat32(&GenInfo->GridRows);
    if (version >= 1)
        GenInfo->Cells.Archive(archive);
    if (version >= 2)
        archive->DoNat64(&GenStamp);
}

void CPlugSolid::ArchiveArrays(CClassicArchive* archive)
{
    u32 version = 3;
    if (!ArchiveChunkVersion(archive, 0x09005019, &version))
        return;
    ArchiveNodArray(archive, NodsA);
    ArchiveNodArray(archive, NodsB);
    IndexedLocationsA.Archive(archive);
    IndexedLocationsB.Archive(archive);
    if (version >= 1)
        archive->DoNat32(&StoredWord);
    if (version >= 2)
    {
        u32 count = Ids.Count;
        archive->DoNat32(&count);
        if (!archive->IsWriting &&
            (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 4) ||
             !Ids.SetCount(count)))
            return;
        for (CMwId& id : Ids)
            id.Archive(archive);
        Locations.Archive(archive);
    }
    if (version >= 3)
    {
        // A release save carries no name; the solid keeps its own, since a
        // save never changes what it saves.
        if (archive->IsWriting && archive->FilterR && !Name.IsEmpty())
        {
            CFastString empty;
            archive->DoString(&empty);
        }
        else
            archive->DoString(&Name);
    }
}

void CPlugSolid::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    SourceFid = Fid;
    if (!Tree)
        SetTree(new CPlugTree(), true);
    else
    {
        if (!Tree->OwnerSolid || RegisterPending)
            RegisterTree(Tree);
        RegisterPending = false;
        Tree->Generate(false);
    }
    if (!Model)
        UpdateSurface();
    Tree->UpdateBBox(true);
    TakeSpriteAtlases();
}

void CPlugSolid::SetDefaultContent()
{
    CPlugTree* node = new CPlugTree();
    CPlugVisualQuads* cube = new CPlugVisualQuads();
    const GmVec4 white{1.f, 1.f, 1.f, 1.f};
    cube->AddCube(0.5f, 0xFFFFFFFFu, &white);
    cube->SetUseVertexColor(true);
    CMwNodRef shader(DefaultCubeShader());
    node->SetVisual(cube, shader.Get(), nullptr, false);
    SetTree(node, true);
}

void CPlugSolid::TakeSpriteAtlases()
{
    CPlugTreeIterator walk;
    walk.StartOnVisual(Tree, PlugTreeWalk_All, 0);
    CPlugTree* node = nullptr;
    while (CPlugVisual* visual = walk.NextVisual(&node))
    {
        CPlugVisualSprite* sprite = MwNod_Cast<CPlugVisualSprite>(visual);
        const CPlugShader* shader = MwNod_Cast<CPlugShader>(node->Shader);
        if (!sprite || !shader)
            continue;
        // The shader's "Diffuse" layer samples the bitmap the sprites are
        // drawn with; its atlas gives the sprites their rectangles.
        const auto* layer = MwNod_Cast<CPlugBitmapSampler>(shader->GetLayerByText(CFastString("Diffuse")));
        const CPlugBitmap* bitmap = layer ? layer->GetBitmap() : nullptr;
        if (CPlugBitmapAtlas* atlas = bitmap ? MwNod_Cast<CPlugBitmapAtlas>(bitmap->Atlas.Get()) : nullptr)
            sprite->SetBitmapAtlas(atlas);
    }
}

void CPlugSolid::UpdateSurface()
{
    CMwNodRef surface(Tree ? CPlugSurface_CreateCompoundFromTree(Tree) : nullptr);
    MwNod_SetRef(Surface, surface.Get());
}

void CPlugSolid::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                      CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, recorder, dependencies);
    const CSystemParametrization& inForce = SystemParametrization_OrDefault(current);
    CSystemParamSwitch terrain = FindSwitch(inForce, PlugSolid_IdCtnTerrainModifier, nullptr);
    bool packFound = false;
    CSystemParamSwitch pack = FindSwitch(inForce, PlugSolid_IdPackBrotherShaders, &packFound);
    if (recorder)
    {
        recorder->AddEntry(&terrain);
        recorder->AddEntry(&pack);
    }
    // A switch that is off asks for nothing, as if it were absent.
    if (packFound && pack.Value != 0 && !Model && Tree)
    {
        u32 merged = 0;
        MergeBrotherTrees(Tree, &merged);
        if (merged)
            Tree->UpdateBBox(false);
    }
    CSystemFid* const modelFile = Model ? Model->Fid : nullptr;
    if (!modelFile)
        return;
    if (dependencies)
        dependencies->Add(SFileDependency{modelFile, true});
    if (!recorder)
        return;
    // The keys the model's file was loaded under are the solid's too. A set
    // without active entries records every key, as looked at.
    const CSystemParametrization& fileSet = SystemParametrization_OrDefault(modelFile->ParamSet);
    const CMwId keys[] = {CPlug_IdIsNight, PlugShader_GetId(PlugShaderId_PreLightGen), PlugSolid_IdCtnTerrainModifier,
                          PlugLight_IdDisableProjector2dBallLight, PlugLight_IdDisableProjectorShadow};
    for (const CMwId& key : keys)
    {
        bool found = false;
        CSystemParamSwitch entry = FindSwitch(fileSet, key, &found);
        if (found || fileSet.ActiveCount == 0)
            recorder->AddEntry(&entry);
    }
}

CMwNod* CPlugSolid::LoadModelFromFid(CSystemFid* fid, bool withoutProjectorKeys)
{
    if (!fid)
        return nullptr;
    // The set the model is wanted under: the defaults, with the solid keys
    // as the set in force gives them.
    CSystemParametrization wanted(SystemParametrization_GetDefaultSet());
    const CSystemParametrization& inForce = SystemParametrization_OrDefault(CSystemParametrization_GetCurrent());
    const CMwId keys[] = {CPlug_IdIsNight, PlugSolid_IdPackBrotherShaders, PlugShader_GetId(PlugShaderId_PreLightGen),
                          PlugSolid_IdCtnTerrainModifier, PlugLight_IdDisableProjector2dBallLight,
                          PlugLight_IdDisableProjectorShadow};
    const u32 keyCount = withoutProjectorKeys ? 4 : 6;
    for (u32 i = 0; i < keyCount; i++)
    {
        CSystemParamSwitch entry = FindSwitch(inForce, keys[i], nullptr);
        wanted.AddEntry(&entry);
    }
    if (CMwNod* loaded = fid->FindVariantNod(&wanted))
        return loaded;
    CMwNod* nod = nullptr;
    CSystemArchiveNod archive;
    archive.LoadMode = 7;
    archive.Fid = fid;
    if (!archive.LoadFromFidIfNeeded(&nod))
        return nullptr;
    return nod;
}

void CPlugSolid::ReplaceTree(CPlugTree* tree)
{
    if (tree == Tree)
        return;
    CPlugTree* const old = Tree;
    Tree = tree;
    if (old)
    {
        // The solid's reference is its ownership. A loader may still hold
        // one of its own on a tree read from a file: letting go, rather
        // than deleting outright, leaves the tree to the last holder.
        UnregisterTree(old);
        old->Release();
    }
}

void CPlugSolid::SetTree(CPlugTree* tree, bool updateBox)
{
    if (tree == Tree)
        return;
    if (tree)
        tree->AddRef(); // the solid's ownership
    ReplaceTree(tree);
    if (!tree)
        return;
    tree->Generate(false);
    RegisterTree(tree);
    tree->UpdateBBox(updateBox);
}

void CPlugSolid::SetModelRef(CPlugSolid* model)
{
    CMwNod* slot = Model;
    MwNod_SetRef(slot, model);
    Model = static_cast<CPlugSolid*>(slot);
}

bool CPlugSolid::IsInModelChain(const CPlugSolid* model) const
{
    u32 steps = 0;
    for (const CPlugSolid* m = model; m; m = m->Model)
        if (m == this || ++steps > ModelChainLimit)
            return true;
    return false;
}

bool CPlugSolid::SetModel(CPlugSolid* model)
{
    if (model && IsInModelChain(model))
    {
        ClassicLog_LogLinef("[Plug] CPlugSolid: a model chain that leads back to the solid is refused");
        return false;
    }
    SetModelRef(model);
    if (IsUsingModel() && Model)
    {
        NextNumberId = Model->NextNumberId;
        if (Model->Tree)
        {
            // The model's own content is its rooted nodes; what generators
            // made below them is made again by the clone's generators.
            CPlugTree* clone = Model->Tree->CloneRootedTree();
            if (clone)
                SetTree(clone, false);
        }
        MwNod_SetRef(Surface, Model->Surface);
    }
    return true;
}

void CPlugSolid::SetUseModel(bool use)
{
    if (IsUsingModel() == use)
        return;
    Flags = use ? Flags | PlugSolidFlag_UseModel : Flags & ~PlugSolidFlag_UseModel;
    if (use && Model)
        SetModel(Model);
    // A tree that no longer follows the model is the solid's own, down to
    // what its nodes reference.
    else if (!use && Tree)
        Tree->MakeRefsUniqueDeep(0xFFFFFFFFu);
}

void CPlugSolid::RegisterTree(CPlugTree* node)
{
    SetOwner(node, this);
    MakeNodeIdsUnique();
}

void CPlugSolid::UnregisterTree(CPlugTree* node)
{
    SetOwner(node, nullptr);
}

u32 CPlugSolid::NewNumberId()
{
    return NextNumberId++ & CMwId_NumberMask;
}

void CPlugSolid::MakeNodeIdsUnique()
{
    if (!Tree)
        return;
    std::vector<CPlugTree*> nodes;
    CollectNodes(Tree, &nodes);
    if (nodes.size() <= 1)
    {
        if (Tree->Id.IsUnassigned())
            Tree->Id = CMwId(NewNumberId());
        return;
    }
    CFastHashTable* table = nullptr;
    CFastHashTable own(u32(nodes.size()) + 3);
    if (nodes.size() < SharedIdTableNodeLimit)
    {
        table = &SharedIdTable();
        table->Clear();
    }
    else
        table = &own;
    for (CPlugTree* node : nodes)
    {
        CMwId& id = node->Id;
        if (id.IsUnassigned() || (id.IsNumber() && (id.Value >= NextNumberId || table->Contains(id.Value))))
            id = CMwId(NewNumberId());
        else if (id.IsName() && table->Contains(id.Value))
        {
            u32* counter = table->GetValuePtr(id.Value);
            u32 next = *counter;
            const CMwId renamed = NextFreeName(*table, id.GetName(), &next);
            // The table may grow when the new name goes in: the counter is
            // written back through a fresh look-up.
            const CMwId first = id;
            id = renamed;
            table->Insert(renamed.Value, 0);
            *table->GetValuePtr(first.Value) = next;
            continue;
        }
        table->Insert(id.Value, 0);
    }
}

namespace
{

constexpr u32 TreeFlag_UseLocation = 1u << 2;
constexpr u32 TreeFlag_IsVisible = 1u << 3;
constexpr u32 TreeFlag_UseRenderBefore = 1u << 12;
constexpr u32 TreeFlag_IsShadowCaster = 1u << 14;
// Shader bits that keep a node out of the brother merge: the input flag and
// two bits of the second option word.
constexpr u32 ShaderInput_NoBrotherMerge = 1u << 8;
constexpr u32 ShaderOpt1_NoBrotherMerge = 3u << 22;
// What the shaders' flag words ask of the visuals, and the material's
// render flag that turns vertex normals off.
constexpr u32 PlugShaderFlag_VertexNormal = 1u << 6;
constexpr u32 PlugShaderFlag_VertexColor = 1u << 9;
constexpr u32 PlugShaderFlag_NoVertexNormal = 1u << 20;
// 16-bit indices reach no further.
constexpr u32 MergedVertexLimit = 0x10000u;

CPlugShader* NodeShader(const CPlugTree* node)
{
    return MwNod_Cast<CPlugShader>(node->Shader);
}

bool QualifiesForBrotherMerge(const CPlugTree* node)
{
    const CPlugShader* shader = NodeShader(node);
    return shader && !(shader->StateFlags & ShaderInput_NoBrotherMerge) &&
           !(shader->OptionWord1 & ShaderOpt1_NoBrotherMerge) && node->Material &&
           !(node->Flags & TreeFlag_UseRenderBefore) && node->Visual &&
           node->Visual->IsA(PlugClassId_VisualIndexedTriangles);
}

bool CanTakeBrother(const CPlugTree* taker, const CPlugTree* given)
{
    constexpr u32 drawn = TreeFlag_IsVisible | TreeFlag_IsShadowCaster;
    return taker->Shader == given->Shader && taker->Material != given->Material &&
           CPlugMaterial_GetMergeKey(taker->Material) == CPlugMaterial_GetMergeKey(given->Material) &&
           (taker->Flags & drawn) == (given->Flags & drawn) &&
           !((taker->Flags | given->Flags) & TreeFlag_UseLocation);
}

// A visual that other nodes draw too is copied before it grows, so that the
// merge changes only the node that takes its brother. The copy is the visual
// merged alone into a new one: same vertices, layers and triangles. Null when
// no copy can be made.
CPlugVisualIndexedTriangles* OwnVisualForAppend(CPlugTree* node)
{
    CPlugVisual* const visual = node->Visual;
    if (visual->RefCount <= 1)
        return static_cast<CPlugVisualIndexedTriangles*>(visual);
    CMwNodRef held(new CPlugVisualIndexedTriangles());
    auto* const copy = static_cast<CPlugVisualIndexedTriangles*>(held.Get());
    u32 usage = 0;
    visual->GetUsageMask(&usage, false);
    SPlugVisualMergeSource entry;
    entry.Source = visual;
    if (!copy->MergeVisuals(&entry, 1, &usage, &usage, nullptr, 0, nullptr))
        return nullptr;
    copy->SubVisuals.Clear();
    node->SetVisual(copy, nullptr, nullptr, false);
    return copy;
}

// Appends given's visual to taker's; false, both left as they were, when the
// result would pass what 16-bit indices reach or the append fails.
bool AppendBrother(CPlugTree* taker, CPlugTree* given)
{
    CPlugVisual* const source = given->Visual;
    if (taker->Visual->GetVertexCount() + source->GetVertexCount() > MergedVertexLimit)
        return false;
    CPlugVisualIndexedTriangles* const target = OwnVisualForAppend(taker);
    if (!target)
        return false;
    CPlugShader* const shader = NodeShader(given);
    GmIso4 identity;
    identity.SetIdentity();
    SPlugVisualMergeSource entry;
    entry.Source = source;
    entry.Placement = &identity;
    entry.Shader = shader;
    entry.Options = PlugVisualMerge_RecordSubVisuals;
    const u32 wanted = shader->OptionWord3;
    const u32 convert = shader->VertexInputFlags;
    if (!target->AppendVisual(&entry, &wanted, &convert, nullptr, 0))
        return false;
    target->SubVisuals.Clear();
    return true;
}

// Child i merged into the first earlier qualifying brother that can take it.
bool MergeIntoEarlierBrother(CPlugTree* tree, u32 i)
{
    CPlugTree* const given = tree->GetChild(i, 0);
    for (u32 j = 0; j < i; j++)
    {
        CPlugTree* const taker = tree->GetChild(j, 0);
        // A brother that cannot take this one (too many vertices) leaves the
        // later brothers their chance.
        if (QualifiesForBrotherMerge(taker) && CanTakeBrother(taker, given) && AppendBrother(taker, given))
            return true;
    }
    return false;
}

} // namespace

void CPlugSolid::MergeBrotherTrees(CPlugTree* tree, u32* mergeCount)
{
    if (!tree || tree->IsA(PlugClassId_TreeVisualMip))
        return;
    for (u32 i = 0; i < tree->GetChildCount(0);)
    {
        CPlugTree* const child = tree->GetChild(i, 0);
        if (!QualifiesForBrotherMerge(child) || !MergeIntoEarlierBrother(tree, i))
        {
            i++;
            continue;
        }
        if (mergeCount)
            ++*mergeCount;
        child->SetVisual(nullptr, nullptr, nullptr, false);
        if (child->GetChildCount(0) == 0)
            tree->DeleteChildAt(i);
        else
            i++;
    }
    for (u32 i = 0; i < tree->GetChildCount(0); i++)
        MergeBrotherTrees(tree->GetChild(i, 0), mergeCount);
}

void CPlugSolid::ApplyShaderNeedsToVisuals(const u32* packBits)
{
    if (!Tree || !packBits)
        return;
    CPlugTreeIterator walk;
    walk.StartOnVisual(Tree, PlugTreeWalk_All, 0);
    CPlugTree* node = nullptr;
    while (CPlugVisual* visual = walk.NextVisual(&node))
    {
        u32 shaderFlags = 0;
        if (node->Material)
        {
            if (!node->Material->ResolveShaders())
                continue;
            node->Material->GetShaderFlagsUnion(&shaderFlags);
        }
        else if (const CPlugShader* shader = NodeShader(node))
            shaderFlags = shader->OptionWord3;
        else
            continue;
        if (shaderFlags & PlugShaderFlag_VertexNormal)
            visual->SetUseVertexNormal(true);
        else if (node->Material && (node->Material->RenderFlags & PlugShaderFlag_NoVertexNormal))
            visual->SetUseVertexNormal(false);
        visual->SetUseVertexColor(shaderFlags & PlugShaderFlag_VertexColor);
        visual->SetPackFlags(*packBits);
    }
}

namespace
{

// Sections are written as a title line and their content indented below it.
void Indent(CFastString& out, u32 depth)
{
    for (u32 i = 0; i < depth; i++)
        out.Append("  ");
}

void ReportInvalid(CFastString& out, u32 depth, const char* what, const void* pointer)
{
    Indent(out, depth);
    FastString_AppendFormat(out, "!! Invalid %s pointer :0x%016" PRIXPTR "\n", what, reinterpret_cast<uintptr_t>(pointer));
}

} // namespace

void CPlugSolid::DescribeTree(CFastString& out, const CPlugTree* node, u32 depth)
{
    if (!CMwNod_IsValidNod(node) || !node->IsA(PlugClassId_Tree))
        return ReportInvalid(out, depth, "PlugTree", node);
    Indent(out, depth);
    const_cast<CPlugTree*>(node)->DescribeForDebug(out);
    out.Append("\n");
    const struct
    {
        const char* What;
        const CMwNod* Nod;
        u32 ClassId;
    } slots[] = {{"PlugVisual", node->Visual, PlugClassId_Visual},
                 {"PlugShader", node->Shader, 0},
                 {"PlugMaterial", node->Material, PlugClassId_Material}};
    for (const auto& slot : slots)
        if (slot.Nod && (!CMwNod_IsValidNod(slot.Nod) || (slot.ClassId && !slot.Nod->IsA(slot.ClassId))))
            ReportInvalid(out, depth + 1, slot.What, slot.Nod);
    for (u32 i = 0; i < node->Childs.Count; i++)
    {
        Indent(out, depth + 1);
        FastString_AppendFormat(out, "Child n=%u\n", i);
        DescribeTree(out, node->Childs[i], depth + 2);
    }
}

bool CPlugSolid::DescribeForDebug(CFastString& text)
{
    if (!Super::DescribeForDebug(text))
        return false;
    text.Append("\nTree\n");
    if (Tree)
        DescribeTree(text, Tree, 1);
    if (Model)
    {
        text.Append("Solid Model\n  ");
        Model->DescribeForDebug(text);
        text.Append("\n");
    }
    return true;
}

MW_DEFINE_NO_MEMBERS(CPlugSolid);
