/*
 * Implements a node of a plug scene tree: its archive chunks, its child list, the shared nods it
 * draws or collides with, its bounding box and its copies. Children are owned, while the visual,
 * shader, material, surface, generator, function and model solid are counted references, replaced
 * through setters that keep them consistent. A load reads a chunk into temporary references,
 * checks it and hands it to those setters; OnArchiveLoaded then refills a node that has a model. A
 * child is either rooted, and saved with the tree, or unrooted, as generator output is, and many
 * methods choose children by that difference. The walk at the end keeps its position in
 * process-wide state.
 */
#include "PlugTree.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "GmSurf.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugBitMembers.h"
#include "PlugMaterial.h"
#include "PlugShader.h"
#include "PlugShaderGeneric.h"
#include "PlugShaderPass.h"
#include "PlugSolid.h"
#include "PlugSurface.h"
#include "PlugTreeGenerator.h"
#include "PlugVisual3D.h"
#include "PlugVisualSprite.h"
#include "SystemArchiveNod.h"
#include "SystemParametrization.h"
#include "SystemParametrizationStack.h"
#include "SystemParametrizationSwitch.h"

#include <algorithm>
#include <cmath>

namespace
{

// Fails the load of a node whose chunk cannot be trusted.
void RefuseTreeChunk(const char* why)
{
    ClassicLog_LogLinef("[Plug] CPlugTree: bad node in file (%s)", why);
    // Whether this call returns or unwinds is left open here, so the readers return straight after
    // a refusal and keep what they have read in holders with destructors.
    ClassicArchive_OnReadFailure();
}

// A reference read from a file, let go when the reader is done with it: the
// setters take their own, and a load that unwinds midway leaks none.
struct SReadRef
{
    CMwNod* Nod = nullptr;
    SReadRef() = default;
    SReadRef(const SReadRef&) = delete;
    SReadRef& operator=(const SReadRef&) = delete;
    ~SReadRef()
    {
        if (Nod)
            Nod->Release();
    }
};

// A counted reference read into a typed field: a nod of another class is
// let go and fails the load (answer false, out.Nod null).
bool ReadTypedRef(CClassicArchive* archive, SReadRef& out, u32 classId, u32 otherClassId, const char* what)
{
    // The reference goes into the holder before its class is tested, so an unwinding load still
    // releases it. A null reference passes as valid. An otherClassId of 0 means that no second
    // class is accepted.
    archive->DoNodRef(out.Nod);
    if (out.Nod && !out.Nod->IsA(classId) && !(otherClassId && out.Nod->IsA(otherClassId)))
    {
        // The holder is emptied before the release; otherwise its destructor would release the
        // same nod a second time.
        CMwNod* wrong = out.Nod;
        out.Nod = nullptr;
        wrong->Release();
        RefuseTreeChunk(what);
        return false;
    }
    return true;
}

// The references of a child list while it is checked.
struct SReadRefList
{
    CFastBuffer<CMwNod*> Nods;
    // This releases whatever is still listed, so a reader that hands an entry over to a node must
    // null that slot first.
    ~SReadRefList() { MwNodBuffer_ReleaseAll(Nods); }
};

// Lets go of a reference the node held.
void DropRead(CMwNod* nod)
{
    if (nod)
        nod->Release();
}

void ArchiveLocation(CClassicArchive* archive, GmIso4& location)
{
    location.Archive(*archive);
}

} // namespace

void PlugTree_RefuseChunk(const char* className, const char* why)
{
    ClassicLog_LogLinef("[Plug] %s: bad node in file (%s)", className, why);
    ClassicArchive_OnReadFailure();
}

// Gives the shader the material selects for the current quality, or null for no material, no
// selection or an index past the shader list. The pointer carries no reference of its own, so a
// caller that keeps it must take one, as SetVisual and SetMaterial do through MwNod_SetRef.
CMwNod* PlugTree_GetMaterialShader(const CPlugMaterial* material)
{
    if (!material)
        return nullptr;
    const u32 index = material->GetShaderIndexForQuality();
    if (index == PlugMaterial_NoShader || index >= material->Shaders.Count)
        return nullptr;
    return material->Shaders[index].Current.Nod;
}

CPlugTree::CPlugTree()
{
    Location.SetIdentity();
}

// Children go while this node's other references are still in place. The remaining references are
// then copied into a local array and the fields cleared before the first release, so that anything
// a release sets off finds null fields here and not pointers to nods already let go.
CPlugTree::~CPlugTree()
{
    MwNod_SetRef(ModelSolid, nullptr);
    DeleteAllChilds();
    MwNod_SetRef(FuncTree, nullptr);
    CMwNod* nods[] = {SavedMaterial, Generator, Material, Shader, Visual, Surface};
    SavedMaterial = nullptr;
    Generator = nullptr;
    Material = nullptr;
    Shader = nullptr;
    Visual = nullptr;
    Surface = nullptr;
    for (CMwNod* nod : nods)
        DropRead(nod);
    Childs.Free();
}

MW_DEFINE_CLASS(CPlugTree, PlugClassId_Tree, MwClass_Creatable);

// Every id from 0x0904F000 to 0x0904F01A, in id order, five of them written
// today; then the four chunks of the node's oldest layout, still read.
MW_DEFINE_CHUNKS(CPlugTree,
    {0x0904F000, MwChunk_ReadOnly}, {0x0904F001, MwChunk_ReadOnly}, {0x0904F002, MwChunk_ReadOnly},
    {0x0904F003, MwChunk_ReadOnly}, {0x0904F004, MwChunk_ReadOnly}, {0x0904F005, MwChunk_ReadOnly},
    {0x0904F006, MwChunk_ReadWrite}, {0x0904F007, MwChunk_ReadOnly}, {0x0904F008, MwChunk_ReadOnly},
    {0x0904F009, MwChunk_ReadOnly}, {0x0904F00A, MwChunk_ReadOnly}, {0x0904F00B, MwChunk_ReadOnly},
    {0x0904F00C, MwChunk_ReadOnly}, {0x0904F00D, MwChunk_ReadWrite}, {0x0904F00E, MwChunk_ReadOnly},
    {0x0904F00F, MwChunk_ReadOnly}, {0x0904F010, MwChunk_ReadOnly}, {0x0904F011, MwChunk_ReadWrite},
    {0x0904F012, MwChunk_ReadOnly}, {0x0904F013, MwChunk_ReadOnly}, {0x0904F014, MwChunk_ReadOnly},
    {0x0904F015, MwChunk_ReadOnly}, {0x0904F016, MwChunk_ReadWrite}, {0x0904F017, 5},
    {0x0904F018, MwChunk_ReadOnly}, {0x0904F019, MwChunk_ReadOnly}, {0x0904F01A, MwChunk_ReadWrite},
    {0x09050000, MwChunk_ReadOnly}, {0x09050001, MwChunk_ReadOnly}, {0x09050002, MwChunk_ReadOnly},
    {0x09050003, MwChunk_ReadOnly});

// An instance node leaves its content chunk unwritten, because that content is taken from the
// model again on load. Chunk 0x0904F00D still stores the solid and the node id needed to find it.
u32 CPlugTree::GetChunkFlags(u32 chunkId) const
{
    if (chunkId == 0x0904F016 && ModelSolid)
        return MwChunk_ReadOnly;
    return Super::GetChunkFlags(chunkId);
}

