#pragma once
// The program's build information, compiled in. A Linux executable has no
// version resource, so the program registers its text with the platform layer
// and reads it back as the engine reads any module's build information.

// "Key=Value" words: the build date, the revision and the game version.
inline constexpr char ImporterBuildInfo_Text[] = "Date=2017-05-09_12_00 Svn=74561 GameVersion=3.3.0";

// Registers the text for the program's own executable and reads it into the
// file layer's build information (CSystemFile::GetBuildInfo, GetGameVersion).
// When it cannot be read, "Failed to read build info" goes to standard error
// (the message box of this platform); false.
bool ImporterBuildInfo_Read();
