#pragma once
// CPlugTree: a node of the scene tree. It places its children and its content
// in its parent's space through an optional location, and holds what is drawn
// (a visual with its shader or material), what collides (a surface), what
// builds content on demand (a generator) and what animates it (a function).
//
// Ownership: the node owns its children outright (deleting a node deletes its
// sub-tree) and does not count its parent or its owner solid; every other nod
// it holds is counted. A child list read from a file is checked before it is
// adopted: a node named twice, one that already has a parent, or this node or
// one above it would make the sub-tree a loop or free a node twice, so such a
// file fails its load.
//
// Inside a solid (OwnerSolid set), the solid keeps the ids of its tree unique:
// a child adopted by a setter, a root given a new id and a node that becomes a
// root are registered with it at once; a child taken out leaves it. An
// instance node (ModelSolid set) takes its content from its model node after
// a load.

#include "GmBox.h"
#include "GmIso4.h"
#include "MwId.h"
#include "MwNodRef.h"
#include "Plug.h"

class CPlugMaterial;
class CPlugTreeGenerator;
class CPlugVisual;

constexpr u32 PlugClassId_Tree = 0x0904F000u;
constexpr u32 PlugClassId_Solid = 0x09005000u;
constexpr u32 PlugClassId_Surface = 0x0900C000u;
constexpr u32 PlugClassId_FuncTree = 0x0501C000u;

// Flag bits.
constexpr u32 PlugTreeFlag_IsPortal = 1u << 0;
constexpr u32 PlugTreeFlag_UseLocation = 1u << 2;
constexpr u32 PlugTreeFlag_IsVisible = 1u << 3;
constexpr u32 PlugTreeFlag_IsPickable = 1u << 6;
constexpr u32 PlugTreeFlag_IsCollidable = 1u << 7;
constexpr u32 PlugTreeFlag_IsFixedRatio2D = 1u << 8;
constexpr u32 PlugTreeFlag_IsLightVolume = 1u << 9;
constexpr u32 PlugTreeFlag_IsLightVolumeVisible = 1u << 10;
constexpr u32 PlugTreeFlag_IsPickableVisual = 1u << 11;
constexpr u32 PlugTreeFlag_UseRenderBefore = 1u << 12;
constexpr u32 PlugTreeFlag_TestBBoxVisibility = 1u << 13;
constexpr u32 PlugTreeFlag_IsShadowCaster = 1u << 14;
constexpr u32 PlugTreeFlag_IsRooted = 1u << 15;
constexpr u32 PlugTreeFlag_LocationDirty = 1u << 16;
constexpr u32 PlugTreeFlag_IsCustomBBox = 1u << 19;
constexpr u32 PlugTree_InitialFlags = 0x1E80Au;

class CPlugTree : public CPlug
{
    MW_DECLARE_CLASS(CPlugTree, CPlug)
    MW_MEMBER_TABLE_ACCESS(CPlugTree);

public:
    CPlugTree();
    ~CPlugTree() override;

    CMwId* GetIdPtr() override { return &Id; }
    bool SetIdName(const char* text) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // An instance node stores no content of its own: its content chunk is read only.
    u32 GetChunkFlags(u32 chunkId) const override;
    void OnArchiveLoaded() override;
    // Entries of the current set that name one of the shader's passes as
    // drawn before the rest set UseRenderBefore.
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;

