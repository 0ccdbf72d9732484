#pragma once
// CPlugTreeLight: the scene-tree node that places a light. It holds the
// shared light resource and the light used at this place: the resource's own
// light, or a private copy when the light changes per place.

#include "PlugTree.h"

class CPlugLight;
class GxLight;

constexpr u32 PlugClassId_TreeLight = 0x09062000u;

class CPlugTreeLight : public CPlugTree
{
    MW_DECLARE_CLASS(CPlugTreeLight, CPlugTree)
public:
    CPlugTreeLight();
    ~CPlugTreeLight() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void SetDefaultContent() override;
    void CopyFrom(const CPlugTree* source, bool withLocation) override;
    // With PlugTreeUnique_Light the light resource becomes a private copy too.
    void MakeRefsUnique(u32 which) override;
    // The light is dropped when the set disables it; otherwise it shines by
    // the set's night state.
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;
    // A light node has no drawable box of its own.
    bool GetVisualBBox(bool, GmBox* out) const override;

    void SetPlugLight(CPlugLight* light);
    void UpdateLight();

    CPlugLight* PlugLight = nullptr; // counted
    GxLight* Light = nullptr;        // counted

private:
    void SetUsedLight(GxLight* light);
    CPlugLight* NewPlugLight();
};
