#pragma once
// Where every command finds its files: the user folder in native form and
// file identifiers below it.
#include <filesystem>

class CSystemFid;

// The user folder the System engine set up, as a native path; false when the
// engine has none.
bool ImporterUserFolder_Native(std::filesystem::path& out);
// The file identifier of a path relative to the user folder (":user:\...").
CSystemFid* ImporterUserFolder_Fid(const std::filesystem::path& relative);
// The native path at which the engine reads and writes a fid's file (letter
// case resolved against the disk: an existing "crate.mesh.hvk" answers for
// "Crate.Mesh.hvk"); false when the fid names no disk file.
bool ImporterUserFolder_FidNative(const CSystemFid* fid, std::filesystem::path& out);