    // Virtual operations after those of CPlug, in slot order.
    virtual void Generate(bool force);
    virtual u32 GetChildCount(u32 which) const;
    virtual CPlugTree* GetChild(u32 index, u32 which) const;
    virtual CPlugTree* GetLastChild() const;
    virtual void AddChild(CPlugTree* child);
    virtual bool ReplaceChild(CPlugTree* child, u32 index);
    virtual s32 GetChildIndex(const CPlugTree* child) const;
    virtual void DeleteAllChilds();
    virtual void DeleteUnrootedChilds();
    virtual bool DeleteChildAt(u32 index);
    virtual bool DeleteChild(CPlugTree* child);
    virtual CPlugTree* RemoveChildAt(u32 index);
    virtual CPlugTree* RemoveChild(CPlugTree* child);
    virtual void CopyFrom(const CPlugTree* source, bool withLocation);
    // The node stops being an instance and takes private copies of the shared
    // references which names (PlugTreeUnique_ bits).
    virtual void MakeRefsUnique(u32 which);
    virtual CPlugTree* FindById(const CMwId& id);
    virtual CPlugTree* FindBySourceId(const CMwId& id);
    // The box of the sub-tree in the parent's space; false when nothing in it
    // has content (and it is visible).
    virtual bool UpdateBBox(bool recomputeVisual);
    // Moves the node by iso in its parent's space: the location's translation
    // follows iso, the content and the children turn with it.
    virtual void Transform(const GmIso4& iso);
    // A copy made by clone from this node, with the children (the root ones,
    // or the others) copied the same way below it; destination (when given)
    // takes the copied children instead.
    virtual CPlugTree* CloneTree(CPlugTree* (*clone)(const CPlugTree*), bool rootsOnly, CPlugTree* destination);
    virtual u32 SumVisualCounts(const bool* visibleOnly) const;
    virtual bool GetVisualBBox(bool recompute, GmBox* out) const;
    virtual CPlugTree* GetActiveChild() { return nullptr; }
    void CopyFromWithLocation(const CPlugTree* source) { CopyFrom(source, true); }

    void UpdateBBoxAction() { UpdateBBox(true); }
    void GenerateAction() { Generate(true); }
    void GetLocationToAncestor(GmIso4* out, bool includeSelf, const CPlugTree* ancestor) const;
    void GetContentBBox(GmBox* out) const;
    void UpdateVisibilityFromContent();
    static CPlugTree* CloneNode(const CPlugTree* source);
    // CloneNode, except that an instance node is cloned from its model node
    // (and keeps its own placement).
    static CPlugTree* CloneInstance(const CPlugTree* source);
    CPlugTree* CloneRootedTree() const;
    void CloneGeneratedInto(const CPlugTree* source);
    // The rooted tree cloned for instancing, generated and boxed.
    CPlugTree* CloneForInstance() const;
    // The node of the model solid's tree this instance node stands for; null
    // without a model tree.
    CPlugTree* FindInModel() const;
    // An instance node takes its model node's content again.
    void RefreshFromModel();
    // One step of the process-wide walk over a whole tree (see the source).
    CPlugTree* NextInWalk(u32* cookie);

    bool IsRoot() const { return !Parent || (Flags & PlugTreeFlag_IsRooted); }
    CPlugTree* AddNewChild(CPlugVisual* visual, CMwNod* shader);
    // A new node of the same class that copies this one with its location.
    CPlugTree* Clone() const;

    // Setters; counted references take the new nod before letting the old go.
    void SetLocation(const GmIso4& location);
    void SetTranslation(const GmVec3& translation);
    void SetUseLocation(bool on);
    void SetIsRooted(bool on);
    void SetId(const CMwId& id);
    void SetSurface(CMwNod* surface);
    // Only a surface is stored; any other nod leaves the node without one.
    void SetSurfaceChecked(CMwNod* surface);
    void SetFuncTree(CMwNod* function);
    void SetGenerator(CPlugTreeGenerator* generator, bool generate);
    void SetVisual(CPlugVisual* visual, CMwNod* shader, CPlugMaterial* material, bool bindShader);
    void SetMaterial(CPlugMaterial* material);
    void SetShaderKeepMaterial(CMwNod* shader);
    // A new shader of classId in place of one of another class, bound to the
    // visual; returns the node's shader.
    CMwNod* ChangeShaderClass(u32 classId);
    // Keeps a sprite visual's shader in line with its render mode.
    void UpdateSpriteShader(u32 option);
    // MakeRefsUnique on this node and every node below.
    void MakeRefsUniqueDeep(u32 which);
    void SetFlag(u32 bit, bool on) { Flags = on ? Flags | bit : Flags & ~bit; }

    // Counting, under the filters: visible nodes only, root nodes only.
    u32 CountNodes(bool visibleOnly, bool rootsOnly) const;
    u32 CountVisuals(bool visibleOnly, bool rootsOnly) const;
    u32 CountRootChilds() const;
    u32 CountUnrootedChilds() const;

