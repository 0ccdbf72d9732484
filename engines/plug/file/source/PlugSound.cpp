/*
 * Holds one counted reference to a sound file node, swapped by the setter and dropped on
 * destruction, and reads the file's fid through it.
 */
#include "PlugSound.h"

#include "MwMemberTable.h"
#include "MwNodRef.h"

CPlugSound::CPlugSound()
{
}

CPlugSound::~CPlugSound()
{
    MwNod_SetRef(PlugFile, nullptr);
}

MW_DEFINE_CLASS(CPlugSound, PlugClassId_Sound, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugSound);

void CPlugSound::SetPlugFile(CMwNod* file)
{
    MwNod_SetRef(PlugFile, file);
}

CSystemFid* CPlugSound::GetPlugFileFid() const
{
    return PlugFile ? PlugFile->Fid : nullptr;
}

MW_DEFINE_NO_MEMBERS(CPlugSound);
