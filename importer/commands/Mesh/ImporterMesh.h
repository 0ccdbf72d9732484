#pragma once
// The Mesh command: TorvuImporter Mesh <source> [options].
//
// <source> is a path below the work folder (":user:\Work\"), with "\" or "/"
// between folders; its file name may hold the wildcards "*" and "?", and every
// Collada (".dae"), 3DS (".3ds") or FBX (".fbx") file that matches is imported.
// For each one: its parameter file (the same name ending ".MeshParams.xml") and
// the material library give the materials and the lights (a "Light" replaces
// the parameters of the FBX light node of its name), the reader of its
// extension gives the model, LOD
// groups are made of "_LOD<n>" names, and the outputs are saved in the same
// folder below the user folder (":user:\Sub\Car.dae" for ":user:\Work\Sub\Car.dae"):
//
//     Car.Mesh.hvk           the solid model
//     Car.Shape.hvk          the "_socket_..." sub-meshes as one collision surface
//     CarTrigger.Shape.hvk   the "_trigger_..." sub-meshes likewise
//
// A file is only written when its bytes changed; each one written is reported
// as "Created <path below the user folder>" once all of the source's files are
// written (a write that fails takes back the others: CImporterOutputSet). Options: "/Collection=<name>"
// (checked against the known collections), "/ForceScale=<x>" (replaces the
// reader's scale; a finite number above 0), "/NoWeld", "/NoRemoveDegenPolys",
// "/LogMeshStats", and for the textures its materials name (ImporterTextures.h)
// "/MaxSize=<n>" (the largest side of a texture's top level; a whole number, 0
// for no limit) and "/HqDds" (the slow, better block compressor). A numeric
// option whose text is not such a number is one line and nothing is done.
//
// Any failure is one line naming the file, the source's outputs are left as
// they were, and the command fails (exit code 1) once every source was tried.

#include "ImporterCommandList.h"
