#pragma once
// CrystalConvertParams: the one parameter record every conversion of a model
// into engine geometry takes (to a solid model, a scene tree, a solid, visuals,
// surfaces). Callers start from the defaults and change a few fields; the
// conversions only read it.

#include "MeshConsolidateParams.h"

struct CrystalConvertParams
{
    CrystalConvertParams();

    u32 IsRooted = 1;             // nodes made by the tree export are rooted
    u32 IsSinglePartInParent = 1; // a single exported part goes onto a childless parent itself
    u32 IsOptimizeVertexCache = 1;
    u32 IsMergeNodes = 1;         // flatten the model tree and build damage parts
    u32 IsMergeLodMeshes = 1;
    u32 IsMergeSurfaces = 1;
    u32 IsNoVisuals = 0;          // the tree export skips LOD meshes
    u32 IsRemapArtistUvs = 0;
    u32 IsNodeIdFromMaterial = 0; // a node made for a part takes the part's material id
    u8 DamagePrefix = 0;          // the character that marks damage variants; 0 = none
    SMeshConsolidateParams Consolidate;
    // Handed unchanged to the material look-up.
    const void* MaterialLibrary = nullptr;
    u32 MaterialLibraryCount = 0;
    void* MaterialContext = nullptr;
    // {from id, to id} pairs.
    const u32* MaterialBindings = nullptr;
    u32 MaterialBindingCount = 0;
    u32 IsComputeLightmap = 0;
    u32 IsShareMipGeometry = 1;
    u32 IsIgnoreMaterialNeeds = 0;
    u32 IsUseVertexStreams = 0;
};