void CPlugTree::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // The ids in the first group are accepted and read nothing. Ids not listed here go to the base
    // class.
    switch (chunkId)
    {
        case 0x0904F000: case 0x0904F001: case 0x0904F002: case 0x0904F003: case 0x0904F004:
        case 0x0904F005: case 0x0904F007: case 0x0904F008: case 0x0904F009: case 0x0904F00A:
        case 0x0904F00B: case 0x0904F00F:
            break;
        case 0x0904F006:
            ArchiveChilds(archive);
            break;
        case 0x0904F00C:
        {
            u32 count = 0;
            archive->DoNat32(&count);
            // The count comes from the file, so it is held against the archive's size before the
            // loop runs. The product is formed in 64 bits: a count of 0x40000000 gives 4294967296,
            // which would wrap to 0 in 32 bits and pass. Text archives have no fixed entry size
            // and skip the check.
            if (!archive->IsText && !archive->CheckSizeRead(u64(count) * 4))
                break;
            for (u32 i = 0; i < count; i++)
            {
                CMwId dropped;
                dropped.Archive(archive);
            }
            break;
        }
        case 0x0904F00D:
            ArchiveNodeIds(archive);
            break;
        case 0x0904F011:
        {
            // Writing works on the field itself. Reading goes through a holder, and SetFuncTree
            // takes its own reference, so the one the read took ends with this scope.
            if (archive->IsWriting)
            {
                archive->DoNodRef(FuncTree);
                break;
            }
            SReadRef function;
            if (ReadTypedRef(archive, function, PlugClassId_FuncTree, 0, "a tree function of another class"))
                SetFuncTree(function.Nod);
            break;
        }
        case 0x0904F00E: case 0x0904F012: case 0x0904F014: case 0x0904F016:
            ArchiveContent(archive, chunkId);
            break;
        case 0x0904F010: case 0x0904F013: case 0x0904F015: case 0x0904F018: case 0x0904F019: case 0x0904F01A:
            ArchiveFlagsAndLocation(archive, chunkId);
            break;
        case 0x0904F017:
        {
            // The reference has to be read to move past it in the archive; the holder then lets it
            // go unused.
            SReadRef dropped;
            archive->DoNodRef(dropped.Nod);
            break;
        }
        case 0x09050000:
        {
            SReadRef visual;
            if (ReadTypedRef(archive, visual, PlugClassId_Visual, 0, "a visual of another class"))
                SetVisual(static_cast<CPlugVisual*>(visual.Nod), nullptr, nullptr, false);
            break;
        }
        case 0x09050001:
        case 0x09050002:
        {
            // A 32-bit switch comes first and the location follows only when it is set, so the
            // location must be read under exactly that condition or the rest of the chunk is
            // misread.
            u32 useLocation = 0;
            archive->DoBool(&useLocation);
            if (useLocation)
                ArchiveLocation(archive, Location);
            SetFlag(PlugTreeFlag_UseLocation, useLocation != 0);
            if (chunkId == 0x09050001)
            {
                // The parent and the owner solid of the old layout: the tree
                // and the solid set both themselves, so the stored ones are
                // read past and dropped.
                SReadRef parent, owner;
                archive->DoNodRef(parent.Nod);
                archive->DoNodRef(owner.Nod);
            }
            break;
        }
        case 0x09050003:
        {
            SReadRef surface;
            if (ReadTypedRef(archive, surface, PlugClassId_Surface, 0, "a surface of another class"))
                SetSurfaceChecked(surface.Nod);
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Climbs the parent links from this node and compares addresses, so the argument may be null or a
// nod of any class. The answer is also true for the node itself. AddChild, ReplaceChild and the
// child reader use it to keep loops out of the tree.
bool CPlugTree::IsSelfOrAncestor(const CMwNod* nod) const
{
    for (const CPlugTree* node = this; node; node = node->Parent)
        if (node == nod)
            return true;
    return false;
}

// Needs a Generator, so callers test for one first. A save without the release filter keeps every
// generator; with the filter, just one marked to be kept stays in the file.
bool CPlugTree::ShouldSaveGenerator(const CClassicArchive* archive) const
{
    return !archive->FilterR || (Generator->GeneratorFlags & PlugTreeGenerator_IsToKeepInSaveAsRelease);
}

// Unrooted children can be left out when something will make them again after a load: the model of
// an instance node, or a generator that is itself saved and not marked to save its output. If the
// release filter drops the generator, its output must be written, and this gives false.
bool CPlugTree::ShouldSaveRootsOnly(const CClassicArchive* archive) const
{
    if (ModelSolid)
        return true;
    return Generator && !(Generator->GeneratorFlags & PlugTreeGenerator_IsSaveGenerated) &&
           ShouldSaveGenerator(archive);
}

// Gives the reason for a refusal, or null when the whole list can be adopted. It changes nothing,
// so it can run before the old children are let go. Null entries pass and are skipped again on
// adoption.
const char* CPlugTree::CheckAdoptable(const CFastBuffer<CMwNod*>& read) const
{
    // Children are owned: a node named twice would be deleted twice, and one
    // already placed elsewhere, or this node or one above it, would make a loop.
    for (u32 i = 0; i < read.Count; i++)
    {
        CMwNod* nod = read[i];
        if (!nod)
            continue;
        if (!nod->IsA(PlugClassId_Tree))
            return "a child that is not a node";
        if (IsSelfOrAncestor(nod))
            return "a child that is the node or one above it";
        // This also refuses a node that is a child of this one at present, since its Parent is
        // set.
        if (static_cast<CPlugTree*>(nod)->Parent)
            return "a child that already has a parent";
        for (u32 k = 0; k < i; k++)
            if (read[k] == nod)
                return "a child named twice";
    }
    return nullptr;
}

void CPlugTree::ArchiveChilds(CClassicArchive* archive)
{
    if (archive->IsWriting)
    {
        // The count and the write loop must apply the same test, because the reader expects
        // exactly as many references as the count announces. With three children of which one is
        // unrooted, a roots-only save writes 2 and then two references.
        const bool rootsOnly = ShouldSaveRootsOnly(archive);
        u32 count = 0;
        for (CPlugTree* child : Childs)
            count += !rootsOnly || child->IsRoot();
        archive->DoNat32(&count);
        for (CPlugTree* child : Childs)
            if (!rootsOnly || child->IsRoot())
            {
                CMwNod* nod = child;
                // The archive gets the address of a local copy, so whatever it does to that
                // pointer leaves the child list as it was.
                CMwNod* copy = nod;
                archive->DoNodPtr(&copy);
            }
        return;
    }
    u32 count = 0;
    archive->DoNat32(&count);
    if (!archive->IsText && !archive->CheckSizeRead(u64(count) * 4))
        return;
    SReadRefList list;
    CFastBuffer<CMwNod*>& read = list.Nods;
    if (!read.SetCount(count))
        return RefuseTreeChunk("no memory for the children");
    // The slots are nulled before the first reference is read. If a read unwinds midway, the
    // list's destructor walks all of them, and an unset slot would hold a garbage pointer.
    for (CMwNod*& slot : read)
        slot = nullptr;
    for (CMwNod*& slot : read)
        archive->DoNodRef(slot);
    const char* refused = CheckAdoptable(read);
    if (refused)
        return RefuseTreeChunk(refused);
    // The old children are released after the new list has passed every check, so a refused chunk
    // leaves the node as it was.
    ReleaseListedChilds();
    // The reference the read took is the ownership of the child.
    for (CMwNod*& nod : read)
        if (nod)
        {
            CPlugTree* child = static_cast<CPlugTree*>(nod);
            // When the list cannot grow, the slot keeps its reference and the list's destructor
            // releases it. When it can, nulling the slot is what transfers ownership; without it
            // the child would be released while still listed here.
            if (!Childs.Add(child))
                continue;
            child->Parent = this;
            nod = nullptr;
        }
}

// The model node's id is present in the archive only when a model solid is, in both directions.
// Reading must therefore settle ModelSolid before deciding whether an id follows.
void CPlugTree::ArchiveNodeIds(CClassicArchive* archive)
{
    Id.Archive(archive);
    if (archive->IsWriting)
    {
        archive->DoNodRef(ModelSolid);
        if (ModelSolid)
            ModelNodeId.Archive(archive);
        return;
    }
    SReadRef model;
    if (!ReadTypedRef(archive, model, PlugClassId_Solid, 0, "a model of another class"))
        return;
    MwNod_SetRef(ModelSolid, model.Nod);
    if (ModelSolid)
        ModelNodeId.Archive(archive);
}

void CPlugTree::ArchiveContent(CClassicArchive* archive, u32 chunkId)
{
    // ModelSolid comes from chunk 0x0904F00D, which stands before the content chunks from
    // 0x0904F00E on in the chunk table, so it is known by the time they are reached.
    if (ModelSolid)
        return; // an instance node's content comes from its model
    if (archive->IsWriting)
    {
        // Only the current chunk is written.
        const bool saveGenerator = Generator && ShouldSaveGenerator(archive);
        // A saved generator that does not save its output can build the visual again, so null is
        // written in the visual's place.
        CMwNod* visual = saveGenerator && !(Generator->GeneratorFlags & PlugTreeGenerator_IsSaveGenerated)
                             ? nullptr
                             : static_cast<CMwNod*>(Visual);
        // One slot serves both: a material is written in place of the shader it supplies, and the
        // reader tells them apart by class.
        CMwNod* shader = Material ? static_cast<CMwNod*>(Material) : Shader;
        CMwNod* surface = Surface;
        CMwNod* generator = saveGenerator ? static_cast<CMwNod*>(Generator) : nullptr;
        for (CMwNod* nod : {visual, shader, surface, generator})
            archive->DoNodPtr(&nod);
        return;
    }
    SReadRef visual, shader, material, surface, generator;
    // The order is visual, shader, then a material in 0x0904F014 alone, surface, and a generator
    // in all but 0x0904F00E. The first mismatch sets ok to false and stops the further reads, and
    // the holders release what was read so far.
    bool ok = ReadTypedRef(archive, visual, PlugClassId_Visual, 0, "a visual of another class");
    ok = ok && ReadTypedRef(archive, shader, PlugClassId_Shader, PlugClassId_Material,
                            "a shader that is neither a shader nor a material");
    if (ok && chunkId == 0x0904F014)
        ok = ReadTypedRef(archive, material, PlugClassId_Material, 0, "a material of another class");
    ok = ok && ReadTypedRef(archive, surface, PlugClassId_Surface, 0, "a surface of another class");
    if (ok && chunkId != 0x0904F00E)
        ok = ReadTypedRef(archive, generator, PlugClassId_TreeGenerator, 0, "a generator of another class");
    if (!ok)
        return;
    // In the current chunk the shader slot may hold a material. No material has been read for this
    // id, so the swap moves the nod across and leaves the shader null, with one holder per
    // reference throughout.
    if (chunkId == 0x0904F016 && shader.Nod && shader.Nod->IsA(PlugClassId_Material))
        std::swap(shader.Nod, material.Nod);
    if (shader.Nod && !shader.Nod->IsA(PlugClassId_Shader))
        return RefuseTreeChunk("a material where the older layout keeps a shader");
    // With a material the shader is left out, since SetVisual takes the material's own. Shaders
    // are not bound to the visual here.
    if (material.Nod)
        SetVisual(static_cast<CPlugVisual*>(visual.Nod), nullptr, static_cast<CPlugMaterial*>(material.Nod), false);
    else
        SetVisual(static_cast<CPlugVisual*>(visual.Nod), shader.Nod, nullptr, false);
    SetSurfaceChecked(surface.Nod);
    // The generator is attached without being run. Generate decides later whether its output is
    // needed.
    if (chunkId != 0x0904F00E)
        SetGenerator(static_cast<CPlugTreeGenerator*>(generator.Nod), false);
}

void CPlugTree::ArchiveFlagsAndLocation(CClassicArchive* archive, u32 chunkId)
{
    if (archive->IsWriting)
    {
        // The location follows the flag word only when the flag word says so, and the reader tests
        // the same bit.
        archive->DoData(&Flags, 4);
        if (Flags & PlugTreeFlag_UseLocation)
            ArchiveLocation(archive, Location);
        return;
    }
    u32 flags = 0;
    if (chunkId == 0x0904F018)
    {
        archive->DoNat32(&flags);
        u32 ignored = 0;
        archive->DoNat32(&ignored);
    }
    if (chunkId == 0x0904F019 || chunkId == 0x0904F01A)
        archive->DoData(&flags, 4);
    else
    {
        archive->DoNat32(&flags);
        // Keeps the low 21 bits of the older flag words; whatever those files hold above them is
        // dropped.
        flags &= 0x1FFFFF;
    }
    if (flags & PlugTreeFlag_UseLocation)
        ArchiveLocation(archive, Location);
    const bool release = archive->FilterR != 0;
    // Brings the older flag words to today's meaning. Bits that a layout did not record are
    // switched on, and in 0x0904F010 and 0x0904F013 the shadow caster bit is stored inverted: the
    // exclusive or turns a stored 1 into 0 and a stored 0 into 1. Except in 0x0904F010, which
    // roots every node, the rooted bit is forced on just under the release filter.
    switch (chunkId)
    {
        case 0x0904F010:
            flags = (flags | PlugTreeFlag_TestBBoxVisibility | PlugTreeFlag_IsPickableVisual | PlugTreeFlag_IsRooted) ^
                    PlugTreeFlag_IsShadowCaster;
            break;
        case 0x0904F013:
            flags = (flags | PlugTreeFlag_TestBBoxVisibility | PlugTreeFlag_IsPickableVisual) ^
                    PlugTreeFlag_IsShadowCaster;
            if (release)
                flags |= PlugTreeFlag_IsRooted;
            break;
        case 0x0904F01A:
            flags |= PlugTreeFlag_TestBBoxVisibility;
            if (release)
                flags |= PlugTreeFlag_IsRooted;
            break;
        default: // 0x0904F015, 0x0904F018, 0x0904F019
            flags |= PlugTreeFlag_TestBBoxVisibility | PlugTreeFlag_IsPickableVisual;
            if (release)
                flags |= PlugTreeFlag_IsRooted;
            break;
    }
    // This replaces the whole word, including any dirty mark set before. OnArchiveLoaded sets that
    // mark again once loading is done.
    Flags = flags;
}

void CPlugTree::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    Flags |= PlugTreeFlag_LocationDirty;
    if (ModelSolid)
        RefreshFromModel();
}

// Finds the node this instance was made from, or null without a model, with a model of another
// class, or when the solid has no tree or no rooted node of that id. An unassigned ModelNodeId
// stands for the top of the solid's tree, because FindById matches it to a node without a parent.
CPlugTree* CPlugTree::FindInModel() const
{
    if (!ModelSolid || !ModelSolid->IsA(PlugClassId_Solid))
        return nullptr;
    CPlugTree* tree = static_cast<CPlugSolid*>(ModelSolid)->Tree;
    return tree ? tree->FindById(ModelNodeId) : nullptr;
}

void CPlugTree::RefreshFromModel()
{
    // A model node on this node's own branch (a file whose instance names its
    // own solid) would copy a sub-tree into itself without end: it is skipped.
    CPlugTree* model = FindInModel();
    // The location and the placement flags stay as the instance has them; content, function and
    // the other copied flags come from the model. The branch test runs in both directions, so
    // neither node may lie above the other.
    if (model && !IsSelfOrAncestor(model) && !model->IsSelfOrAncestor(this))
        CopyFrom(model, false);
    Generate(false);
}

namespace
{

// The identifier of the switch entries that name a pass drawn before the rest:
// a switch of this id whose value is the pass's id.
constexpr char RenderBeforeName[] = "RenderBefore";

// The shader must already be known to be a CPlugShader, as the cast is not checked here. Passes
// may be null, and so may their id pointers.
bool ShaderHasPassId(CMwNod* shader, u32 id)
{
    CPlugShader* plugShader = static_cast<CPlugShader*>(shader);
    for (u32 p = 0; p < plugShader->GetPassCount(); p++)
    {
        CPlugShaderPass* pass = plugShader->GetPass(p);
        const CMwId* passId = pass ? pass->GetIdPtr() : nullptr;
        if (passId && passId->Value == id)
            return true;
    }
    return false;
}

} // namespace

void CPlugTree::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                     CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, recorder, dependencies);
    // A node without a shader, or whose shader field holds something other than a shader, has no
    // passes to match.
    if (!current || !Shader || !Shader->IsA(PlugClassId_Shader))
        return;
    CMwId key;
    key.SetFromName(RenderBeforeName);
    const u32 count = current->GetKindCount(SystemParamKind_Switch);
    for (u32 i = 0; i < count; i++)
    {
        auto* entry = static_cast<CSystemParamSwitch*>(current->GetKindEntry(SystemParamKind_Switch, i));
        if (!entry || entry->Id != key.Value || !ShaderHasPassId(Shader, entry->Value))
            continue;
        // The loop goes on after a match, so the recorder receives each matching entry and not
        // just the first. The flag is set here and not cleared when no entry matches.
        Flags |= PlugTreeFlag_UseRenderBefore;
        if (recorder)
            recorder->AddEntry(entry);
    }
}

