// The Plug engine's registration list: one line per class of engine byte 0x09,
// in class-id order, then the engine's well-known identifiers. It names a class
// of every area, so it stands above them all; the engine object only declares it
// (PlugEngine.h), and the program calls it once before the registry is built.

#include "PlugEngine.h"

#include "GxFog.h"
#include "GxFogBlender.h"
#include "GxLight.h"
#include "Plug.h"
#include "PlugAnimFile.h"
#include "PlugAnimLocSimple.h"
#include "PlugBitmap.h"
#include "PlugBitmapAddress.h"
#include "PlugBitmapAtlas.h"
#include "PlugBlendShapes.h"
#include "PlugCrystal.h"
#include "PlugDecalModel.h"
#include "PlugDecoratorSolid.h"
#include "PlugDecoratorTree.h"
#include "PlugFile.h"
#include "PlugFileGPU.h"
#include "PlugFileGPUP.h"
#include "PlugFileGPUV.h"
#include "PlugFileDds.h"
#include "PlugFileFidContainer.h"
#include "PlugFileHdr.h"
#include "PlugFileSnd.h"
#include "PlugFileSvg.h"
#include "PlugFileText.h"
#include "PlugFileTextScript.h"
#include "PlugFileImg.h"
#include "PlugFileJpg.h"
#include "PlugFilePng.h"
#include "PlugFileTga.h"
#include "PlugFileZip.h"
#include "PlugFileModel.h"
#include "PlugFileModelObj.h"
#include "PlugFilePHlsl.h"
#include "PlugFileVHlsl.h"
#include "PlugFogMatter.h"
#include "PlugFuncServices.h"
#include "PlugFont.h"
#include "PlugFontBitmap.h"
#include "PlugFurWind.h"
#include "PlugGameplayRegistry.h"
#include "PlugGpuBuffer.h"
#include "PlugGpuCompileCache.h"
#include "PlugLibMaterial.h"
#include "PlugLight.h"
#include "PlugLightUserModel.h"
#include "PlugMaterial.h"
#include "PlugMaterialCustom.h"
#include "PlugMaterialFxDynaBump.h"
#include "PlugMaterialFxDynaMobil.h"
#include "PlugMaterialFxFlags.h"
#include "PlugMaterialFxFur.h"
#include "PlugMaterialFxGenCV.h"
#include "PlugMaterialFxs.h"
#include "PlugMaterialPack.h"
#include "PlugMaterialUserInst.h"
#include "PlugModel.h"
#include "PlugModelFences.h"
#include "PlugModelFur.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelShading.h"
#include "PlugModelTree.h"
#include "PlugMoodAtmo.h"
#include "PlugOpModel.h"
#include "PlugOptionalInput.h"
#include "PlugPointsInSphereOpt.h"
#include "PlugPoissonDiscDistribution.h"
#include "PlugResource.h"
#include "PlugSeams.h"
#include "PlugShader.h"
#include "PlugShaderApply.h"
#include "PlugShaderSprite.h"
#include "PlugShaderSpritePath.h"
#include "PlugShaderGeneric.h"
#include "PlugShaderPass.h"
#include "PlugShaderQuality.h"
#include "PlugShared.h"
#include "PlugSkel.h"
#include "PlugSkelJointTable.h"
#include "PlugSkelSetup.h"
#include "PlugSolid.h"
#include "PlugSolid2Model.h"
#include "PlugSound.h"
#include "PlugSphericalHarmonics.h"
#include "PlugSpriteParam.h"
#include "PlugSurface.h"
#include "PlugSurfaceGeomDeprecated.h"
#include "PlugTree.h"
#include "PlugTreeFrustum.h"
#include "PlugTreeGenText.h"
#include "PlugTreeGenerator.h"
#include "PlugTreeGenSolid.h"
#include "PlugTreeGizmo.h"
#include "PlugTreeLight.h"
#include "PlugTreeVisualMip.h"
#include "PlugVertexStream.h"
#include "PlugViewDepLocator.h"
#include "PlugVisual2D.h"
#include "PlugVisualCelEdge.h"
#include "PlugVisualGrid.h"
#include "PlugVisualIndexedLines.h"
#include "PlugVisualIndexedStrip.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualLines.h"
#include "PlugVisualLines2D.h"
#include "PlugVisualOctree.h"
#include "PlugVisualPath.h"
#include "PlugVisualQuads.h"
#include "PlugVisualQuads2D.h"
#include "PlugVisualServices.h"
#include "PlugVisualSprite.h"
#include "PlugVisualStrip.h"
#include "PlugVisualTriangles.h"
#include "PlugVisualVertexs.h"

