#pragma once
// The CarSkin command: TorvuImporter CarSkin <folder below the work folder>.
//
// A car skin is delivered as one zip. Every source image of the folder (".dds",
// ".tga", ".png", ".jpg", ".jpeg", ".hdr") becomes "<stem>.dds" through the
// texture path of the Mesh command (a stem ending "_N" as a normal map, every
// other as colours); every mesh source (".dae", ".3ds", ".fbx") is imported
// with its ".MeshParams.xml" as the Mesh command imports it (its collision
// meshes merged into their surfaces), its 3DS materials left to the parameter
// file. The results are packed into "<folder name>.zip" in the folder's mirror
// below the user folder (":user:\Skins\Red\Red.zip" for ":user:\Work\Skins\Red"),
// deflated, in a stable order with fixed times, so that an unchanged folder
// gives the same bytes and the zip is left alone; a zip written is reported
// "Created <path>".
//
// Options: "/MaxSize=<n>" and "/HqDds" for the textures, and those of the Mesh
// command. Any broken input is one line naming it; the command then fails
// (exit code 1) once every input was tried, and no zip is written, so an older
// one stays as it was.

#include "ImporterCommandList.h"