// Children.

void CPlugTree::Generate(bool force)
{
    // Without force, a generator runs when there is neither a visual nor an unrooted child, which
    // is how missing output is recognised. Generators of class 0x0909A000 also run whenever the
    // node has a rooted child. The box is updated afterwards because the content has changed.
    if (Generator)
    {
        bool generated = false;
        for (const CPlugTree* child : Childs)
            generated |= !child->IsRoot();
        const bool solidWithRoots = Generator->IsA(0x0909A000u) && CountRootChilds() > 0;
        if (force || (!Visual && !generated) || solidWithRoots)
        {
            Generator->Generate(this);
            UpdateBBox(true);
        }
    }
    // The children are visited after the generator has run, so those it has just made are visited
    // too.
    for (u32 i = 0; i < Childs.Count; i++)
        Childs[i]->Generate(force);
}

u32 CPlugTree::GetChildCount(u32) const
{
    return Childs.Count;
}

CPlugTree* CPlugTree::GetChild(u32 index, u32) const
{
    return index < Childs.Count ? Childs[index] : nullptr;
}

CPlugTree* CPlugTree::GetLastChild() const
{
    return Childs.Count ? Childs[Childs.Count - 1] : nullptr;
}

s32 CPlugTree::GetChildIndex(const CPlugTree* child) const
{
    for (u32 i = 0; i < Childs.Count; i++)
        if (Childs[i] == child)
            return s32(i);
    return -1;
}

// Sets the link and, when asked, registers the child with the solid that owns this node. It does
// not touch the child list; the callers have placed the child there already.
void CPlugTree::SetParent(CPlugTree* child, bool registerInSolid)
{
    child->Parent = this;
    if (registerInSolid && OwnerSolid)
        static_cast<CPlugSolid*>(OwnerSolid)->RegisterTree(child);
}

// Clears the parent link and takes the owner solid off the whole sub-tree, using a list as a stack
// instead of recursion. A child without an owner is taken to have none below it either, so the
// walk is skipped. The caller removes the child from the list.
void CPlugTree::DetachChild(CPlugTree* child)
{
    child->Parent = nullptr;
    if (!child->OwnerSolid)
        return;
    CFastBuffer<CPlugTree*> pending;
    pending.Add(child);
    while (pending.Count)
    {
        CPlugTree* node = pending[pending.Count - 1];
        pending.Count--;
        node->OwnerSolid = nullptr;
        for (CPlugTree* below : node->Childs)
            pending.Add(below);
    }
}

// On success the child belongs to this node, without a reference being counted. A refusal is
// silent and leaves the child with the caller, whose Parent field then shows that it was not
// placed here.
void CPlugTree::AddChild(CPlugTree* child)
{
    // A node above this one, or one placed elsewhere, would make a loop or a
    // second owner.
    if (!child || child->Parent || IsSelfOrAncestor(child))
        return;
    if (!Childs.Add(child))
        return;
    // In a tree owned by a solid, missing generated content is made before SetParent registers the
    // child.
    if (OwnerSolid)
        child->Generate(false);
    SetParent(child);
}

// Puts child into the slot of the one at index and deletes that one. On false nothing has changed
// and the caller still owns child. The tests match those of AddChild, plus the index and the case
// of replacing a child by itself.
bool CPlugTree::ReplaceChild(CPlugTree* child, u32 index)
{
    if (index >= Childs.Count || !child || child == Childs[index] || child->Parent || IsSelfOrAncestor(child))
        return false;
    CPlugTree* previous = Childs[index];
    Childs[index] = child;
    if (OwnerSolid)
        child->Generate(false);
    SetParent(child);
    DetachChild(previous);
    previous->Delete(1);
    return true;
}

// Closes the gap by moving later children down, so their order is kept: taking index 1 from a, b,
// c leaves a, c. The child comes back detached and belongs to the caller. An index past the end
// gives null.
CPlugTree* CPlugTree::RemoveChildAt(u32 index)
{
    if (index >= Childs.Count)
        return nullptr;
    CPlugTree* child = Childs[index];
    for (u32 i = index; i + 1 < Childs.Count; i++)
        Childs[i] = Childs[i + 1];
    Childs.Count--;
    DetachChild(child);
    return child;
}

CPlugTree* CPlugTree::RemoveChild(CPlugTree* child)
{
    const s32 index = GetChildIndex(child);
    return index < 0 ? nullptr : RemoveChildAt(u32(index));
}

bool CPlugTree::DeleteChildAt(u32 index)
{
    // The child is unlinked before it is deleted, so its destructor runs when this node no longer
    // lists it.
    CPlugTree* child = RemoveChildAt(index);
    if (!child)
        return false;
    child->Delete(1);
    return true;
}

bool CPlugTree::DeleteChild(CPlugTree* child)
{
    const s32 index = GetChildIndex(child);
    return index >= 0 && DeleteChildAt(u32(index));
}

void CPlugTree::DeleteAllChilds()
{
    while (Childs.Count)
        DeleteChildAt(0);
}

// Children read from a file are held by the reference the read took, while those placed by
// AddChild carry no count from their parent. A counted child is therefore released, and an
// uncounted one is deleted directly.
void CPlugTree::ReleaseReadChild(CPlugTree* child)
{
    if (child->RefCount)
        child->Release();
    else
        child->Delete(1);
}

