#pragma once
// CClassicBufferFile: the byte stream over a disk file, with a small read cache
// of four pages and a safe-replace mode for writing.
//
// Reading: a request that the current page holds is served from it; a short
// request beyond it refills the page with the next 4096 bytes of the file; a
// long one (2048 bytes or more past the page) goes straight from the file to
// the caller. Seeking back into any of the last four pages costs at most one
// file-pointer move, and a short forward skip while reading is read into the
// next page, so a reader that jumps about a small region rarely touches the
// disk twice. Pages are only a read cache: a write empties the current page.
//
// Writing with a temporary file (Open with useTempFile): the bytes go to a
// temporary file beside the target, and Close moves it over the target in one
// rename. Until then the target is untouched. When a write or the move fails,
// Close answers false, the temporary file is deleted and the target stays as
// it was (a missing target stays missing). Without a temporary file a failed
// write also makes Close answer false, but the bytes written stay in the file.
//
// Positions and sizes are 32-bit: files of 4 GiB or more cannot be handled,
// and a seek there fails.
//
// Ownership: the stream owns its handle and its two names. The destructor
// closes an open stream (committing a temporary file as Close does).
//
// Threads: a stream belongs to one thread at a time.

#include "ClassicBuffer.h"
#include "FastStringInt.h"

#include "windows/WinFileSystem.h"

// The read cache.
constexpr u32 ClassicBufferFile_PageBytes = 4096;
constexpr u32 ClassicBufferFile_PageCount = 4;
// A read that needs this many bytes beyond the current page skips the cache.
constexpr u32 ClassicBufferFile_DirectReadBytes = 2048;

// The prefix of the temporary files written in place of a target.
inline constexpr char ClassicBufferFile_TempPrefix[] = "Fbx";

// One cached page: Length bytes of the file from stream position Start.
struct SClassicBufferFilePage
{
    u32 Start = 0;
    u32 Length = 0;
    u8 Data[ClassicBufferFile_PageBytes];
};

class CClassicBufferFile : public CClassicBuffer
{
public:
    // Closed: no handle, no temporary name, every position, page start and
    // length 0.
    CClassicBufferFile();
    // Closes the stream when a file is open, then frees the names.
    ~CClassicBufferFile() override;

    // Virtual operations of CClassicBuffer.
    // A failing read is not reported: it delivers fewer bytes.
    u32 Read(void* out, u32 size) override;
    // Straight to the file (with DiscardWrites, or size 0, nothing is written
    // and size is answered). The count is what reached the file; a failure
    // also makes Close answer false.
    u32 Write(const void* data, u32 size) override;
    u32 GetPosition() const override { return Position; }
    // While writing, Position (the bytes written since Open); otherwise the
    // file's size, 0 when it cannot be read or is 0xFFFFFFFF bytes or more.
    u32 GetSize() const override;
    // Closes the handle and, with a temporary file, moves it over the target.
    // True for a stream that had no file open. False when a write, the close
    // of a written file or the move failed (see the top).
    bool Close() override;
    bool IsSeekable() const override { return true; }
    // Seek, without its answer.
    void SetPosition(u32 position) override;
    // The path given to Open.
    const CFastStringInt* GetFileName() const override { return &FileName; }

    // Opens path (a full engine path) for reading (ClassicBufferMode_Read) or
    // writing (ClassicBufferMode_Write) by the opening rule of the file layer
    // (CSystemFile::OpenStreamFile): executable names are refused for writing;
    // useTempFile writes a temporary file beside the target; without truncate
    // the bytes written are added at the end of the file (positions still count
    // from 0: they are those of the bytes written). A stream that was open is
    // closed first. The path is kept as FileName even when the open fails.
    bool Open(CFastStringIntView path, u32 mode, bool useTempFile, bool truncate, bool overlapped = false,
              u32 shareMode = WinFileShare_Read);
    // Moves the stream position (ClassicBuffer_End: the end of the file). False
    // when the file pointer cannot be moved there or the new position would be
    // 4 GiB or more; the positions are then unchanged.
    bool Seek(u32 target);
    bool IsOpen() const { return Handle != WinFileHandle_Invalid; }

    // Fields after the base, in order.
    WinFileHandle Handle = WinFileHandle_Invalid;
    // Owned; the temporary file written in place of FileName, or null.
    CFastStringInt* TempFileName = nullptr;
    CFastStringInt FileName;
    u32 Reserved = 0; // always 0
    SClassicBufferFilePage Pages[ClassicBufferFile_PageCount];
    u32 Position = 0;     // the stream position seen by the caller
    u32 DiskPosition = 0; // where the file pointer stands
    u32 CurrentPage = 0;  // the page in use, 0 to 3
    // A write since Open did not reach the file whole: Close fails and does not
    // move the temporary file over the target.
    u32 WriteFailed = 0;

private:
    void ResetPositions();
    // Reads from the file pointer; DiskPosition follows.
    u32 ReadFromDisk(void* out, u32 size);
    // Moves the file pointer to position (ClassicBuffer_End: the end) and
    // answers the new position in *outPosition.
    bool MoveDiskPointer(u32 position, u32* outPosition);
    // The file pointer stands at Position (it always should; this keeps a
    // stream right after a failed seek).
    bool SyncDiskPosition();
};
