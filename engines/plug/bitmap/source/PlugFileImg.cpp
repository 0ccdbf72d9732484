/*
 * Loads an image file's pixels on demand: the file is opened through its loader, read whole into
 * memory and decoded by the kind the subclass gave at construction. A failed decode clears the
 * pixels and logs the reason, so whether pixels are present tells callers if the load worked.
 * Registration ties file endings to the classes that read them.
 */
#include "PlugFileImg.h"

#include "ClassicBuffer.h"
#include "ClassicLog.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "MwClassInfo.h"
#include "MwMemberTable.h"
#include "PlugFileClassTable.h"
#include "PlugImageFormats.h"
#include "SystemFid.h"
#include "SystemFidLoader.h"

#include <cstring>

namespace
{

// A file is read whole; none of the kinds can be decoded from a stream.
bool ReadAll(CClassicBuffer& buffer, CFastBuffer<u8>& bytes)
{
    u8 block[0x10000];
    for (;;)
    {
        const u32 read = buffer.ReadSome(block, sizeof(block));
        // The end of the data; an empty file counts as a failure.
        if (!read)
            return bytes.Count != 0;
        // Checked in 64 bits before growing, so neither the sum nor the buffer can pass the limit.
        if (u64(bytes.Count) + read > PlugImage_MaxPixelBytes)
            return false;
        const u32 at = bytes.Count;
        if (!bytes.SetCount(at + read))
            return false;
        std::memcpy(bytes.Items + at, block, read);
    }
}

void LogUnreadable(const CSystemFid* fid, const char* reason)
{
    CFastString name;
    if (fid)
    {
        CFastStringInt wide;
        fid->GetFullName(wide, false, false);
        name.AppendStringInt(wide);
    }
    ClassicLog_LogLinef("[Plug] CPlugFileImg: cannot read image %s (%s)", name.GetText(), reason);
}

} // namespace

CPlugFileImg::CPlugFileImg() {}

CPlugFileImg::CPlugFileImg(EPlugImageFileKind kind) : ReadsKind(true), Kind(kind) {}

CPlugFileImg::~CPlugFileImg() {}

MW_DEFINE_CLASS(CPlugFileImg, PlugClassId_FileImg, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugFileImg);

bool CPlugFileImg::ImportFromBuffer(CClassicBuffer* buffer)
{
    if (!buffer || !ReadsKind)
        return false;
    CFastBuffer<u8> bytes;
    // This reason stands when ReadAll fails, since the decoder is then not run.
    std::string why = "file unreadable or too large";
    const bool read = ReadAll(*buffer, bytes) && PlugImage_Read(Kind, bytes.Items, bytes.Count, Pixels, &why);
    if (!read)
    {
        Pixels.Clear();
        LogUnreadable(Fid, why.c_str());
        return false;
    }
    Width = Pixels.Width;
    Height = Pixels.Height;
    return true;
}

bool CPlugFileImg::LoadPixels()
{
    if (HasPixels())
        return true;
    CSystemFidLoader* loader = Fid ? Fid->Loader : nullptr;
    CClassicBuffer* buffer = loader ? loader->Open(Fid, SystemFidOpen_Read, 0) : nullptr;
    if (!buffer)
        return false;
    ImportFromBuffer(buffer);
    // Closed whether or not the import worked; its result is read from the pixels afterwards.
    loader->Close(Fid, buffer);
    return HasPixels();
}

const u8* CPlugFileImg::GetPixelAddress(u32 x, u32 y) const
{
    u32 width = 0, height = 0;
    const u8* level = Pixels.GetLevel(0, &width, &height);
    if (!level || x >= width || y >= height)
        return nullptr;
    // The row offset is widened before multiplying. At 4 bytes a pixel and width 4, pixel (2, 1)
    // lies at (4 + 2) * 4 = 24.
    return level + (u64(y) * width + x) * Pixels.GetBytesPerPixel();
}

void PlugFileImg_RegisterExtensions()
{
    for (const SPlugImageFormat& format : PlugImageFormats_All())
        PlugFile_RegisterFileClass(format.Ending, format.FileClass->ClassId);
}

MW_DEFINE_NO_MEMBERS(CPlugFileImg);
