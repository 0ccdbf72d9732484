#pragma once
// Where every command finds and writes its files: the user folder in native
// form, file identifiers below it, and raw files written whole.
#include "ClassicTypes.h"

#include <filesystem>
#include <string>

class CSystemFid;

// The user folder the System engine set up, as a native path; false when the
// engine has none.
bool ImporterUserFolder_Native(std::filesystem::path& out);
// The file identifier of a path relative to the user folder (":user:\...").
CSystemFid* ImporterUserFolder_Fid(const std::filesystem::path& relative);
// Writes bytes to target unless it holds them already, through a temporary
// file beside it moved over it once complete, so that no half-written file is
// ever left; *written tells whether the file changed. The target and the
// temporary are never written through a symbolic link or into a non-regular
// file; *why gets the reason of a failure.
bool ImporterUserFolder_WriteIfChanged(const std::filesystem::path& target, const u8* bytes, size_t size,
                                       bool* written, std::string* why);