void CPlugTree::ReleaseListedChilds()
{
    // Goes from the end, so no other child has to move. RemoveChildAt lowers the count on each
    // pass, which ends the loop.
    while (Childs.Count)
        ReleaseReadChild(RemoveChildAt(Childs.Count - 1));
}

void CPlugTree::DeleteUnrootedChilds()
{
    // The index advances only past a rooted child. After a deletion the next child has moved into
    // slot i; with unrooted children at 0 and 1, both are deleted while i is still 0.
    for (u32 i = 0; i < Childs.Count;)
        if (!Childs[i]->IsRoot())
            DeleteChildAt(i);
        else
            i++;
}

// The shader is used only along with a visual. The new child belongs to this node once AddChild
// has placed it, and the returned pointer is for the caller to set it up further.
CPlugTree* CPlugTree::AddNewChild(CPlugVisual* visual, CMwNod* shader)
{
    CPlugTree* child = new CPlugTree();
    if (visual)
        child->SetVisual(visual, shader, nullptr, false);
    AddChild(child);
    return child;
}

// Setters.

void CPlugTree::SetLocation(const GmIso4& location)
{
    // Storing a location does not switch its use on: UpdateBBox and GetLocationToAncestor ignore
    // it until PlugTreeFlag_UseLocation is set. The dirty mark records that the placement changed.
    Location = location;
    Flags |= PlugTreeFlag_LocationDirty;
}

void CPlugTree::SetTranslation(const GmVec3& translation)
{
    Location.trans = translation;
    Flags |= PlugTreeFlag_LocationDirty;
}

void CPlugTree::SetUseLocation(bool on)
{
    Flags = (on ? Flags | PlugTreeFlag_UseLocation : Flags & ~PlugTreeFlag_UseLocation) | PlugTreeFlag_LocationDirty;
}

void CPlugTree::SetIsRooted(bool on)
{
    SetFlag(PlugTreeFlag_IsRooted, on);
    // The solid's ids are unique among its roots: a new root may clash.
    if (on && OwnerSolid)
        static_cast<CPlugSolid*>(OwnerSolid)->MakeNodeIdsUnique();
}

// Registers with the solid only when the node is a root. The generator code relies on that when it
// clears the ids of unrooted nodes, which are then not registered one by one.
void CPlugTree::SetId(const CMwId& id)
{
    Id = id;
    if (OwnerSolid && IsRoot())
        static_cast<CPlugSolid*>(OwnerSolid)->RegisterTree(this);
}

bool CPlugTree::SetIdName(const char* text)
{
    CMwId id;
    id.SetFromName(text);
    SetId(id);
    return true;
}

void CPlugTree::SetSurface(CMwNod* surface)
{
    MwNod_SetRef(Surface, surface);
}

// A nod of another class is treated as no surface, so the surface held before is let go in that
// case too.
void CPlugTree::SetSurfaceChecked(CMwNod* surface)
{
    SetSurface(surface && surface->IsA(PlugClassId_Surface) ? surface : nullptr);
}

void CPlugTree::SetFuncTree(CMwNod* function)
{
    MwNod_SetRef(FuncTree, function);
}

namespace
{

// Every node below node reached through nodes that are not rooted.
template <class F>
void ForEachUnrootedDescendant(CPlugTree* node, F f)
{
    // A node comes before those below it, and a rooted child ends the descent into its branch. The
    // callback must not add or remove children of the node being walked, since the list is being
    // iterated.
    for (CPlugTree* child : node->Childs)
        if (!(child->Flags & PlugTreeFlag_IsRooted))
        {
            f(child);
            ForEachUnrootedDescendant(child, f);
        }
}

} // namespace

// The two arguments together choose what happens to the old output. A new generator, or null with
// generate set, removes it through Ungenerate. Null without generate keeps it and turns it into
// lasting content. A new generator runs at once only when generate is set; otherwise it waits for
// a call to Generate.
void CPlugTree::SetGenerator(CPlugTreeGenerator* generator, bool generate)
{
    if (Generator && (generate || generator))
        Generator->Ungenerate(this);
    if (!generate && !generator && Generator)
    {
        // The generator goes and its output stays, as ordinary rooted content.
        ForEachUnrootedDescendant(this, [](CPlugTree* node) { node->SetId(CMwId()); });
        CFastBuffer<CPlugTree*> unrooted;
        // The nodes are gathered before any of them is rooted, because the walk picks them by the
        // very flag that is about to change.
        ForEachUnrootedDescendant(this, [&](CPlugTree* node) { unrooted.Add(node); });
        SetIsRooted(true);
        for (CPlugTree* node : unrooted)
            node->SetIsRooted(true);
    }
    // MwNod_SetRef works on a CMwNod pointer by reference, which a field of a derived type cannot
    // bind to, so the value passes through a local and is cast back.
    CMwNod* slot = Generator;
    MwNod_SetRef(slot, generator);
    Generator = static_cast<CPlugTreeGenerator*>(slot);
    if (Generator && generate)
        Generator->Generate(this);
}

namespace
{

template <class T>
void SetCounted(T*& field, T* value)
{
    CMwNod* slot = field;
    MwNod_SetRef(slot, value);
    field = static_cast<T*>(slot);
}

// A null shader counts as not used, so a material is dropped when no shader remains.
bool MaterialUsesShader(const CPlugMaterial* material, const CMwNod* shader)
{
    u32 index = 0;
    return shader && material->FindShader(shader, &index);
}

constexpr u32 ClassId_ShaderApply = 0x09026000u;
constexpr u32 ClassId_ShaderSprite = 0x09068000u;

CPlugShader* AsShader(CMwNod* nod)
{
    return nod && nod->IsA(PlugClassId_Shader) ? static_cast<CPlugShader*>(nod) : nullptr;
}

void CheckShaderInputs(CMwNod* shader)
{
    if (CPlugShader* plugShader = AsShader(shader))
        plugShader->CheckProgramInputs(nullptr);
}

// A sprite shader is one whose first pass carries the sprite mark. A sprite
// shader class counts as one too: without the built-in resources its first
// pass is never made, and it must not be replaced on every update.
bool IsSpriteShader(const CMwNod* shader)
{
    if (!shader)
        return false;
    if (shader->IsA(ClassId_ShaderSprite))
        return true;
    return shader->IsA(PlugClassId_Shader) && static_cast<const CPlugShader*>(shader)->HasSpriteMark();
}

// Point sprites are drawn up to this sprite level of the shader's first pass.
constexpr u32 PointSpriteLevelLimit = 4;

} // namespace

// A given material decides the shader and the shader argument is then ignored. Without one, a
// given shader replaces the current one, and the current material stays only if it lists the
// resulting shader. Null for both keeps the current shader under the new visual.
void CPlugTree::SetVisual(CPlugVisual* visual, CMwNod* shader, CPlugMaterial* material, bool bindShader)
{
    if (visual == Visual && (!shader || shader == Shader) && (!material || material == Material))
        return;
    SetCounted(Visual, visual);
    if (!Visual)
    {
        // Without a visual the node keeps neither shader nor material, whatever was passed in.
        // SetMaterial and SetShaderKeepMaterial do nothing without a shader, so they cannot bring
        // one back.
        MwNod_SetRef(Shader, nullptr);
        SetCounted(Material, static_cast<CPlugMaterial*>(nullptr));
        return;
    }
    if (!material)
    {
        // Without a shader the current one stays. No default shader provider
        // is installed in this program, so a node without any keeps none.
        if (shader && shader != Shader)
        {
            CheckShaderInputs(shader);
            MwNod_SetRef(Shader, shader);
        }
        if (Material && !MaterialUsesShader(Material, Shader))
            SetCounted(Material, static_cast<CPlugMaterial*>(nullptr));
    }
    else if (material != Material)
    {
        SetCounted(Material, material);
        // The shader follows the material even when the material offers none. The node then has a
        // visual and a material but no shader, and the steps below are skipped.
        MwNod_SetRef(Shader, PlugTree_GetMaterialShader(material));
        if (!Shader)
            return;
    }
    if (Visual->GetVisualKind() == 7)
        UpdateSpriteShader(0);
    if (bindShader)
        if (CPlugShader* plugShader = AsShader(Shader))
            Visual->ApplyToShader(plugShader);
}

void CPlugTree::SetMaterial(CPlugMaterial* material)
{
    // A node without a shader ignores the material. Where the new material is null or offers no
    // shader, the current shader stays.
    if (!Shader || material == Material)
        return;
    SetCounted(Material, material);
    if (CMwNod* shader = PlugTree_GetMaterialShader(material))
        MwNod_SetRef(Shader, shader);
}

void CPlugTree::SetShaderKeepMaterial(CMwNod* shader)
{
    if (!Shader || shader == Shader)
        return;
    MwNod_SetRef(Shader, shader);
    // A material that does not list the new shader no longer describes the node, so it leaves
    // Material but is kept alive in SavedMaterial, replacing the one saved there before.
    if (Material && !MaterialUsesShader(Material, Shader))
    {
        SetCounted(SavedMaterial, Material);
        SetCounted(Material, static_cast<CPlugMaterial*>(nullptr));
    }
}

// Replaces the shader by a new one of the class and gives back the shader in place afterwards,
// which is the old one whenever the change is not made: no shader, already that exact class, or a
// class that does not create a shader.
CMwNod* CPlugTree::ChangeShaderClass(u32 classId)
{
    if (!Shader || Shader->GetClassId() == classId)
        return Shader;
    CMwNodRef fresh(CMwNod_CreateByClassId(classId));
    CPlugShader* newShader = AsShader(fresh.Nod);
    if (!newShader)
        return Shader;
    // Render mode 0 draws point sprites, which only a sprite shader can.
    if (Visual && Visual->IsA(PlugClassId_VisualSprite) &&
        static_cast<CPlugVisualSprite*>(Visual)->SpriteParam->GetRenderMode() == 0 && !IsSpriteShader(newShader))
        return Shader;
    // This extra reference keeps the old shader alive past the replacement, since its colour state
    // is still to be read.
    CMwNodRef old(Shader);
    SetShaderKeepMaterial(newShader);
    // Generic shaders carry their colour state over to one another.
    if (old.Nod->IsA(CPlugShaderGeneric::ClassInfo.ClassId) && newShader->IsA(CPlugShaderGeneric::ClassInfo.ClassId))
        static_cast<CPlugShaderGeneric*>(newShader)->SetRenderStateRaw(
            &static_cast<CPlugShaderGeneric*>(old.Nod)->RenderState);
    if (Visual)
        Visual->ApplyToShader(newShader);
    return Shader;
}

