#pragma once
// Free-standing operations on scene trees and visuals used when a model is
// turned into a solid: telling two placed visuals apart, hoisting geometry
// that every level of a level-of-detail node repeats, and fitting pre-light
// texture coordinates into the unit square.

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "GmIso4.h"

class CPlugSkel;
class CPlugSurface;
class CPlugTree;
class CPlugTreeVisualMip;
class CPlugVisual;
class GmSurfCompound;

// One collision surface for the whole tree: a compound of the shapes of
// every collidable node's surface, each placed relative to the root, with a
// skeleton holding one joint per such node (named by the node's id). Null
// when the root is not collidable or no shape was found. No reference taken.
CPlugSurface* CPlugSurface_CreateCompoundFromTree(CPlugTree* tree);
// Adds the shape of node's surface and of every collidable node below it,
// each placed by its location then parentPlacement; a node that is not
// collidable is passed over with its sub-tree. nodes (may be null) receives
// the nodes that gave a shape; skel (may be null) one joint per shape, whose
// index the compound records as the shape's id.
void CPlugTree_CollectSurfacesIntoCompound(GmSurfCompound* compound, CPlugTree* node, const GmIso4& parentPlacement,
                                           CFastBuffer<CPlugTree*>* nodes, CPlugSkel* skel);

// True when both visuals, each put in place by its placement, cover the same
// points: equal vertex counts, matching placed boxes, and every placed
// position of A within 0.002 of a distinct placed position of B (any order).
bool CPlugVisual_IsSameGeometry(CPlugVisual* a, const GmIso4& placementA, CPlugVisual* b, const GmIso4& placementB);

// Moves the visual nodes that every level of the mip repeats (same shader,
// vertex count and placed geometry) up to the mip's parent and drops their
// copies from the other levels. *counter grows by the visual nodes of level
// 0 examined. The answer: the nodes hoisted, or 1 when an emptied mip was
// deleted without any hoist, else 0. The mip may be deleted.
u32 CPlugTreeVisualMip_HoistSharedGeometry(CPlugTreeVisualMip* mip, u32* counter);
// Runs the hoist over every mip of the tree; the sum of their answers.
u32 CPlugTree_HoistSharedMipGeometry(CPlugTree* tree, u32* examined);

struct SPlugPreLightUv
{
    CPlugVisual* Visual = nullptr;
    u32 TexCoordIndex = 0;
};

// Scales every listed layer (sprites and indices of 8 and up excluded) by
// 0.99 / m, m the largest u or v of them all, when m is above 1.
void CPlugVisual_FitPreLightUvs(const SPlugPreLightUv* entries, u32 count);

class CPlugShader;

// The texture-coordinate index of the shader's pre-light layer: only a shader
// with flag bit 12 set and option bit 9 clear has one, in its layer named
// "PreLightGenTx". False when there is none.
bool CPlugShader_GetPreLightUvIndex(const CPlugShader* shader, s32* index);
// The list is emptied, then gets {visual, index} of every node of the tree
// whose shader gives a pre-light index. A layer on generated coordinates (a
// negative index) has no coordinates to fit and is left out.
void CPlugTree_CollectPreLightUvs(CPlugTree* tree, CFastBuffer<SPlugPreLightUv>* list);
