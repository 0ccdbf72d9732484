#pragma once
// CMwClassInfoViewer: a nod that shows one registered class (member "ClassId").
// It does not own the class info it shows (class infos are static).

#include "MwNod.h"

class CMwClassInfoViewer : public CMwNod
{
    MW_DECLARE_CLASS(CMwClassInfoViewer, CMwNod)
public:
    CMwClassInfoViewer();
    ~CMwClassInfoViewer() override;

    void SetViewedClass(CMwClassInfo* info) { ViewedClass = info; }
    // The viewed class's id (member "ClassId"); MwClassId_None while no class is
    // shown.
    u32 GetViewedClassId() const;
    // Member "ClassId": the viewed class's id.
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;

    // Fields after those of CMwNod.
    CMwClassInfo* ViewedClass = nullptr;
    u32 Reserved[2] = {};
};