void PlugEngine_RegisterClasses()
{
    static CMwClassInfo* const Classes[] = {
        &CGxFog::ClassInfo,                       // 0x04004000
        &GxFogBlender::ClassInfo,                 // 0x04008000
        &CPlugShader::ClassInfo,                  // 0x09002000
        &CPlugCrystal::ClassInfo,                 // 0x09003000
        &CPlugShaderGeneric::ClassInfo,           // 0x09004000
        &CPlugSolid::ClassInfo,                   // 0x09005000
        &CPlugVisual::ClassInfo,                  // 0x09006000
        &PlugTreeGizmo_ClassInfo,                 // 0x09007000, the retired gizmo node
        &CPlugVisualIndexedLines::ClassInfo,      // 0x09009000
        &CPlugVisualOctree::ClassInfo,            // 0x0900A000
        &CPlugSurface::ClassInfo,                 // 0x0900C000
        &CPlugModelShading::ClassInfo,            // 0x0900E000
        &CPlugSurfaceGeomDeprecated::ClassInfo,   // 0x0900F000
        &CPlugVisualSprite::ClassInfo,            // 0x09010000
        &CPlugBitmap::ClassInfo,                  // 0x09011000
        &CPlugVisualLines::ClassInfo,             // 0x09013000
        &CPlugVisualLines2D::ClassInfo,           // 0x09014000
        &CPlugTreeVisualMip::ClassInfo,           // 0x09015000
        &CPlugVisualStrip::ClassInfo,             // 0x09016000
        &CPlugVisualVertexs::ClassInfo,           // 0x09017000
        &CPlugSound::ClassInfo,                   // 0x0901A000
        &CPlugLight::ClassInfo,                   // 0x0901D000
        &CPlugVisualIndexedTriangles::ClassInfo,  // 0x0901E000
        &CPlugFile::ClassInfo,                    // 0x09020000
        &CPlugFileImg::ClassInfo,                 // 0x09025000
        &CPlugShaderApply::ClassInfo,             // 0x09026000
        &CPlugVisualQuads::ClassInfo,             // 0x09027000
        &CPlugVisualTriangles::ClassInfo,         // 0x09028000
        &CPlugVisualIndexedStrip::ClassInfo,      // 0x0902A000
        &CPlug::ClassInfo,                        // 0x0902B000
        &CPlugVisual3D::ClassInfo,                // 0x0902C000
        &CPlugFileSnd::ClassInfo,                 // 0x09030000
        &CPlugFileTga::ClassInfo,                 // 0x09031000
        &CPlugFileDds::ClassInfo,                 // 0x09032000
        &CPlugFilePng::ClassInfo,                 // 0x09033000
        &CPlugFileJpg::ClassInfo,                 // 0x09034000
        &CPlugFileFidContainer::ClassInfo,        // 0x09035000
        &CPlugFileHdr::ClassInfo,                 // 0x09036000
        &CPlugFileSvg::ClassInfo,                 // 0x09037000
        &CPlugMaterialCustom::ClassInfo,          // 0x0903A000
        &CPlugVisualGrid::ClassInfo,              // 0x0903B000
        &CPlugVisualPath::ClassInfo,              // 0x0903C000
        &CPlugBlendShapes::ClassInfo,             // 0x0903E000
        &CPlugTreeGenText::ClassInfo,             // 0x0903F000
        &CPlugFileGPU::ClassInfo,                 // 0x09040000
        &CPlugFileText::ClassInfo,                // 0x09041000
        &CPlugBitmapSampler::ClassInfo,           // 0x09046000
        &CPlugBitmapAddress::ClassInfo,           // 0x09047000
        &CPlugVisual2D::ClassInfo,                // 0x0904A000
        &CPlugVisualQuads2D::ClassInfo,           // 0x0904B000
        &CPlugFont::ClassInfo,                    // 0x0904D000
        &CPlugFontBitmap::ClassInfo,              // 0x0904E000
        &CPlugTree::ClassInfo,                    // 0x0904F000
        &CPlugTreeGenerator::ClassInfo,           // 0x09051000
        &CPlugGpuCompileCache::ClassInfo,         // 0x09053000
        &CPlugFileTextScript::ClassInfo,          // 0x09054000
        &CPlugVertexStream::ClassInfo,            // 0x09056000
        &CPlugIndexBuffer::ClassInfo,             // 0x09057000
        &CPlugTreeLight::ClassInfo,               // 0x09062000
        &CPlugPointsInSphereOpt::ClassInfo,       // 0x09066000
        &CPlugShaderPass::ClassInfo,              // 0x09067000
        &CPlugShaderSprite::ClassInfo,            // 0x09068000
        &CPlugShaderSpritePath::ClassInfo,        // 0x09069000
        &CPlugVisualIndexed::ClassInfo,           // 0x0906A000
        &CPlugTreeFrustum::ClassInfo,             // 0x0906B000
        &CPlugModelTree::ClassInfo,               // 0x09072000
        &CPlugModelMesh::ClassInfo,               // 0x09073000
        &CPlugFileVHlsl::ClassInfo,               // 0x09074000
        &CPlugFileGPUV::ClassInfo,                // 0x09075000
        &CPlugFileGPUP::ClassInfo,                // 0x09076000
        &CPlugFilePHlsl::ClassInfo,               // 0x09077000
        &CPlugMaterial::ClassInfo,                // 0x09079000
        &CPlugMaterialFx::ClassInfo,              // 0x0907A000
        &CPlugMaterialFxFlags::ClassInfo,         // 0x0907B000
        &CPlugMaterialFxFur::ClassInfo,           // 0x0907C000
        &CPlugMaterialFxs::ClassInfo,             // 0x0907D000
        &CPlugMaterialFxDynaBump::ClassInfo,      // 0x09081000
        &CPlugMaterialFxDynaMobil::ClassInfo,     // 0x09082000
        &CPlugMaterialFxGenCV::ClassInfo,         // 0x0908C000
        &CPlugModel::ClassInfo,                   // 0x09092000
        &CPlugFileModel::ClassInfo,               // 0x09098000
        &CPlugFileModelObj::ClassInfo,            // 0x09099000
        &CPlugTreeGenSolid::ClassInfo,            // 0x0909A000
        &CPlugModelLodMesh::ClassInfo,            // 0x0909C000
        &CPlugModelFur::ClassInfo,                // 0x0909D000
        &CPlugViewDepLocator::ClassInfo,          // 0x090A0000
        &CPlugDecoratorTree::ClassInfo,           // 0x090A2000
        &CPlugDecoratorSolid::ClassInfo,          // 0x090A3000
        &CPlugModelFences::ClassInfo,             // 0x090A4000
        &CPlugFurWind::ClassInfo,                 // 0x090A6000
        &CPlugDecalModel::ClassInfo,              // 0x090A7000
        &CPlugBitmapAtlas::ClassInfo,             // 0x090A8000
        &CPlugSphericalHarmonics::ClassInfo,      // 0x090AA000
        &CPlugSpriteParam::ClassInfo,             // 0x090AC000
        &CPlugPoissonDiscDistribution::ClassInfo, // 0x090AE000
        &CPlugAnimFile::ClassInfo,                // 0x090B0000
        &CPlugVisualCelEdge::ClassInfo,           // 0x090B1000
        &CPlugOpModel::ClassInfo,                 // 0x090B9000
        &CPlugSkel::ClassInfo,                    // 0x090BA000
        &CPlugSolid2Model::ClassInfo,             // 0x090BB000
        &CPlugResource::ClassInfo,                // 0x090BE000
        &CPlugSkelSetup::ClassInfo,               // 0x090C8000
        &CPlugFogMatter::ClassInfo,               // 0x090D3000
        &CPlugMaterialPack::ClassInfo,            // 0x090DC000
        &CPlugAnimLocSimple::ClassInfo,           // 0x090F8000
        &CPlugLightUserModel::ClassInfo,          // 0x090F9000
        &CPlugMaterialUserInst::ClassInfo,        // 0x090FD000
        &CPlugMoodAtmo::ClassInfo,                // 0x090FF000
        &CPlugGpuBuffer::ClassInfo,               // 0x09116000
        &CPlugFileZip::ClassInfo,                 // 0x09130000, see PlugFileZip.h
    };
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));
    PlugGameplay_RegisterClasses();
    // The graphics layer's lights (engine 0x04) have no engine object of their own.
    GxLight_RegisterClasses();

    // The engine's well-known identifiers.
    PlugLibMaterial_InstallIds();
    PlugShared_InstallIds();
    PlugFileGPU_InstallIds();
    PlugFileVHlsl_InstallIds();
    PlugFilePHlsl_InstallIds();
    PlugOptionalInput_InstallIds();
    PlugSkelJoints_InstallIds();
    PlugShader_InstallIds();
    PlugShaderApply_InstallIds();
    PlugLight_InstallIds();
    PlugSolid_InstallIds();
    PlugResource_InstallIds();
    // The System engine hands its GPU summary to the materials' quality when
    // it is constructed, which is after this list; the GPU programs take the
    // device's shader model from it.
    PlugMaterial_SetQualityHook(&PlugFileGPU_OnGpuSummary);
    // The materials and the built-in resources reach the visuals, which stand
    // above them, through these.
    PlugVisualServices_Install({&PlugVisual_ApplyMaterialFlags, &PlugVisualTriangles_NewFullScreen});
}
