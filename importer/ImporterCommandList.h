#pragma once
// The commands' runs, each in its folder below commands/ (which no other
// command sees): the dispatcher's table (ImporterCommands.cpp) names them.
// Each runs in a started frame, on a command line the frame has checked.

class CImporterFrame;
struct SImporterArgs;

using ImporterCommandFunction = bool (*)(const CImporterFrame& frame, const SImporterArgs& args);

bool ImporterMesh_Run(const CImporterFrame& frame, const SImporterArgs& args);
bool ImporterStaticObject_Run(const CImporterFrame& frame, const SImporterArgs& args);
bool ImporterItem_Run(const CImporterFrame& frame, const SImporterArgs& args);
bool ImporterFont_Run(const CImporterFrame& frame, const SImporterArgs& args);
bool ImporterCarSkin_Run(const CImporterFrame& frame, const SImporterArgs& args);
bool ImporterCharacterSkin_Run(const CImporterFrame& frame, const SImporterArgs& args);
