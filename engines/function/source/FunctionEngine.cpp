// The Function engine (engine byte 0x05): keys, curves and time functions.
#include "FunctionEngine.h"

#include "ClassicLog.h"
#include "Func.h"
#include "FuncClouds.h"
#include "FuncCloudsParam.h"
#include "FuncCloudsSolids.h"
#include "FuncColorGradient.h"
#include "FuncCurves2Real.h"
#include "FuncCurvesReal.h"
#include "FuncDayTime.h"
#include "FuncEnum.h"
#include "FuncEnvelope.h"
#include "FuncFullColorGradient.h"
#include "FuncKeys.h"
#include "FuncKeysNatural.h"
#include "FuncKeysPath.h"
#include "FuncKeysReal.h"
#include "FuncKeysReals.h"
#include "FuncKeysTrans.h"
#include "FuncKeysTransQuat.h"
#include "FuncKeysVisual.h"
#include "FuncLight.h"
#include "FuncLightColor.h"
#include "FuncLightIntensity.h"
#include "FuncNoise.h"
#include "FuncPathMesh.h"
#include "FuncPathMeshLocation.h"
#include "FuncPlug.h"
#include "FuncPuffLull.h"
#include "FuncShader.h"
#include "FuncShaderFxFactor.h"
#include "FuncShaderLayerUV.h"
#include "FuncShaderTweakKeysTranss.h"
#include "FuncShaders.h"
#include "FuncTree.h"
#include "FuncTreeBend.h"
#include "FuncTreeRotate.h"
#include "FuncTreeSubVisualSequence.h"
#include "FuncTreeTranslate.h"
#include "FuncVisual.h"
#include "FuncVisualBlendShapeSequence.h"
#include "FuncVisualShiver.h"
#include "FuncWeather.h"
#include "MwClassInfo.h"

// Hands the engine's classes to the class registry and supplies an engine object that creates
// nothing itself. The two parts share no state: the free function at the end passes a static table
// of class descriptors to the registry and then installs the time inputs, while the object has an
// empty constructor and destructor. Its creation method only logs and answers null, so a Function
// nod has to be obtained through the registry, once registration has run.
CFunctionEngine::CFunctionEngine()
{
}

CFunctionEngine::~CFunctionEngine()
{
}

// The class id is left unnamed because it plays no part: a registered id and an unknown one get
// the same two log lines and the same null result.
void CFunctionEngine::CreateByClassId(u32, CMwNod** out)
{
    // The line numbers of the old assertion, so that reports of it still match.
    ClassicLog_LogLinef("Assert Failed in %s Line %d", "source\\FunctionEngine", 35);
    ClassicLog_LogLine("dead code (2015-09-25) still in use...");
    // A null out is accepted. Otherwise the caller's pointer is overwritten, so a caller that left
    // it uninitialised can test it for null; a nod it pointed to before is not released here.
    if (out)
        *out = nullptr;
}

// Every class of the engine has one line here: the list is what keeps the
// classes' object files in the link.
void FunctionEngine_RegisterClasses()
{
    // The table holds addresses, so building it reads nothing from the descriptors. A new class
    // needs its header included above as well as its entry here.
    static CMwClassInfo* const Classes[] = {
        &CFunc::ClassInfo,
        &CFuncPlug::ClassInfo,
        &CFuncShader::ClassInfo,
        &CFuncLight::ClassInfo,
        &CFuncTree::ClassInfo,
        &CFuncVisual::ClassInfo,
        &CFuncKeys::ClassInfo,
        &CFuncKeysTrans::ClassInfo,
        &CFuncKeysTransQuat::ClassInfo,
        &CFuncKeysPath::ClassInfo,
        &CFuncKeysVisual::ClassInfo,
        &CFuncKeysReal::ClassInfo,
        &CFuncEnvelope::ClassInfo,
        &CFuncColorGradient::ClassInfo,
        &CFuncFullColorGradient::ClassInfo,
        &CFuncNoise::ClassInfo,
        &CFuncCurvesReal::ClassInfo,
        &CFuncCurves2Real::ClassInfo,
        &CFuncShaders::ClassInfo,
        &CFuncShaderFxFactor::ClassInfo,
        &CFuncShaderTweakKeysTranss::ClassInfo,
        &CFuncShaderLayerUV::ClassInfo,
        &CFuncLightColor::ClassInfo,
        &CFuncLightIntensity::ClassInfo,
        &CFuncTreeRotate::ClassInfo,
        &CFuncTreeTranslate::ClassInfo,
        &CFuncTreeBend::ClassInfo,
        &CFuncVisualShiver::ClassInfo,
        &CFuncPathMesh::ClassInfo,
        &CFuncPathMeshLocation::ClassInfo,
        &CFuncKeysReals::ClassInfo,
        &CFuncKeysNatural::ClassInfo,
        &CFuncVisualBlendShapeSequence::ClassInfo,
        &CFuncTreeSubVisualSequence::ClassInfo,
        &CFuncWeather::ClassInfo,
        &CFuncClouds::ClassInfo,
        &CFuncCloudsParam::ClassInfo,
        &CFuncCloudsSolids::ClassInfo,
        &CFuncDayTime::ClassInfo,
        &CFuncEnum::ClassInfo,
        &CFuncPuffLull::ClassInfo,
    };
    // The count comes from the array itself, so it follows the list as entries change: with 8-byte
    // pointers, 328 / 8 gives the present 41.
    CMwClassInfo_RegisterList(Classes, u32(sizeof(Classes) / sizeof(Classes[0])));
    FuncPlug_InstallInputs();
}
