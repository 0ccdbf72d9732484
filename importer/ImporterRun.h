#pragma once
// One run of the importer. The program lives in the game's installation: the
// run starts the engines, finds the game's ini file and folders beside the
// program (or in the current folder with "/usecurrentdir"), opens its log
// file, runs one command and stops everything again. What the run reports is
// collected in the output text, printed once to standard output at the end.
//
// Start, in this order: the main thread's context with the global log and the
// crash handler; the identifiers, the class registry and the nod statics; the
// System engine's static start-up; the engine main object and the
// command-buffer core with its buffers; the engines; the build information;
// the arguments ("/usecurrentdir" noted); the log file in the log folder; the
// System engine's start for the game and the line "TorvuImporter <version>".
// Then the command, unless the start for the game failed (no ini file: the
// output text is then the failure text alone). Stop: the engines (the last
// registered first), the System engine's statics, the member tables, the nod
// and identifier statics, the main thread's context, the command-buffer core,
// and the engine main object.
//
// Once per process, on the main thread, after ClassicI18n_StaticInit.

// The exit code: 0 when the command succeeded (or none was given), 1 otherwise.
int Importer_Run(int argc, const char* const* argv);
