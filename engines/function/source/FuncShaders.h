#pragma once
// CFuncShaders: a list of shader functions applied in order to one shader,
// each with its own state slot in the list's state. The shader code builds
// such lists from a shader's parametrization and removes layer functions from
// them by layer name (CFuncShader_RemoveLayerFunc).
//
// The list holds one reference on each non-null child. A list never holds
// itself, directly or through a list it holds: applying it would recurse
// without end. Files and member writes that would make such a cycle are
// refused.
//
// Chunk: 0x05014000, the count then each child as a nod reference.

#include "FastArray.h"
#include "FuncShader.h"

#include <vector>

class CFuncShadersState : public CFuncShaderState
{
public:
    ~CFuncShadersState() override;
    u32 GetKind() const override { return FuncShaderState_List; }
    // Shrinking deletes the states dropped; growing adds null slots.
    void Resize(u32 count);

    std::vector<CFuncShaderState*> Children; // owned
};

class CFuncShaders : public CFuncShader
{
    MW_DECLARE_CLASS(CFuncShaders, CFuncShader)
    MW_MEMBER_TABLE_ACCESS(CFuncShaders);
public:
    CFuncShaders();
    ~CFuncShaders() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    u32 AddParamItem(CMwParamPath* path, const void* value) override;
    u32 RemoveParamItem(CMwParamPath* path, const void* value) override;

    CFuncShaderState* CreateState(CMwNod* target) override;
    u32 ApplyAtTime(u32 timeMs, CMwNod* target, CFuncShaderState** state) override;
    void InitState(CMwNod* target, CFuncShaderState** state) override;
    u32 ApplyPhase(f32 phase, CMwNod* target, CFuncShaderState** state) override;
    u32 GetStateKind() const override { return FuncShaderState_List; }

    // Appends func with a reference unless the list holds it already, or it
    // would make the list hold itself.
    void AddShaderFunc(CFuncShader* func);
    // Releases the child at index and removes it from the list.
    void RemoveChild(u32 index);
    // True when func is this list or a list that holds it, at any depth.
    bool WouldCycle(const CMwNod* func) const;

    CFastArray<CMwNod*> FuncShaders; // CFuncShader, counted

    // Set while the list walks its children: a cycle that slipped past the
    // checks (lists read in an order that hid it) ends at the second visit
    // instead of recursing without end.
    class CWalkGuard
    {
    public:
        explicit CWalkGuard(CFuncShaders& list) : List(list), Entered(!list.Walking) { list.Walking = true; }
        ~CWalkGuard()
        {
            if (Entered)
                List.Walking = false;
        }
        CWalkGuard(const CWalkGuard&) = delete;
        CWalkGuard& operator=(const CWalkGuard&) = delete;

        CFuncShaders& List;
        const bool Entered;
    };

private:
    bool Walking = false;

    // The list's state, made or replaced, with one slot per child.
    CFuncShadersState* PrepareState(CMwNod* target, CFuncShaderState** state);
    void ReleaseChildren();
};

// Removes from the tree of functions in *slot the first layer function whose
// layer name is layerName: a list drops that child (RemoveChild); a matching
// function in the slot itself sets the slot to null, and its caller releases
// it. 1 when something was removed.
u32 CFuncShader_RemoveLayerFunc(CFuncShader** slot, CMwId layerName);