void CPlugTree::UpdateSpriteShader(u32 option)
{
    if (!Visual || !Visual->IsA(PlugClassId_VisualSprite))
        return;
    CPlugSpriteParam* param = static_cast<CPlugVisualSprite*>(Visual)->SpriteParam;
    const CPlugShader* shader = AsShader(Shader);
    // A point sprite shader is wanted in render mode 0 when there is no shader yet or its sprite
    // level is below 4: level 3 qualifies, level 4 does not. Every other render mode wants none.
    const bool wantsSprite =
        param->GetRenderMode() == 0 && (!shader || shader->GetSpriteLevel() < PointSpriteLevelLimit);
    const bool isSprite = IsSpriteShader(Shader);
    if (wantsSprite && !isSprite)
    {
        CMwNodRef fresh(CMwNod_CreateByClassId(ClassId_ShaderSprite));
        if (!AsShader(fresh.Nod))
            return;
        fresh.Nod->SetDefaultContent();
        CheckShaderInputs(fresh.Nod);
        // The shader is set directly and not through SetShaderKeepMaterial, so the material stays
        // even if it does not list the sprite shader.
        MwNod_SetRef(Shader, fresh.Nod);
        return;
    }
    if (!wantsSprite && isSprite)
    {
        ChangeShaderClass(ClassId_ShaderApply);
        return;
    }
    if (Visual->GetFlags() & (1u << 3))
    {
        // Neither side is a sprite: bit 10 follows the shader's sprite query,
        // and a given option becomes the usage.
        const bool spriteQuery = shader && shader->QuerySprite();
        param->Flags = (param->Flags & ~(1u << 10)) | (spriteQuery ? 1u << 10 : 0u);
        // An option of 0 leaves the usage as it is. Otherwise the low five bits are stored, so 33
        // would be stored as 1.
        if (option)
            param->Flags = (param->Flags & ~(0x1Fu << PlugSpriteFlag_UsageShift)) |
                           (option & 0x1F) << PlugSpriteFlag_UsageShift;
    }
}

// Copying and searching.

CMwNod* PlugTree_CopyThroughMemory(CMwNod* nod)
{
    // The call replaces the pointer it is given by the copy. A failure, a null result and an
    // unchanged pointer all count as no copy and give null.
    CMwNod* copy = nod;
    if (!nod || !SystemArchiveNod_CloneThroughMemory(&copy, false) || !copy || copy == nod)
        return nullptr;
    return copy;
}

CMwNodRef PlugTree_ResolveForCopy(CMwNod* nod, u32 classId)
{
    // A nod that did not come from a file cannot be loaded again, so the copy shares it. Null
    // takes this path as well and gives an empty reference.
    if (!nod || !nod->Fid)
        return CMwNodRef(nod);
    CMwNodRef loaded;
    if (NodRef_LoadFromFid(loaded, nod->Fid, 0) && loaded.Nod->IsA(classId))
        return loaded;
    // The file no longer gives a nod of the class: the copy shares the nod it had.
    return CMwNodRef(nod);
}

namespace
{

// The copy when one can be made, else the shared nod itself: a node that
// cannot own a copy keeps drawing what it shared.
CMwNodRef CopyOrShared(CMwNod* nod)
{
    CMwNod* copy = PlugTree_CopyThroughMemory(nod);
    return CMwNodRef(copy ? copy : nod);
}

} // namespace

// Cuts the tie to the model and gives the node its own copies of the parts named in which. With 0
// just the tie is cut, and a node without a model is left untouched.
void CPlugTree::MakeRefsUnique(u32 which)
{
    if (!ModelSolid && which == 0)
        return;
    MwNod_SetRef(ModelSolid, nullptr);
    if (!Generator)
    {
        // With a generator, the visual and surface are its output and are not copied themselves;
        // the generator is copied and run again instead. Without one, the parts are copied singly.
        if (Visual)
        {
            CMwNodRef visual = (which & PlugTreeUnique_Visual) ? CopyOrShared(Visual) : CMwNodRef(Visual);
            CMwNodRef shader(Shader);
            CPlugMaterial* material = Material;
            if ((which & PlugTreeUnique_Shader) && Shader)
            {
                shader = CopyOrShared(Shader);
                // The copy is no longer the material's shader.
                if (shader.Nod != Shader)
                    material = nullptr;
            }
            // With the material null, SetVisual sees a shader the material does not list and drops
            // the material. If the shader was not copied, the old pair is passed on unchanged.
            SetVisual(static_cast<CPlugVisual*>(visual.Nod), shader.Nod, material, false);
        }
        if ((which & PlugTreeUnique_Surface) && Surface)
            SetSurface(CopyOrShared(Surface).Nod);
    }
    else if (which & PlugTreeUnique_Generator)
    {
        CMwNodRef generator = CopyOrShared(Generator);
        SetGenerator(static_cast<CPlugTreeGenerator*>(generator.Nod), true);
    }
    if ((which & PlugTreeUnique_FuncTree) && FuncTree)
        SetFuncTree(CopyOrShared(FuncTree).Nod);
    UpdateBBox(true);
}

void CPlugTree::MakeRefsUniqueDeep(u32 which)
{
    MakeRefsUnique(which);
    // Counted after this node was handled, because a copied generator may just have replaced the
    // unrooted children.
    const u32 count = GetChildCount(0);
    for (u32 i = 0; i < count; i++)
        if (CPlugTree* child = GetChild(i, 0))
            child->MakeRefsUniqueDeep(which);
}

// Makes this node show what source shows. Rooted children are not copied here, and the identifier
// and model link stay as they are. Without withLocation the node also keeps its own placement,
// visibility, collision and picking flags.
void CPlugTree::CopyFrom(const CPlugTree* source, bool withLocation)
{
    if (!source || source == this)
        return;
    if (Generator)
        Generator->Ungenerate(this);
    // Nods that come from files are loaded again under the current set, so
    // that the copy takes the variant the set selects.
    if (source->Generator)
    {
        CMwNodRef generator = PlugTree_ResolveForCopy(source->Generator, PlugClassId_TreeGenerator);
        static_cast<CPlugTreeGenerator*>(generator.Nod)->Instantiate(const_cast<CPlugTree*>(source), this);
    }
    else
    {
        CMwNodRef visual = PlugTree_ResolveForCopy(source->Visual, PlugClassId_Visual);
        CMwNodRef material = PlugTree_ResolveForCopy(source->Material, PlugClassId_Material);
        // A material brings its own shader, so the source's shader is resolved only when there is
        // no material.
        CMwNodRef shader = PlugTree_ResolveForCopy(source->Material ? nullptr : source->Shader, PlugClassId_Shader);
        SetVisual(static_cast<CPlugVisual*>(visual.Nod), shader.Nod, static_cast<CPlugMaterial*>(material.Nod), false);
        SetSurface(source->Surface);
        // Passing true with a null generator removes the generator and its output. Passing false
        // would root that output and keep it in this node.
        SetGenerator(nullptr, true);
    }
    SetFuncTree(PlugTree_ResolveForCopy(source->FuncTree, PlugClassId_FuncTree).Nod);
    const u32 copied = 0x30u | PlugTreeFlag_IsPortal | PlugTreeFlag_IsShadowCaster | PlugTreeFlag_IsRooted;
    // The chosen bits are cleared first and then taken from the source, so a bit that is off there
    // is switched off here too.
    Flags = (Flags & ~copied) | (source->Flags & copied);
    if (withLocation)
    {
        const u32 placed = PlugTreeFlag_UseLocation | PlugTreeFlag_IsVisible | PlugTreeFlag_IsCollidable |
                           PlugTreeFlag_IsPickable | PlugTreeFlag_UseRenderBefore;
        Flags = (Flags & ~placed) | (source->Flags & placed) | PlugTreeFlag_LocationDirty;
        Location = source->Location;
    }
}

// Makes a single instance node of the same class, tied to the solid that owns this one. Children
// are not cloned. Null when the class cannot be created or is not a tree node.
CPlugTree* CPlugTree::Clone() const
{
    CMwNod* nod = GetClassInfo()->Create ? GetClassInfo()->Create() : nullptr;
    if (!nod || !nod->IsA(PlugClassId_Tree))
    {
        if (nod)
            nod->Delete(1);
        return nullptr;
    }
    CPlugTree* clone = static_cast<CPlugTree*>(nod);
    MwNod_SetRef(clone->ModelSolid, OwnerSolid);
    const bool named = (Id.Value >> 30) == 1;
    // The top node without a name gets an unassigned id, which FindById resolves to the node
    // without a parent. Any other node is found by its own id. A value counts as named when its
    // top two bits are 01, as in 0x40000005.
    clone->ModelNodeId = Parent || named ? Id : CMwId();
    clone->CopyFrom(this, true);
    clone->ApplyParametrization(CSystemParametrization_GetCurrent(), nullptr, nullptr);
    return clone;
}

CPlugTree* CPlugTree::FindById(const CMwId& id)
{
    // An unrooted node ends the search for its whole branch, so nothing below it can be found by
    // id. The node itself is tested before its children, which are tried in list order.
    if (!IsRoot())
        return nullptr;
    if (id.Value == Id.Value || (id.IsUnassigned() && !Parent))
        return this;
    for (CPlugTree* child : Childs)
        if (CPlugTree* found = child->FindById(id))
            return found;
    return nullptr;
}

