#pragma once
// CPlugDynaPointModel: the physics of an item that moves as a single point.
// It has no chunk of its own: the item stores it inside its own chunks
// (ArchiveInline), and the item description reader fills it from the
// "DynaPointModel" element.

#include "GmVec.h"
#include "MwNod.h"

constexpr u32 PlugClassId_DynaPointModel = 0x090D7000u;

class CPlugDynaPointModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugDynaPointModel, CMwNod)
public:
    CPlugDynaPointModel();
    ~CPlugDynaPointModel() override;

    // A u32 (written 0, ignored when read), Center, Radius, Friction,
    // Restitution, GravityCoef: friction before restitution, unlike memory.
    void ArchiveInline(CClassicArchive* archive);

    GmVec3 Center = {0.0f, 0.0f, 0.0f};
    f32 Radius = 0.5f;
    f32 Restitution = 0.5f;
    f32 Friction = 0.8f;
    f32 GravityCoef = 1.0f;
};
