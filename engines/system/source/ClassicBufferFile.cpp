// CClassicBufferFile: the byte stream over a disk file (see the header).
#include "ClassicBufferFile.h"

#include "SystemFile.h"

#include <cstring>
#include <utility>

namespace
{

constexpr u64 FourGiB = 0x100000000ull;

u32 Min(u32 a, u32 b)
{
    return a < b ? a : b;
}

} // namespace

CClassicBufferFile::CClassicBufferFile()
{
    ResetPositions();
}

CClassicBufferFile::~CClassicBufferFile()
{
    if (IsOpen())
        Close();
    delete TempFileName;
}

u32 CClassicBufferFile::Read(void* out, u32 size)
{
    // Positions stay below 4 GiB.
    size = Min(size, 0xFFFFFFFFu - Position);
    if (size == 0)
        return 0;
    u8* to = static_cast<u8*>(out);
    SClassicBufferFilePage& page = Pages[CurrentPage];
    const u32 pageEnd = page.Start + page.Length;
    const bool inPage = Position >= page.Start && Position <= pageEnd;

    // 1. The page holds the whole request.
    if (inPage && u64(Position) + size <= pageEnd)
    {
        std::memcpy(to, page.Data + (Position - page.Start), size);
        Position += size;
        return size;
    }

    // 2. What the page still holds comes first.
    u32 cached = 0;
    if (inPage)
    {
        cached = pageEnd - Position;
        std::memcpy(to, page.Data + (Position - page.Start), cached);
        Position += cached;
    }
    const u32 rest = size - cached;
    if (!IsOpen() || !SyncDiskPosition())
        return cached;

    // 3. A long rest goes straight to the caller; the page stays as it was.
    if (rest >= ClassicBufferFile_DirectReadBytes)
    {
        const u32 got = ReadFromDisk(to + cached, rest);
        Position += got;
        return cached + got;
    }

    // 4. Otherwise the page is refilled from here.
    page.Start = Position;
    page.Length = ReadFromDisk(page.Data, ClassicBufferFile_PageBytes);
    const u32 taken = Min(rest, page.Length);
    std::memcpy(to + cached, page.Data, taken);
    Position += taken;
    return cached + taken;
}

u32 CClassicBufferFile::Write(const void* data, u32 size)
{
    if (DiscardWrites || size == 0)
        return size;
    u32 written = 0;
    if (!IsOpen() || !SyncDiskPosition() || !WinFile_Write(Handle, data, size, &written))
        WriteFailed = 1;
    Position += written;
    DiskPosition += written;
    // The page may hold bytes that the write has just replaced.
    Pages[CurrentPage].Length = 0;
    return written;
}

u32 CClassicBufferFile::GetSize() const
{
    if (Mode == ClassicBufferMode_Write)
        return Position;
    u64 size = 0;
    if (!IsOpen() || !WinFile_GetSize(Handle, &size) || size >= 0xFFFFFFFFull)
        return 0;
    return u32(size);
}

bool CClassicBufferFile::Close()
{
    const bool wasWriting = Mode == ClassicBufferMode_Write;
    Mode = ClassicBufferMode_Closed;
    ResetPositions();
    if (!IsOpen())
        return true;

    bool written = WriteFailed == 0;
    // Closing a written file is its last chance to report a write error.
    if (!WinFile_Close(Handle) && wasWriting)
        written = false;
    Handle = WinFileHandle_Invalid;
    WriteFailed = 0;
    if (!TempFileName)
        return written;

    CFastStringInt* temporary = TempFileName;
    TempFileName = nullptr;
    bool replaced = false;
    if (written)
        replaced = CSystemFile::ReplaceWithTempFile(temporary->GetView(), FileName.GetView());
    else
        CSystemFile::DeleteFile(temporary->GetView(), true); // the target keeps its old content
    delete temporary;
    return replaced;
}

void CClassicBufferFile::SetPosition(u32 position)
{
    Seek(position);
}

