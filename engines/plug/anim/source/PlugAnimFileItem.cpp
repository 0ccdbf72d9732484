/*
 * Reads and writes the small pieces the animation file's records are built from: counts,
 * identifier lists, flag bits, key timings and play parameters. The same routines serve both
 * directions and branch on IsWriting where reading must also check or resize. The version argument
 * decides which fields the stream holds, so the order of the archive calls is the file format.
 * Input that cannot be held leaves by throwing SPlugAnimRefused, not through a return value.
 */
#include "PlugAnimFileItem.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

void PlugAnim_Refuse(const char* format, ...)
{
    // A message longer than 255 characters is cut. Control does not come back to the caller, so
    // code after a refusal may rely on the condition having passed.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ClassicLog_LogLinef("[CrashInfo] CPlugAnimFile: %s", text);
    throw SPlugAnimRefused{};
}

u32 PlugAnim_ArchiveCount(CClassicArchive* archive, u32 count, u32 minBytes)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(count);
        return count;
    }
    u32 read = 0;
    archive->DoNat32(&read);
    // Runs before the caller sizes a buffer from the count. minBytes is the least one item can
    // take: 10 identifiers at 4 bytes need 40 bytes left in the stream.
    if (!FastArray_CheckArchivedCount(read) || !FastArray_CheckArchivedBytes(archive, read, minBytes))
        throw SPlugAnimRefused{true};
    return read;
}

u32 PlugAnim_ArchiveLimitedCount(CClassicArchive* archive, u32 count, u32 limit, const char* what)
{
    const u32 n = PlugAnim_ArchiveCount(archive, count, 0);
    // A count equal to the limit passes; callers then index an in-place array with the result.
    if (n > limit)
        PlugAnim_Refuse("%u %s, at most %u are held", n, what, limit);
    return n;
}

void PlugAnim_ArchiveIds(CClassicArchive* archive, CFastBuffer<CMwId>& ids)
{
    const u32 count = PlugAnim_ArchiveCount(archive, ids.Count, 4);
    if (!archive->IsWriting)
    {
        ids.Free();
        ids.SetCount(count);
        ids.Fill(CMwId());
    }
    for (u32 i = 0; i < count; i++)
        ids[i].Archive(archive);
}

void PlugAnim_ArchiveFlagBit(CClassicArchive* archive, u32& flags, u32 bit)
{
    // Goes through a local word so that the other bits of flags survive; on reading, a nonzero
    // value sets the bit.
    u32 value = (flags & bit) ? 1u : 0u;
    archive->DoBool(&value);
    if (!archive->IsWriting)
        flags = value ? (flags | bit) : (flags & ~bit);
}

void PlugAnim_DropWord(CClassicArchive* archive)
{
    u32 dropped = 0;
    archive->DoNat32(&dropped);
}

void SPlugAnimKeyTiming::Archive(CClassicArchive* archive, u32 version)
{
    archive->DoNat32(&KeyCount);
    archive->DoBool(&Flag);
    if (version >= 1)
    {
        archive->DoNat32(&KeyPeriodMs);
        return;
    }
    // The oldest form stores the duration in seconds; without keys there is
    // nothing to divide it by and the period keeps its default.
    f32 seconds = 0.0f;
    archive->DoReal(&seconds);
    if (KeyCount == 0)
        return;
    // 2 s over 20 keys gives 100 ms; 1 s over 3 keys gives 333 ms, the fraction being dropped. The
    // range test below must precede the cast, which is undefined for values a u32 cannot hold.
    const double period = double(seconds) * 1000.0 / double(KeyCount);
    if (!std::isfinite(period) || period < 0.0 || period >= 4294967296.0)
        PlugAnim_Refuse("a key timing of %g s over %u keys has no period", double(seconds), KeyCount);
    KeyPeriodMs = u32(period);
}

void SPlugAnimClipParams::CopyFrom(const SPlugAnimClipParams& other)
{
    // Saved before the whole-struct assignment overwrites it: own flags 0x21 and other flags 0x02
    // end as 0x22.
    const u32 kept = Flags & ~PlugAnimClip_CopiedFlags;
    *this = other;
    Flags = kept | (other.Flags & PlugAnimClip_CopiedFlags);
}

void SPlugAnimClipParams::Archive(CClassicArchive* archive, u32 version)
{
    PlugAnim_ArchiveFlagBit(archive, Flags, PlugAnimClip_Looping);
    archive->DoReal(&WorldSpeed);
    archive->DoReal(&MinPlaySpeed);
    archive->DoReal(&MaxPlaySpeed);
    PlugAnim_ArchiveFlagBit(archive, Flags, PlugAnimClip_DifferenceFromClip);
    DifferenceFromClip.Archive(archive);
    if (version >= 1)
        PlugAnim_ArchiveFlagBit(archive, Flags, PlugAnimClip_RootRotation);
    if (version >= 2)
        archive->DoReal(&PlaySpeed);
    if (version >= 3)
        PlugAnim_ArchiveFlagBit(archive, Flags, PlugAnimClip_FootCasting);
    if (version >= 4)
    {
        // This flag is stored as a single byte, unlike the 32-bit flags above, so ArchiveFlagBit
        // would misalign everything after it.
        u8 centering = (Flags & PlugAnimClip_FootCentering) ? 1 : 0;
        archive->DoNat8(&centering);
        if (!archive->IsWriting)
            Flags = centering ? (Flags | PlugAnimClip_FootCentering) : (Flags & ~PlugAnimClip_FootCentering);
    }
    if (version >= 5)
        archive->DoNat32(&AlignOffset);
    else if (!archive->IsWriting)
        AlignOffset = PlugAnimAlignOffset_None;
    if (version >= 6)
        archive->DoBool(&IsPartial);
    else if (!archive->IsWriting)
        IsPartial = 0;
}
