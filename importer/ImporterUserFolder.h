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
