#pragma once
// The engines of the program, started and stopped in one place.
//
//     ImporterEngines_StaticInit   the class registry: every engine's
//                                  registration list, the nod statics, the
//                                  member tables
//     ImporterEngines_Register     each engine created, given its engine
//                                  identifier and registered with the engine
//                                  main (which starts it): Foundations
//                                  0x01000000, System 0x0B000000, then Plug
//                                  0x09000000 and Function 0x05000000 once
//                                  those engines exist

class CMwEngineMain;

// False (logged) when the class registry is inconsistent: the program must not
// go on.
bool ImporterEngines_StaticInit();
// The end of ImporterEngines_StaticInit's member tables; the nod and
// identifier statics are the caller's to stop.
void ImporterEngines_StaticShutdown();

// False when an engine could not be registered (it is then deleted).
bool ImporterEngines_Register(CMwEngineMain* engineMain);
