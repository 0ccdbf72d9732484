/*
 * Gathers an SVG document in memory up to a byte limit and hands it to PlugSvg_Read, which fills
 * Drawing. Every failure except a null buffer ends in one log line with the file's name and the
 * reason.
 */
#include "PlugFileSvg.h"

#include "ClassicBuffer.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "MwMemberTable.h"
#include "PlugFileClassTable.h"
#include "SystemFid.h"

#include <cstring>
#include <string>

namespace
{

// The document whole, or false when it is empty or larger than a drawing may be.
bool ReadDocument(CClassicBuffer& buffer, CFastBuffer<u8>& bytes)
{
    u8 block[0x4000];
    for (;;)
    {
        const u32 read = buffer.ReadSome(block, sizeof(block));
        if (!read)
            return bytes.Count != 0;
        // Summed in 64 bits so it cannot wrap, and tested before the buffer grows; a document of
        // exactly the limit still passes.
        if (u64(bytes.Count) + read > PlugSvg_MaxDocumentBytes)
            return false;
        const u32 at = bytes.Count;
        if (!bytes.SetCount(at + read))
            return false;
        std::memcpy(bytes.Items + at, block, read);
    }
}

} // namespace

CPlugFileSvg::CPlugFileSvg()
{
}

CPlugFileSvg::~CPlugFileSvg()
{
}

MW_DEFINE_CLASS(CPlugFileSvg, PlugClassId_FileSvg, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileSvg);

bool CPlugFileSvg::ImportFromBuffer(CClassicBuffer* buffer)
{
    // Cleared before anything can fail, so a repeated import never keeps the previous shapes.
    Drawing.Clear();
    if (!buffer)
        return false;
    CFastBuffer<u8> bytes;
    // Stays the logged reason when ReadDocument fails, because PlugSvg_Read is then skipped.
    std::string why = "file empty, unreadable or too large";
    if (ReadDocument(*buffer, bytes) && PlugSvg_Read(bytes.Items, bytes.Count, Drawing, &why))
        return true;
    CFastString name;
    if (Fid)
    {
        CFastStringInt wide;
        Fid->GetFullName(wide, false, false);
        name.AppendStringInt(wide);
    }
    ClassicLog_LogLinef("[Plug] CPlugFileSvg: cannot read drawing %s (%s)", name.GetText(), why.c_str());
    return false;
}

void PlugFileSvg_RegisterExtensions()
{
    PlugFile_RegisterFileClass(".svg", PlugClassId_FileSvg);
}

MW_DEFINE_NO_MEMBERS(CPlugFileSvg);
