/*
 * Copies a file's bytes into Text in blocks and writes them back unchanged.
 */
#include "PlugFileText.h"

#include "ClassicBuffer.h"
#include "MwMemberTable.h"

CPlugFileText::CPlugFileText()
{
}

CPlugFileText::~CPlugFileText()
{
}

MW_DEFINE_CLASS(CPlugFileText, PlugClassId_FileText, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugFileText);

bool CPlugFileText::ImportFromBuffer(CClassicBuffer* buffer)
{
    if (!buffer)
        return false;
    CFastString text;
    char block[16384];
    for (u32 count; (count = buffer->Read(block, sizeof(block))) != 0;)
        text.Append(block, count);
    // Replaced only after the read loop ends: a null buffer leaves the old text, while an empty
    // file gives empty text and succeeds.
    Text.Set(text);
    return true;
}

bool CPlugFileText::ExportToBuffer(CClassicBuffer* buffer)
{
    return buffer && buffer->Write(Text.GetText(), Text.GetLength()) == Text.GetLength();
}

MW_DEFINE_NO_MEMBERS(CPlugFileText);
