#pragma once
// CPlugEngine: the Plug engine (engine byte 0x09) as an object. There is one
// per process, created by the program entry right after the System engine and
// registered with CMwEngineMain::AddEngine under MwEngineId_Plug.
//
// - Its constructor starts the Plug-side statics in a fixed order (see the
//   constructor); its destructor stops them in the reverse order.
// - Its registration (Start) makes the Plug classes that take no
//   parametrization exempt, builds the file-extension table with the mood
//   rows last, and creates the shader binding list.
// - It keeps the built-in resources nod. The importer never runs the engine
//   main's post-start, release or shut-down phases for it, so the resources
//   are never read and PlugResource_Current stays null for the whole run;
//   every reader of it must allow for its absence.
//
// It has no class registration of its own: it answers as CMwEngine. Plug
// classes are created through the class registry, never through the engine.
//
// Main thread only, during start-up and shut-down.

#include "FastBuffer.h"
#include "MwEngine.h"
#include "MwNodRef.h"

#include <mutex>

class CSystemFid;

// The process-wide built-in resources (a CPlugResource), or null. Holds no
// reference of its own: the engine's resource field does.
extern CMwNod* PlugResource_Current;

// The name of the built-in resources file below the System engine's root.
inline constexpr char PlugEngine_ResourceFileName[] = "Engines\\PlugResource.Hvk";

// The file-extension rows the engine adds after the standard ones.
constexpr u32 PlugClassId_MoodSetting = 0x090FE000u;
constexpr u32 PlugClassId_MoodBlender = 0x0911A000u; // no class registers it

class CPlugEngine : public CMwEngine
{
public:
    // Starts, in order: the container disk-head locks, the surfaces' default
    // materials, the GPU programs' binding tables, the shadow-layer
    // identifiers and the shader-debug prelude. A second engine while one
    // exists starts nothing.
    CPlugEngine();
    ~CPlugEngine() override;

    // The slots of CMwEngine.
    // Deletes the shader binding list, releases the resources, clears
    // PlugResource_Current. Idempotent.
    void Shutdown() override;
    // Registration: exempt classes, file-extension table, shader binding list.
    void Start() override;
    // Retired: a fatal assertion (nods are created through the class registry).
    [[noreturn]] void CreateByClassId(u32 classId, CMwNod** out) override;

    // The engine main's post-start and release phases (never run by the
    // importer).
    // Loads the built-in resources; they stay null when the file does not load
    // as a CPlugResource.
    void InitResources();
    // Releases the resources, clears PlugResource_Current, deletes the shader
    // binding list. Idempotent.
    void ReleaseResources();
    // The fid of PlugEngine_ResourceFileName below the root folder for names,
    // created when missing; null without a System engine.
    CSystemFid* GetResourceFid();

    // Fields after those of CMwEngine.
    CMwNodRef Resource; // the built-in resources
    // Entries name shaders; a destroyed shader removes its own. Nothing in the
    // program adds entries.
    CFastBuffer<CMwNod*>* ShaderBindings = nullptr;
    // Held from construction to destruction; nothing enters it.
    std::recursive_mutex CriticalSection;
};

// The Plug engine's registration list (every class of engine byte 0x09, in
// class-id order). The program calls it once, before CMwNod::MwNod_StaticInit.
void PlugEngine_RegisterClasses();

// The Plug engine, or null before its construction and after its destruction.
CPlugEngine* PlugEngine_Get();
