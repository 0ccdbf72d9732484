#pragma once
// CPlugTreeGenerator: the abstract content generator that a scene-tree node
// runs to build its visual and its non-rooted children (a model, a crystal, a
// text). This holds what every generator shares: one flag word, its chunk and
// its two members, and the three generator operations.

#include "Plug.h"

class CPlugTree;

constexpr u32 PlugClassId_TreeGenerator = 0x09051000u;

enum : u32
{
    PlugTreeGenerator_IsSaveGenerated = 1u << 0,         // the generated content is saved with the tree
    PlugTreeGenerator_IsToKeepInSaveAsRelease = 1u << 1, // the generator itself is saved in 'R' archives
};

class CPlugTreeGenerator : public CPlug
{
    MW_DECLARE_CLASS(CPlugTreeGenerator, CPlug)
public:
    CPlugTreeGenerator();
    ~CPlugTreeGenerator() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Virtual operations after those of CPlug, in slot order.
    // Fills the tree with the generated content.
    virtual void Generate(CPlugTree* tree) = 0;
    // Removes what Generate added.
    virtual void Ungenerate(CPlugTree* tree) = 0;
    // Gives destination the source's generated content: this generator, the
    // source's visual and surface, and copies of its generated nodes.
    virtual void Instantiate(CPlugTree* source, CPlugTree* destination);

    u32 GeneratorFlags = PlugTreeGenerator_IsToKeepInSaveAsRelease;
};