bool CClassicBufferFile::Open(CFastStringIntView path, u32 mode, bool useTempFile, bool truncate, bool overlapped,
                              u32 shareMode)
{
    if (IsOpen())
        Close();
    FileName.Set(path.GetText(), path.GetLength());
    Mode = ClassicBufferMode_Closed;
    ResetPositions();
    WriteFailed = 0;

    WinFileHandle handle = WinFileHandle_Invalid;
    CFastStringInt temporary;
    if (!CSystemFile::OpenStreamFile(FileName.GetView(), mode, useTempFile, truncate, overlapped, shareMode, handle,
                                     temporary))
        return false;
    Handle = handle;
    Mode = mode;
    if (!temporary.IsEmpty())
        TempFileName = new CFastStringInt(std::move(temporary));
    return true;
}

bool CClassicBufferFile::Seek(u32 target)
{
    // 1, 2. Nothing to move.
    if (target == Position)
        return true;
    if (target == DiskPosition)
    {
        Position = target;
        return true;
    }

    // 3. Inside a cached page (the current one first): at most one pointer move.
    for (u32 k = 0; k < ClassicBufferFile_PageCount && target != ClassicBuffer_End; k++)
    {
        const u32 index = (CurrentPage + k) % ClassicBufferFile_PageCount;
        SClassicBufferFilePage& page = Pages[index];
        if (target < page.Start || target - page.Start >= page.Length)
            continue;
        const u32 pageEnd = page.Start + page.Length;
        if (index == CurrentPage && DiskPosition == pageEnd)
        {
            Position = target;
            return true;
        }
        u32 moved = 0;
        if (MoveDiskPointer(pageEnd, &moved))
        {
            CurrentPage = index;
            Position = target;
            return true;
        }
        break;
    }

    // 4. The next page in turn; a short forward skip while reading is read
    // into it, so that it stays cached.
    const u32 previousPage = CurrentPage;
    CurrentPage = (CurrentPage + 1) % ClassicBufferFile_PageCount;
    SClassicBufferFilePage& page = Pages[CurrentPage];
    if (Mode == ClassicBufferMode_Read && target != ClassicBuffer_End && target > DiskPosition &&
        target - DiskPosition < ClassicBufferFile_PageBytes)
    {
        const u32 gap = target - DiskPosition;
        page.Start = DiskPosition;
        page.Length = ReadFromDisk(page.Data, gap);
        if (page.Length == gap)
        {
            Position = target;
            return true;
        }
    }

    // 5. A plain move of the file pointer.
    page.Start = 0;
    page.Length = 0;
    u32 moved = 0;
    if (!MoveDiskPointer(target, &moved))
    {
        CurrentPage = previousPage;
        return false;
    }
    Position = moved;
    return true;
}

void CClassicBufferFile::ResetPositions()
{
    Position = 0;
    DiskPosition = 0;
    CurrentPage = 0;
    for (SClassicBufferFilePage& page : Pages)
    {
        page.Start = 0;
        page.Length = 0;
    }
}

u32 CClassicBufferFile::ReadFromDisk(void* out, u32 size)
{
    u32 got = 0;
    WinFile_Read(Handle, out, Min(size, 0xFFFFFFFFu - DiskPosition), &got);
    DiskPosition += got;
    return got;
}

bool CClassicBufferFile::MoveDiskPointer(u32 position, u32* outPosition)
{
    if (!IsOpen())
        return false;
    s64 moved = 0;
    const bool toEnd = position == ClassicBuffer_End;
    if (!WinFile_SetPointer(Handle, toEnd ? 0 : s64(position), toEnd ? WinFileMove_End : WinFileMove_Begin, &moved))
        return false;
    // 0xFFFFFFFF itself is no position either: it stands for "the end".
    if (moved < 0 || u64(moved) >= FourGiB - 1)
    {
        // Beyond what a 32-bit position can name: back to where it stood.
        WinFile_SetPointer(Handle, s64(DiskPosition), WinFileMove_Begin, nullptr);
        return false;
    }
    DiskPosition = u32(moved);
    *outPosition = DiskPosition;
    return true;
}

bool CClassicBufferFile::SyncDiskPosition()
{
    if (DiskPosition == Position)
        return true;
    u32 moved = 0;
    return MoveDiskPointer(Position, &moved);
}