CPlugTree* CPlugTree::FindBySourceId(const CMwId& id)
{
    if (!IsRoot())
        return nullptr;
    if (id.Value == ModelNodeId.Value || (id.IsUnassigned() && !Parent))
        return this;
    for (CPlugTree* child : Childs)
        if (CPlugTree* found = child->FindBySourceId(id))
            return found;
    return nullptr;
}

u32 CPlugTree::CountNodes(bool visibleOnly, bool rootsOnly) const
{
    // A node that fails a test takes its whole sub-tree out of the count: three visible nodes
    // under a hidden one add 0 when visibleOnly is set.
    if ((rootsOnly && !IsRoot()) || (visibleOnly && !(Flags & PlugTreeFlag_IsVisible)))
        return 0;
    u32 count = 1;
    for (const CPlugTree* child : Childs)
        count += child->CountNodes(visibleOnly, rootsOnly);
    return count;
}

u32 CPlugTree::CountVisuals(bool visibleOnly, bool rootsOnly) const
{
    if ((rootsOnly && !IsRoot()) || (visibleOnly && !(Flags & PlugTreeFlag_IsVisible)))
        return 0;
    u32 count = Visual ? 1 : 0;
    for (const CPlugTree* child : Childs)
        count += child->CountVisuals(visibleOnly, rootsOnly);
    return count;
}

u32 CPlugTree::CountRootChilds() const
{
    u32 count = 0;
    for (const CPlugTree* child : Childs)
        count += child->IsRoot();
    return count;
}

u32 CPlugTree::CountUnrootedChilds() const
{
    return Childs.Count - CountRootChilds();
}

// Members.

namespace
{

CPlugTree* AsTree(CMwNod* nod)
{
    return static_cast<CPlugTree*>(nod);
}

template <u32 Bit>
u32 GetBit(CMwNod* nod)
{
    return (AsTree(nod)->Flags & Bit) != 0;
}

template <u32 Bit>
void SetBit(CMwNod* nod, bool on)
{
    AsTree(nod)->SetFlag(Bit, on);
}

template <u32 Bit>
constexpr SPlugBitMember FlagMember(u32 index)
{
    return {0x0904F000u + index, &GetBit<Bit>, &SetBit<Bit>};
}

// One entry per on/off member, numbered by the low twelve bits of the member id. GetParam and
// SetParam try this table first. A null setter makes the member read-only. IsRooted goes through
// SetIsRooted and not the plain flag write, so that the solid can keep its ids unique.
const SPlugBitMember TreeBitMembers[] = {
    FlagMember<PlugTreeFlag_IsVisible>(1),
    FlagMember<PlugTreeFlag_IsCollidable>(2),
    {0x0904F003u, &GetBit<PlugTreeFlag_IsRooted>, [](CMwNod* n, bool on) { AsTree(n)->SetIsRooted(on); }},
    FlagMember<PlugTreeFlag_IsLightVolume>(4),
    FlagMember<PlugTreeFlag_IsLightVolumeVisible>(5),
    FlagMember<PlugTreeFlag_UseLocation>(6), // the member write leaves the dirty bit alone
    FlagMember<PlugTreeFlag_IsShadowCaster>(7),
    FlagMember<PlugTreeFlag_IsFixedRatio2D>(8),
    FlagMember<PlugTreeFlag_IsPickable>(9),
    FlagMember<PlugTreeFlag_IsPickableVisual>(10),
    FlagMember<PlugTreeFlag_IsPortal>(11),
    {0x0904F00Cu, [](CMwNod* n) -> u32 { return AsTree(n)->ModelSolid != nullptr; }, nullptr},
    FlagMember<PlugTreeFlag_TestBBoxVisibility>(13),
    {0x0904F00Eu, &GetBit<PlugTreeFlag_IsCustomBBox>, nullptr},
    FlagMember<PlugTreeFlag_UseRenderBefore>(15),
};
constexpr u32 TreeBitMemberCount = u32(sizeof(TreeBitMembers) / sizeof(TreeBitMembers[0]));

// These values must match the numbers in the member table below: 0x12 is entry 18, Visual, and
// 0x22 is entry 34, BoundingBoxMax.
enum : u32
{
    Member_Childs = 0x00,
    Member_Visual = 0x12,
    Member_SubVisualIndex1 = 0x13,
    Member_SplitVisualCount = 0x17,
    Member_Generator = 0x18,
    Member_Material = 0x19,
    Member_Shader = 0x1A,
    Member_Surface = 0x1B,
    Member_FuncTree = 0x1E,
    Member_BoundingBoxMin = 0x21,
    Member_BoundingBoxMax = 0x22,
};

u32 MemberIndex(const CMwParamPath* path)
{
    // Looks at the next path step without consuming it, so the base class can still handle the
    // path. Member 0x0904F013 gives 0x13; no member, or one declared by another class, gives
    // 0xFFFFFFFF, which matches no entry.
    const CMwMemberInfo* member = path->PeekMember();
    return member && (member->MemberId & 0xFFFFF000u) == 0x0904F000u ? member->MemberId & 0xFFFu : 0xFFFFFFFFu;
}

} // namespace

u32 CPlugTree::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    u32 result = 0;
    if (PlugBitMember_GetParam(TreeBitMembers, TreeBitMemberCount, this, path, out, &result))
        return result;
    const u32 index = MemberIndex(path);
    if (index >= Member_SubVisualIndex1 && index <= Member_SplitVisualCount)
    {
        path->PopMember();
        switch (index)
        {
            case Member_SubVisualIndex1: out->SetScratch<u32>(GetSubVisualIndex1()); break;
            case Member_SubVisualIndex1 + 1: out->SetScratch<u32>(GetSubVisualIndex2()); break;
            case Member_SubVisualIndex1 + 2: out->SetScratch<f32>(GetSubVisualIndexB()); break;
            case Member_SubVisualIndex1 + 3: out->SetScratch<u32>(GetSplitVisualIndex()); break;
            default: out->SetScratch<u32>(GetSplitVisualCount()); break;
        }
        return MwParam_Ok;
    }
    if (index == Member_BoundingBoxMin || index == Member_BoundingBoxMax)
    {
        path->PopMember();
        const f32 sign = index == Member_BoundingBoxMin ? -1.f : 1.f;
        // The box is stored as centre and half size, and the corners are made on demand. A node
        // without content has centre 0 and half size -1, so its minimum reads as 1 and its maximum
        // as -1 on each axis, a reversed box.
        out->SetScratch<GmVec3>(BoundingBoxCenter + BoundingBoxHalfDiag * sign);
        return MwParam_Ok;
    }
    return Super::GetParam(path, out);
}

// All these members share SubVisualWord, in two overlapping layouts. One has the first index in
// bits 0 to 11, the second in bits 12 to 23 and the blend in bits 24 to 31; the other has the
// split index in the low 16 bits and the split count in the high 16. Writing a member of one
// layout therefore overwrites members of the other.
u32 CPlugTree::SetSubVisualMember(u32 index, const void* value)
{
    // Without a visual there is nothing to clamp against: the write is ignored.
    if (!Visual)
        return MwParam_Ok;
    const u32 subCount = Visual->SubVisuals.Count;
    const u32 splitCount = Visual->VertexRanges.Count;
    // With 4 entries a written 9 becomes 3; with no entries the result is 0, which avoids count -
    // 1 wrapping to a huge limit.
    auto clampIndex = [](u32 v, u32 count) { return count ? std::min(v, count - 1) : 0u; };
    switch (index)
    {
        case Member_SubVisualIndex1:
            SubVisualWord = (SubVisualWord & ~0xFFFu) | std::min(clampIndex(*static_cast<const u32*>(value), subCount), 0xFFFu);
            break;
        case Member_SubVisualIndex1 + 1:
            SubVisualWord = (SubVisualWord & ~0xFFF000u) |
                            (std::min(clampIndex(*static_cast<const u32*>(value), subCount), 0xFFFu) << 12);
            break;
        case Member_SubVisualIndex1 + 3:
            SubVisualWord = (SubVisualWord & ~0xFFFFu) |
                            std::min(clampIndex(*static_cast<const u32*>(value), splitCount), 0xFFFFu);
            break;
        default:
        {
            // The split count is at least 1, even for a visual without vertex ranges. With 3
            // ranges, 0 becomes 1 and 8 becomes 3.
            const u32 count = std::clamp(*static_cast<const u32*>(value), 1u, std::max(splitCount, 1u));
            SubVisualWord = (SubVisualWord & 0xFFFFu) | (std::min(count, 0xFFFFu) << 16);
            break;
        }
    }
    return MwParam_Ok;
}

u32 CPlugTree::SetParamInVisual(CMwParamPath* path, const void* value)
{
    auto* sprite = Visual && Visual->IsA(PlugClassId_VisualSprite) ? static_cast<CPlugVisualSprite*>(Visual) : nullptr;
    // The render mode is noted before the write, since the path may lead to the very parameter
    // that changes it.
    const u32 before = sprite ? sprite->SpriteParam->GetRenderMode() : 0;
    path->PopMember();
    const u32 result = Visual ? CMwNod_SetParamByPath(Visual, path, value) : MwParam_BadPath;
    // A sprite leaving point mode no longer draws with the sprite shader.
    if (sprite && sprite == Visual)
    {
        const u32 after = sprite->SpriteParam->GetRenderMode();
        if (after != before && after != 0)
            ChangeShaderClass(ClassId_ShaderApply);
    }
    return result;
}