    // The packed sub-visual word.
    u32 GetSubVisualIndex1() const { return SubVisualWord & 0xFFF; }
    u32 GetSubVisualIndex2() const { return (SubVisualWord >> 12) & 0xFFF; }
    f32 GetSubVisualIndexB() const { return f32(SubVisualWord >> 24) / 255.f; }
    u32 GetSplitVisualIndex() const { return SubVisualWord & 0xFFFF; }
    u32 GetSplitVisualCount() const { return SubVisualWord >> 16; }

    // Fields, in order.
    CMwNod* OwnerSolid = nullptr; // the solid whose tree this is; not counted
    CMwId Id;
    CMwNod* ModelSolid = nullptr; // counted
    CMwId ModelNodeId;
    CPlugTree* Parent = nullptr; // not counted
    CFastBuffer<CPlugTree*> Childs; // owned
    GmIso4 Location;
    CMwNod* Surface = nullptr;            // counted
    CPlugVisual* Visual = nullptr;        // counted
    CMwNod* Shader = nullptr;             // counted
    CPlugMaterial* Material = nullptr;    // counted
    u32 Flags = PlugTree_InitialFlags;
    CPlugTreeGenerator* Generator = nullptr; // counted
    CPlugMaterial* SavedMaterial = nullptr;  // counted
    CMwNod* FuncTree = nullptr;              // counted
    GmVec3 BoundingBoxCenter = {0.f, 0.f, 0.f};
    GmVec3 BoundingBoxHalfDiag = {-1.f, -1.f, -1.f};
    u32 SubVisualWord = 0;

protected:
    // With registerInSolid, the owner solid (when there is one) adopts the
    // child's sub-tree.
    void SetParent(CPlugTree* child, bool registerInSolid = true);
    void DetachChild(CPlugTree* child);
    bool IsSelfOrAncestor(const CMwNod* nod) const;
    void ArchiveChilds(CClassicArchive* archive);
    // The children a list read earlier gave, let go before a new list.
    void ReleaseListedChilds();
    // A child taken out of a list read earlier: that read took one reference
    // to it, and only that one is dropped, since the load's reference table
    // may still hold the child. A child added without a reference is the
    // node's alone and is deleted.
    static void ReleaseReadChild(CPlugTree* child);
    // Why the nods read as children cannot be adopted, or null.
    const char* CheckAdoptable(const CFastBuffer<CMwNod*>& read) const;
    void ArchiveContent(CClassicArchive* archive, u32 chunkId);
    void ArchiveFlagsAndLocation(CClassicArchive* archive, u32 chunkId);
    void ArchiveNodeIds(CClassicArchive* archive);
    bool ShouldSaveRootsOnly(const CClassicArchive* archive) const;
    bool ShouldSaveGenerator(const CClassicArchive* archive) const;
    u32 SetSubVisualMember(u32 index, const void* value);
    u32 SetParamInVisual(CMwParamPath* path, const void* value);
};

// The references MakeRefsUnique copies.
constexpr u32 PlugTreeUnique_Surface = 0x01;
constexpr u32 PlugTreeUnique_Visual = 0x02;
constexpr u32 PlugTreeUnique_Shader = 0x04;
constexpr u32 PlugTreeUnique_Generator = 0x10;
constexpr u32 PlugTreeUnique_FuncTree = 0x20;
constexpr u32 PlugTreeUnique_Light = 0x40;

// A private copy of nod made through an object image in memory (reference
// count 0), or null when there is no nod or it cannot be copied.
CMwNod* PlugTree_CopyThroughMemory(CMwNod* nod);

// The nod a copy takes in place of nod: a nod that comes from a file is loaded
// again from it under the current parametrization set, when that gives a nod
// of classId; any other nod is taken as it is.
CMwNodRef PlugTree_ResolveForCopy(CMwNod* nod, u32 classId);

// Fails the load of a node whose chunk cannot be trusted.
void PlugTree_RefuseChunk(const char* className, const char* why);

// The shader a material draws with on this machine, or null.
CMwNod* PlugTree_GetMaterialShader(const CPlugMaterial* material);
