#pragma once
// The System engine's registration list (engine byte 0x0B). Shared file: the
// helpers that write System classes each add their own lines to
// SystemEngineClasses.cpp.

// Registers every class of the System engine. The program calls it once,
// before CMwNod::MwNod_StaticInit.
void SystemEngine_RegisterClasses();