u32 CPlugTree::SetParam(CMwParamPath* path, const void* value)
{
    u32 result = 0;
    // Flag members are settled first. What value points to depends on the member: a real, a number
    // or a nod pointer, so each group must be handled before the code below reads it as a nod
    // pointer.
    if (PlugBitMember_SetParam(TreeBitMembers, TreeBitMemberCount, this, path, value, &result))
        return result;
    const u32 index = MemberIndex(path);
    // Paths that go on into a held nod are the default handler's to forward.
    if (index == Member_Visual && value && path->GetRemaining() > 1)
        return SetParamInVisual(path, value);
    if (index == 0xFFFFFFFFu || !value || path->GetRemaining() > 1)
        return Super::SetParam(path, value);
    if (index == Member_SubVisualIndex1 + 2)
    {
        path->PopMember();
        // Byte steps of 1/255, truncated; NaN counts as 0.
        const f32 scaled = *static_cast<const f32*>(value) * 255.f;
        // The limits are tested before the conversion, so just values that fit a byte are
        // converted: 0.5 gives 127, 2.0 gives 255 and -1 gives 0.
        const u32 byte = scaled >= 255.f ? 255u : scaled > 0.f ? u32(scaled) : 0u;
        SubVisualWord = (SubVisualWord & 0x00FFFFFFu) | (byte << 24);
        return MwParam_Ok;
    }
    if (index >= Member_SubVisualIndex1 && index <= Member_SplitVisualCount)
    {
        path->PopMember();
        return SetSubVisualMember(index, value);
    }
    CMwNod* nod = *static_cast<CMwNod* const*>(value);
    // Null passes as a valid value, since it clears the member. On a wrong class the path is left
    // where it was and the node is unchanged.
    auto wrongClass = [&](u32 classId) { return nod && !nod->IsA(classId); };
    switch (index)
    {
        case Member_Visual:
            if (wrongClass(PlugClassId_Visual))
                return MwParam_BadPath;
            path->PopMember();
            SetVisual(static_cast<CPlugVisual*>(nod), nullptr, nullptr, false);
            return MwParam_Ok;
        case Member_Generator:
            if (wrongClass(PlugClassId_TreeGenerator))
                return MwParam_BadPath;
            path->PopMember();
            // Writing null removes the generator but keeps its output as rooted content; writing a
            // generator runs it at once.
            SetGenerator(static_cast<CPlugTreeGenerator*>(nod), nod != nullptr);
            return MwParam_Ok;
        case Member_Material:
            if (wrongClass(PlugClassId_Material))
                return MwParam_BadPath;
            path->PopMember();
            SetMaterial(static_cast<CPlugMaterial*>(nod));
            return MwParam_Ok;
        case Member_Shader:
            path->PopMember();
            // The member takes a shader or a material, and a nod of any other class is accepted
            // and ignored. A node without a shader does not gain one this way, and null does not
            // remove the one it has.
            if (!Shader || !nod)
                return MwParam_Ok;
            if (nod->IsA(PlugClassId_Shader))
                SetShaderKeepMaterial(nod);
            else if (nod->IsA(PlugClassId_Material))
                SetMaterial(static_cast<CPlugMaterial*>(nod));
            return MwParam_Ok;
        case Member_Surface:
            if (wrongClass(PlugClassId_Surface))
                return MwParam_BadPath;
            path->PopMember();
            SetSurface(nod);
            return MwParam_Ok;
        case Member_FuncTree:
            if (wrongClass(PlugClassId_FuncTree))
                return MwParam_BadPath;
            path->PopMember();
            SetFuncTree(nod);
            return MwParam_Ok;
        default:
            return Super::SetParam(path, value);
    }
}

u32 CPlugTree::RemoveParamItem(CMwParamPath* path, const void* value)
{
    if (MemberIndex(path) != Member_Childs)
        return Super::RemoveParamItem(path, value);
    path->PopMember();
    // A longer path removes something inside one of the children and is passed on to it. The cast
    // of the array relies on a CPlugTree pointer and its CMwNod pointer being the same address.
    if (path->HasMore())
        return MwParamNodArray_ForwardToItem(
            CMwParamPath_GetNodArrayItemPtr(reinterpret_cast<CMwNod**>(Childs.Items), Childs.Count, path), path,
            value, false);
    // Here value points to the index of the child, which is deleted and not just unlinked.
    if (!value || *static_cast<const u32*>(value) >= Childs.Count)
        return MwParam_BadPath;
    DeleteChildAt(*static_cast<const u32*>(value));
    return MwParam_Ok;
}

namespace
{
constexpr u32 ClassWrite = MwMemberFlag_Read | MwMemberFlag_Write | MwMemberFlag_ClassSet;
constexpr u32 ClassFlag = MwMemberFlags_ClassReadWrite;
} // namespace

// The leading numbers are the low twelve bits of the member ids, and TreeBitMembers and the
// Member_ constants must agree with them. Virtual entries have no field behind them and are
// computed in GetParam and SetParam.
MW_BEGIN_MEMBERS(CPlugTree)
    MW_MEMBER_NOD_ARRAY(0, FastBuffer, "Childs", Childs, MwMemberFlag_Read | MwMemberFlag_Remove | MwMemberFlag_ClassRemove,
                        "Child", CPlugTree),
    MW_MEMBER_VIRTUAL(1, Bool, "IsVisible", ClassFlag),
    MW_MEMBER_VIRTUAL(2, Bool, "IsCollidable", ClassFlag),
    MW_MEMBER_VIRTUAL(3, Bool, "IsRooted", ClassFlag),
    MW_MEMBER_VIRTUAL(4, Bool, "IsLightVolume", ClassFlag),
    MW_MEMBER_VIRTUAL(5, Bool, "IsLightVolumeVisible", ClassFlag),
    MW_MEMBER_VIRTUAL(6, Bool, "UseLocation", ClassFlag),
    MW_MEMBER_VIRTUAL(7, Bool, "IsShadowCaster", ClassFlag),
    MW_MEMBER_VIRTUAL(8, Bool, "IsFixedRatio2D", ClassFlag),
    MW_MEMBER_VIRTUAL(9, Bool, "IsPickable", ClassFlag),
    MW_MEMBER_VIRTUAL(10, Bool, "IsPickableVisual", ClassFlag),
    MW_MEMBER_VIRTUAL(11, Bool, "IsPortal", ClassFlag),
    MW_MEMBER_VIRTUAL(12, Bool, "HasModel", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(13, Bool, "TestBBoxVisibility", ClassFlag),
    MW_MEMBER_VIRTUAL(14, Bool, "IsCustomBBox", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(15, Bool, "UseRenderBefore", ClassFlag),
    MW_MEMBER(16, Iso4, "Location", Location, MwMemberFlags_ReadWrite),
    MW_MEMBER(17, Vec3, "Translation", Location.trans, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(18, "Visual", Visual, ClassWrite, CPlugVisual),
    MW_MEMBER_VIRTUAL(19, Natural, "SubVisualIndex1", ClassFlag),
    MW_MEMBER_VIRTUAL(20, Natural, "SubVisualIndex2", ClassFlag),
    MW_MEMBER_VIRTUAL(21, Real, "SubVisualIndexB", ClassFlag),
    MW_MEMBER_VIRTUAL(22, Natural, "SplitVisualIndex", ClassFlag),
    MW_MEMBER_VIRTUAL(23, Natural, "SplitVisualCount", ClassFlag),
    MW_MEMBER_NODREF(24, "Generator", Generator, ClassWrite, CPlugTreeGenerator),
    MW_MEMBER_NODREF(25, "Material", Material, ClassWrite, CPlugMaterial),
    MW_MEMBER_NODREF(26, "Shader", Shader, ClassWrite, CPlug),
    MW_MEMBER_NODREF(27, "Surface", Surface, ClassWrite, CMwNod),
    MW_MEMBER_ACTION(28, "UpdateBBox", UpdateBBoxAction),
    MW_MEMBER_ACTION(29, "Generate", GenerateAction),
    MW_MEMBER_NODREF(30, "FuncTree", FuncTree, ClassWrite, CMwNod),
    MW_MEMBER(31, Vec3, "BoundingBoxCenter", BoundingBoxCenter, MwMemberFlags_ReadOnly),
    MW_MEMBER(32, Vec3, "BoundingBoxHalfDiag", BoundingBoxHalfDiag, MwMemberFlags_ReadOnly),
    MW_MEMBER_VIRTUAL(33, Vec3, "BoundingBoxMin", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(34, Vec3, "BoundingBoxMax", MwMemberFlags_ClassReadOnly),
MW_END_MEMBERS(CPlugTree);

// Sub-tree operations.

bool CPlugTree::GetVisualBBox(bool recompute, GmBox* out) const
{
    // A visual without vertices counts as having no box, and out is then left unset, so the caller
    // must look at the result first.
    if (!Visual || Visual->GetVertexCount() == 0)
        return false;
    if (recompute)
        Visual->UpdateBBox();
    *out = Visual->GetBoundingBox();
    return true;
}

// Rebuilds the boxes from the leaves up and stores each in the frame of the node's parent. A
// custom box is kept as it is and the children are not visited. The result tells whether the box
// can be used, with one exception handled by childBox.
bool CPlugTree::UpdateBBox(bool recomputeVisual)
{
    if (Flags & PlugTreeFlag_IsCustomBBox)
        return true;
    GmBox running;
    u32 next = 0;
    auto childBox = [&](CPlugTree* child, GmBox* box) {
        // A hidden leaf without content answers true but holds a half size of -1, so the sign is
        // tested as well as the result.
        if (!child->UpdateBBox(recomputeVisual) || child->BoundingBoxHalfDiag.x < 0.f)
            return false;
        *box = {child->BoundingBoxCenter, child->BoundingBoxHalfDiag};
        return true;
    };
    if (!GetVisualBBox(recomputeVisual, &running))
    {
        if (Childs.Count == 0)
        {
            BoundingBoxCenter = {0.f, 0.f, 0.f};
            BoundingBoxHalfDiag = {-1.f, -1.f, -1.f};
            return !(Flags & PlugTreeFlag_IsVisible);
        }
        // Without a box of its own, the node starts from the first child that has one, because
        // adding to an unset box would give nonsense. The loop below goes on from the next child,
        // so each child is updated just once.
        while (next < Childs.Count && !childBox(Childs[next], &running))
            next++;
        if (next == Childs.Count)
        {
            BoundingBoxCenter = {0.f, 0.f, 0.f};
            BoundingBoxHalfDiag = {-1.f, -1.f, -1.f};
            return false;
        }
        next++;
    }
    for (; next < Childs.Count; next++)
    {
        GmBox box;
        if (childBox(Childs[next], &box))
            running.AddBox(box);
    }
    // The transform comes last, when the visual and all children are gathered in the node's own
    // frame.
    if (Flags & PlugTreeFlag_UseLocation)
        running.Transform(Location);
    BoundingBoxCenter = running.Center;
    BoundingBoxHalfDiag = running.HalfSize;
    return true;
}

// Gathers the visual and the unrooted children in the node's own frame, without applying its
// location. The boxes are taken as last stored, so UpdateBBox must have run if the content has
// changed.
void CPlugTree::GetContentBBox(GmBox* out) const
{
    *out = Visual ? Visual->GetBoundingBox() : GmBox::Empty();
    for (const CPlugTree* child : Childs)
        if (!child->IsRoot())
            out->AddBox({child->BoundingBoxCenter, child->BoundingBoxHalfDiag});
}

void CPlugTree::Transform(const GmIso4& iso)
{
    Flags |= PlugTreeFlag_LocationDirty;
    // A location that was not in use may hold old values, so it is reset before it is switched on.
    // Otherwise those values would suddenly move the node.
    if (!(Flags & PlugTreeFlag_UseLocation))
    {
        Location.SetIdentity();
        SetUseLocation(true);
    }
    // The position takes the full transform while the stored rotation stays as it was; the
    // rotation goes into the content instead. At (1, 0, 0), a pure shift by (0, 2, 0) gives (1, 2,
    // 0) and an identity local, which leaves the content unturned.
    Location.trans = iso.rot.Transform(Location.trans) + iso.trans;
    // The content lives in the node's own frame, under the location's
    // rotation R: turning it by iso in the parent's frame is R^-1 iso R in
    // its own. With an unrotated location this is iso's rotation itself.
    GmMat3 inverse = Location.rot;
    GmIso4 local;
    local.SetIdentity();
    if (inverse.Invert())
    {
        GmMat3 turned;
        turned.SetProduct(Location.rot, iso.rot); // iso R after R
        local.rot.SetProduct(turned, inverse);    // then R^-1
    }
    else
        local.rot = iso.rot;
    // The visual and the shape are changed in place, so other nodes that share them see the change
    // too.
    if (Visual && Visual->IsA(PlugClassId_Visual3D))
        static_cast<CPlugVisual3D*>(static_cast<CPlugVisual*>(Visual))->Transform(local);
    if (Surface && Surface->IsA(PlugClassId_Surface))
        if (GmSurf* shape = static_cast<CPlugSurface*>(Surface)->GetGeom())
            shape->Transform(local);
    // The local transform has no translation, so the children turn about this node's origin.
    for (CPlugTree* child : Childs)
        child->Transform(local);
}

// Collects the locations from this node up to, but not including, ancestor. With a null ancestor,
// or one that is not on the branch, it runs to the top of the tree. Nodes that do not use their
// location add nothing.
void CPlugTree::GetLocationToAncestor(GmIso4* out, bool includeSelf, const CPlugTree* ancestor) const
{
    out->SetIdentity();
    if (includeSelf && (Flags & PlugTreeFlag_UseLocation))
        *out = Location;
    for (const CPlugTree* node = Parent; node && node != ancestor; node = node->Parent)
        if (node->Flags & PlugTreeFlag_UseLocation)
            out->PreMultiply(node->Location);
}

// Copies a tree with the given function for each node and follows, at each level, just the
// children whose rootedness equals rootsOnly. When a destination is given, this node is not copied
// and the copied children are added to the destination. A child whose copy fails is left out with
// everything below it.
CPlugTree* CPlugTree::CloneTree(CPlugTree* (*clone)(const CPlugTree*), bool rootsOnly, CPlugTree* destination)
{
    if (!destination)
        destination = clone(this);
    if (!destination)
        return nullptr;
    for (CPlugTree* child : Childs)
        if (child->IsRoot() == rootsOnly)
            if (CPlugTree* copy = child->CloneTree(clone, rootsOnly, nullptr))
                destination->AddChild(copy);
    return destination;
}

// Makes a plain copy of one node: unlike Clone, it sets no model link and carries the identifier
// over. Children are left to CloneTree.
CPlugTree* CPlugTree::CloneNode(const CPlugTree* source)
{
    CMwNod* nod = source->GetClassInfo()->Create ? source->GetClassInfo()->Create() : nullptr;
    if (!nod)
        return nullptr;
    CPlugTree* copy = static_cast<CPlugTree*>(nod);
    copy->CopyFrom(source, true);
    copy->Id = source->Id;
    copy->SetIsRooted(source->IsRoot());
    copy->ApplyParametrization(CSystemParametrization_GetCurrent(), nullptr, nullptr);
    return copy;
}

CPlugTree* CPlugTree::CloneInstance(const CPlugTree* source)
{
    // A node without a model, or whose model node cannot be found, is copied as an ordinary node.
    const CPlugTree* model = source->ModelSolid ? source->FindInModel() : nullptr;
    if (!model)
        return CloneNode(source);
    CPlugTree* copy = model->Clone();
    if (!copy)
        return nullptr;
    // The clone sits where the model node sits; the instance was placed on
    // its own, and its copy stays there.
    copy->SetFlag(PlugTreeFlag_UseLocation, (source->Flags & PlugTreeFlag_UseLocation) != 0);
    // The use flag was set just before with a plain flag write; this call also marks the location
    // dirty.
    copy->SetLocation(source->Location);
    copy->Id = source->Id;
    copy->SetIsRooted(source->IsRoot());
    return copy;
}

CPlugTree* CPlugTree::CloneRootedTree() const
{
    return const_cast<CPlugTree*>(this)->CloneTree(&CPlugTree::CloneNode, true, nullptr);
}

CPlugTree* CPlugTree::CloneForInstance() const
{
    CPlugTree* copy = const_cast<CPlugTree*>(this)->CloneTree(&CPlugTree::CloneInstance, true, nullptr);
    if (copy)
    {
        // The unrooted children were not copied, so missing output is generated first and the
        // boxes are then computed over the complete tree.
        copy->Generate(false);
        copy->UpdateBBox(true);
    }
    return copy;
}

void CPlugTree::CloneGeneratedInto(const CPlugTree* source)
{
    // With this node as the destination, source itself is not copied; its unrooted children, and
    // the unrooted ones below them, are added here.
    const_cast<CPlugTree*>(source)->CloneTree(&CPlugTree::CloneNode, false, this);
}

u32 CPlugTree::SumVisualCounts(const bool* visibleOnly) const
{
    // A null pointer means that hidden nodes are counted too.
    const bool visible = visibleOnly && *visibleOnly;
    if (visible && !(Flags & PlugTreeFlag_IsVisible))
        return 0;
    u32 count = Visual ? 1 : 0;
    for (const CPlugTree* child : Childs)
        if (!visible || (child->Flags & PlugTreeFlag_IsVisible))
            count += child->SumVisualCounts(visibleOnly);
    return count;
}

void CPlugTree::UpdateVisibilityFromContent()
{
    // Flags are cleared here and not set. A node that has neither flag is left alone together with
    // everything below it.
    if (!(Flags & (PlugTreeFlag_IsVisible | PlugTreeFlag_IsShadowCaster)))
        return;
    bool anyVisible = false, anyCaster = false;
    for (CPlugTree* child : Childs)
    {
        // Each child settles its own flags before they are read, so emptiness travels upward: a
        // group whose single child has a visual without vertices loses both flags, as that child
        // does.
        child->UpdateVisibilityFromContent();
        anyVisible |= (child->Flags & PlugTreeFlag_IsVisible) != 0;
        anyCaster |= (child->Flags & PlugTreeFlag_IsShadowCaster) != 0;
    }
    if (!Visual)
    {
        if (!anyVisible)
            Flags &= ~PlugTreeFlag_IsVisible;
        if (!anyCaster)
            Flags &= ~PlugTreeFlag_IsShadowCaster;
    }
    else if (Visual->GetVertexCount() == 0)
        Flags &= ~(PlugTreeFlag_IsVisible | PlugTreeFlag_IsShadowCaster);
}

namespace
{

// The process-wide walk: one child index per depth, no depth limit.
CFastBuffer<u32> WalkIndices;
// The node the next call will return. It is held between calls, so that node must stay alive and
// in place until then, and a second walk started meanwhile takes over this state.
CPlugTree* WalkCurrent = nullptr;

} // namespace

// Walks a tree in pre-order, one node per call. Start with a cookie of 0 on the top node; later
// calls take the position from the shared state and not from the object. For A with children B and
// D, and C below B, the calls give A, B, C and D with cookies 1, 2, 3 and 0xFFFFFFFF. A further
// call gives null.
CPlugTree* CPlugTree::NextInWalk(u32* cookie)
{
    if (*cookie == 0)
    {
        WalkIndices.Clear();
        WalkCurrent = this;
    }
    CPlugTree* node = WalkCurrent;
    if (!node)
    {
        *cookie = 0xFFFFFFFFu;
        return nullptr;
    }
    CPlugTree* next = nullptr;
    if (node->GetChildCount(0))
    {
        // Going down adds index 0 for the new depth, so the list is as long as the current node is
        // deep below the start.
        WalkIndices.Add(0);
        next = node->GetChild(0, 0);
    }
    else
        for (CPlugTree* up = node->Parent; up && WalkIndices.Count; up = up->Parent)
        {
            // Climbs until a parent has a further child. Each finished level drops its index, and
            // an empty list means the start node is reached, so the walk does not continue among
            // that node's siblings.
            u32& top = WalkIndices[WalkIndices.Count - 1];
            if (top + 1 < up->GetChildCount(0))
            {
                top++;
                next = up->GetChild(top, 0);
                break;
            }
            WalkIndices.Count--;
        }
    WalkCurrent = next;
    *cookie = next ? (*cookie == 0 ? 1 : *cookie + 1) : 0xFFFFFFFFu;
    return node;
}
